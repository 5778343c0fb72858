#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// mosquitto, Debian's broker, on a free loopback port with a configuration of its own
// and no persistence, for one test. It can be stopped and started again on the same
// port, as a broker that goes away and comes back (holding nothing retained then).
// More listeners can be added to the configuration (anonymous access is set per listener).
class MosquittoProcess {
public:
    explicit MosquittoProcess(const QString& moreListeners = {});
    ~MosquittoProcess();

    quint16 Port() const { return port; }
    QString Url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(port); }
    bool Running() const { return process.state() == QProcess::Running; }

    void Start();
    void Stop();

private:
    QTemporaryDir dir;
    QProcess process;
    quint16 port = 0;
};
