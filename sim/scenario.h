#pragma once

// What the simulated gateway holds when it starts: assigned devices, Tx channels,
// settings and the devices that announce themselves by teach-in.
//
// A scenario file has one statement per line; '#' starts a comment:
//   transceiver ID                     the gateway's own EnOcean ID
//   service REGISTER VALUE             a service register (1000 .. 1119)
//   rx CH ID EEP [every S] [silent S]  device on Rx channel CH, a telegram about every S
//                                      seconds; "silent S": last heard S seconds ago,
//                                      quiet since
//   tx CH SOURCE DEST EEP [values V1 .. V7] [learn 0|1] [send N]
//   teach ID EEP|none [MANUFACTURER]   a device that sends teach-in telegrams
//   teach-every S                      one of them announces itself every S seconds
// IDs are written 01-8A-2B-3C, EEPs A5-02-05; numbers in decimal or with 0x.

#include "sim/telegrams.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

using Id = std::array<uint8_t, 4>;  // ID0 first, as in the registers

struct RxAssignment {
    int channel = 0;
    Id id{};
    Eep eep;
    int everySeconds = 10;
    std::optional<int> silentFor;  // quiet since this many seconds
};

struct TxDefinition {
    int channel = 0;
    std::array<uint16_t, 20> words{};
};

struct TeachInDevice {
    Id id{};
    std::optional<Eep> eep;  // none: a teach-in without profile
    uint16_t manufacturer = 9999;
};

struct Scenario {
    Id transceiver{0xC0, 0xB0, 0xA0, 0x01};
    std::vector<std::pair<uint16_t, uint16_t>> service;
    std::vector<RxAssignment> rx;
    std::vector<TxDefinition> tx;
    std::vector<TeachInDevice> teachIns;
    int teachEverySeconds = 0;
};

// The parsed scenario, or an error naming the line.
std::optional<Scenario> ParseScenario(std::string_view text, std::string& error);

// A realistic installation: about 25 devices, Tx channels, non-default settings.
Scenario DefaultScenario();

std::optional<Id> ParseId(std::string_view text);
std::optional<Eep> ParseEep(std::string_view text);
std::optional<long> ParseNumber(std::string_view text);
std::string FormatId(const Id& id);

}  // namespace gw
