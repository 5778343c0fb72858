#include "channels/value_names.h"

#include "channels/value_reading.h"

using StringsFormatting::Direction;

namespace {

// A unit a value may come in besides its name's, and what one of it is in the name's unit.
struct OtherUnit {
    const char* unit = nullptr;
    double factor = 1;
};

// One value of a row; a field without a name leaves its value unnamed.
struct Field {
    const char* name = nullptr;
    const char* unit = "";
    const char* deviceClass = "";
    ValueKind kind = ValueKind::Measure;
    int onNumber = 1;
    std::array<const char*, 5> options{};  // by number; "" for a number without a meaning
    bool diagnostic = false;
    std::array<OtherUnit, 2> otherUnits{};
};

enum class Sides { Both, Received, Sent };

// The EEPs first to last, in the direction(s) the row reads them.
struct Row {
    quint32 first;
    quint32 last;
    Sides sides;
    std::array<Field, 7> fields;
};

// A name a value takes instead of its row's when its text comes in this name's unit.
struct OtherName {
    quint32 first;
    quint32 last;
    Sides sides;
    int value;
    Field field;
};

constexpr Field Unnamed;
constexpr Field Temperature{"temperature", "°C", "temperature"};
constexpr Field Humidity{"humidity", "%", "humidity"};
constexpr Field SupplyVoltage{"supply_voltage", "V", "voltage"};
constexpr Field Illuminance{"illuminance", "lx", "illuminance"};
constexpr Field CarbonDioxide{"co2", "ppm", "carbon_dioxide"};
constexpr Field Occupancy{"occupancy", "", "occupancy", ValueKind::TwoState};
constexpr Field PowerFail{"power_fail", "", "problem", ValueKind::TwoState};
constexpr Field OutputValue{"output_value", "%"};
// F6-02: the rocker's button (A or B, I or O), and whether it is pressed or let go.
constexpr Field RockerAction{"rocker_action",    "", "button",
                             ValueKind::Buttons, 1,  {"ai", "ao", "bi", "bo"}};
constexpr Field EnergyBow{"energy_bow", "", "", ValueKind::Pressed};
// D5-00-01: 0 is an open contact, which Home Assistant's "on" is.
constexpr Field Contact{"contact", "", "opening", ValueKind::TwoState, 0};

// A flag the device reports about itself.
constexpr Field DeviceFlag(const char* name) {
    return {name, "", "", ValueKind::TwoState, 1, {}, true};
}
constexpr Field Current(const char* name) { return {name, "A", "current"}; }

// The rows FormatValues shows. A value whose place among the words is not certain
// stays unnamed, rather than be sent on as something it is not: the third value of
// A5-04-03, the second of A5-05-01, the flags of A5-08 and A5-20-01, the scale and
// compound codes of A5-09-05, the divisor flag of D2-32 and the command and raw words
// of A5-38-08, D1-0n-00, D2-03-00, D2-0A, D2-10-01 and D4-00-00.
const Row Rows[] = {
    {0xA50205, 0xA5020B, Sides::Both, {Temperature}},
    {0xA50210, 0xA5021B, Sides::Both, {Temperature}},
    {0xA50401,
     0xA50402,
     Sides::Both,
     {Temperature, Humidity, DeviceFlag("temperature_sensor_available")}},
    {0xA50403, 0xA50403, Sides::Both, {Temperature, Humidity}},
    {0xA50501, 0xA50501, Sides::Both, {Field{"pressure", "hPa", "atmospheric_pressure"}}},
    {0xA50701,
     0xA50701,
     Sides::Both,
     {Occupancy, SupplyVoltage, DeviceFlag("supply_voltage_available")}},
    {0xA50702, 0xA50702, Sides::Both, {Occupancy, SupplyVoltage}},
    {0xA50703, 0xA50703, Sides::Both, {Occupancy, SupplyVoltage, Illuminance}},
    {0xA50801, 0xA50803, Sides::Both, {Unnamed, SupplyVoltage, Unnamed, Illuminance, Temperature}},
    {0xA50902,
     0xA50902,
     Sides::Both,
     {Field{"co", "ppm", "carbon_monoxide"}, SupplyVoltage, Temperature, Unnamed, Unnamed,
      DeviceFlag("temperature_sensor_available")}},
    {0xA50904,
     0xA50904,
     Sides::Both,
     {CarbonDioxide, Humidity, Temperature, Unnamed, DeviceFlag("humidity_sensor_available"),
      DeviceFlag("temperature_sensor_available")}},
    {0xA50905, 0xA50905, Sides::Both, {Field{"voc", "ppb", "volatile_organic_compounds_parts"}}},
    {0xA50906, 0xA50906, Sides::Both, {Field{"radon", "Bq/m3"}}},
    {0xA50907,
     0xA50907,
     Sides::Both,
     {Field{"pm10", "ug/m3", "pm10"}, Field{"pm25", "ug/m3", "pm25"}, Field{"pm1", "ug/m3", "pm1"},
      DeviceFlag("pm10_active"), DeviceFlag("pm25_active"), DeviceFlag("pm1_active")}},
    {0xA50908, 0xA50908, Sides::Both, {CarbonDioxide}},
    {0xA52001, 0xA52001, Sides::Received, {Field{"valve_position", "%"}, Temperature}},
    // Value 1 is a valve position or a temperature set point, as the selection says.
    {0xA52001,
     0xA52001,
     Sides::Sent,
     {Unnamed, Temperature,
      Field{"setpoint_selection",
            "",
            "enum",
            ValueKind::Choice,
            1,
            {"valve_position", "temperature"}}}},
    {0xD103C1,
     0xD103C2,
     Sides::Both,
     {Field{"temperature_1", "°C", "temperature"}, Field{"temperature_2", "°C", "temperature"},
      Field{"temperature_3", "°C", "temperature"}}},
    // Status (command 4) and set output (command 1): value 2 is the output value.
    {0xD20100, 0xD20116, Sides::Received, {Unnamed, OutputValue}},
    {0xD20100, 0xD20116, Sides::Sent, {Unnamed, OutputValue}},
    {0xD2030A,
     0xD2030A,
     Sides::Both,
     {Field{"button_action",
            "",
            "button",
            ValueKind::Action,
            1,
            {"", "single_press", "double_press", "long_press", "long_press_released"}},
      Field{"battery", "%", "battery"}}},
    {0xD20310,
     0xD20310,
     Sides::Both,
     {Field{"handle_position",
            "",
            "enum",
            ValueKind::Choice,
            1,
            {"", "up", "down", "left", "right"}}}},
    {0xD23200,
     0xD23200,
     Sides::Both,
     {Current("current_1"), Unnamed, Unnamed, Unnamed, Unnamed, PowerFail}},
    {0xD23201,
     0xD23201,
     Sides::Both,
     {Current("current_1"), Current("current_2"), Unnamed, Unnamed, Unnamed, PowerFail}},
    {0xD23202,
     0xD23202,
     Sides::Both,
     {Current("current_1"), Current("current_2"), Current("current_3"), Unnamed, Unnamed,
      PowerFail}},
    // The learn button pressed sends a teach-in, which clears the bit.
    {0xD50001,
     0xD50001,
     Sides::Received,
     {Contact, Field{"learn_button", "", "", ValueKind::TwoState, 0, {}, true}}},
    {0xD50001, 0xD50001, Sides::Sent, {Contact}},
    {0xF60201, 0xF60202, Sides::Both, {RockerAction, EnergyBow}},
    {0xF60203, 0xF60203, Sides::Sent, {Field{"rocker_action"}}},
};

// D2-01's measurement (command 7) reports energy or power in value 2, in the unit its
// value 5 chooses; a meter's count only grows.
const OtherName OtherNames[] = {
    {0xD20100,
     0xD20116,
     Sides::Received,
     1,
     {"energy",
      "Wh",
      "energy",
      ValueKind::Total,
      1,
      {},
      false,
      {{{"Ws", 1.0 / 3600}, {"kWh", 1000}}}}},
    {0xD20100,
     0xD20116,
     Sides::Received,
     1,
     {"power", "W", "power", ValueKind::Measure, 1, {}, false, {{{"kW", 1000}}}}},
};

bool Covers(quint32 first, quint32 last, Sides sides, quint32 eep, Direction direction) {
    if (eep < first || eep > last) return false;
    return sides == Sides::Both || (sides == Sides::Received) == (direction == Direction::Rx);
}

ValueName NameOf(const Field& field) {
    QStringList options;
    for (const char* option : field.options) {
        if (option) options << QString::fromLatin1(option);
    }
    return ValueName{QString::fromLatin1(field.name),
                     QString::fromUtf8(field.unit),
                     QString::fromLatin1(field.deviceClass),
                     field.kind,
                     field.onNumber,
                     options,
                     field.diagnostic};
}

const Row* RowOf(quint32 eep, Direction direction) {
    for (const Row& row : Rows) {
        if (Covers(row.first, row.last, row.sides, eep, direction)) return &row;
    }
    return nullptr;
}

// The fields a value may be named by, its row's first.
std::vector<const Field*> FieldsOf(quint32 eep, Direction direction, size_t value) {
    std::vector<const Field*> fields;
    const Row* row = RowOf(eep, direction);
    if (row && row->fields[value].name) fields.push_back(&row->fields[value]);
    for (const OtherName& other : OtherNames) {
        if (other.value == int(value) &&
            Covers(other.first, other.last, other.sides, eep, direction))
            fields.push_back(&other.field);
    }
    return fields;
}

// The reading in the field's unit, when it comes in that unit or one it converts from.
std::optional<double> InUnitOf(const Field& field, const ValueReading& reading) {
    if (reading.Unit == QString::fromUtf8(field.unit)) return reading.Number;
    for (const OtherUnit& other : field.otherUnits) {
        if (other.unit && reading.Unit == QLatin1String(other.unit))
            return reading.Number * other.factor;
    }
    return std::nullopt;
}

}  // namespace

