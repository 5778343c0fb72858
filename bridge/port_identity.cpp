/*
 * Turns a port name into the identities that one port shares under any spelling. A network name
 * becomes one "tcp address port" entry per address its host resolves to, and any other name
 * becomes "serial" followed by its resolved path.
 */
#include "bridge/port_identity.h"

#include "link/network_port_name.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>

namespace {

QString ServerIdentity(const QHostAddress& address, quint16 port) {
    return QStringLiteral("tcp %1 %2").arg(address.toString()).arg(port);
}

QStringList NetworkIdentities(const QString& host, quint16 port) {
    const QHostAddress literal(host);
    // A literal address is used as given, with no lookup; QHostInfo::fromName blocks until the
    // name resolves or fails.
    if (!literal.isNull()) return {ServerIdentity(literal, port)};
    QStringList identities;
    for (const QHostAddress& address : QHostInfo::fromName(host).addresses())
        identities << ServerIdentity(address, port);
    // When nothing resolves, the lowercased host name stands for itself, so "Broker" and "broker"
    // still match.
    if (identities.isEmpty())
        identities << QStringLiteral("tcp %1 %2").arg(host.toLower()).arg(port);
    return identities;
}

QString SerialIdentity(const QString& path) {
    const QFileInfo file(path);
    const QString real = file.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the cleaned absolute path is
    // used instead.
    return QStringLiteral("serial ") +
           (real.isEmpty() ? QDir::cleanPath(file.absoluteFilePath()) : real);
}

}  // namespace

QStringList PortIdentities(const QString& portName) {
    const ParsedPortName parsed = ParsePortName(portName);
    if (parsed.network) return NetworkIdentities(parsed.network->host, parsed.network->port);
    return {SerialIdentity(portName)};
}
