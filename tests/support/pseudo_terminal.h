#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// One pseudo-terminal in raw mode. The test holds the master side; the slave
// side is opened by path, as a serial port would be.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    QString SlavePath() const { return slavePath; }
    int MasterFd() const { return master; }

    void Write(const QByteArray& bytes) const;
    // The other end goes away, as a simulator that stops.
    void CloseMaster();
    // Whatever arrives on the master side within the time, after the first byte
    // until the line has been quiet for a moment.
    QByteArray ReadFor(std::chrono::milliseconds wait) const;

private:
    int master = -1;
    int slave = -1;  // kept open so the line stays up while the port is closed
    QString slavePath;
};
