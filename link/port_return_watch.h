#pragma once

#include <QString>
#include <QTimer>

#include <functional>

// Watches for a lost port's path to come back, as a USB serial device does after
// the gateway restarts or the cable is plugged in again. While the path is a
// character device, each look asks the owner to connect; a refused connection (a
// device not ready yet, its rights not set yet) is tried again at the next look.
// A network port has no path to look at: the owner tries to connect once a second
// until the server accepts.
class PortReturnWatch {
public:
    static constexpr int LookIntervalMs = 200;
    static constexpr int NetworkLookIntervalMs = 1000;

    // True when the owner connected: the watch ends then.
    using ConnectAttempt = std::function<bool()>;

    explicit PortReturnWatch(ConnectAttempt attempt);

    void Start(const QString& path);
    void Stop();
    bool Watching() const { return timer.isActive(); }
    QString Path() const { return path; }

private:
    void Look();

    ConnectAttempt attempt;
    QString path;
    QTimer timer;
};
