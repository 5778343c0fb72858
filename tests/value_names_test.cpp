/*
 * Tests the value names and named numbers that ValueNames and NamedValues give for an EEP and
 * direction. Each value's name, unit and device class are checked against representative table
 * rows. A catalogue-wide scan checks naming rules for every profile both catalogues list.
 * NamedValues is checked on raw words under the default and a German locale. The fixture puts the
 * default locale back after each test, so a German default set by one test does not reach the
 * others.
 */
#include "channels/value_names.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "tests/support/qt_printers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using StringsFormatting::Direction;

namespace {

constexpr Direction Rx = Direction::Rx;
constexpr Direction Tx = Direction::Tx;

// "name|unit|class"; empty for no name.
QString Described(const std::optional<ValueName>& name) {
    // A missing name becomes the empty string, which is what a null entry of NamesRow::names is
    // compared as.
    if (!name) return {};
    return name->Name + u'|' + name->Unit + u'|' + name->DeviceClass;
}

struct NamesRow {
    const char* label;
    quint32 eep;
    Direction direction;
    // Seven slots, one per value of a row; slots left out of an initializer are null and stand for
    // "no name". A row with `{}` expects no names at all.
    std::array<const char*, 7> names;
};

const NamesRow RepresentativeRows[] = {
    {"A5-02-05", 0xA50205, Rx, {"temperature|°C|temperature"}},
    {"A5-02-1B sent", 0xA5021B, Tx, {"temperature|°C|temperature"}},
    {"A5-04-01",
     0xA50401,
     Rx,
     {"temperature|°C|temperature", "humidity|%|humidity", "temperature_sensor_available||"}},
    {"A5-04-03 sent", 0xA50403, Tx, {"temperature|°C|temperature", "humidity|%|humidity"}},
    {"A5-05-01", 0xA50501, Rx, {"pressure|hPa|atmospheric_pressure"}},
    {"A5-07-03",
     0xA50703,
     Rx,
     {"occupancy||occupancy", "supply_voltage|V|voltage", "illuminance|lx|illuminance"}},
    {"A5-09-04",
     0xA50904,
     Rx,
     {"co2|ppm|carbon_dioxide", "humidity|%|humidity", "temperature|°C|temperature", "",
      "humidity_sensor_available||", "temperature_sensor_available||"}},
    {"A5-09-05", 0xA50905, Tx, {"voc|ppb|volatile_organic_compounds_parts"}},
    {"A5-09-07",
     0xA50907,
     Rx,
     {"pm10|ug/m3|pm10", "pm25|ug/m3|pm25", "pm1|ug/m3|pm1", "pm10_active||", "pm25_active||",
      "pm1_active||"}},
    {"A5-20-01 received", 0xA52001, Rx, {"valve_position|%|", "temperature|°C|temperature"}},
    {"A5-20-01 sent", 0xA52001, Tx, {"", "temperature|°C|temperature", "setpoint_selection||enum"}},
    {"D2-01-12 received", 0xD20112, Rx, {"", "output_value|%|"}},
    {"D2-01-00 sent", 0xD20100, Tx, {"", "output_value|%|"}},
    {"D2-32-02 sent",
     0xD23202,
     Tx,
     {"current_1|A|current", "current_2|A|current", "current_3|A|current", "", "",
      "power_fail||problem"}},
    {"D5-00-01 received", 0xD50001, Rx, {"contact||opening", "learn_button||"}},
    {"D5-00-01 sent", 0xD50001, Tx, {"contact||opening"}},
    {"F6-02-01", 0xF60201, Rx, {"rocker_action||button", "energy_bow||"}},
    {"F6-02-03 received: raw codes", 0xF60203, Rx, {}},
    {"A5-02-0C: not a temperature row", 0xA5020C, Rx, {}},
    {"A5-10-01: plain numbers", 0xA51001, Rx, {}},
    {"A5-38-08 sent: commands", 0xA53808, Tx, {}},
    {"D4-00-00 sent: raw bytes", 0xD40000, Tx, {}},
};

TEST(ValueNames, RepresentativeRowsInBothDirections) {
    for (const NamesRow& row : RepresentativeRows) {
        const auto names = ValueNames(row.eep, row.direction);
        for (int v = 0; v < 7; ++v) {
            // A null slot is read as "", so a row only needs to list names up to its last named
            // value.
            const char* expected = row.names[v] ? row.names[v] : "";
            // The label and the 1-based value number go into the failure message, so a mismatch
            // points at the row and value.
            EXPECT_EQ(Described(names[v]), QString::fromUtf8(expected))
                << row.label << ", value " << v + 1;
        }
    }
}

std::vector<quint32> CatalogueEeps() {
    std::vector<quint32> eeps;
    for (const TSupportedProfiles* catalogue :
         {&SupportedProfilesRx(), static_cast<TSupportedProfiles*>(&SupportedProfilesTx())}) {
        for (const ProfileEntry& e : TypeEntries(*catalogue))
            eeps.push_back(quint32(e.Rorg) << 16 | quint32(e.Func) << 8 | e.Type);
    }
    return eeps;
}

// Names are keys of a JSON object and end up in Home Assistant's entity IDs.
TEST(ValueNames, EveryNameIsSnakeCaseAndUniqueInItsRow) {
    static const QRegularExpression snakeCase(QStringLiteral("^[a-z0-9_]+$"));
    int named = 0;
    for (const quint32 eep : CatalogueEeps()) {
        for (const Direction direction : {Rx, Tx}) {
            const auto names = ValueNames(eep, direction);
            // Uniqueness is only required inside one EEP and direction, so `seen` starts empty for
            // each.
            QSet<QString> seen;
            for (const auto& name : names) {
                if (!name) continue;
                ++named;
                EXPECT_TRUE(snakeCase.match(name->Name).hasMatch()) << name->Name.toStdString();
                EXPECT_FALSE(seen.contains(name->Name))
                    << std::hex << eep << " " << name->Name.toStdString();
                seen.insert(name->Name);
                // Home Assistant measures every number's device class in a unit.
                if (!name->DeviceClass.isEmpty() && name->Kind == ValueKind::Measure) {
                    EXPECT_FALSE(name->Unit.isEmpty()) << name->Name.toStdString();
                }
            }
            if (direction == Rx) {
                EXPECT_FALSE(names[6]) << std::hex << eep << ": the signal word";
            }
        }
    }
    // Without this floor, empty catalogues would pass every check above without testing anything.
    EXPECT_GT(named, 100);  // the catalogues reach the named rows
}

// "name=number" in the order NamedValues gives them.
QStringList Listed(const std::vector<NamedValue>& values) {
    QStringList listed;
    for (const NamedValue& value : values)
        listed << value.Name.Name + u'=' + QString::number(value.Number);
    return listed;
}

struct ValuesCase {
    const char* label;
    quint32 eep;
    Direction direction;
    // Raw words in value order; words not given are zero.
    std::array<quint16, 7> words;
    QStringList values;
};

class NamedValuesTest : public ::testing::Test {
protected:
    // `saved` is the default locale from when the fixture was built, restored here so a default
    // set by one test does not leak into the next.
    ~NamedValuesTest() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_F(NamedValuesTest, NumbersOfTheNamedValuesInValueOrder) {
    // Expected numbers follow from the words. 65486 is -50 as a signed 16-bit word, and a tenth of
    // it is -5. 1200 gives voc=12. 34464 + 65536 × 1 gives energy=100000 in watt-hours. 7200
    // watt-seconds give 2. A unit word of 2 or 4 multiplies by 1000. Values whose text shows "-"
    // get no entry, so later names move up.
    const ValuesCase cases[] = {
        {"A5-04-01",
         0xA50401,
         Rx,
         {215, 455, 1, 0, 0, 0, 60},
         {"temperature=21.5", "humidity=45.5", "temperature_sensor_available=1"}},
        {"A5-02-05 below zero", 0xA50205, Tx, {65486}, {"temperature=-5"}},
        {"A5-09-04: the fourth value shows \"-\"",
         0xA50904,
         Rx,
         {800, 455, 215, 9, 1, 0, 60},
         {"co2=800", "humidity=45.5", "temperature=21.5", "humidity_sensor_available=1",
          "temperature_sensor_available=0"}},
        {"A5-09-05 scaled", 0xA50905, Rx, {1200, 21, 0}, {"voc=12"}},
        {"D2-32-01: the third channel shows \"-\"",
         0xD23201,
         Rx,
         {10, 20, 30, 40, 1, 1},
         {"current_1=1", "current_2=2", "power_fail=1"}},
        {"D2-32-00 with an unknown divisor: no amperes",
         0xD23200,
         Rx,
         {125, 0, 0, 0, 2, 0},
         {"power_fail=0"}},
        {"D2-01 status", 0xD20112, Rx, {4, 100, 1, 2, 3, 4, 60}, {"output_value=100"}},
        {"D2-01 measurement: watt-hours, not the output value",
         0xD20112,
         Rx,
         {7, 34464, 1, 2, 1, 0, 60},
         {"energy=100000"}},
        {"D2-01 measurement in kilowatt-hours", 0xD20112, Rx, {7, 2, 0, 0, 2}, {"energy=2000"}},
        {"D2-01 measurement in watt-seconds", 0xD20112, Rx, {7, 7200, 0, 0, 0}, {"energy=2"}},
        {"D2-01 power in kilowatts", 0xD20112, Rx, {7, 3, 0, 0, 4}, {"power=3000"}},
        {"D2-01 other command: a plain number", 0xD20101, Rx, {13, 50, 15, 600, 2, 3}, {}},
        {"D2-01 set output", 0xD20101, Tx, {1, 50, 2, 3}, {"output_value=50"}},
        {"A5-20-01 sent", 0xA52001, Tx, {50, 210, 1}, {"temperature=21", "setpoint_selection=1"}},
        {"F6-02-03 sent: a code, not a number", 0xF60203, Tx, {48}, {}},
        {"D5-00-01", 0xD50001, Rx, {1, 1}, {"contact=1", "learn_button=1"}},
    };
    for (const ValuesCase& c : cases)
        EXPECT_EQ(Listed(NamedValues(c.eep, c.words, c.direction)), c.values) << c.label;
}

TEST_F(NamedValuesTest, ReadsThePointWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // This assert makes sure the German locale really formats a comma, so the checks that follow
    // are meaningful.
    ASSERT_EQ(StringsFormatting::FormatValues(0xA50401, {215, 455, 1}, Rx)[0],
              QString::fromUtf8("21,5°C"));
    const auto values = NamedValues(0xA50401, {215, 455, 1}, Rx);
    ASSERT_EQ(values.size(), 3u);
    // Exact compare: the number must come out as 21.5 even though the locale's text shows "21,5".
    EXPECT_EQ(values[0].Number, 21.5);
    EXPECT_EQ(values[1].Number, 45.5);
    EXPECT_EQ(Listed(NamedValues(0xD23202, {10, 25, 1234, 0, 1, 0}, Tx)),
              (QStringList{"current_1=1", "current_2=2.5", "current_3=123.4", "power_fail=0"}));
    EXPECT_EQ(Listed(NamedValues(0xA50701, {1, 33, 1}, Rx)),
              (QStringList{"occupancy=1", "supply_voltage=3.3", "supply_voltage_available=1"}));
}

}  // namespace
