/*
 * Opens a pseudo-terminal pair, sets the slave side to raw mode and makes the master side
 * non-blocking, so a test can act as the far end of a serial line. Write keeps going until every
 * byte has been taken. ReadFor gathers one burst of incoming bytes and stops when the line goes
 * quiet.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

PseudoTerminal::PseudoTerminal() {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    termios tio{};
    tcgetattr(slave, &tio);
    // Raw mode passes bytes through unchanged, with no echo, no line buffering and no CR/LF
    // translation, which binary frames need.
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    // Without O_NONBLOCK, a full or empty buffer would block Write or ReadFor, so both wait with
    // poll instead.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    slavePath = QString::fromLocal8Bit(name);
}

void PseudoTerminal::CloseMaster() {
    close(master);
    // Set to -1 so the destructor does not close the descriptor a second time.
    master = -1;
}

PseudoTerminal::~PseudoTerminal() {
    if (master >= 0) close(master);
    close(slave);
}

void PseudoTerminal::Write(const QByteArray& bytes) const {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master, bytes.constData() + done, bytes.size() - done);
        if (n > 0) {
            done += n;
        } else {
            // A write of zero bytes or a refusal (buffer full) waits up to 10 ms for room, then
            // the loop tries again.
            pollfd p{master, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
}

QByteArray PseudoTerminal::ReadFor(std::chrono::milliseconds wait) const {
    QByteArray got;
    // Only the first wait uses the caller's time. With 500 ms, the first byte may take up to 500
    // ms to arrive, and after that a 30 ms silence ends the read.
    int timeout = static_cast<int>(wait.count());
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, timeout) <= 0) {
            return got;
        }
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) {
            return got;
        }
        got.append(buffer, n);
        timeout = 30;  // the rest of a frame follows within a few character times
    }
}