std::array<std::optional<ValueName>, 7> ValueNames(quint32 eep, Direction direction) {
    std::array<std::optional<ValueName>, 7> names;
    if (const Row* row = RowOf(eep, direction)) {
        for (size_t v = 0; v < names.size(); ++v) {
            if (row->fields[v].name) names[v] = NameOf(row->fields[v]);
        }
    }
    return names;
}

std::vector<ValueName> AllValueNames(quint32 eep, Direction direction) {
    std::vector<ValueName> names;
    for (size_t v = 0; v < 7; ++v) {
        for (const Field* field : FieldsOf(eep, direction, v))
            names.push_back(NameOf(*field));
    }
    return names;
}

std::vector<NamedValue> NamedValues(quint32 eep, const std::array<quint16, 7>& words,
                                    Direction direction) {
    const auto texts = StringsFormatting::FormatValues(eep, words, direction);
    std::vector<NamedValue> values;
    for (size_t v = 0; v < texts.size(); ++v) {
        const std::optional<ValueReading> reading = ReadValueText(texts[v]);
        if (!reading) continue;
        for (const Field* field : FieldsOf(eep, direction, v)) {
            if (const auto number = InUnitOf(*field, *reading)) {
                values.push_back({NameOf(*field), *number});
                break;
            }
        }
    }
    return values;
}
