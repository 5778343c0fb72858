#include "channels/value_names.h"

#include "channels/value_reading.h"

using StringsFormatting::Direction;

namespace {

// One value of a row; a field without a name leaves its value unnamed.
struct Field {
    const char* name = nullptr;
    const char* unit = "";
    const char* deviceClass = "";
};

enum class Sides { Both, Received, Sent };

// The EEPs first to last, in the direction(s) the row reads them.
struct Row {
    quint32 first;
    quint32 last;
    Sides sides;
    std::array<Field, 7> fields;
};

constexpr Field Unnamed;
constexpr Field Temperature{"temperature", "°C", "temperature"};
constexpr Field Humidity{"humidity", "%", "humidity"};
constexpr Field SupplyVoltage{"supply_voltage", "V", "voltage"};
constexpr Field Illuminance{"illuminance", "lx", "illuminance"};
constexpr Field CarbonDioxide{"co2", "ppm", "carbon_dioxide"};
constexpr Field Occupancy{"occupancy"};
constexpr Field SupplyVoltageAvailable{"supply_voltage_available"};
constexpr Field TemperatureSensorAvailable{"temperature_sensor_available"};
constexpr Field HumiditySensorAvailable{"humidity_sensor_available"};
constexpr Field PowerFail{"power_fail"};
constexpr Field OutputValue{"output_value", "%"};
constexpr Field RockerAction{"rocker_action"};
constexpr Field EnergyBow{"energy_bow"};
constexpr Field Contact{"contact"};

constexpr Field Current(const char* name) { return {name, "A", "current"}; }

// The rows FormatValues shows. A value whose place among the words is not certain
// stays unnamed, rather than be sent on as something it is not: the third value of
// A5-04-03, the second of A5-05-01, the flags of A5-08 and A5-20-01, the scale and
// compound codes of A5-09-05, the divisor flag of D2-32 and the command and raw words
// of A5-38-08, D1-0n-00, D2-03-00, D2-0A, D2-10-01 and D4-00-00.
const Row Rows[] = {
    {0xA50205, 0xA5020B, Sides::Both, {Temperature}},
    {0xA50210, 0xA5021B, Sides::Both, {Temperature}},
    {0xA50401, 0xA50402, Sides::Both, {Temperature, Humidity, TemperatureSensorAvailable}},
    {0xA50403, 0xA50403, Sides::Both, {Temperature, Humidity}},
    {0xA50501, 0xA50501, Sides::Both, {Field{"pressure", "hPa", "atmospheric_pressure"}}},
    {0xA50701, 0xA50701, Sides::Both, {Occupancy, SupplyVoltage, SupplyVoltageAvailable}},
    {0xA50702, 0xA50702, Sides::Both, {Occupancy, SupplyVoltage}},
    {0xA50703, 0xA50703, Sides::Both, {Occupancy, SupplyVoltage, Illuminance}},
    {0xA50801, 0xA50803, Sides::Both, {Unnamed, SupplyVoltage, Unnamed, Illuminance, Temperature}},
    {0xA50902,
     0xA50902,
     Sides::Both,
     {Field{"co", "ppm", "carbon_monoxide"}, SupplyVoltage, Temperature, Unnamed, Unnamed,
      TemperatureSensorAvailable}},
    {0xA50904,
     0xA50904,
     Sides::Both,
     {CarbonDioxide, Humidity, Temperature, Unnamed, HumiditySensorAvailable,
      TemperatureSensorAvailable}},
    {0xA50905, 0xA50905, Sides::Both, {Field{"voc", "ppb", "volatile_organic_compounds_parts"}}},
    {0xA50906, 0xA50906, Sides::Both, {Field{"radon", "Bq/m3"}}},
    {0xA50907,
     0xA50907,
     Sides::Both,
     {Field{"pm10", "ug/m3", "pm10"}, Field{"pm25", "ug/m3", "pm25"}, Field{"pm1", "ug/m3", "pm1"},
      Field{"pm10_active"}, Field{"pm25_active"}, Field{"pm1_active"}}},
    {0xA50908, 0xA50908, Sides::Both, {CarbonDioxide}},
    {0xA52001, 0xA52001, Sides::Received, {Field{"valve_position", "%"}, Temperature}},
    // Value 1 is a valve position or a temperature set point, as the selection says.
    {0xA52001, 0xA52001, Sides::Sent, {Unnamed, Temperature, Field{"setpoint_selection"}}},
    {0xD103C1,
     0xD103C2,
     Sides::Both,
     {Field{"temperature_1", "°C", "temperature"}, Field{"temperature_2", "°C", "temperature"},
      Field{"temperature_3", "°C", "temperature"}}},
    // Status (command 4) and set output (command 1): value 2 is the output value.
    {0xD20100, 0xD20116, Sides::Received, {Unnamed, OutputValue}},
    {0xD20100, 0xD20116, Sides::Sent, {Unnamed, OutputValue}},
    {0xD2030A, 0xD2030A, Sides::Both, {Field{"button_action"}, Field{"battery", "%", "battery"}}},
    {0xD20310, 0xD20310, Sides::Both, {Field{"handle_position"}}},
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
    {0xD50001, 0xD50001, Sides::Received, {Contact, Field{"learn_button"}}},
    {0xD50001, 0xD50001, Sides::Sent, {Contact}},
    {0xF60201, 0xF60202, Sides::Both, {RockerAction, EnergyBow}},
    {0xF60203, 0xF60203, Sides::Sent, {RockerAction}},
};

bool Covers(const Row& row, quint32 eep, Direction direction) {
    if (eep < row.first || eep > row.last) return false;
    return row.sides == Sides::Both ||
           (row.sides == Sides::Received) == (direction == Direction::Rx);
}

std::optional<ValueName> NameOf(const Field& field) {
    if (!field.name) return std::nullopt;
    return ValueName{QString::fromLatin1(field.name), QString::fromUtf8(field.unit),
                     QString::fromLatin1(field.deviceClass)};
}

// The value texts carry the user's decimal separator; a reading takes '.'.
}  // namespace

std::array<std::optional<ValueName>, 7> ValueNames(quint32 eep, Direction direction) {
    std::array<std::optional<ValueName>, 7> names;
    for (const Row& row : Rows) {
        if (!Covers(row, eep, direction)) continue;
        for (size_t v = 0; v < names.size(); ++v)
            names[v] = NameOf(row.fields[v]);
        break;
    }
    return names;
}

std::vector<NamedValue> NamedValues(quint32 eep, const std::array<quint16, 7>& words,
                                    Direction direction) {
    const auto names = ValueNames(eep, direction);
    const auto texts = StringsFormatting::FormatValues(eep, words, direction);
    std::vector<NamedValue> values;
    for (size_t v = 0; v < names.size(); ++v) {
        if (!names[v]) continue;
        const std::optional<ValueReading> reading = ReadValueText(texts[v]);
        if (reading && reading->Unit == names[v]->Unit)
            values.push_back({*names[v], reading->Number});
    }
    return values;
}
