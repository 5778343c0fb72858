/*
 * Checks the Rx and Tx profile catalogues against tables written out in this file. It covers the
 * index-based lists, the whole TYPE walk in catalogue order, titles and icons, the DOM layout,
 * look-ups by position and by number, the errors for bad positions, and loading the Rx resource.
 * Expected EEP strings are built from the compact FuncRow, IconRow and TxRow tables, with type
 * ranges expanded, and then compared position by position with TypeEntries. Each test gets a fresh
 * pair of catalogues and one list that serves as the output of every List call.
 */
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace {

// ---------------------------------------------------------------------------------
// Expected contents, written out from the product's profile lists.

QString Hex(int value) {
    // Two upper-case hex digits, zero-padded: 10 gives "0A" and 0xF6 gives "F6".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

struct FuncRow {
    const char* rorgFunc;  // "A5-02"
    // The FUNC title, expected after the "0x..: " prefix in ListFuncs.
    const char* title;
    const char* types;  // "01-0B, 10-1B, 20": a range means every number in between
};

// Every FUNC of the Rx catalogue in catalogue order, with its TYPE numbers in order.
const FuncRow RxFuncs[] = {
    {"F6-01", "Switch Buttons", "01, 02"},
    {"F6-02", "Rocker Switch, 2 Rocker", "01, 02, 03, 04"},
    {"F6-03", "Rocker Switch, 4 Rocker", "01, 02"},
    {"F6-04", "Position Switch, Home and Office Application", "01, 02"},
    {"F6-05", "Detectors", "00, 01, 02"},
    {"F6-10", "Mechanical Handle", "00, 01"},
    {"D5-00", "Contacts and Switches", "01"},
    {"A5-02", "Temperature Sensors", "01-0B, 10-1B, 20, 30"},
    {"A5-04", "Temperature and Humidity Sensor", "01-04"},
    {"A5-05", "Barometric Sensor", "01"},
    {"A5-06", "Light Sensor", "01-05"},
    {"A5-07", "Occupancy Sensor", "01-03"},
    {"A5-08", "Light, Temperature and Occupancy Sensor", "01-03"},
    {"A5-09", "Gas Sensor", "02, 04, 05, 06, 07, 08, 09, 0A, 0B, 0C"},
    {"A5-10", "Room Operating Panel", "01-0D, 10-23"},
    {"A5-11", "Controller Status", "01-05"},
    {"A5-12", "Automated Meter Reading (AMR)", "00-05, 10"},
    {"A5-13", "Environmental Applications", "01-08, 10"},
    {"A5-14", "Multi-Func Sensor", "01-0A"},
    {"A5-20", "HVAC Components", "01-06, 10, 11, 12"},
    {"A5-30", "Digital Input", "01-05"},
    {"A5-37", "Energy Management", "01"},
    {"A5-38", "Central Command", "08, 09"},
    {"A5-3F", "Universal", "00, 7F"},
    {"D2-00", "Room Control Panel (RCP)", "01"},
    {"D2-01", "Electronic switches and dimmers with Energy Measurement and Local Control", "00-16"},
    {"D2-02", "Sensors for Temperature, Illumination, Occupancy And Smoke", "00, 01, 02"},
    {"D2-03", "Light, Switching + Blind Control", "00, 0A, 10, 20"},
    {"D2-04", "CO2, Humidity, Temperature, Day/Night and Autonomy", "00-09, 10, 1A-1E"},
    {"D2-05", "Blinds Control for Position and Angle", "00-03"},
    {"D2-06", "Multisensor Window Handle", "01, 10, 20, 20, 40, 50"},
    {"D2-0A", "3 Channel Temperature Sensor", "00, 01"},
    {"D2-10",
     "Room Control Panels with Temperature & Fan Speed Control, Room Status Information and "
     "Time Program",
     "00, 01, 02, 30, 31, 32"},
    {"D2-11", "Bidirectional Room Operating Panel", "01-08, 20"},
    {"D2-14", "Multi Function Sensors", "00-10, 1A-1D, 20-25, 25, 30, 31, 40, 41, 50, 51, 52"},
    {"D2-15", "Pir Sensors", "00"},
    {"D2-20", "Fan Control", "00, 01, 02"},
    {"D2-30", "Floor Heating Controls and Automated Meter Reading", "00-06"},
    {"D2-31", "Automated Meter Reading Gateway", "00, 01"},
    {"D2-32", "A.C. Current Clamp", "00, 01, 02"},
    {"D2-33", "Intelligent, Bi-directional Heaters and Controllers", "00"},
    {"D2-34", "Heating Actuator", "00, 01, 02"},
    {"D2-40", "LED Controller Status", "00, 01"},
    {"D2-50", "Heat Recovery Ventilation", "00, 01, 10, 11"},
    {"D2-A0", "Standard Valve", "01"},
    {"D2-B0", "Liquid Leakage Sensor", "51"},
    {"D2-B1", "Level Sensor", "00"},
    {"D0-00", "S", "00"},
    {"D1-00", "", "00"},
    {"D1-03", "1st Part of Manufacturer ID", "C1, C2"},
};

// The temperature sensor ranges shared by both catalogues.
const std::map<std::string, std::string> TemperatureRanges = {
    {"01", "-40°C to 0°C"},    {"02", "-30°C to +10°C"},  {"03", "-20°C to +20°C"},
    {"04", "-10°C to +30°C"},  {"05", "0°C to +40°C"},    {"06", "+10°C to +50°C"},
    {"07", "+20°C to +60°C"},  {"08", "+30°C to +70°C"},  {"09", "+40°C to +80°C"},
    {"0A", "+50°C to +90°C"},  {"0B", "+60°C to +100°C"}, {"10", "-60°C to +20°C"},
    {"11", "-50°C to +30°C"},  {"12", "-40°C to +40°C"},  {"13", "-30°C to +50°C"},
    {"14", "-20°C to +60°C"},  {"15", "-10°C to +70°C"},  {"16", "0°C to +80°C"},
    {"17", "+10°C to +90°C"},  {"18", "+20°C to +100°C"}, {"19", "+30°C to +110°C"},
    {"1A", "+40°C to +120°C"}, {"1B", "+50°C to +130°C"},
};

// One expected TYPE with an icon: its "RR-FF-TT" code, its title and its icon number.
struct IconRow {
    std::string eep;
    std::string title;
    int ico;
};

// The Rx TYPE entries that have an icon; every other TYPE has none.
std::vector<IconRow> RxIconRows() {
    // These 38 written rows, plus 23 temperature ranges and 23 D2-01 types added below, make the
    // 84 that RxTypeTitlesAndIcons asserts.
    std::vector<IconRow> rows = {
        {"F6-02-01", "Light and Blind Control - Application Style 1", 14},
        {"F6-02-02", "Light and Blind Control - Application Style 2", 14},
        {"F6-02-03", "Light Control - Application Style 1", 14},
        {"F6-02-04", "Light and blind control ERP2", 14},
        {"F6-04-01", "Key Card Activated Switch", 17},
        {"F6-04-02", "Key Card Activated Switch ERP2", 17},
        {"D5-00-01", "Single Input Contact", 15},
        {"A5-02-20", "10 Bit Temperature Sensor Range -10°C to +41.2°C", 1},
        {"A5-02-30", "10 Bit Temperature Sensor Range -40°C to +62.3°C", 1},
        {"A5-04-01", "Range 0°C to +40°C and 0% to 100%", 2},
        {"A5-04-02", "Range -20°C to +60°C and 0% to 100%", 2},
        {"A5-04-03", "Range -20°C to +60°C 10bit-measurement and 0% to 100%", 2},
        {"A5-04-04", "Range -40 to +120degC 12bit measurement and 0% to 100%", 2},
        {"A5-05-01", "Range 500 to 1150 hPa", 3},
        {"A5-07-01", "Occupancy with Supply voltage monitor", 5},
        {"A5-07-02", "Occupancy with Supply voltage monitor", 5},
        {"A5-07-03", "Occupancy with Supply voltage monitor and 10-bit illumination measurement",
         6},
        {"A5-08-01", "Range 0lx to 510lx, 0°C to +51°C and Occupancy Button", 7},
        {"A5-08-02", "Range 0lx to 1020lx, 0°C to +51°C and Occupancy Button", 7},
        {"A5-08-03", "Range 0lx to 1530lx, -30°C to +50°C and Occupancy Button", 7},
        {"A5-09-02", "CO-Sensor 0 ppm to 1020 ppm", 8},
        {"A5-09-04", "CO2 Sensor", 9},
        {"A5-09-05", "VOC Sensor", 10},
        {"A5-09-06", "Radon", 11},
        {"A5-09-07", "Particles", 12},
        {"A5-09-08", "Pure CO2 Sensor", 13},
        {"A5-20-01", "Battery Powered Actuator", 4},
        {"A5-20-02", "Basic Actuator", 4},
        {"A5-20-03", "Line powered Actuator", 4},
        {"A5-20-04",
         "Heating Radiator Valve Actuating Drive with Feed and Room Temperature Measurement, "
         "Local Set Point Control and Display",
         4},
        {"A5-20-06", "Harvesting-powered actuator with local temperature offset control (BI-DIR)",
         4},
        {"D2-0A-00", "Type 0x00", 25},
        {"D2-0A-01", "Type 0x01", 25},
        {"D2-32-00", "Type 0x00", 16},
        {"D2-32-01", "Type 0x01", 16},
        {"D2-32-02", "Type 0x02", 16},
        {"D1-03-C1", "3 Channel Temperature Sensor Range -20°C to 100°C", 25},
        {"D1-03-C2", "3 Channel Temperature Sensor Range 0°C to 85°C", 25},
    };
    // Adds A5-02-01 to 0B and 10 to 1B, titled "Temperature Sensor Range " plus the range, each
    // with icon 1.
    for (const auto& [type, range] : TemperatureRanges) {
        rows.push_back({"A5-02-" + type, "Temperature Sensor Range " + range, 1});
    }
    // Adds D2-01-00 through D2-01-16, titled "Type 0x00" and so on, each with icon 18.
    for (int type = 0x00; type <= 0x16; ++type) {
        const std::string number = Hex(type).toStdString();
        rows.push_back({"D2-01-" + number, "Type 0x" + number, 18});
    }
    return rows;
}

// One expected Tx TYPE with all three titles and its icon. The icons are compared exactly, so -1
// and 0 are different expectations.
struct TxRow {
    std::string eep;
    std::string rorgTitle;
    std::string funcTitle;
    std::string typeTitle;
    int ico;
};

// Every TYPE of the Tx catalogue in catalogue order.
std::vector<TxRow> TxRows() {
    // Order matters here, because TxEntriesInCatalogueOrder compares entry by entry.
    std::vector<TxRow> rows = {
        {"F6-02-01", "RPS Telegram", "Rocker Switch, 2 Rocker",
         "Light and Blind Control - Application Style 1", 14},
        {"F6-02-02", "RPS Telegram", "Rocker Switch, 2 Rocker",
         "Light and Blind Control - Application Style 2", 14},
        {"F6-02-03", "RPS Telegram", "Rocker Switch, 2 Rocker",
         "Light Control - Application Style 1", 14},
        {"D5-00-01", "1BS Telegram", "Contacts and Switches", "Single Input Contact", 15},
    };
    // These 19 A5-02 types reuse the Rx range titles. at() would throw std::out_of_range for a key
    // missing from TemperatureRanges.
    for (const char* type : {"05", "06", "07", "08", "09", "0A", "0B", "10", "11", "12", "13", "14",
                             "15", "16", "17", "18", "19", "1A", "1B"}) {
        rows.push_back({std::string("A5-02-") + type, "4BS Telegram", "Temperature Sensors",
                        "Temperature Sensor Range " + TemperatureRanges.at(type), 1});
    }
    const TxRow fourBs[] = {
        {"A5-04-01", "4BS Telegram", "Temperature and Humidity Sensor",
         "Range 0°C to +40°C and 0% to 100%", 2},
        {"A5-04-02", "4BS Telegram", "Temperature and Humidity Sensor",
         "Range -20°C to +60°C and 0% to 100%", 2},
        {"A5-04-03", "4BS Telegram", "Temperature and Humidity Sensor",
         "Range -20°C to +60°C 10bit-measurement and 0% to 100%", 2},
        {"A5-20-01", "4BS Telegram", "HVAC Components", "Battery Powered Actuator (BI-DIR)", 4},
        {"A5-20-02", "4BS Telegram", "HVAC Components", "Basic Actuator (BI-DIR)", 4},
        {"A5-20-03", "4BS Telegram", "HVAC Components", "Line powered Actuator (BI-DIR)", 4},
        {"A5-20-04", "4BS Telegram", "HVAC Components",
         "Heating Radiator Valve Actuating Drive with Feed and Room Temperature Measurement, "
         "Local",
         4},
        {"A5-20-10", "4BS Telegram", "HVAC Components", "Generic HVAC Interface (BI-DIR)", -1},
        {"A5-20-11", "4BS Telegram", "HVAC Components",
         "Generic HVAC Interface – Error Control (BI-DIR)", -1},
        {"A5-20-12", "4BS Telegram", "HVAC Components", "Temperature Controller Input", -1},
        {"A5-38-08", "4BS Telegram", "Central Command", "Gateway", 0},
    };
    // The 4BS rows go right after the A5-02 rows, keeping catalogue order.
    rows.insert(rows.end(), std::begin(fourBs), std::end(fourBs));
    // D2-01-00 to D2-01-16 is 23 VLD types, titled the same way as in Rx and with the same icon.
    for (int type = 0x00; type <= 0x16; ++type) {
        const std::string number = Hex(type).toStdString();
        rows.push_back({"D2-01-" + number, "VLD Telegram",
                        "Electronic switches and dimmers with Energy Measurement and Local Control",
                        "Type 0x" + number, 18});
    }
    const char* mscFuncs[] = {
        "The register Value 1 will be sent",   "Registers Value 1 to 2 will be sent",
        "Registers Value 1 to 3 will be sent", "Registers Value 1 to 4 will be sent",
        "Registers Value 1 to 5 will be sent", "Registers Value 1 to 6 will be sent",
        "Registers Value 1 to 7 will be sent",
    };
    // Builds D1-01-00 to D1-07-00. The single-digit func allows the plain "D1-0" prefix, and
    // mscFuncs[func - 1] gives the FUNC title. With the earlier rows this makes 4 + 19 + 11 + 23 +
    // 7 + 1 = 65 Tx rows.
    for (int func = 1; func <= 7; ++func) {
        rows.push_back({"D1-0" + std::to_string(func) + "-00", "MSC Telegram", mscFuncs[func - 1],
                        "Not used", 0});
    }
    rows.push_back({"D4-00-00", "UTE Telegram", "Not used", "Not used", 0});
    return rows;
}

// ---------------------------------------------------------------------------------
// Helpers

std::string EepOf(const ProfileEntry& entry) {
    // Rorg 0xA5, Func 0x02, Type 0x01 gives "A5-02-01".
    return (Hex(entry.Rorg) + "-" + Hex(entry.Func) + "-" + Hex(entry.Type)).toStdString();
}

// "01-03, 10" -> {"01", "02", "03", "10"}
QStringList ExpandTypes(const QString& text) {
    // A lone number has identical bounds, so it yields itself: "1A-1D" gives 1A, 1B, 1C, 1D.
    // Repeats are kept, so "20, 20" gives "20" twice, matching the two D2-06-20 entries.
    QStringList numbers;
    for (const QString& part : text.split(QStringLiteral(", "))) {
        const QStringList bounds = part.split(u'-');
        const int first = bounds.front().toInt(nullptr, 16);
        const int last = bounds.back().toInt(nullptr, 16);
        for (int number = first; number <= last; ++number) {
            numbers.append(Hex(number));
        }
    }
    return numbers;
}

QStringList ChildNames(const QDomElement& element) {
    // Only element children are listed, in document order; text nodes are skipped.
    QStringList names;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        names.append(child.tagName());
    }
    return names;
}

// Calls visit for every element below the root with this tag name.
void ForEachElement(const QDomDocument& document, const QString& tag,
                    const std::function<void(const QDomElement&)>& visit) {
    // The elements come in document order, so the visit order follows the catalogue.
    const QDomNodeList nodes = document.elementsByTagName(tag);
    for (int i = 0; i < nodes.count(); ++i) {
        visit(nodes.at(i).toElement());
    }
}

// A catalogue built in the test, for entries the product's catalogues don't have.
class HandBuiltCatalogue : public TSupportedProfiles {
public:
    // Starts from the false-argument constructor and a root named Test. The test below expects it
    // to hold only the entries it adds.
    HandBuiltCatalogue() : TSupportedProfiles(false) { CreateRoot(QStringLiteral("Test")); }
};

// The List calls replace the contents of `list`, so one list serves each step in turn.
class SupportedProfilesTest : public ::testing::Test {
protected:
    TSupportedProfiles rx;
    TSupportedProfilesTx tx;
    QStringList list;
};

// ---------------------------------------------------------------------------------
// Listing

TEST_F(SupportedProfilesTest, RorgListsOfBothCatalogues) {
    // RORGs come in catalogue order, not numeric order, and D0 appears only in Rx while D4 appears
    // only in Tx.
    rx.ListRorgs(list);
    EXPECT_EQ(list, QStringList({"0xF6: RPS Telegram", "0xD5: 1BS Telegram", "0xA5: 4BS Telegram",
                                 "0xD2: VLD Telegram", "0xD0: Signal", "0xD1: MSC Telegram"}));
    // The same list is refilled, so this result holds only the Tx RORGs.
    tx.ListRorgs(list);
    EXPECT_EQ(list,
              QStringList({"0xF6: RPS Telegram", "0xD5: 1BS Telegram", "0xA5: 4BS Telegram",
                           "0xD2: VLD Telegram", "0xD1: MSC Telegram", "0xD4: UTE Telegram"}));
}

TEST_F(SupportedProfilesTest, FuncAndTypeListsFollowTheCurrentRorg) {
    // Index 5 makes D1 the current RORG. ListTypes then counts FUNCs within D1: position 1 is
    // D1-03, and position 0 is D1-00, whose FUNC and TYPE titles are empty.
    rx.ListFuncs(5, list);
    EXPECT_EQ(list, QStringList({"0x00: ", "0x03: 1st Part of Manufacturer ID"}));
    rx.ListTypes(1, list);
    EXPECT_EQ(list, QStringList({"0xC1: 3 Channel Temperature Sensor Range -20°C to 100°C",
                                 "0xC2: 3 Channel Temperature Sensor Range 0°C to 85°C"}));
    rx.ListTypes(0, list);
    EXPECT_EQ(list, QStringList({"0x00: "}));

    // Index 2 is A5, which has 17 FUNCs from A5-02 to A5-3F.
    rx.ListFuncs(2, list);
    ASSERT_EQ(list.size(), 17);
    EXPECT_EQ(list.front(), "0x02: Temperature Sensors");
    // Among A5's FUNCs (02, 04, 05, 06, 07, 08, 09) position 6 is A5-09.
    rx.ListTypes(6, list);
    EXPECT_EQ(list.mid(0, 3), QStringList({"0x02: CO-Sensor 0 ppm to 1020 ppm", "0x04: CO2 Sensor",
                                           "0x05: VOC Sensor"}));
}

TEST_F(SupportedProfilesTest, IndexNamingNoEntryGivesEmptyListsAndNoCurrentEntry) {
    // Each round first lists a valid RORG and FUNC so that something stale exists. A bad RORG
    // index must then clear both the list and the current RORG, so ListTypes(0) also comes back
    // empty.
    for (int badRorg : {-1, 6, 1000}) {
        SCOPED_TRACE(badRorg);
        rx.ListFuncs(2, list);
        rx.ListTypes(0, list);
        ASSERT_FALSE(list.isEmpty());
        rx.ListFuncs(badRorg, list);
        EXPECT_TRUE(list.isEmpty());
        rx.ListTypes(0, list);
        EXPECT_TRUE(list.isEmpty());
    }
    rx.ListFuncs(2, list);
    // With A5 current, -1 and 17 (one past the last FUNC) must clear a list that held a leftover
    // entry.
    for (int badFunc : {-1, 17}) {
        list = QStringList({"left over"});
        rx.ListTypes(badFunc, list);
        EXPECT_TRUE(list.isEmpty()) << badFunc;
    }
}

TEST_F(SupportedProfilesTest, EachCatalogueRemembersItsOwnCurrentRorg) {
    rx.ListFuncs(2, list);  // A5 in the Rx catalogue
    tx.ListFuncs(4, list);  // D1 in the Tx catalogue
    rx.ListTypes(0, list);
    // A5-02 has 11 + 12 + 1 + 1 = 25 TYPEs, so the Rx current RORG survived the Tx call.
    EXPECT_EQ(list.size(), 25);  // A5-02
    // In Tx, index 4 is D1, and its FUNC at position 6 is D1-07, with a single untitled TYPE.
    tx.ListTypes(6, list);
    EXPECT_EQ(list, QStringList({"0x00: Not used"}));
}

// ---------------------------------------------------------------------------------
// Contents of the Rx catalogue

TEST_F(SupportedProfilesTest, RxRorgsWithTheirIcons) {
    // Each tuple holds position, RORG number and icon; D0 has no icon.
    const std::tuple<int, int, int> rorgs[] = {
        {0, 0xF6, 20}, {1, 0xD5, 21}, {2, 0xA5, 22}, {3, 0xD2, 23}, {4, 0xD0, -1}, {5, 0xD1, 24},
    };
    for (const auto& [index, number, ico] : rorgs) {
        EXPECT_EQ(rx.RorgNumber(index), number);
        // RorgIndex must invert RorgNumber for every RORG.
        EXPECT_EQ(rx.RorgIndex(static_cast<quint8>(number)), index);
        EXPECT_EQ(rx.RorgIco(index), ico);
        // IcoOfRorg takes the number as two upper-case hex digits.
        EXPECT_EQ(rx.IcoOfRorg(Hex(number)), ico);
    }
}

TEST_F(SupportedProfilesTest, RxFuncsAndTheirTypesInCatalogueOrder) {
    std::vector<std::string> expected;
    for (const FuncRow& row : RxFuncs) {
        SCOPED_TRACE(row.rorgFunc);
        const QString rorgFunc = QString::fromLatin1(row.rorgFunc);
        // "A5-02" splits into 0xA5 from the left two characters and 0x02 from the right two.
        const auto rorg = static_cast<quint8>(rorgFunc.left(2).toUInt(nullptr, 16));
        const auto func = static_cast<quint8>(rorgFunc.right(2).toUInt(nullptr, 16));
        const int rorgIndex = rx.RorgIndex(rorg);
        const int funcIndex = rx.FuncIndex(rorg, func);
        // A FUNC missing from the catalogue stops the test here, before the position is used to
        // index the list.
        ASSERT_GE(funcIndex, 0);

        rx.ListFuncs(rorgIndex, list);
        EXPECT_EQ(list.at(funcIndex),
                  "0x" + rorgFunc.right(2) + ": " + QString::fromUtf8(row.title));
        rx.ListTypes(funcIndex, list);
        const QStringList types = ExpandTypes(QString::fromLatin1(row.types));
        ASSERT_EQ(list.size(), types.size());
        for (qsizetype i = 0; i < types.size(); ++i) {
            // Only the TYPE number prefix is checked here; TYPE titles are checked in
            // RxTypeTitlesAndIcons.
            EXPECT_TRUE(list.at(i).startsWith("0x" + types.at(i) + ": "))
                << list.at(i).toStdString();
            expected.push_back((rorgFunc + "-" + types.at(i)).toStdString());
        }
    }
    // The whole walk in order catches a FUNC filed under the wrong RORG or out of place.
    std::vector<std::string> actual;
    // TypeEntries is expected to yield every TYPE, RORG by RORG and FUNC by FUNC, in catalogue
    // order.
    for (const ProfileEntry& entry : TypeEntries(rx)) {
        actual.push_back(EepOf(entry));
    }
    EXPECT_EQ(actual, expected);
    // The fixed total also catches a row dropped from both the table and the catalogue.
    EXPECT_EQ(actual.size(), 292u);
}

TEST_F(SupportedProfilesTest, RxTypeTitlesAndIcons) {
    // Keyed by EEP. A repeated row would collapse into one, which the count of 84 would catch.
    std::map<std::string, IconRow> withIcon;
    for (const IconRow& row : RxIconRows()) {
        withIcon.emplace(row.eep, row);
    }
    ASSERT_EQ(withIcon.size(), 84u);

    size_t found = 0;
    for (const ProfileEntry& entry : TypeEntries(rx)) {
        const std::string eep = EepOf(entry);
        SCOPED_TRACE(eep);
        const auto row = withIcon.find(eep);
        // Every TYPE without an icon row must report -1 and have a title; D1-00-00 is the one
        // allowed to be untitled. The duplicate D2-06-20 and D2-14-25 entries fall here too.
        if (row == withIcon.end()) {
            EXPECT_EQ(entry.TypeIco, -1);
            EXPECT_FALSE(entry.TypeTitle.isEmpty() && eep != "D1-00-00");
            continue;
        }
        ++found;
        EXPECT_EQ(entry.TypeTitle.toStdString(), row->second.title);
        EXPECT_EQ(entry.TypeIco, row->second.ico);
        // Cross-checks the position-based TypeIco and the text-based IcoOfProfile against the same
        // expected icon.
        const int rorg = rx.RorgIndex(entry.Rorg);
        const int func = rx.FuncIndex(entry.Rorg, entry.Func);
        const int type = rx.TypeIndex(entry.Rorg, entry.Func, entry.Type);
        EXPECT_EQ(rx.TypeIco(rorg, func, type), row->second.ico);
        EXPECT_EQ(rx.IcoOfProfile(Hex(entry.Rorg), Hex(entry.Func), Hex(entry.Type)),
                  row->second.ico);
    }
    // Each icon row must have matched an entry, so none of them is missing from the catalogue.
    EXPECT_EQ(found, withIcon.size());
}

TEST_F(SupportedProfilesTest, RxSignalAndUntitledEntries) {
    const auto entries = TypeEntries(rx);
    // On a miss it records a failure and returns a default entry, so the expectations that follow
    // fail instead of reading past the end.
    const auto at = [&](const std::string& eep) {
        for (const ProfileEntry& entry : entries) {
            if (EepOf(entry) == eep) return entry;
        }
        ADD_FAILURE() << eep << " missing";
        return ProfileEntry{};
    };
    const ProfileEntry signal = at("D0-00-00");
    EXPECT_EQ(signal.RorgTitle, "Signal");
    EXPECT_EQ(signal.FuncTitle, "S");
    // The TYPE title differs from the single-letter FUNC title that is listed for D0-00.
    EXPECT_EQ(signal.TypeTitle, "Signal Telegram");
    const ProfileEntry untitled = at("D1-00-00");
    EXPECT_EQ(untitled.RorgTitle, "MSC Telegram");
    EXPECT_TRUE(untitled.FuncTitle.isEmpty());
    EXPECT_TRUE(untitled.TypeTitle.isEmpty());
}

TEST_F(SupportedProfilesTest, RxFuncIconsAreNoneExceptTemperatureSensors) {
    int funcs = 0;
    // The RORG number is taken from the parent element's first number child, and the icon is
    // compared as text.
    ForEachElement(rx.Document(), "func", [&](const QDomElement& func) {
        ++funcs;
        const QString rorg = func.parentNode().firstChildElement("number").text();
        const QString eep = rorg + "-" + func.firstChildElement("number").text();
        EXPECT_EQ(func.firstChildElement("ico").text(), eep == "A5-02" ? "1" : "-1")
            << eep.toStdString();
    });
    // 50 matches the number of rows in RxFuncs: 6 F6, 1 D5, 17 A5, 23 D2, 1 D0 and 2 D1.
    EXPECT_EQ(funcs, 50);
}

TEST_F(SupportedProfilesTest, RxDocumentStructure) {
    EXPECT_EQ(rx.Document().documentElement().tagName(), "SupportedProfilesRx");
    // Each RORG, FUNC and TYPE must start with number, title and ico in that order.
    const QStringList entry = {"number", "title", "ico"};
    ForEachElement(rx.Document(), "rorg", [&](const QDomElement& rorg) {
        const QStringList names = ChildNames(rorg);
        EXPECT_EQ(names.mid(0, 3), entry);
        // Every child after the first three must be a func element; QStringList(n, "func") holds n
        // copies.
        EXPECT_EQ(names.mid(3), QStringList(names.size() - 3, "func"));
    });
    ForEachElement(rx.Document(), "func", [&](const QDomElement& func) {
        const QStringList names = ChildNames(func);
        EXPECT_EQ(names.mid(0, 3), entry);
        EXPECT_EQ(names.mid(3), QStringList(names.size() - 3, "type"));
    });
    // A TYPE must hold exactly these three children and nothing else.
    ForEachElement(rx.Document(), "type",
                   [&](const QDomElement& type) { EXPECT_EQ(ChildNames(type), entry); });
}

// ---------------------------------------------------------------------------------
// Contents of the Tx catalogue

TEST_F(SupportedProfilesTest, TxEntriesInCatalogueOrder) {
    const std::vector<TxRow> expected = TxRows();
    const std::vector<ProfileEntry> actual = TypeEntries(tx);
    // The size is asserted first so the indexed loop stays within both vectors.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].eep);
        EXPECT_EQ(EepOf(actual[i]), expected[i].eep);
        EXPECT_EQ(actual[i].RorgTitle.toStdString(), expected[i].rorgTitle);
        EXPECT_EQ(actual[i].FuncTitle.toStdString(), expected[i].funcTitle);
        EXPECT_EQ(actual[i].TypeTitle.toStdString(), expected[i].typeTitle);
        EXPECT_EQ(actual[i].TypeIco, expected[i].ico);
    }
}

