/*
 * Checks two things: the text FormatValue makes of one value for a display kind and scale, and the
 * seven texts FormatValues makes from a profile code, seven 16-bit words and a direction. A
 * fixture sets the default QLocale to C for each test and puts the previous default back
 * afterwards, so decimal separators are predictable. One test switches to German to check for a
 * comma. The kind table and the profile table are data-driven loops whose messages name the
 * failing case.
 */
#include "channels/value_formatting.h"
#include "tests/support/qt_printers.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace StringsFormatting;

namespace {

// Runs each test under the C locale, or the one it asks for, and restores the default.
class LocaleTest : public ::testing::Test {
protected:
    // The member saved is constructed before this body runs, so it captures the default locale in
    // effect before C replaces it.
    LocaleTest() { QLocale::setDefault(QLocale::c()); }
    ~LocaleTest() override { QLocale::setDefault(saved); }
    QLocale saved;
};

using ValueKinds = LocaleTest;
using ValueTable = LocaleTest;

TEST_F(ValueKinds, EveryKind) {
    struct Case {
        qint32 value;
        int kind;
        double scale;
        const char* text;
    };
    // Worked cases: kind 4 reads a signed word in tenths, so 65486 becomes -50 and prints -5.0°C,
    // and it keeps the .0 on 200. Kind 5 drops a trailing .0, so 450 prints as 45%. Kind 2 pads
    // hex to two uppercase digits. Scale is applied first, so 1200 at 0.1 prints as 120ppb. Kinds
    // 0, 3, 19 and 255 give empty text. Kind 13 maps codes to names and 21 to '-', while an
    // unnamed 27 stays a number.
    const Case cases[] = {
        {5, 0, 1, ""},
        {65535, 1, 1, "65535"},
        {10, 2, 1, "0x0A"},
        {0x1F4, 2, 1, "0x1F4"},
        {5, 3, 1, ""},
        {235, 4, 1, "23.5°C"},
        {65486, 4, 1, "-5.0°C"},
        {200, 4, 1, "20.0°C"},
        {455, 5, 1, "45.5%"},
        {450, 5, 1, "45%"},
        {1013, 6, 1, "1013hPa"},
        {45, 7, 1, "45%"},
        {33, 8, 0.1, "3.3V"},
        {350, 9, 1, "350lx"},
        {125, 10, 0.1, "12.5A"},
        {120, 10, 1, "120A"},
        {800, 11, 1, "800ppm"},
        {1200, 12, 0.1, "120ppb"},
        {1, 13, 1, "Formaldehyde"},
        {0, 13, 1, "VOCT (total)"},
        {26, 13, 1, "Diethyl ether"},
        {21, 13, 1, "-"},
        {27, 13, 1, "27"},
        {255, 13, 1, "ozone"},
        {40, 14, 1, "40Bq/m3"},
        {12, 15, 1, "12ug/m3"},
        {1, 16, 1, "PowerFail=1"},
        {15, 17, 0.1, "1.5s"},
        {7, 18, 1, "7"},
        {7, 19, 1, ""},
        {7, 255, 1, ""},
        {1234567, 12, 1, "1234567ppb"},  // no grouping
    };
    // Each case is formatted on its own with its own scale, and the message names the value and
    // kind.
    for (const Case& c : cases) {
        EXPECT_EQ(FormatValue(c.value, c.kind, c.scale), QString::fromUtf8(c.text))
            << c.value << " kind " << c.kind;
    }
}

TEST_F(ValueKinds, DecimalSeparatorOfTheUsersLocale) {
    // The new default lasts only for this test, because the fixture's destructor restores the
    // saved one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatValue(235, 4), "23,5°C");
    EXPECT_EQ(FormatValue(455, 5), "45,5%");
    EXPECT_EQ(FormatValue(33, 8, 0.1), "3,3V");
    // 123456 at scale 0.1 gives 12345,6, with no thousands separator under German either.
    EXPECT_EQ(FormatValue(123456, 10, 0.1), "12345,6A");
    // FormatValues follows the same default locale, shown here for the first word of profile
    // 0xA50401.
    const auto texts = FormatValues(0xA50401, {210, 455, 1, 0, 0, 0, 0}, Direction::Rx);
    EXPECT_EQ(texts[0], "21,0°C");
}

// One profile case: a label used only in failure messages, the profile code, the direction, seven
// input words and seven expected texts.
struct Row {
    const char* name;
    // The profile code as hex digits, which the row's name spells with dashes, so A5-02-05 is
    // 0xA50205.
    quint32 eep;
    // Direction changes the result for the same code. A5-38-08, D1-03-00 and D4-00-00 show nothing
    // when received, and D5-00-01 shows only its first word when sent.
    Direction direction;
    // Words left out of a brace initializer are zero, so {65486} means 65486 followed by six
    // zeros.
    std::array<quint16, 7> w;
    // Expected text for each word. In every received row the seventh text is empty, while the sent
    // rows of some profiles fill it.
    std::array<const char*, 7> texts;
};

constexpr Direction Rx = Direction::Rx;
constexpr Direction Tx = Direction::Tx;

// Every row and sub-table of the profile table, in both directions where they differ.
const Row Rows[] = {
    {"A5-02-05", 0xA50205, Rx, {235, 9, 9, 9, 9, 9, 70}, {"23.5°C", "", "", "", "", "", ""}},
    {"A5-02-05 below zero", 0xA50205, Tx, {65486}, {"-5.0°C", "", "", "", "", "", ""}},
    {"A5-02-1B", 0xA5021B, Rx, {1000}, {"100.0°C", "", "", "", "", "", ""}},
    {"A5-02-0C is not a temperature row",
     0xA5020C,
     Rx,
     {1, 2, 3, 4, 5, 6, 7},
     {"1", "2", "3", "4", "5", "6", ""}},
    {"A5-04-01", 0xA50401, Rx, {210, 455, 1}, {"21.0°C", "45.5%", "1", "", "", "", ""}},
    {"A5-04-03", 0xA50403, Tx, {210, 455, 1}, {"21.0°C", "45.5%", "1", "", "", "", ""}},
    {"A5-05-01", 0xA50501, Rx, {1013, 1}, {"1013hPa", "1", "", "", "", "", ""}},
    {"A5-07-01", 0xA50701, Rx, {1, 33, 1}, {"1", "3.3V", "1", "", "", "", ""}},
    {"A5-07-02", 0xA50702, Rx, {1, 33, 1}, {"1", "3.3V", "", "", "", "", ""}},
    {"A5-07-03", 0xA50703, Rx, {1, 33, 350}, {"1", "3.3V", "350lx", "", "", "", ""}},
    {"A5-08-02", 0xA50802, Rx, {1, 30, 2, 500, 215}, {"1", "3V", "2", "500lx", "21.5°C", "", ""}},
    {"A5-09-02",
     0xA50902,
     Rx,
     {300, 33, 215, 9, 9, 1},
     {"300ppm", "3.3V", "21.5°C", "-", "-", "1", ""}},
    {"A5-09-04",
     0xA50904,
     Rx,
     {800, 455, 215, 9, 1, 0},
     {"800ppm", "45.5%", "21.5°C", "-", "1", "0", ""}},
    {"A5-09-05", 0xA50905, Rx, {1200, 1, 1}, {"120ppb", "Formaldehyde", "1", "", "", "", ""}},
    {"A5-09-05 scale 0", 0xA50905, Rx, {1200, 21, 0}, {"12ppb", "-", "0", "", "", "", ""}},
    {"A5-09-05 scale 3", 0xA50905, Tx, {12, 255, 3}, {"120ppb", "ozone", "3", "", "", "", ""}},
    {"A5-09-05 undefined scale",
     0xA50905,
     Rx,
     {1200, 27, 9},
     {"1200ppb", "27", "9", "", "", "", ""}},
    {"A5-09-06", 0xA50906, Rx, {40}, {"40Bq/m3", "", "", "", "", "", ""}},
    {"A5-09-07",
     0xA50907,
     Rx,
     {10, 20, 30, 1, 1, 0},
     {"10ug/m3", "20ug/m3", "30ug/m3", "1", "1", "0", ""}},
    {"A5-09-08", 0xA50908, Tx, {900}, {"900ppm", "", "", "", "", "", ""}},
    {"A5-20-01 received",
     0xA52001,
     Rx,
     {45, 215, 1, 2, 3, 4, 5},
     {"45%", "21.5°C", "1", "2", "3", "4", ""}},
    {"A5-20-01 sent as percentage",
     0xA52001,
     Tx,
     {45, 215, 0, 2, 3, 4, 5},
     {"45%", "21.5°C", "0", "2", "3", "4", "5"}},
    {"A5-20-01 sent as temperature",
     0xA52001,
     Tx,
     {215, 215, 1, 2, 3, 4, 5},
     {"21.5°C", "21.5°C", "1", "2", "3", "4", "5"}},
    {"A5-38-08 sent",
     0xA53808,
     Tx,
     {2, 1, 2, 3, 4, 5, 6},
     {"COMID2", "1", "2", "3", "4", "5", "6"}},
    {"A5-38-08 received", 0xA53808, Rx, {2, 1, 2, 3, 4, 5, 6}, {"", "", "", "", "", "", ""}},
    {"D1-03-00 sent", 0xD10300, Tx, {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "", "", "", ""}},
    {"D1-07-00 sent", 0xD10700, Tx, {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "4", "5", "6", "7"}},
    {"D1-03-00 received", 0xD10300, Rx, {1, 2, 3, 4, 5, 6, 7}, {"", "", "", "", "", "", ""}},
    {"D1-03-C1",
     0xD103C1,
     Rx,
     {215, 216, 217, 1, 218, 1234},
     {"21.5°C", "21.6°C", "21.7°C", "1", "21.8°C", "1230s|4", ""}},
    {"D1-03-C2",
     0xD103C2,
     Tx,
     {0, 0, 0, 0, 0, 9},
     {"0.0°C", "0.0°C", "0.0°C", "0", "0.0°C", "0s|9", ""}},
    {"D2-01 status",
     0xD20112,
     Rx,
     {4, 100, 1, 2, 3, 4},
     {"CMD 0x04", "100%", "1", "2", "3", "4", ""}},
    {"D2-01 measurement",
     0xD20100,
     Rx,
     {7, 34464, 1, 2, 1},
     {"CMD 0x07", "100000Wh", "2", "", "", "", ""}},
    {"D2-01 measurement unknown unit",
     0xD20100,
     Rx,
     {7, 34464, 1, 2, 6},
     {"CMD 0x07", "100000", "2", "", "", "", ""}},
    {"D2-01 measurement above 2^31",
     0xD2010B,
     Rx,
     {7, 0, 0x8000, 0, 2},
     {"CMD 0x07", "2147483648kWh", "0", "", "", "", ""}},
    {"D2-01 pilot wire", 0xD20116, Rx, {10, 3}, {"CMD 0x0A", "Anti-freeze", "", "", "", "", ""}},
    {"D2-01 pilot wire unknown", 0xD20116, Rx, {10, 9}, {"CMD 0x0A", "9", "", "", "", "", ""}},
    {"D2-01 interface settings",
     0xD20101,
     Rx,
     {13, 1, 15, 600, 2, 3},
     {"CMD 0x0D", "1", "1.5s", "60s", "2", "3", ""}},
    {"D2-01 other command received",
     0xD20101,
     Rx,
     {2, 1, 2, 3, 4, 5},
     {"2", "1", "2", "3", "4", "5", ""}},
    {"D2-01 set output", 0xD20101, Tx, {1, 50, 2, 3, 4}, {"CMD 0x01", "50%", "2", "3", "", "", ""}},
    {"D2-01 set local",
     0xD20101,
     Tx,
     {2, 1, 2, 3, 4, 5, 6},
     {"CMD 0x02", "1", "2", "3", "4", "5", "6"}},
    {"D2-01 status query", 0xD20101, Tx, {3, 1, 2}, {"CMD 0x03", "1", "", "", "", "", ""}},
    {"D2-01 set measurement",
     0xD20101,
     Tx,
     {5, 1, 3, 4, 5, 6, 7},
     {"CMD 0x05", "1", "W", "4", "50s", "6s", "7"}},
    {"D2-01 measurement query", 0xD20101, Tx, {6, 1, 2, 3}, {"CMD 0x06", "1", "2", "", "", "", ""}},
    {"D2-01 set pilot wire", 0xD20101, Tx, {8, 5}, {"CMD 0x08", "Comfort-2", "", "", "", "", ""}},
    {"D2-01 set interface",
     0xD20101,
     Tx,
     {11, 1, 15, 25, 4, 5},
     {"CMD 0x0B", "1", "1.5s", "2.5s", "4", "", ""}},
    {"D2-01 interface query", 0xD20101, Tx, {12, 1, 2}, {"CMD 0x0C", "1", "", "", "", "", ""}},
    {"D2-01 other command sent",
     0xD20101,
     Tx,
     {9, 1, 2, 3, 4, 5, 6},
     {"CMD 0x09", "1", "2", "3", "4", "5", "6"}},
    {"D2-03-00", 0xD20300, Rx, {5, 9}, {"5", "", "", "", "", "", ""}},
    {"D2-03-10", 0xD20310, Tx, {5, 9}, {"5", "", "", "", "", "", ""}},
    {"D2-03-0A", 0xD2030A, Rx, {5, 80}, {"5", "80%", "", "", "", "", ""}},
    {"D2-0A-01", 0xD20A01, Tx, {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "4", "5", "6", ""}},
    {"D2-10-01", 0xD21001, Rx, {3, 2, 3, 4, 5, 6}, {"M3", "2", "3", "4", "5", "6", ""}},
    {"D2-32-00 amperes",
     0xD23200,
     Rx,
     {125, 9, 9, 9, 0, 0},
     {"125A", "-", "-", "-", "0", "PowerFail=0", ""}},
    {"D2-32-00 tenths",
     0xD23200,
     Rx,
     {125, 9, 9, 9, 1, 0},
     {"12.5A", "-", "-", "-", "1", "PowerFail=0", ""}},
    {"D2-32-00 unknown divisor",
     0xD23200,
     Tx,
     {125, 9, 9, 9, 2, 1},
     {"125", "-", "-", "-", "2", "PowerFail=1", ""}},
    {"D2-32-01",
     0xD23201,
     Rx,
     {10, 20, 9, 9, 0, 0},
     {"10A", "20A", "-", "-", "0", "PowerFail=0", ""}},
    {"D2-32-02",
     0xD23202,
     Rx,
     {10, 20, 30, 9, 1, 0},
     {"1A", "2A", "3A", "-", "1", "PowerFail=0", ""}},
    {"D4-00-00 sent",
     0xD40000,
     Tx,
     {1, 2, 3, 4, 5, 6, 255},
     {"0x01", "0x02", "0x03", "0x04", "0x05", "0x06", "0xFF"}},
    {"D4-00-00 received", 0xD40000, Rx, {1, 2, 3, 4, 5, 6, 7}, {"", "", "", "", "", "", ""}},
    {"D5-00-01 received", 0xD50001, Rx, {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "4", "5", "6", ""}},
    {"D5-00-01 sent", 0xD50001, Tx, {1, 2, 3, 4, 5, 6, 7}, {"1", "", "", "", "", "", ""}},
    {"F6-02-01 received", 0xF60201, Rx, {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "4", "5", "6", ""}},
    {"F6-02-02 sent", 0xF60202, Tx, {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "", "", "", ""}},
    {"F6-02-03 received",
     0xF60203,
     Rx,
     {1, 2, 3, 4, 5, 6, 7},
     {"0x01", "0x02", "0x03", "0x04", "0x05", "6", ""}},
    {"F6-02-03 sent", 0xF60203, Tx, {48, 2, 3}, {"0x30", "", "", "", "", "", ""}},
    {"unlisted received", 0xA51001, Rx, {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "4", "5", "6", ""}},
    {"unlisted sent", 0xA51001, Tx, {1, 2, 3, 4, 5, 6, 7}, {"1", "2", "3", "4", "5", "6", "7"}},
};

TEST_F(ValueTable, EveryProfileRow) {
    // For D2-01 the first word acts as a command. Received rows label only commands 4, 7, 10 and
    // 13 as "CMD 0x..", so command 2 prints plainly as "2", while sent rows prefix every command
    // shown.
    for (const Row& row : Rows) {
        // Worked rows: in A5-09-05 the third word picks the scale, so 1200 gives 120ppb with 1 and
        // 12ppb with 0, 12 gives 120ppb with 3, and 9 leaves it raw at 1200ppb. D2-01 measurement
        // joins words two and three low word first, so 34464 + 1 × 65536 = 100000Wh, and 0x8000 ×
        // 65536 = 2147483648kWh stays unsigned. D1-03-C1 splits 1234 into 1230s|4.
        const auto texts = FormatValues(row.eep, row.w, row.direction);
        for (int i = 0; i < 7; ++i) {
            // The row name and the 1-based text position identify each mismatch.
            EXPECT_EQ(texts[i], QString::fromUtf8(row.texts[i])) << row.name << ", text " << i + 1;
        }
    }
}

}  // namespace
