#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// mosquitto, Debian's broker, on a free loopback port with a configuration of its own,
// for one test. It can be stopped and started again on the same port, as a broker that
// goes away and comes back: without persistence it holds nothing retained then; a
// persistent one keeps what it held. More listeners can be added to the configuration
// (anonymous access is set per listener).
class MosquittoProcess {
public:
    enum class Persistence { Off, On };
    explicit MosquittoProcess(const QString& moreListeners = {},
                              Persistence persistence = Persistence::Off);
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
