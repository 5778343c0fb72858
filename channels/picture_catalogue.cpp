/*
 * A fixed catalogue of product pictures, filtered by EEP text and manufacturer name. Callers get
 * row indexes from VisibleRows and read the rows through Items, so an index is a position in the
 * table.
 */
#include "channels/picture_catalogue.h"

#include <array>

namespace PictureCatalogue {

namespace {

// Shared manufacturer names, so that ManufacturerFilterFor returns exactly the text the rows
// carry.
const QString KiebackPeter = QStringLiteral("Kieback&Peter");
const QString NodOn = QStringLiteral("NodOn");
const QString Other = QStringLiteral("Other");
const QString Pressac = QStringLiteral("Pressac");
// One row appends a space to this text, so its description differs from the rows that use it
// unchanged.
const QString CurrentSensor = QStringLiteral("Wireless single channel AC current sensor");

const std::array<TPictureListItem, 21> Table = {{
    {KiebackPeter, "MD15-FTL-HE", "Battery powered actuator", "A5-20-01", 20},
    {NodOn, "CWS-2-1-0x", "Wall switch, single or double button (1 channel or 2 channels)",
     "F6-02-01", 7},
    {NodOn, "CCS-2-1-0x", "Card switch", "F6-04-01", 8},
    {NodOn, "SDO-2-1-0x", "Door/Window sensor", "D5-00-01", 9},
    {NodOn, "STP-2-1-0x", "Indoor temperature sensor 0 to 40 °C", "A5-02-05", 10},
    {NodOn, "ASP-2-1-01", "Smart plug with energy and power measurement", "D2-01-0B", 11},
    {NodOn, "SIN-2-2-00", "In-wall module - (2 channels)", "D2-01-12", 12},
    {NodOn, "CRC-2-6-0x", "The soft remote", "F6-02-01", 19},
    {NodOn, "STPH-2-1-0x", "Indoor temperature and humidity sensor", "A5-04-01", 10},
    {Other, "STM250", "Wireless magnetic contact", "D5-00-01", 1},
    {Other, "STM330", "Temperature sensor range 0 °C to 40 °C", "A5-02-05", 2},
    {Other, "EOSWA-W-EO", "Wall mounted wireless occupancy sensor", "A5-07-01", 4},
    {Pressac, "Humidity and temperature sensor", " ", "A5-04-01", 3},
    {Pressac, "Single Channel CT Clamp V1", CurrentSensor + u' ', "A5-12-01", 6},
    {Pressac, "Single Channel CT Clamp V2", CurrentSensor, "D2-32-00", 13},
    {Pressac, "Dual Channel CT Clamp V2", "Wireless dual channel AC current sensor", "D2-32-01",
     14},
    {Pressac, "Three Channel CT Clamp V2", "Wireless three channel AC current sensor", "D2-32-02",
     15},
    {Pressac, "Single Channel CT Clamp V3", CurrentSensor, "D2-32-00", 16},
    {Pressac, "Three Channel CT Clamp V3", "Wireless three channel AC current sensor", "D2-32-02",
     17},
    {Pressac, "Under Desk PIR Sensor", "Wall mounted wireless occupancy sensor", "A5-07-01", 18},
    {Pressac, "CO2, humidity and temperature sensor", " ", "A5-09-04", 5},
}};

bool Passes(const QString& text, const QString& filter) {
    // Both sides are upper-cased, so "d2-32" passes "D2-32-00"; an empty filter passes without any
    // comparison.
    return filter.isEmpty() || text.toUpper().contains(filter.toUpper());
}

}  // namespace

std::span<const TPictureListItem> Items() { return Table; }

std::vector<int> VisibleRows(const QString& eepFilter, const QString& manufacturerFilter) {
    std::vector<int> rows;
    // Example: eepFilter "A5-04" with an empty manufacturer filter gives rows 8 and 12, the two
    // A5-04-01 entries.
    for (int row = 0; row < static_cast<int>(Table.size()); ++row) {
        if (Passes(Table[row].EEP, eepFilter) &&
            Passes(Table[row].Manufacturer, manufacturerFilter)) {
            rows.push_back(row);
        }
    }
    return rows;
}

QString ManufacturerFilterFor(int manufacturerId) {
    // These are the same three IDs ManufacturerImageIndex gives logos for. The filter is then
    // applied as a substring test, so it also passes any manufacturer whose name contains it.
    switch (manufacturerId) {
        case 10: return KiebackPeter;
        case 60: return Pressac;
        case 70: return NodOn;
        default: return QString();
    }
}

}  // namespace PictureCatalogue
