/*
 * Builds simulated radio telegrams per EEP: a generator per profile draws readings through
 * DeviceReadings, which drift within a range, toggle, count or stay fixed per device, and fills
 * both the decoded value words and the raw data bytes, kept DB0-first. IsSupported names the
 * accepted RORG, FUNC and TYPE ranges; MakeTelegram picks a generator in a fixed order, and
 * MakeUndecodedTelegram gives random bytes instead. RawByteCount and RawBlock lay a telegram's ID,
 * RORG, data bytes and status into ten register words.
 */
#include "sim/telegrams.h"

#include <algorithm>
#include <cmath>

namespace gw {

namespace {

int Uniform(std::mt19937& rng, int low, int high) {
    // Both ends are included.
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Bytes in the order they travel on air, turned into DB0-first order.
std::vector<uint8_t> FromAir(std::initializer_list<uint8_t> onAir) {
    // Reversal puts the byte sent last, DB0, first: {a, b, c, d} on air become {d, c, b, a}.
    return {std::rbegin(onAir), std::rend(onAir)};
}

uint16_t Tenths(double value) {
    // A negative value keeps its two's complement: -5.3 becomes -53, stored as 65483.
    return static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 10)));
}

Telegram Temperature(DeviceReadings& readings, std::mt19937& rng) {
    const double celsius = readings.Drift(Reading::Celsius, 180, 260, 1, rng) / 10.0;
    Telegram t;
    t.values[0] = Tenths(celsius);
    // 20.0 °C gives 20 × 255 / 40 = 127.5, rounded to 128, so the byte is 127.
    t.dataBytes =
        FromAir({0x00, 0x00, static_cast<uint8_t>(255 - std::lround(celsius * 255 / 40)), 0x08});
    return t;
}

Telegram TemperatureHumidity(DeviceReadings& readings, std::mt19937& rng) {
    const double celsius = readings.Drift(Reading::Celsius, 180, 260, 1, rng) / 10.0;
    const double humidity = readings.Drift(Reading::Humidity, 300, 650, 5, rng) / 10.0;
    Telegram t;
    t.values = {Tenths(celsius), Tenths(humidity), 1, 0, 0, 0};
    // 50.0 % and 20.0 °C both give 125.
    t.dataBytes = FromAir({0x00, static_cast<uint8_t>(std::lround(humidity * 2.5)),
                           static_cast<uint8_t>(std::lround(celsius * 6.25)), 0x0A});
    return t;
}

Telegram Occupancy(const Eep& eep, DeviceReadings& readings, std::mt19937& rng) {
    const bool motion = readings.Toggle(Reading::Motion, rng);
    const int decivolts = readings.Drift(Reading::SupplyVoltage, 28, 34, 1, rng);
    Telegram t;
    t.values = {
        static_cast<uint16_t>(motion ? 1 : 0), static_cast<uint16_t>(decivolts), 1, 0, 0, 0};
    if (eep.type == 0x03)
        t.values[2] = static_cast<uint16_t>(readings.Drift(Reading::Illuminance, 50, 900, 10, rng));
    t.dataBytes = FromAir(
        {static_cast<uint8_t>(decivolts * 5), 0x00, static_cast<uint8_t>(motion ? 200 : 20), 0x09});
    return t;
}

// Each reading moves by one unit of the sensor's resolution at most: 10 ppm, 0.5 % and 0.2 °C.
Telegram CarbonDioxide(DeviceReadings& readings, std::mt19937& rng) {
    const int ppm = readings.Drift(Reading::CarbonDioxide, 45, 120, 1, rng) * 10;
    const double humidity = readings.Drift(Reading::Humidity, 60, 120, 1, rng) / 2.0;
    const double celsius = readings.Drift(Reading::Celsius, 90, 130, 1, rng) / 5.0;
    Telegram t;
    t.values = {static_cast<uint16_t>(ppm), Tenths(humidity), Tenths(celsius), 0, 1, 1};
    // Each byte recovers the drifted count: 1000 ppm gives 100, 45.0 % gives 90, 22.0 °C gives
    // 110.
    t.dataBytes = FromAir({static_cast<uint8_t>(humidity * 2), static_cast<uint8_t>(ppm / 10),
                           static_cast<uint8_t>(celsius * 5), 0x0E});
    return t;
}

Telegram VolatileCompound(DeviceReadings& readings, std::mt19937& rng) {
    const int concentration = readings.Drift(Reading::Concentration, 100, 3000, 20, rng);
    // What the sensor measures and in which scale are its own: they never change.
    const int compound = readings.Fixed(
        Reading::Compound, [&] { return Uniform(rng, 0, 3) == 0 ? Uniform(rng, 0, 26) : 1; });
    const int scale = readings.Fixed(Reading::Scale, [&] { return Uniform(rng, 0, 3); });
    Telegram t;
    t.values = {static_cast<uint16_t>(concentration),
                static_cast<uint16_t>(compound),
                static_cast<uint16_t>(scale),
                0,
                0,
                0};
    t.dataBytes =
        FromAir({static_cast<uint8_t>(concentration >> 8), static_cast<uint8_t>(concentration),
                 static_cast<uint8_t>(compound), static_cast<uint8_t>(0x08 | scale)});
    return t;
}