TEST_F(SupportedProfilesTest, TxDocumentHasIconsOnTypesOnly) {
    EXPECT_EQ(tx.Document().documentElement().tagName(), "SupportedProfilesTx");
    // Tx RORGs and FUNCs carry only number and title; the ico element appears only on types.
    ForEachElement(tx.Document(), "rorg", [&](const QDomElement& rorg) {
        const QStringList names = ChildNames(rorg);
        EXPECT_EQ(names.mid(0, 2), QStringList({"number", "title"}));
        EXPECT_EQ(names.mid(2), QStringList(names.size() - 2, "func"));
    });
    ForEachElement(tx.Document(), "func", [&](const QDomElement& func) {
        const QStringList names = ChildNames(func);
        EXPECT_EQ(names.mid(0, 2), QStringList({"number", "title"}));
        EXPECT_EQ(names.mid(2), QStringList(names.size() - 2, "type"));
    });
    ForEachElement(tx.Document(), "type", [&](const QDomElement& type) {
        EXPECT_EQ(ChildNames(type), QStringList({"number", "title", "ico"}));
    });
    // Without an ico element, both the position-based and the text-based RORG icon look-ups give
    // -1.
    EXPECT_EQ(tx.RorgIco(0), -1);
    EXPECT_EQ(tx.IcoOfRorg("A5"), -1);
}

