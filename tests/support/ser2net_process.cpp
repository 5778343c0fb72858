/*
 * Writes a ser2net YAML configuration with two connections to the same serial line: raw TCP on one
 * free loopback port and RFC 2217 telnet on another. It then runs ser2net on that configuration.
 * Start waits until both ports accept connections, and Stop ends the process. The ports are chosen
 * once at construction, so a Stop followed by Start serves the same addresses again.
 */
#include "tests/support/ser2net_process.h"

#include "tests/support/loopback_port.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

Ser2NetProcess::Ser2NetProcess(const QString& line)
    : rawPort(FreeLoopbackPort()), telnetPort(FreeLoopbackPort()) {
    QFile config(dir.filePath("ser2net.yaml"));
    config.open(QIODevice::WriteOnly);
    for (const auto& [accepter, port] :
         {std::pair{"tcp", rawPort}, {"telnet(rfc2217),tcp", telnetPort}}) {
        // The first arg fills every %1 with the port, which also names the YAML anchor. The second
        // arg fills %2 with the accepter kind and %3 with the serial device.
        config.write(QStringLiteral("connection: &line%1\n"
                                    "  accepter: %2,127.0.0.1,%1\n"
                                    "  connector: serialdev,%3,115200n81,local\n"
                                    "  options:\n"
                                    "    kickolduser: true\n")
                         .arg(port)
                         .arg(QLatin1String(accepter), line)
                         .toUtf8());
    }
    config.close();
    Start();
}

Ser2NetProcess::~Ser2NetProcess() { Stop(); }

QString Ser2NetProcess::RawPort() const {
    return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort);
}

QString Ser2NetProcess::TelnetPort() const {
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnetPort);
}

void Ser2NetProcess::Start() {
    // What it says (a word about mDNS at each start, among others) goes to a log of its own.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Append mode keeps the output of every restart in one log file.
    process.setStandardOutputFile(dir.filePath("ser2net.log"), QIODevice::Append);
    process.start(QStringLiteral("ser2net"), {"-c", dir.filePath("ser2net.yaml"), "-n", "-d", "-P",
                                              dir.filePath("ser2net.pid")});
    process.waitForStarted(3000);
    // Checks both ports every 20 ms for up to 5 s, and gives up early if the process dies. A
    // timeout is not reported here; a test sees it through Running() or a failed connection.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && Running() &&
           !(AcceptsOnLoopback(rawPort) && AcceptsOnLoopback(telnetPort)))
        QThread::msleep(20);
}

void Ser2NetProcess::Stop() {
    if (!Running()) return;
    process.terminate();
    // terminate sends SIGTERM. If the process has not exited after 3 s it is killed, followed by
    // one more short wait.
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(1000);
}
