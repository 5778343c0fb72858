#pragma once

#include <QObject>
#include <QSocketNotifier>

// The signals that end the bridge (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2),
// taken from their handler through a pipe into the event loop, so that the bridge can
// stop in order: every gateway "offline", then the bridge. SIGPIPE is ignored: a peer
// that went away is a failed write, not the end. One object per process.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    // The process's exit code after the signal: 130 for SIGINT (Ctrl+C), 0 for SIGTERM
    // and SIGHUP, which ask for an orderly stop, else 128 + the signal's number.
    static int ExitCode(int signal);

signals:
    void Received(int signal);

private:
    void Take();

    QSocketNotifier* notifier = nullptr;
};
