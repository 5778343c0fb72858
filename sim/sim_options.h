#pragma once

#include "sim/simulator.h"

#include <string>
#include <variant>
#include <vector>

namespace gw {

enum class SimAction { Run, Help, Version };

struct ParsedOptions {
    SimAction action = SimAction::Run;
    SimulatorOptions simulator;
};

// The options, or what is wrong with them.
std::variant<ParsedOptions, std::string> ParseOptions(const std::vector<std::string>& arguments);

std::string DefaultLinkPath();
std::string UsageText();

}  // namespace gw
