#pragma once

#include <QByteArray>
#include <QString>

// The one line systemd shows for the service (`systemctl status`), told through its
// notification socket ($NOTIFY_SOCKET). Outside systemd it does nothing.
class ServiceStatus {
public:
    ServiceStatus();
    ~ServiceStatus();
    ServiceStatus(const ServiceStatus&) = delete;
    ServiceStatus& operator=(const ServiceStatus&) = delete;

    void Tell(const QString& status);

private:
    int socket = -1;
    QByteArray address;
};
