/*
 * Hands stop signals to the Qt event loop through a pipe. The handler writes the signal's number
 * as one byte, the notifier on the read end calls Take, and Take emits Received. Construction
 * installs the handlers, and destruction restores the defaults and closes the pipe.
 */
#include "bridge/stop_signals.h"

#include <array>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array StopSignalNumbers = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

int pipeEnds[2] = {-1, -1};

// The handler only calls write, which may be called inside a signal handler. Because the pipe is
// nonblocking, a full pipe drops the byte instead of blocking.
void Forward(int signal) {
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &number, 1);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignals::Take);
    struct sigaction action {};
    action.sa_handler = Forward;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls interrupted by these signals instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : StopSignalNumbers)
        sigaction(number, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

StopSignals::~StopSignals() {
    for (int number : StopSignalNumbers)
        std::signal(number, SIG_DFL);
    for (int& end : pipeEnds) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

// For example, SIGQUIT (3) gives 131.
int StopSignals::ExitCode(int signal) {
    if (signal == SIGINT) return 130;
    if (signal == SIGTERM || signal == SIGHUP) return 0;
    return 128 + signal;
}

void StopSignals::Take() {
    unsigned char number = 0;
    if (::read(pipeEnds[0], &number, 1) == 1) emit Received(number);
}