// D2-32-00/01/02: one to three 12-bit currents, a power-fail bit and a divisor flag.
// The divisor is the meter's setting; each current moves by 1 A at most, so by ten
// counts of 0.1 A when divided.
Telegram Currents(const Eep& eep, DeviceReadings& readings, std::mt19937& rng) {
    static constexpr Reading currents[] = {Reading::FirstCurrent, Reading::SecondCurrent,
                                           Reading::ThirdCurrent};
    // Types 00, 01 and 02 give one, two and three currents.
    const int channels = eep.type + 1;
    const int divisor = readings.Fixed(Reading::Divisor, [&] { return Uniform(rng, 0, 1); });
    Telegram t;
    uint64_t bits = (uint64_t{0} << 7) | (uint64_t(divisor) << 6);  // power fail 0, divisor
    int used = 8;
    for (int c = 0; c < channels; ++c) {
        // Undivided, a current is 0 to 160 A in 1 A steps; divided it is 0 to 1600 counts in
        // 10-count steps.
        const int current = divisor ? readings.Drift(currents[c], 0, 1600, 10, rng)
                                    : readings.Drift(currents[c], 0, 160, 1, rng);
        t.values[c] = static_cast<uint16_t>(current);
        bits = (bits << 12) | static_cast<uint64_t>(current);
        used += 12;
    }
    // Words for channels the type lacks stay zero.
    for (int c = channels; c < 4; ++c)
        t.values[c] = 0;
    t.values[4] = static_cast<uint16_t>(divisor);
    t.values[5] = 0;  // no power failure
    const int bytes = RawByteCount(eep);
    // Left-aligns the bits in the frame: type 00 uses 8 + 12 = 20 of 24 bits and shifts by 4, type
    // 01 fills 32 and shifts by 0, type 02 uses 44 of 48 and shifts by 4.
    bits <<= (bytes * 8 - used);
    std::vector<uint8_t> onAir(bytes);
    // The frame is cut into bytes most significant first, then reversed into DB0-first order.
    for (int i = 0; i < bytes; ++i)
        onAir[i] = static_cast<uint8_t>(bits >> (8 * (bytes - 1 - i)));
    t.dataBytes.assign(onAir.rbegin(), onAir.rend());
    return t;
}

// D2-01: actuator status (command 4) or, now and then, a measurement (command 7).
// The output is switched the other way at every status; the energy meter counts on.
Telegram Actuator(DeviceReadings& readings, std::mt19937& rng) {
    Telegram t;
    // One telegram in four is a measurement; the energy is split into a low and a high value word
    // and sent high byte first on air.
    if (Uniform(rng, 0, 3) == 0) {
        const uint32_t energy =
            static_cast<uint32_t>(readings.Count(Reading::Energy, 1000, 250000, 5, rng));
        const int unit = 1;  // Wh
        t.values = {7,
                    static_cast<uint16_t>(energy & 0xFFFF),
                    static_cast<uint16_t>(energy >> 16),
                    0,
                    static_cast<uint16_t>(unit),
                    0};
        t.dataBytes =
            FromAir({0x07, static_cast<uint8_t>(unit << 5), static_cast<uint8_t>(energy >> 24),
                     static_cast<uint8_t>(energy >> 16), static_cast<uint8_t>(energy >> 8),
                     static_cast<uint8_t>(energy)});
    } else {
        const int output = readings.Toggle(Reading::Output, rng) ? 100 : 0;
        t.values = {4, static_cast<uint16_t>(output), 0, 0, 0, 0};
        t.dataBytes = FromAir({0x04, 0x60, static_cast<uint8_t>(output)});
    }
    // Padding zeros go after the reversed bytes, filling the 14 bytes RawByteCount gives a D2
    // profile outside D2-32.
    t.dataBytes.resize(14, 0x00);
    return t;
}

// Pressed, then let go: one telegram each, always of the button this device's user reaches for.
Telegram Rocker(DeviceReadings& readings, std::mt19937& rng) {
    const int button = readings.Fixed(Reading::Button, [&] { return Uniform(rng, 0, 3); });
    const bool pressed = readings.Toggle(Reading::Pressed, rng);
    Telegram t;
    t.values = {static_cast<uint16_t>(button), static_cast<uint16_t>(pressed ? 1 : 0), 0, 0, 0, 0};
    // A release sends 0x00 whatever the button.
    t.dataBytes = {static_cast<uint8_t>(pressed ? (button << 5) | 0x10 : 0x00)};
    t.status = pressed ? 0x30 : 0x20;
    return t;
}

Telegram Contact(DeviceReadings& readings, std::mt19937& rng) {
    const int closed = readings.Toggle(Reading::Closed, rng) ? 1 : 0;
    Telegram t;
    t.values = {static_cast<uint16_t>(closed), 1, 0, 0, 0, 0};
    // The contact state is the low bit.
    t.dataBytes = {static_cast<uint8_t>(0x08 | closed)};
    return t;
}

}  // namespace

