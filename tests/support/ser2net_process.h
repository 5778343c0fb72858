#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// ser2net serving one serial line (a simulator's link) for one test, with a
// configuration of its own: raw TCP on one free loopback port and telnet with COM port
// control (RFC 2217) on another. Stopped at the end; it can be stopped and started
// again on the same ports, as a server that goes away and comes back.
class Ser2NetProcess {
public:
    explicit Ser2NetProcess(const QString& line);
    ~Ser2NetProcess();

    QString RawPort() const;     // tcp://127.0.0.1:PORT
    QString TelnetPort() const;  // rfc2217://127.0.0.1:PORT
    bool Running() const { return process.state() == QProcess::Running; }

    void Start();
    void Stop();

private:
    QTemporaryDir dir;
    QProcess process;
    quint16 rawPort = 0;
    quint16 telnetPort = 0;
};
