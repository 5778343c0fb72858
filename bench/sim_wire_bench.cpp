// How fast the simulated gateway answers: a 100-register read, unpaced and at
// 115200 Bd, timed from the request's first byte to the reply's last byte.
//   sim_wire_bench [PATH-TO-veltrosa-gwsim] [ROUNDS]

#include "link/crc16.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The current environment, handed to posix_spawn so the simulator inherits it.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// A pid of -1 with an empty link stands for a simulator that never started.
struct Simulator {
    pid_t pid = -1;
    std::string link;
};

// Starts the simulator with stdin on /dev/null and stdout into a pipe, then takes its first output
// line, read a byte at a time up to the newline, as the link path. A failed pipe or spawn answers
// an empty Simulator.
Simulator Start(const std::string& program, const std::vector<std::string>& extra) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> args{program, "--empty", "--link",
                                  "/tmp/veltrosa-bench-gw-" + std::to_string(getpid())};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Simulator sim;
    if (posix_spawn(&sim.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        return {};
    // With the parent's write end closed, the read sees end of file if the child exits before
    // writing a newline.
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        sim.link += c;
    close(out[0]);
    return sim;
}

// Sends SIGTERM and reaps the child, so it leaves no zombie.
void Stop(const Simulator& sim) {
    kill(sim.pid, SIGTERM);
    waitpid(sim.pid, nullptr, 0);
}

// Raw mode at 115200 in both directions; O_NOCTTY keeps the link from becoming the process's
// controlling terminal.
int OpenRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return -1;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    cfsetspeed(&tio, B115200);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Milliseconds for each round of a 100-register read of registers 0 .. 99.
std::vector<double> Measure(int fd, int rounds) {
    // A Modbus read of holding registers (function 3) from slave 1, start 0, count 0x64 = 100. Its
    // CRC goes low byte first, and the expected reply is 1 + 1 + 1 + 200 + 2 = 205 bytes.
    std::vector<uint8_t> request{0x01, 0x03, 0x00, 0x00, 0x00, 0x64};
    const uint16_t crc = Crc16Modbus(request);
    request.push_back(static_cast<uint8_t>(crc & 0xFF));
    request.push_back(static_cast<uint8_t>(crc >> 8));
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        // Discards input left over from an earlier round, so it can't complete this one.
        tcflush(fd, TCIFLUSH);
        const auto start = Clock::now();
        if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            break;
        size_t got = 0;
        uint8_t buffer[512];
        while (got < 205) {
            pollfd p{fd, POLLIN, 0};
            // A second with no data, or a failed read, ends the round; a short round is reported
            // on stderr and left out of the times.
            if (poll(&p, 1, 1000) <= 0) break;
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got != 205) {
            std::fprintf(stderr, "round %d: %zu bytes\n", round, got);
            continue;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return times;
}

// Answers -1 when there are no values; it sorts a copy and, for an even count, picks the upper of
// the two middle values.
double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Answers -1 when the simulator reports no link or the link won't open; the simulator is stopped
// in every case where it started.
double Run(const std::string& program, const std::vector<std::string>& extra, int rounds) {
    const Simulator sim = Start(program, extra);
    if (sim.link.empty()) return -1;
    const int fd = OpenRaw(sim.link);
    const double median = fd < 0 ? -1 : Median(Measure(fd, rounds));
    if (fd >= 0) close(fd);
    Stop(sim);
    return median;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string program = argc > 1 ? argv[1] : VELTROSA_GWSIM_PATH;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;

    const double unpaced = Run(program, {}, rounds);
    std::printf("unpaced 100-register read, median:        %7.3f ms  (target < 2 ms)       %s\n",
                unpaced, unpaced >= 0 && unpaced < 2.0 ? "met" : "MISSED");

    // 8 request and 205 reply bytes, 10 bits each on the wire at 115200 Bd: 213 × 10 × 1000 /
    // 115200 ≈ 18.49 ms.
    const double wire = 213 * 10 * 1000.0 / 115200;  // request and reply characters
    // Paced rounds are a quarter of the unpaced ones plus one: 200 give 51.
    const double paced = Run(program, {"--line-speed", "115200"}, rounds / 4 + 1);
    // Signed deviation in percent: a paced median of 19.0 ms gives (19.0 − 18.49) / 18.49 ≈ +2.8
    // %. A failed run's −1 is kept from passing by the paced >= 0 check.
    const double off = (paced - wire) / wire * 100;
    std::printf(
        "115200 Bd 100-register read, median:      %7.3f ms  (wire time %.3f ms, %+.1f %%, "
        "target within 5 %%)  %s\n",
        paced, wire, off, paced >= 0 && std::abs(off) <= 5 ? "met" : "MISSED");
    // Answers 0 whatever the verdicts; only the printed lines tell them.
    return 0;
}