bool IsSupported(const Eep& e) {
    switch (e.rorg) {
        case 0xA5:
            if (e.func == 0x02)
                return (e.type >= 0x01 && e.type <= 0x0B) || (e.type >= 0x10 && e.type <= 0x1B);
            if (e.func == 0x04) return e.type >= 0x01 && e.type <= 0x03;
            if (e.func == 0x07) return e.type >= 0x01 && e.type <= 0x03;
            if (e.func == 0x09) return e.type == 0x04 || e.type == 0x05;
            return false;
        case 0xD2:
            if (e.func == 0x32) return e.type <= 0x02;
            if (e.func == 0x01) return e.type <= 0x16;
            return false;
        case 0xF6: return e.func == 0x02 && (e.type == 0x01 || e.type == 0x02);
        case 0xD5: return e.func == 0x00 && e.type == 0x01;
        default: return false;
    }
}

Telegram MakeTelegram(const Eep& e, DeviceReadings& readings, std::mt19937& rng) {
    if (e.rorg == 0xA5 && e.func == 0x02) return Temperature(readings, rng);
    if (e.rorg == 0xA5 && e.func == 0x04) return TemperatureHumidity(readings, rng);
    if (e.rorg == 0xA5 && e.func == 0x07) return Occupancy(e, readings, rng);
    // Type 04 must be checked before the general A5-09 case, which gives type 05 its compound
    // telegram; likewise D2-32 comes before other D2 profiles.
    if (e.rorg == 0xA5 && e.func == 0x09 && e.type == 0x04) return CarbonDioxide(readings, rng);
    if (e.rorg == 0xA5 && e.func == 0x09) return VolatileCompound(readings, rng);
    if (e.rorg == 0xD2 && e.func == 0x32) return Currents(e, readings, rng);
    if (e.rorg == 0xD2) return Actuator(readings, rng);
    if (e.rorg == 0xF6) return Rocker(readings, rng);
    // No support check is made here: any EEP no branch names, D5 included, gets a contact
    // telegram.
    return Contact(readings, rng);
}

Telegram MakeUndecodedTelegram(const Eep& eep, std::mt19937& rng) {
    Telegram t;
    // Only the raw bytes are filled; the value words stay as Telegram initialises them.
    t.dataBytes.resize(static_cast<size_t>(RawByteCount(eep)));
    for (uint8_t& b : t.dataBytes)
        b = static_cast<uint8_t>(Uniform(rng, 0, 255));
    return t;
}

int RawByteCount(const Eep& e) {
    if (e.rorg == 0xD5 || e.rorg == 0xF6) return 1;
    // Any RORG other than D2 and D4 gets four bytes; a D2 profile outside D2-32-00..02, and every
    // D4, gets 14.
    if (e.rorg != 0xD2 && e.rorg != 0xD4) return 4;
    if (e.rorg == 0xD2 && e.func == 0x32 && e.type == 0x00) return 3;
    if (e.rorg == 0xD2 && e.func == 0x32 && e.type == 0x01) return 4;
    if (e.rorg == 0xD2 && e.func == 0x32 && e.type == 0x02) return 6;
    return 14;
}

std::array<uint16_t, 10> RawBlock(const std::array<uint8_t, 4>& id, const Eep& eep,
                                  const Telegram& telegram) {
    std::array<uint16_t, 10> words{};
    // The smaller of the two counts is used, so a short dataBytes is never read past its end.
    const int count = std::min<int>(RawByteCount(eep), static_cast<int>(telegram.dataBytes.size()));
    if (eep.rorg == 0xD2 || eep.rorg == 0xD4) {
        // ID bytes pack two per word, the lower-indexed byte in the low half.
        words[0] = static_cast<uint16_t>(id[1] << 8 | id[0]);
        words[1] = static_cast<uint16_t>(id[3] << 8 | id[2]);
        words[2] = eep.rorg;
        words[9] = telegram.status;  // unless a thirteenth data byte takes its place
        for (int j = 0; j < count; ++j) {
            uint16_t& word = words[3 + j / 2];
            // Bytes pack two per word from word 3, even index low; byte 12 lands in word 9, so it
            // first clears the status put there. With 14 bytes the status is lost; with 6 it
            // stays.
            if (j == 12) word = 0;
            word = static_cast<uint16_t>(j % 2 ? (word & 0x00FF) | (telegram.dataBytes[j] << 8)
                                               : (word & 0xFF00) | telegram.dataBytes[j]);
        }
    } else {
        // Other RORGs get one word per ID byte, the RORG in word 4, up to four data bytes in words
        // 5 to 8 and the status in word 9.
        for (int k = 0; k < 4; ++k)
            words[k] = id[k];
        words[4] = eep.rorg;
        for (int j = 0; j < count; ++j)
            words[5 + j] = telegram.dataBytes[j];
        words[9] = telegram.status;
    }
    return words;
}

}  // namespace gw
