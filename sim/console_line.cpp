/*
 * Provides a raw-mode pseudo-terminal whose slave name is published through a symbolic link, with
 * a nonblocking master end that the simulator reads and writes. The constructor refuses to replace
 * anything at the path that is not a link, then plugs. Unplug removes the link and closes both
 * ends; Plug makes a fresh terminal and link, so the link may point at a different terminal after
 * each plug.
 */
#include "sim/console_line.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace gw {

namespace {

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

ConsoleLine::ConsoleLine(std::string path) : linkPath(std::move(path)) {
    struct stat existing {};
    // A missing path or an existing link is accepted; any other kind of file stops construction,
    // since the rename in Plug would replace it.
    if (lstat(linkPath.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        throw std::runtime_error("cannot create the link " + linkPath +
                                 ": something that is not a link is in the way");
    }
    Plug();
}

ConsoleLine::~ConsoleLine() { Unplug(); }

void ConsoleLine::Plug() {
    if (Plugged()) return;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        throw std::runtime_error(Reason("cannot open a pseudo-terminal"));
    }
    termios tio{};
    tcgetattr(slave, &tio);
    // Raw mode on the slave, so the bytes pass through without echo or translation.
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    // A nonblocking master lets ReadAvailable drain what is waiting and return instead of
    // blocking.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    // Made beside the link and renamed over it, so the link never points nowhere.
    const std::string temporary = linkPath + ".new";
    // Removes a temporary left by an earlier attempt, which would make symlink fail.
    unlink(temporary.c_str());
    if (symlink(name, temporary.c_str()) != 0 || rename(temporary.c_str(), linkPath.c_str()) != 0) {
        // The reason is built first because the cleanup calls below may change errno.
        const std::string reason = Reason("cannot create the link " + linkPath);
        unlink(temporary.c_str());
        close(master);
        close(slave);
        master = slave = -1;
        throw std::runtime_error(reason);
    }
}

void ConsoleLine::Unplug() {
    if (!Plugged()) return;
    unlink(linkPath.c_str());
    close(master);
    close(slave);
    master = slave = -1;
}

namespace {

long BitRate(speed_t code) {
    static const std::pair<speed_t, long> rates[] = {
        {B300, 300},       {B600, 600},       {B1200, 1200},    {B2400, 2400},   {B4800, 4800},
        {B9600, 9600},     {B19200, 19200},   {B38400, 38400},  {B57600, 57600}, {B115200, 115200},
        {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    for (const auto& [c, rate] : rates) {
        if (c == code) return rate;
    }
    // A speed missing from the table shows as 0 in Settings.
    return 0;
}

}  // namespace

std::string ConsoleLine::Settings() const {
    if (!Plugged()) return {};
    termios tio{};
    if (tcgetattr(slave, &tio) != 0) return {};
    const tcflag_t size = tio.c_cflag & CSIZE;
    // Any size other than CS5, CS6 or CS7 reports as 8 data bits.
    const int dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    const char parity = !(tio.c_cflag & PARENB) ? 'N' : (tio.c_cflag & PARODD) ? 'O' : 'E';
    return std::to_string(BitRate(cfgetospeed(&tio))) + ' ' + std::to_string(dataBits) + parity +
           ((tio.c_cflag & CSTOPB) ? '2' : '1');
}

std::vector<uint8_t> ConsoleLine::ReadAvailable() {
    std::vector<uint8_t> bytes;
    if (!Plugged()) return bytes;
    uint8_t buffer[512];
    for (;;) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        // Stops at end of file, on error, or when the nonblocking read has nothing more, so the
        // result may be empty.
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

void ConsoleLine::Write(const uint8_t* bytes, size_t count) {
    if (!Plugged()) return;
    while (count > 0) {
        const ssize_t n = write(master, bytes, count);
        if (n <= 0) return;  // the console is not reading: the bytes are lost on the wire
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

}  // namespace gw
