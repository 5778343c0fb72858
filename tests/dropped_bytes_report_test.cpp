// Drops told without flooding the log, on a clock the test moves.
#include "link/dropped_bytes_report.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

TEST(DroppedBytesReport, TheFirstDropIsToldThenWhatFollowsOnceAMinute) {
    std::chrono::milliseconds now{5000};
    DroppedBytesReport report(QStringLiteral("bytes of no frame"), [&] { return now; });
    EXPECT_EQ(report.Dropped(7), "dropped 7 bytes of no frame");
    for (int i = 0; i < 158; ++i) {
        now += 300ms;
        EXPECT_EQ(report.Dropped(7), std::nullopt) << i;
    }
    now = 5000ms + DroppedBytesReport::Interval;
    EXPECT_EQ(report.Dropped(7), "dropped 1113 bytes of no frame in the last 60 s, 159 times");
    now += 1s;
    EXPECT_EQ(report.Dropped(3), std::nullopt);
    // The connection ends: the rest is told, and the next drop is a first again.
    EXPECT_EQ(report.Flush(), "dropped 3 bytes of no frame in the last 1 s, once");
    EXPECT_EQ(report.Flush(), std::nullopt);
    EXPECT_EQ(report.Dropped(5), "dropped 5 bytes of no frame");
}

}  // namespace
