#include "link/port_return_watch.h"

#include "link/network_port_name.h"

#include <QFile>

#include <sys/stat.h>

namespace {

bool IsCharacterDevice(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

}  // namespace

PortReturnWatch::PortReturnWatch(ConnectAttempt connectAttempt)
    : attempt(std::move(connectAttempt)) {
    timer.setInterval(LookIntervalMs);
    QObject::connect(&timer, &QTimer::timeout, [this] { Look(); });
}

void PortReturnWatch::Start(const QString& portPath) {
    path = portPath;
    timer.start(IsNetworkPortName(path) ? NetworkLookIntervalMs : LookIntervalMs);
}

void PortReturnWatch::Stop() { timer.stop(); }

void PortReturnWatch::Look() {
    if (!IsNetworkPortName(path) && !IsCharacterDevice(path)) return;
    // Stopped before the attempt: a connect that loses the line again at once
    // may start the watch anew from inside it.
    timer.stop();
    if (!attempt()) timer.start();
}
