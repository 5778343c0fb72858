// veltrosa-gwsim: a simulated gateway for the console, on a pseudo-terminal.

#include "sim/sim_options.h"
#include "veltrosa_version.h"

#include <csignal>
#include <iostream>

namespace {

// Set by the signal handler and polled by the simulator's run loop; volatile so the loop rereads
// it.
volatile bool stopRequested = false;

void RequestStop(int) { stopRequested = true; }

// Exit status for unusable arguments, printed with the usage text on stderr.
constexpr int ExitUsage = 64;
constexpr int ExitCannotCreate = 73;

}  // namespace

int main(int argc, char* argv[]) {
    const auto parsed = gw::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto* problem = std::get_if<std::string>(&parsed)) {
        std::cerr << "veltrosa-gwsim: " << *problem << "\n\n" << gw::UsageText();
        return ExitUsage;
    }
    const auto& options = std::get<gw::ParsedOptions>(parsed);
    if (options.action == gw::SimAction::Help) {
        std::cout << gw::UsageText();
        return 0;
    }
    if (options.action == gw::SimAction::Version) {
        std::cout << "veltrosa-gwsim " << VELTROSA_VERSION << '\n';
        return 0;
    }
    // sa_flags stays zero, so without SA_RESTART a blocking call interrupted by the signal returns
    // EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A write to a closed pipe or socket then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        gw::Simulator simulator(options.simulator);
        // std::endl flushes, so a process reading stdout gets the path as soon as the line exists.
        std::cout << simulator.LinkPath() << std::endl;
        if (const auto tcp = simulator.TcpPortName()) std::cout << *tcp << std::endl;
        simulator.Run(stopRequested, std::cout);
    } catch (const std::exception& e) {
        std::cerr << "veltrosa-gwsim: " << e.what() << '\n';
        return ExitCannotCreate;
    }
    return 0;
}
