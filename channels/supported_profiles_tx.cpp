/*
 * Builds the fixed Tx catalogue in code. Build starts an empty document and appends RORG groups in
 * a set order: RPS, 1BS, 4BS, VLD, MSC and UTE. Each helper adds its FUNC and TYPE entries through
 * the base class's Add methods. Choice lists address entries by position, so the order of these
 * calls sets both the order users see and the positions the lookups return. Numbers are written as
 * two upper-case hexadecimal digits so that the base class's exact number comparisons match them.
 */
#include "channels/supported_profiles_tx.h"

#include <utility>

// The profiles the gateway can send. The gateway firmware supports exactly these,
// so the list is part of the program rather than a resource a user could change.

namespace {

QString TwoDigits(int number) {
    // Hexadecimal and upper case, the same form as ByteText: 10 gives "0A" and 0x1B gives "1B".
    return QStringLiteral("%1").arg(number, 2, 16, QLatin1Char('0')).toUpper();
}

QString TemperatureRangeTitle(const char* range) {
    return QStringLiteral("Temperature Sensor Range ") + QString::fromUtf8(range);
}

// The ranges of the temperature sensors the gateway sends; 01-04 are receive-only.
const std::pair<int, const char*> TemperatureRanges[] = {
    {0x05, "0°C to +40°C"},    {0x06, "+10°C to +50°C"},  {0x07, "+20°C to +60°C"},
    {0x08, "+30°C to +70°C"},  {0x09, "+40°C to +80°C"},  {0x0A, "+50°C to +90°C"},
    {0x0B, "+60°C to +100°C"}, {0x10, "-60°C to +20°C"},  {0x11, "-50°C to +30°C"},
    {0x12, "-40°C to +40°C"},  {0x13, "-30°C to +50°C"},  {0x14, "-20°C to +60°C"},
    {0x15, "-10°C to +70°C"},  {0x16, "0°C to +80°C"},    {0x17, "+10°C to +90°C"},
    {0x18, "+20°C to +100°C"}, {0x19, "+30°C to +110°C"}, {0x1A, "+40°C to +120°C"},
    {0x1B, "+50°C to +130°C"},
};

// Icon indexes in the device-type image list.
constexpr int NoIco = -1;
// The gateway and the entries marked not used share picture 0.
constexpr int GatewayIco = 0;
// Telegrams without a profile of their own show the list's first picture too.
constexpr int NotUsedIco = 0;
constexpr int TemperatureIco = 1;
constexpr int TemperatureHumidityIco = 2;
constexpr int ActuatorIco = 4;
constexpr int RockerIco = 14;
constexpr int ContactIco = 15;
constexpr int SwitchDimmerIco = 18;

// The MSC telegram's FUNC tells the gateway how many value registers to send.
constexpr int MaxMscRegisters = 7;

QString MscFuncTitle(int registers) {
    // One register gets singular wording; 3 gives "Registers Value 1 to 3 will be sent".
    if (registers == 1) {
        return QStringLiteral("The register Value 1 will be sent");
    }
    return QStringLiteral("Registers Value 1 to %1 will be sent").arg(registers);
}

void AddRpsEntries(TSupportedProfiles& catalogue) {
    const QDomElement rps = catalogue.AddRorg("F6", "RPS Telegram");
    const QDomElement rocker = catalogue.AddFunc(rps, "02", "Rocker Switch, 2 Rocker");
    catalogue.AddType(rocker, RockerIco, "Light and Blind Control - Application Style 1", "01");
    catalogue.AddType(rocker, RockerIco, "Light and Blind Control - Application Style 2", "02");
    catalogue.AddType(rocker, RockerIco, "Light Control - Application Style 1", "03");
}

void AddOneBsEntries(TSupportedProfiles& catalogue) {
    const QDomElement oneBs = catalogue.AddRorg("D5", "1BS Telegram");
    const QDomElement contacts = catalogue.AddFunc(oneBs, "00", "Contacts and Switches");
    catalogue.AddType(contacts, ContactIco, "Single Input Contact", "01");
}

void AddTemperatureEntries(TSupportedProfiles& catalogue, const QDomElement& fourBs) {
    const QDomElement temperature = catalogue.AddFunc(fourBs, "02", "Temperature Sensors");
    // One TYPE per table row in table order, so positions run on without gaps even though the
    // numbers jump from 0B to 10.
    for (const auto& [type, range] : TemperatureRanges) {
        catalogue.AddType(temperature, TemperatureIco, TemperatureRangeTitle(range),
                          TwoDigits(type));
    }
    const QDomElement humidity = catalogue.AddFunc(fourBs, "04", "Temperature and Humidity Sensor");
    catalogue.AddType(humidity, TemperatureHumidityIco, "Range 0°C to +40°C and 0% to 100%", "01");
    catalogue.AddType(humidity, TemperatureHumidityIco, "Range -20°C to +60°C and 0% to 100%",
                      "02");
    catalogue.AddType(humidity, TemperatureHumidityIco,
                      "Range -20°C to +60°C 10bit-measurement and 0% to 100%", "03");
}

void AddHvacEntries(TSupportedProfiles& catalogue, const QDomElement& fourBs) {
    const QDomElement hvac = catalogue.AddFunc(fourBs, "20", "HVAC Components");
    catalogue.AddType(hvac, ActuatorIco, "Battery Powered Actuator (BI-DIR)", "01");
    catalogue.AddType(hvac, ActuatorIco, "Basic Actuator (BI-DIR)", "02");
    catalogue.AddType(hvac, ActuatorIco, "Line powered Actuator (BI-DIR)", "03");
    catalogue.AddType(hvac, ActuatorIco,
                      "Heating Radiator Valve Actuating Drive with Feed and Room Temperature "
                      "Measurement, Local",
                      "04");
    // These three HVAC types get -1, which shows as no icon.
    catalogue.AddType(hvac, NoIco, "Generic HVAC Interface (BI-DIR)", "10");
    catalogue.AddType(hvac, NoIco, "Generic HVAC Interface – Error Control (BI-DIR)", "11");
    catalogue.AddType(hvac, NoIco, "Temperature Controller Input", "12");
}

void AddFourBsEntries(TSupportedProfiles& catalogue) {
    const QDomElement fourBs = catalogue.AddRorg("A5", "4BS Telegram");
    // 4BS gets FUNC 02, 04, 20 and 38 in that order.
    AddTemperatureEntries(catalogue, fourBs);
    AddHvacEntries(catalogue, fourBs);
    const QDomElement central = catalogue.AddFunc(fourBs, "38", "Central Command");
    catalogue.AddType(central, GatewayIco, "Gateway", "08");
}

void AddVldEntries(TSupportedProfiles& catalogue) {
    const QDomElement vld = catalogue.AddRorg("D2", "VLD Telegram");
    const QDomElement switches = catalogue.AddFunc(
        vld, "01", "Electronic switches and dimmers with Energy Measurement and Local Control");
    // Types 0x00 to 0x16 inclusive make 23 entries, titled "Type 0x00" to "Type 0x16".
    for (int type = 0x00; type <= 0x16; ++type) {
        catalogue.AddType(switches, SwitchDimmerIco, "Type 0x" + TwoDigits(type), TwoDigits(type));
    }
}

void AddMscEntries(TSupportedProfiles& catalogue) {
    const QDomElement msc = catalogue.AddRorg("D1", "MSC Telegram");
    // One FUNC per register count, 01 to 07, each with a single placeholder TYPE 00.
    for (int registers = 1; registers <= MaxMscRegisters; ++registers) {
        const QDomElement count =
            catalogue.AddFunc(msc, TwoDigits(registers), MscFuncTitle(registers));
        catalogue.AddType(count, NotUsedIco, "Not used", "00");
    }
}

void AddUteEntries(TSupportedProfiles& catalogue) {
    const QDomElement ute = catalogue.AddRorg("D4", "UTE Telegram");
    const QDomElement none = catalogue.AddFunc(ute, "00", "Not used");
    catalogue.AddType(none, NotUsedIco, "Not used", "00");
}

}  // namespace

TSupportedProfilesTx::TSupportedProfilesTx() : TSupportedProfiles(false) {
    // The base constructor was told not to build, so this constructor builds the Tx content
    // itself.
    TSupportedProfilesTx::Build();
}

void TSupportedProfilesTx::Build() {
    // CreateRoot must come first, because the Add helpers append to its root element.
    CreateRoot(QStringLiteral("SupportedProfilesTx"));
    AddRpsEntries(*this);
    AddOneBsEntries(*this);
    AddFourBsEntries(*this);
    AddVldEntries(*this);
    AddMscEntries(*this);
    AddUteEntries(*this);
}
