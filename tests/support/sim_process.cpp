/*
 * Starts the simulator with its link path and trace file inside a temporary folder. It reads the
 * first output line and, when --tcp is given, a second line holding the TCP address. Command
 * writes one line and gathers the reply. The destructor sends SIGTERM, then kills the process
 * after 3 s.
 */
#include "tests/support/sim_process.h"

#include <QDeadlineTimer>

SimProcess::SimProcess(const QStringList& arguments) {
    process.start(QStringLiteral(VELTROSA_GWSIM_PATH),
                  QStringList{"--link", Link(), "--trace", TracePath()} + arguments);
    firstLine = ReadLine();
    // The TCP address is expected as the second output line, so it is read only after firstLine.
    if (arguments.contains("--tcp")) tcpPort = ReadLine();
}

QString SimProcess::ReadLine() {
    QDeadlineTimer deadline(5000);
    // The loop also stops when the process has exited, so a dead simulator yields an empty line
    // after a short time rather than after 5 s.
    while (!process.canReadLine() && !deadline.hasExpired() &&
           process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

SimProcess::~SimProcess() {
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
}

QString SimProcess::Command(const QString& text) {
    process.write((text + '\n').toUtf8());
    process.waitForBytesWritten(1000);
    QDeadlineTimer deadline(3000);
    while (!process.canReadLine() && !deadline.hasExpired())
        process.waitForReadyRead(100);
    QString reply;
    // Keeps reading while further lines arrive within 50 ms of each other, so a reply of several
    // lines comes back as one trimmed text.
    while (process.canReadLine() || process.waitForReadyRead(50)) {
        reply += QString::fromUtf8(process.readLine());
    }
    return reply.trimmed();
}
