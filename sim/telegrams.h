#pragma once

// What the simulated devices send: for each profile the gateway understands, the
// value words it decodes and the data bytes it copies into the RAW block.

#include "sim/device_readings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace gw {

struct Eep {
    uint8_t rorg = 0;
    uint8_t func = 0;
    uint8_t type = 0;
    friend bool operator==(const Eep&, const Eep&) = default;
};

struct Telegram {
    std::array<uint16_t, 6> values{};  // Value 1 .. Value 6 as the gateway decodes them
    std::vector<uint8_t> dataBytes;    // DB0 first
    uint8_t status = 0;
};

// Whether the gateway decodes telegrams of this profile (others get error 3).
bool IsSupported(const Eep& eep);

// A telegram of a supported profile from the device that last reported these readings;
// they move on by a step, as a real device's would.
Telegram MakeTelegram(const Eep& eep, DeviceReadings& readings, std::mt19937& rng);

// A telegram the gateway cannot decode: raw bytes only.
Telegram MakeUndecodedTelegram(const Eep& eep, std::mt19937& rng);

// The RAW block of a telegram from the device with this ID (ID0 first).
std::array<uint16_t, 10> RawBlock(const std::array<uint8_t, 4>& id, const Eep& eep,
                                  const Telegram& telegram);

// Number of data bytes the RAW block carries for the profile.
int RawByteCount(const Eep& eep);

}  // namespace gw
