/*
 * Checks the text helpers of the channels pages against fixed examples. It covers parsing and
 * formatting dash-separated hexadecimal IDs and rorg-func-type triples, the texts of the channel
 * error register, signal bars and percentages from attenuation, joining texts while dropping empty
 * ones, version numbers, the manufacturer table and channel numbering. Each test is a table of
 * inputs with the result the helper must give.
 */
#include "channels/strings_formatting.h"
#include "channels/channels_numbering.h"
#include "tests/support/qt_printers.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace StringsFormatting;

namespace {

TEST(IdText, AcceptsEitherCaseAndReadsBytesInTextOrder) {
    // Letters are accepted in either case, and the first group of the text lands at index 0 of the
    // array.
    EXPECT_EQ(ParseIdText("01-8a-2B-3c"), (std::array<quint8, 4>{0x01, 0x8A, 0x2B, 0x3C}));
    EXPECT_EQ(ParseIdText("FF-FF-FF-FF"), (std::array<quint8, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ParseEepText("d2-32-01"), (std::array<quint8, 3>{0xD2, 0x32, 0x01}));
}

TEST(IdText, RejectsAnythingElseWithItsMessage) {
    // Each text breaks one rule: no dashes, a one-digit last group, a space before or after, a
    // colon as separator, a non-hex digit, a trailing dash, or nothing at all. Every one must
    // throw EConvertError with the same message.
    for (const char* text : {"018A2B3C", "01-8A-2B-3", "01-8A-2B-3C ", " 01-8A-2B-3C",
                             "01-8A-2B:3C", "0G-8A-2B-3C", "01-8A-2B-3C-", ""}) {
        try {
            ParseIdText(text);
            // ADD_FAILURE rather than FAIL, so the loop goes on to check the remaining texts.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid ID number string.");
        }
    }
    // A one-digit group, missing dashes, a trailing space or a non-hex digit must each be refused.
    for (const char* text : {"A5-2-05", "A5-02-5", "A50205", "A5-02-05 ", "A5-02-0Z"}) {
        try {
            ParseEepText(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid rorg-func-type string.");
        }
    }
}

TEST(IdText, FormattingTakesLowBytesInUpperCase) {
    // Only the low byte of each argument counts, so 0x1FF gives FF and 0x100 gives 00.
    EXPECT_EQ(FormatIdBytes(0x1FF, 0x0A, 0x00, 0x100), "FF-0A-00-00");
    EXPECT_EQ(FormatIdBytes(0x01, 0x8A, 0x2B, 0x3C), "01-8A-2B-3C");
    EXPECT_EQ(FormatEep(0xA5, 0x02, 0x05), "A5-02-05");
    EXPECT_EQ(FormatHexBytes({0xab}), "AB");
    // The three bytes are packed first-highest: A5, 02, 05 gives 0xA50205.
    EXPECT_EQ(EepNumber(0xA5, 0x02, 0x05), 0xA50205u);
}

TEST(ErrorCodes, TextsOfTheChannelErrorRegister) {
    // Codes 8 and 253 sample both ends of the span that reads as undefined, while 254 has an empty
    // text and 255 its own.
    const std::pair<int, const char*> cases[] = {
        {0, "OK"},
        {1, "Waiting for the first data receiving"},
        {2, "Message length error"},
        {3, "Unsupported device type"},
        {4, "CRC error"},
        {5, "Response error"},
        {6, "Message header error"},
        {7, "Timeout (10 minutes without received data)"},
        {8, "Undefined error code"},
        {253, "Undefined error code"},
        {254, ""},
        {255, "Free position"},
    };
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(ErrorCodeText(code), text) << code;
    }
}

TEST(Signal, BarsFromAttenuation) {
    // Boundaries run 54 to 5 bars, then 55 to 4 and 100 to 0. Zero gives 0 bars, while 50 and the
    // negative -3 give 5.
    const std::pair<int, int> cases[] = {
        {54, 5}, {55, 4}, {70, 3}, {85, 2}, {99, 1}, {100, 0}, {0, 0}, {50, 5}, {-3, 5},
    };
    for (const auto& [attenuation, bars] : cases) {
        EXPECT_EQ(SignalBarsOfAttenuation(attenuation), bars) << attenuation;
    }
    // 55 gives 90 percent and 99 gives 2, while a negative attenuation reads as the full 100.
    EXPECT_EQ(SignalPercent(55), 90);
    EXPECT_EQ(SignalPercent(99), 2);
    EXPECT_EQ(SignalPercent(-3), 100);
    // 21 percent gives 2 bars but 20 gives 1, so the step lies between them.
    EXPECT_EQ(SignalBarsOfPercent(91), 5);
    EXPECT_EQ(SignalBarsOfPercent(21), 2);
    EXPECT_EQ(SignalBarsOfPercent(20), 1);
}

TEST(JoinedTexts, EmptyOnesAreLeftOut) {
    const QStringList bytes = {"08", "", "28", "0A"};
    // Empty entries are skipped and the rest joined with "; ". The same works for a fixed-size
    // array, and all-empty input yields an empty string.
    EXPECT_EQ(JoinFilled(bytes), "08; 28; 0A");
    const QStringList blanks = {"", ""};
    EXPECT_EQ(JoinFilled(blanks), "");
    const std::array<QString, 7> values{"", "21.5°C", "", "", "", "", "45%"};
    EXPECT_EQ(JoinFilled(values), QString::fromUtf8("21.5°C; 45%"));
}

TEST(Versions, MajorAndTwoDigitMinor) {
    // The number is split into hundreds and a two-digit remainder: 105 gives V1.05, and 7 gives
    // V0.07.
    EXPECT_EQ(VersionText(105), "V1.05");
    EXPECT_EQ(VersionText(110), "V1.10");
    EXPECT_EQ(VersionText(200), "V2.00");
    EXPECT_EQ(VersionText(7), "V0.07");
}

TEST(Manufacturers, TableAndLookUp) {
    EXPECT_EQ(Manufacturers().size(), 88u);
    EXPECT_EQ(LookupManufacturerName(0x001), "Peha");
    EXPECT_EQ(LookupManufacturerName(0x051), "menred");  // the first of two rows wins
    EXPECT_EQ(LookupManufacturerName(0x05B), "Dr. Riedel GmbH");
    // Names come back exactly as stored, doubled spaces included.
    EXPECT_EQ(LookupManufacturerName(0x045), "Holter  Regelarmaturen  GmbH CO. KG");
    EXPECT_EQ(LookupManufacturerName(0x04F), "Nanjing  Putian elecommunications Co.");
    EXPECT_EQ(LookupManufacturerName(0x7FF), "Multi user Manufacturer ID");
    // A number beyond the table and one the table lacks both give an empty name.
    EXPECT_EQ(LookupManufacturerName(9999), "");
    EXPECT_EQ(LookupManufacturerName(0x02E), "");
}

TEST(Numbering, ChannelNumbersArePositions) {
    // A channel number is its zero-based index, sampled at both ends and in the middle.
    for (int i : {0, 17, 39}) {
        EXPECT_EQ(ChannelsNumbering::IndexToChannel(i), i);
        EXPECT_EQ(ChannelsNumbering::ChannelToIndex(i), i);
    }
}

}  // namespace
