/*
 * Produces simulated readings by keeping the last value of each reading kind in one map: the first
 * request for a kind draws a value, and later requests step on from it.
 */
#include "sim/device_readings.h"

#include <algorithm>

namespace gw {

namespace {

int Uniform(std::mt19937& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

}  // namespace

int DeviceReadings::Drift(Reading reading, int low, int high, int maxStep, std::mt19937& rng) {
    return Walk(reading, low, high, -maxStep, maxStep, rng);
}

int DeviceReadings::Count(Reading reading, int low, int high, int maxStep, std::mt19937& rng) {
    return Walk(reading, low, high, 0, maxStep, rng);
}

bool DeviceReadings::Toggle(Reading reading, std::mt19937& rng) {
    const auto [at, first] = last.try_emplace(reading);
    // After a random first state, each call flips the stored value between 0 and 1.
    at->second = first ? Uniform(rng, 0, 1) : 1 - at->second;
    return at->second == 1;
}

int DeviceReadings::Walk(Reading reading, int low, int high, int down, int up, std::mt19937& rng) {
    const auto [at, first] = last.try_emplace(reading);
    int& value = at->second;
    // The step is clamped into the range; for example value 250, step +5 and high 252 give 252.
    value = first ? Uniform(rng, low, high) : std::clamp(value + Uniform(rng, down, up), low, high);
    return value;
}

}  // namespace gw
