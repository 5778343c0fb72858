/*
 * Turns the command-line arguments into ParsedOptions, or into the text of the first problem
 * found, which main prints with the usage text. Fields start at their defaults, the link path from
 * the environment and the built-in scenario among them, and each option overwrites its field, so
 * for a repeated option the last one wins. --help returns at once; --version is only recorded, so
 * later arguments are still checked. Options that conflict are checked only after every argument
 * is read.
 */
#include "sim/sim_options.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gw {

namespace {

// Inclusive bounds over ParseNumber, so hex values with 0x are accepted too.
std::optional<long> Number(const std::string& text, long low, long high) {
    const auto n = ParseNumber(text);
    if (!n || *n < low || *n > high) return std::nullopt;
    return n;
}

}  // namespace

// An unset or empty XDG_RUNTIME_DIR both fall back to /tmp.
std::string DefaultLinkPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/veltrosa-gw";
    return "/tmp/veltrosa-gw";
}

std::variant<ParsedOptions, std::string> ParseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    SimulatorOptions& o = parsed.simulator;
    o.linkPath = DefaultLinkPath();
    // Parsed even when --scenario or --empty replaces it later.
    o.scenario = DefaultScenario();
    bool scenarioGiven = false;
    bool empty = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything after --help, valid or not, goes unread; a bad argument before it is still
        // reported first.
        if (arg == "--help" || arg == "-h") {
            parsed.action = SimAction::Help;
            return parsed;
        }
        // A --help anywhere later overrides this, since main checks Help before Version.
        if (arg == "--version") {
            parsed.action = SimAction::Version;
            continue;
        }
        if (arg == "--empty") {
            empty = true;
            continue;
        }
        static const std::vector<std::string> valued = {
            "--link",      "--address", "--seed",        "--scenario", "--line-speed", "--trace",
            "--reboot-ms", "--fault",   "--boot-result", "--erase-ms", "--tcp"};
        // A prefix test: "foo" or "-x" is an unexpected argument, while "-h" was taken above.
        if (arg.rfind("--", 0) != 0) return "unexpected argument '" + arg + "'";
        if (std::find(valued.begin(), valued.end(), arg) == valued.end()) {
            return "unknown option '" + arg + "'";
        }
        // The next argument is always taken as the value, even if it looks like an option: "--link
        // --seed" sets the link path to "--seed".
        if (i + 1 >= args.size()) return arg + " needs a value";
        const std::string& value = args[++i];
        if (arg == "--link") {
            if (value.empty()) return "--link needs a path";
            o.linkPath = value;
        } else if (arg == "--address") {
            const auto n = Number(value, 1, 247);
            if (!n) return "--address must be 1 to 247";
            o.unitAddress = static_cast<int>(*n);
        } else if (arg == "--seed") {
            const auto n = Number(value, 0, 4294967295L);
            if (!n) return "--seed must be a number from 0 to 4294967295";
            o.seed = static_cast<uint32_t>(*n);
        } else if (arg == "--scenario") {
            // The file is read and parsed where the option appears; a parse error is reported as
            // the file name, then the line and problem.
            std::ifstream file(value);
            if (!file) return "cannot read the scenario " + value;
            std::stringstream text;
            text << file.rdbuf();
            std::string error;
            auto scenario = ParseScenario(text.str(), error);
            if (!scenario) return value + ": " + error;
            o.scenario = *scenario;
            scenarioGiven = true;
        } else if (arg == "--line-speed") {
            // 0 asks for an unpaced line; any other value is a bit rate up to 4 000 000.
            const auto n = Number(value, 0, 4'000'000);
            if (!n) return "--line-speed must be a bit rate, or 0 for unpaced";
            o.lineSpeed = static_cast<uint32_t>(*n);
        } else if (arg == "--trace") {
            o.tracePath = value;
        } else if (arg == "--reboot-ms") {
            const auto n = Number(value, 0, 600'000);
            if (!n) return "--reboot-ms must be 0 to 600000";
            o.rebootTime = std::chrono::milliseconds(*n);
        } else if (arg == "--fault") {
            // Fault texts are collected as given and in order; nothing here checks them.
            o.faults.push_back(value);
        } else if (arg == "--erase-ms") {
            const auto n = Number(value, 0, 600'000);
            if (!n) return "--erase-ms must be 0 to 600000";
            o.eraseTime = std::chrono::milliseconds(*n);
        } else if (arg == "--tcp") {
            // 0 is accepted and, per the usage text, means any free port.
            const auto n = Number(value, 0, 65535);
            if (!n) return "--tcp must be a port 1 to 65535, or 0 for any free one";
            o.tcpPort = static_cast<uint16_t>(*n);
        } else if (arg == "--boot-result") {
            const auto n = Number(value, 0, 0xFFFF);
            if (!n) return "--boot-result must be a code 0 to 0xFFFF";
            o.bootResult = static_cast<uint16_t>(*n);
        }
    }
    // Checked after the loop, so the two conflict in either order. --empty replaces the default
    // scenario with a default-constructed one: no devices and the default transceiver ID.
    if (empty && scenarioGiven) return "--scenario and --empty exclude each other";
    if (empty) o.scenario = Scenario{};
    return parsed;
}

// Printed for --help on stdout and after an argument error on stderr.
std::string UsageText() {
    return "Usage: veltrosa-gwsim [--link PATH] [--address 1] [--seed N] [--scenario FILE | "
           "--empty]\n"
           "                      [--line-speed BAUD] [--trace FILE] [--reboot-ms 2000]\n"
           "                      [--fault 'KIND ARGS' ...] [--boot-result 0x1103] [--erase-ms 0]\n"
           "                      [--tcp PORT]\n"
           "\n"
           "A simulated gateway behind a pseudo-terminal. It prints the link's path on the\n"
           "first line, then serves until SIGINT, SIGTERM or 'quit'. Default link:\n"
           "$XDG_RUNTIME_DIR/veltrosa-gw, else /tmp/veltrosa-gw.\n"
           "With --tcp it also serves Modbus TCP on 127.0.0.1:PORT (0: a free port) and\n"
           "prints the port's name, modbus+tcp://127.0.0.1:PORT, on the second line. Faults\n"
           "that spoil bytes (corrupt, truncate, extra) stay on the serial line.\n"
           "\n"
           "Commands on stdin:\n"
           "  teach ID EEP|none [MANUFACTURER]   a teach-in telegram\n"
           "  telegram CH                        a telegram from the device on Rx channel CH\n"
           "  send CH                            send Tx channel CH\n"
           "  unplug, plug                       the console's side vanishes, comes back\n"
           "  fault drop|corrupt|truncate|extra|busy|forget SHARE\n"
           "                                     forget: a write is acknowledged, not kept\n"
           "  fault delay MS SHARE, fault silent MS, fault off\n"
           "  fault drop-next|corrupt-next|truncate-next|extra-next|busy-next|forget-next N\n"
           "                                     the next N replies only\n"
           "  status, quit\n";
}

}  // namespace gw
