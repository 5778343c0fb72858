#pragma once

// What a simulated device last reported, reading by reading. A real device's readings
// follow on from its last ones (a room warms slowly, a light goes on and later off), so
// each telegram moves them on from here rather than drawing them afresh.

#include <map>
#include <random>

namespace gw {

enum class Reading {
    Celsius,
    Humidity,
    CarbonDioxide,
    Concentration,  // of volatile organic compounds
    Compound,
    Scale,
    SupplyVoltage,
    Illuminance,
    Motion,
    Divisor,
    FirstCurrent,
    SecondCurrent,
    ThirdCurrent,
    Output,
    Energy,
    Button,
    Pressed,
    Closed,
};

class DeviceReadings {
public:
    // A measurement in whole units of the device's resolution: anywhere in [low, high] at
    // first, then at most maxStep units up or down from the last one, never leaving the range.
    int Drift(Reading reading, int low, int high, int maxStep, std::mt19937& rng);
    // A meter's count: like Drift, but it only ever goes up.
    int Count(Reading reading, int low, int high, int maxStep, std::mt19937& rng);
    // A state the device switches: either one at first, then the other one each time.
    bool Toggle(Reading reading, std::mt19937& rng);

    // A property of the device rather than a measurement: drawn once, then always the same.
    template <typename Draw>
    int Fixed(Reading reading, Draw draw) {
        const auto [at, first] = last.try_emplace(reading);
        if (first) at->second = draw();
        return at->second;
    }

private:
    int Walk(Reading reading, int low, int high, int down, int up, std::mt19937& rng);

    std::map<Reading, int> last;
};

}  // namespace gw
