/*
 * Checks two parts of the plot data path: ReadValueText, which splits a value text into an
 * optional name, a number and a unit and reads decimals by the default locale, and TrendHistory,
 * which keeps one day of time-stamped readings per value and thins them into per-bucket low and
 * high points. Texts that are not one plain number with a unit, such as hex, dotted or dashed
 * numbers, give no reading at all.
 */
#include "channels/trend_history.h"
#include "channels/value_reading.h"
#include "tests/support/qt_printers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One parameter row: the input text, whether it must parse, and the expected name, number and
// unit. The last three are only compared when number is true.
struct ReadingCase {
    const char* text;
    bool number;
    const char* name;
    double value;
    const char* unit;
};

class ValueReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ValueReadingTest, ReadsANumberAndItsUnit) {
    const ReadingCase& c = GetParam();
    const auto reading = ReadValueText(QString::fromUtf8(c.text));
    ASSERT_EQ(reading.has_value(), c.number) << c.text;
    // A text that does not parse has no reading to dereference, so the field checks are skipped.
    if (!c.number) return;
    EXPECT_EQ(reading->Name, QString::fromUtf8(c.name));
    EXPECT_DOUBLE_EQ(reading->Number, c.value);
    EXPECT_EQ(reading->Unit, QString::fromUtf8(c.unit));
}

INSTANTIATE_TEST_SUITE_P(
    ValueTexts, ValueReadingTest,
    ::testing::Values(
        ReadingCase{"18.6°C", true, "", 18.6, "°C"}, ReadingCase{"-12.5°C", true, "", -12.5, "°C"},
        ReadingCase{"53.8%", true, "", 53.8, "%"}, ReadingCase{"0ppm", true, "", 0, "ppm"},
        ReadingCase{"1", true, "", 1, ""}, ReadingCase{"1500 lx", true, "", 1500, "lx"},
        ReadingCase{"PowerFail=0", true, "PowerFail", 0, ""}, ReadingCase{"-", false, "", 0, ""},
        ReadingCase{"", false, "", 0, ""}, ReadingCase{"CMD 0x04", false, "", 0, ""},
        ReadingCase{"VOCT (total)", false, "", 0, ""}, ReadingCase{"0x1F", false, "", 0, ""},
        ReadingCase{"1.2.3", false, "", 0, ""}, ReadingCase{"12-34", false, "", 0, ""}));

// A plot under a German locale reads its texts as they are written there.
TEST(ValueReading, TakesTheUsersDecimalSeparator) {
    // The default locale is put back before any ASSERT can return early, so a failure here cannot
    // leave later tests running under German settings.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    const auto reading = ReadValueText(QStringLiteral("21,5°C"));
    const auto negative = ReadValueText(QStringLiteral("-0,5°C"));
    QLocale::setDefault(before);
    ASSERT_TRUE(reading.has_value());
    EXPECT_DOUBLE_EQ(reading->Number, 21.5);
    EXPECT_EQ(reading->Unit, QStringLiteral("°C"));
    ASSERT_TRUE(negative.has_value());
    EXPECT_DOUBLE_EQ(negative->Number, -0.5);
}

TEST(TrendHistory, KeepsOneDayAndClampsReadingsThatComeEarly) {
    TrendHistory history(2);
    const qint64 day = TrendHistory::KeptMs;
    history.Add(1000, {1, 2});
    // Stamped 900 after a reading at 1000, it is stored at 1000: Time(1) is 1000, not 900, and its
    // NAN value is kept as given.
    history.Add(900, {3, NAN});  // a telegram's age is told in steps
    EXPECT_EQ(history.Time(1), 1000);
    EXPECT_TRUE(std::isnan(history.Value(1, 1)));
    for (qint64 t = 2000; t <= day + 5000; t += 1000)
        history.Add(t, {double(t), 0});
    // The newest reading is at day + 5000. One day before that is 5000, so the readings at 1000,
    // 2000, 3000 and 4000 are gone.
    EXPECT_EQ(history.Time(0), 5000);  // a day before the newest
    // Times 5000 to day + 5000 in steps of 1000 leave day / 1000 + 1 readings.
    EXPECT_EQ(history.Count(), day / 1000 + 1);
    EXPECT_EQ(history.Value(0, history.Count() - 1), double(day + 5000));
    // Index 0 holds 5000 and index 1 holds 6000, so the first index at or after 5500 is 1.
    EXPECT_EQ(history.FirstAtOrAfter(5500), 1);
}

TEST(TrendHistory, PointsKeepEachBucketsLowAndHighInTheirOrder) {
    TrendHistory history(1);
    const double readings[] = {5, 9, 1, 4, /* next bucket */ 7, /* next */ 2, 2};
    const qint64 times[] = {0, 100, 200, 300, 1000, 2000, 2500};
    for (int i = 0; i < 7; ++i)
        history.Add(times[i], {readings[i]});
    // Bucket 0–1000 holds 5, 9, 1 and 4. It keeps its high 9 at 100 and its low 1 at 200, in time
    // order. Bucket 2000 has 2 twice, and the equal low and high give a single point.
    EXPECT_EQ(history.Points(0, 0, 3000, 1000),
              (QList<QPointF>{{100, 9}, {200, 1}, {1000, 7}, {2000, 2}}));
    // Starting at 150 drops the reading at 100, yet the buckets stay at 0–1000. Its readings 1 at
    // 200 and 4 at 300 are the low and the high, and 1000 falls in the next bucket.
    EXPECT_EQ(history.Points(0, 150, 1000, 1000), (QList<QPointF>{{200, 1}, {300, 4}, {1000, 7}}));
}

}  // namespace