// ---------------------------------------------------------------------------------
// Look-ups

TEST_F(SupportedProfilesTest, IndexLookUps) {
    struct Case {
        const char* what;
        int actual;
        int expected;
    };
    // The values are computed while the array is built, in order. Worked positions: A5-09 among
    // A5's FUNCs is 6, and 05 among A5-09's 02, 04, 05 is 2. D2-06's types 01, 10, 20, 20, 40, 50
    // put the first 20 at 2 and 40 at 4. D2-14 runs 00-10 (17 entries), 1A-1D (4) and 20-25 (6),
    // so the first 25 is at 26 and 30 is at 28.
    const Case cases[] = {
        {"Rx RorgIndex A5", rx.RorgIndex(0xA5), 2},
        {"Tx RorgIndex A5", tx.RorgIndex(0xA5), 2},
        {"Rx FuncIndex A5-09", rx.FuncIndex(0xA5, 0x09), 6},
        {"Rx TypeIndex A5-09-05", rx.TypeIndex(0xA5, 0x09, 0x05), 2},
        {"no such RORG", rx.TypeIndex(0x50, 0x02, 0x05), -1},
        {"A5 is a RORG, not a FUNC of RORG 00", rx.FuncIndex(0x00, 0xA5), -1},
        {"no such FUNC", rx.TypeIndex(0xA5, 0x03, 0x01), -1},
        {"no such TYPE", rx.TypeIndex(0xA5, 0x02, 0x0C), -1},
        {"first of two D2-06-20", rx.TypeIndex(0xD2, 0x06, 0x20), 2},
        {"entry after D2-06-20 twice", rx.TypeIndex(0xD2, 0x06, 0x40), 4},
        {"first of two D2-14-25", rx.TypeIndex(0xD2, 0x14, 0x25), 26},
        {"entry after D2-14-25 twice", rx.TypeIndex(0xD2, 0x14, 0x30), 28},
        {"letters compare as upper-case digits", rx.TypeIndex(0xD1, 0x03, 0xC2), 1},
        {"Rx only profile in Tx", tx.TypeIndex(0xA5, 0x02, 0x01), -1},
        {"Tx D4-00-00", tx.TypeIndex(0xD4, 0x00, 0x00), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}

TEST_F(SupportedProfilesTest, NumbersOfChosenPositions) {
    // A5's last FUNC is at position 16 (3F), and its TYPE at 1 is 7F. Rx RORG 5 (D1), FUNC 1
    // (D1-03), TYPE 1 gives C2. Tx RORG 4 (D1), FUNC 6 gives 7. Tx RORG 5 is D4.
    EXPECT_EQ(rx.RorgNumber(2), 0xA5);
    EXPECT_EQ(rx.FuncNumber(2, 16), 0x3F);
    EXPECT_EQ(rx.TypeNumber(2, 16, 1), 0x7F);
    EXPECT_EQ(rx.TypeNumber(5, 1, 1), 0xC2);
    EXPECT_EQ(tx.TypeNumber(4, 0, 0), 0);
    EXPECT_EQ(tx.FuncNumber(4, 6), 7);
    EXPECT_EQ(tx.RorgNumber(5), 0xD4);
}

TEST_F(SupportedProfilesTest, PositionNamingNoEntryRaises) {
    // Each look-up is wrapped in std::function so it runs inside EXPECT_THROW, not while the array
    // is built. Rx has 6 RORGs, F6 has 6 FUNCs and F6-01 has 2 TYPEs. Tx D4-00 has a single TYPE,
    // so position 1 is past its end.
    const std::function<int()> lookUps[] = {
        [&] { return rx.RorgNumber(-1); },       [&] { return rx.RorgNumber(6); },
        [&] { return rx.FuncNumber(-1, 0); },    [&] { return rx.FuncNumber(0, 6); },
        [&] { return rx.TypeNumber(0, 0, 2); },  [&] { return rx.TypeNumber(6, 0, 0); },
        [&] { return rx.TypeNumber(0, -1, 0); }, [&] { return tx.TypeNumber(5, 0, 1); },
    };
    for (size_t i = 0; i < std::size(lookUps); ++i) {
        EXPECT_THROW(lookUps[i](), EProfileIndexError) << "case " << i;
    }
    // This catch expects EProfileIndexError to be a std::runtime_error with some message.
    try {
        rx.RorgNumber(99);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STRNE(error.what(), "");
    }
}

TEST_F(SupportedProfilesTest, IconLookUps) {
    struct Case {
        const char* what;
        int actual;
        int expected;
    };
    // Icon look-ups report -1 instead of throwing, whether the profile is missing or the position
    // is out of range. In Tx, A5's FUNCs are 02, 04, 20 and 38, so (2, 2, 4) is A5-20-10. A5-02's
    // first Tx TYPE is 05. A5-09 has 10 TYPEs, so position 10 is past the end.
    const Case cases[] = {
        {"VOC sensor", rx.IcoOfProfile("A5", "09", "05"), 10},
        {"light sensor has none", rx.IcoOfProfile("A5", "06", "01"), -1},
        {"no such TYPE", rx.IcoOfProfile("A5", "09", "03"), -1},
        {"no such FUNC", rx.IcoOfProfile("A5", "03", "01"), -1},
        {"no such RORG", rx.IcoOfProfile("50", "02", "05"), -1},
        {"texts compare exactly", rx.IcoOfProfile("a5", "09", "05"), -1},
        {"4BS", rx.IcoOfRorg("A5"), 22},
        {"4BS in lower case", rx.IcoOfRorg("a5"), -1},
        {"no such RORG number", rx.IcoOfRorg("D4"), -1},
        {"Signal", rx.IcoOfRorg("D0"), -1},
        {"Tx D1-02-00", tx.TypeIco(4, 1, 0), 0},
        {"Tx A5-20-10", tx.TypeIco(2, 2, 4), -1},
        {"Tx A5-02-05", tx.TypeIco(2, 0, 0), 1},
        {"TYPE position out of range", rx.TypeIco(2, 6, 10), -1},
        {"negative position", rx.TypeIco(-1, 0, 0), -1},
        {"RORG position out of range", rx.RorgIco(6), -1},
        {"negative RORG position", rx.RorgIco(-1), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}

TEST(HandBuiltCatalogueTest, IcoThatIsNoIntegerReadsAsNone) {
    HandBuiltCatalogue catalogue;
    // Numbers are given as text; AddType takes the icon, the title and then the TYPE number.
    const QDomElement rorg = catalogue.AddRorg("A5", "4BS Telegram");
    const QDomElement func = catalogue.AddFunc(rorg, "02", "Temperature Sensors");
    catalogue.AddType(func, 7, "Good", "01");
    QDomElement bad = catalogue.AddType(func, 1, "Bad", "02");
    // The ico element's first child is its text node, so this replaces the icon number with a
    // word.
    bad.firstChildElement("ico").firstChild().setNodeValue("one");

    EXPECT_EQ(catalogue.TypeIco(0, 0, 0), 7);
    EXPECT_EQ(catalogue.IcoOfProfile("A5", "02", "01"), 7);
    EXPECT_EQ(catalogue.TypeIco(0, 0, 1), -1);
    EXPECT_EQ(catalogue.IcoOfProfile("A5", "02", "02"), -1);
    EXPECT_EQ(catalogue.RorgIco(0), -1);  // AddRorg writes no icon
    QStringList list;
    catalogue.ListFuncs(0, list);
    // ListFuncs(0) makes the only RORG current, and ListTypes(0) lists its only FUNC.
    catalogue.ListTypes(0, list);
    EXPECT_EQ(list, QStringList({"0x01: Good", "0x02: Bad"}));
}

// ---------------------------------------------------------------------------------
// The catalogues of the run and the resource behind the Rx catalogue

TEST(SupportedProfilesOfTheRun, OneInstanceOfEach) {
    // Equal addresses on repeated calls show that each accessor returns one shared object.
    EXPECT_EQ(&SupportedProfilesRx(), &SupportedProfilesRx());
    EXPECT_EQ(&SupportedProfilesTx(), &SupportedProfilesTx());
    EXPECT_EQ(SupportedProfilesRx().Document().documentElement().tagName(), "SupportedProfilesRx");
    EXPECT_EQ(SupportedProfilesTx().Document().documentElement().tagName(), "SupportedProfilesTx");
}

TEST(ResourceText, NamesAndTypesCompareWithoutRegardToCase) {
    const QByteArray text = LoadResourceText("SupportedProfilesRx_xml", "text");
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF<?xml")) << "UTF-8 with byte-order mark";
    EXPECT_TRUE(text.contains("<SupportedProfilesRx>"));
    // Names and types are compared without regard to case, so upper-case and mixed-case spellings
    // must return identical bytes.
    EXPECT_EQ(LoadResourceText("SUPPORTEDPROFILESRX_XML", "TEXT"), text);
    EXPECT_EQ(LoadResourceText("supportedprofilesrx_xml", "Text"), text);
}

TEST(ResourceText, MissingResourceRaisesWithAReason) {
    // Each pair is a name and type combination the resource set does not hold: the Tx name, a
    // wrong type, or a name without its suffix.
    const std::pair<const char*, const char*> missing[] = {
        {"SupportedProfilesTx_xml", "text"},
        {"SupportedProfilesRx_xml", "binary"},
        {"SupportedProfilesRx", "text"},
        {"", ""},
    };
    for (const auto& [name, type] : missing) {
        try {
            LoadResourceText(name, type);
            ADD_FAILURE() << name << " of " << type << " was found";
        } catch (const EResourceError& error) {
            // Each miss must throw EResourceError with a non-empty reason.
            EXPECT_STRNE(error.what(), "");
        }
    }
}

}  // namespace
