/*
 * Sends systemd status lines as datagrams to the Unix socket named in NOTIFY_SOCKET. Without that
 * variable, or with a name too long for sun_path, no socket is opened and Tell does nothing.
 */
#include "bridge/service_status.h"

#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

ServiceStatus::ServiceStatus() : address(qgetenv("NOTIFY_SOCKET")) {
    if (address.isEmpty() ||
        address.size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path)))
        return;
    // An abstract socket's name begins with '@', which stands for a zero byte.
    if (address.startsWith('@')) address[0] = '\0';
    socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

ServiceStatus::~ServiceStatus() {
    if (socket >= 0) ::close(socket);
}

void ServiceStatus::Tell(const QString& status) {
    if (socket < 0) return;
    sockaddr_un target{};
    target.sun_family = AF_UNIX;
    // The address length covers only the name's bytes, so an abstract name's leading zero byte
    // does not end it.
    std::memcpy(target.sun_path, address.constData(), static_cast<size_t>(address.size()));
    // Newlines become spaces, so the status stays a single assignment in the notification message.
    const QByteArray message = "STATUS=" + status.toUtf8().replace('\n', ' ');
    ::sendto(socket, message.constData(), static_cast<size_t>(message.size()), MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&target),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size()));
}
