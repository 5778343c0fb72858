/*
 * Runs a broker for one test. The constructor writes a configuration into a temporary folder: the
 * chosen port, persistence, a log file and an anonymous loopback listener, followed by any extra
 * listeners. Start launches the broker and waits until the port accepts. Stop terminates it,
 * killing it if needed. The port is fixed at construction, so a restart listens on the same one.
 */
#include "tests/support/mosquitto_process.h"

#include "tests/support/loopback_port.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

MosquittoProcess::MosquittoProcess(const QString& moreListeners, Persistence persistence)
    : port(FreeLoopbackPort()) {
    QFile config(dir.filePath("mosquitto.conf"));
    // The placeholders fill in order: %1 the port, %2 the log file, %3 persistence, %4 the folder.
    // The extra listeners are appended as given.
    config.open(QIODevice::WriteOnly);
    // Run as root (in a container), it keeps its rights, so it reads the test's files.
    config.write(QStringLiteral("per_listener_settings true\n"
                                "user root\n"
                                "persistence %3\n"
                                "persistence_location %4/\n"
                                "log_dest file %2\n"
                                "listener %1 127.0.0.1\n"
                                "allow_anonymous true\n")
                     .arg(port)
                     .arg(dir.filePath("mosquitto.log"),
                          persistence == Persistence::On ? "true" : "false", dir.path())
                     .toUtf8() +
                 moreListeners.toUtf8());
    config.close();
    Start();
}

MosquittoProcess::~MosquittoProcess() { Stop(); }

void MosquittoProcess::Start() {
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Appended, so the output of successive runs stays in one file.
    process.setStandardOutputFile(dir.filePath("mosquitto.out"), QIODevice::Append);
    process.start(QStringLiteral("mosquitto"), {"-c", dir.filePath("mosquitto.conf")});
    process.waitForStarted(3000);
    QDeadlineTimer deadline(5000);
    // Stops waiting when the port accepts, the broker exits or 5 seconds pass; Start returns in
    // each case without reporting which.
    while (!deadline.hasExpired() && Running() && !AcceptsOnLoopback(port))
        QThread::msleep(20);
}

void MosquittoProcess::Stop() {
    if (!Running()) return;
    process.terminate();
    // Kills the broker if it has not ended 3 seconds after being asked.
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(1000);
}
