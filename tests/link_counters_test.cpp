/*
 * Tests the link counters kept by TPocitadlo, the status codes' texts and colours, the change
 * callback, and NextCount's wrap, which runs 0 up to one billion inclusive and then back to 0.
 */
#include "link/link_counters.h"

#include <gtest/gtest.h>

// The wrap comes one step later than at a round billion: 999,999,999 becomes 1,000,000,000, and
// only that value then wraps to 0.
TEST(LinkCounters, CountersWrapAfterOneBillion) {
    EXPECT_EQ(NextCount(999'999'999), 1'000'000'000u);
    EXPECT_EQ(NextCount(1'000'000'000), 0u);
    EXPECT_EQ(NextCount(0), 1u);
}

TEST(LinkCounters, EveryCounterCountsOnItsOwn) {
    TPocitadlo counters;
    counters.IncTx();
    counters.IncTx();
    counters.IncRx();
    counters.IncErr();
    counters.IncErr();
    counters.IncErr();
    EXPECT_EQ(counters.Counts().Tx, 2u);
    EXPECT_EQ(counters.Counts().Rx, 1u);
    EXPECT_EQ(counters.Counts().Err, 3u);
}

// Reset zeroes the counts and the status code, but the text of the last status stays.
TEST(LinkCounters, ResetKeepsTheLastStatusText) {
    TPocitadlo counters;
    counters.IncRx();
    counters.SetStatus(StatusTimeout);
    counters.Reset();
    EXPECT_EQ(counters.Counts().Status, 0);
    EXPECT_EQ(counters.Counts().StatusText, "Timeout");
    EXPECT_EQ(counters.Counts().Rx, 0u);
}

// Each of the five operations, Reset included, calls the callback exactly once with the record as
// it is after the change.
TEST(LinkCounters, EveryOperationReportsTheRecord) {
    TPocitadlo counters;
    std::vector<TPocitadloCounts> seen;
    counters.SetOnChange([&](const TPocitadloCounts& c) { seen.push_back(c); });
    counters.IncTx();
    counters.SetStatus(StatusAnswerOk);
    counters.IncRx();
    counters.IncErr();
    counters.Reset();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].Tx, 1u);
    EXPECT_EQ(seen[1].StatusText, "Connected - answer OK");
    EXPECT_EQ(seen[2].Rx, 1u);
    EXPECT_EQ(seen[3].Err, 1u);
    EXPECT_EQ(seen[4].Tx, 0u);
}

TEST(LinkCounters, StatusTextsAndColours) {
    struct Case {
        quint8 code;
        const char* text;
        std::optional<quint32> colour;
    };
    const Case cases[] = {
        {0, "", std::nullopt},
        {1, "Disconnected", 0xFF0000},
        {2, "Disconnected - communication error", 0xFF0000},
        {3, "Connected", std::nullopt},
        {4, "Connected - answer OK", 0x008000},
        {5, "Bytes missing", 0xFF0000},
        {6, "CRC error", 0xFF0000},
        {7, "Timeout", 0xFF0000},
        {8, "Exception", 0xFF0000},
        {9, "", std::nullopt},
    };
    // Each case starts from Timeout, so an empty expected text shows that codes 0 and 9 replace
    // the text rather than keep it.
    for (const Case& c : cases) {
        TPocitadlo counters;
        counters.SetStatus(StatusTimeout);
        counters.SetStatus(c.code);
        EXPECT_EQ(counters.Counts().StatusText, c.text) << int(c.code);
        EXPECT_EQ(StatusColor(c.code), c.colour) << int(c.code);
    }
}
