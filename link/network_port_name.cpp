/*
 * Splits a port name at "://" into a scheme, a host and a TCP port, answering either the address
 * or one sentence saying what is wrong. A name without "://" answers neither, which callers read
 * as a serial port's name. The checks run in order: no "@", a known scheme, a bracketed IPv6
 * address or a host name, a host at all, a port, and a port number from 1 to 65535.
 */
#include "link/network_port_name.h"

#include "link/strict_number.h"

#include <QHostAddress>

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<const char*, NetworkPortAddress::Kind>, 3> Schemes{{
    {"tcp", NetworkPortAddress::Kind::RawTcp},
    {"rfc2217", NetworkPortAddress::Kind::Rfc2217},
    {"modbus+tcp", NetworkPortAddress::Kind::ModbusTcp},
}};

// IsNetworkPortName looks only for this, so a wrongly written network name still goes to the
// network port, whose Open reports ParsePortName's error.
const QString Separator = QStringLiteral("://");
const QString Forms =
    QStringLiteral("tcp://HOST:PORT, rfc2217://HOST:PORT or modbus+tcp://HOST:PORT");

ParsedPortName Refused(const QString& why) { return {std::nullopt, why}; }

// A host name's characters: letters, digits, dots, hyphens and underscores.
bool IsHostName(const QString& host) {
    // An empty host passes here and is refused later as naming no host.
    for (QChar c : host) {
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_')) return false;
    }
    return true;
}

}  // namespace

bool IsNetworkPortName(const QString& name) { return name.contains(Separator); }

ParsedPortName ParsePortName(const QString& name) {
    const qsizetype separator = name.indexOf(Separator);
    // Neither address nor error: a serial port's name.
    if (separator < 0) return {};
    const QString scheme = name.left(separator).toLower();
    const QString rest = name.mid(separator + Separator.size());
    // A user and password would be repeated by every message that quotes the name.
    if (rest.contains(u'@')) {
        return Refused(QStringLiteral("A network port name carries no user or password: write %1.")
                           .arg(Forms));
    }
    NetworkPortAddress address;
    bool known = false;
    for (const auto& [text, kind] : Schemes) {
        if (scheme == QLatin1String(text)) {
            address.kind = kind;
            known = true;
        }
    }
    if (!known) {
        return Refused(
            QStringLiteral("\"%1\" is not a port this tool can open: write %2.").arg(name, Forms));
    }
    // [v6 address]:port, or host:port
    QString host;
    QString port;
    bool hasPort = false;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return Refused(QStringLiteral("\"%1\": the IPv6 address lacks its \"]\".").arg(name));
        // "[::1]:502" gives host "::1"; the text after "]" starts with ":", so hasPort holds and
        // port is "502".
        host = rest.mid(1, close - 1);
        hasPort = rest.mid(close + 1).startsWith(u':');
        // When nothing follows "]", or something other than ":", hasPort is false and the name is
        // refused below as naming no port.
        port = rest.mid(close + 2);
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol) {
            return Refused(
                QStringLiteral("\"%1\": \"%2\" is not an IPv6 address.").arg(name, host));
        }
    } else {
        // The last colon is taken, so "a:b:502" leaves host "a:b" and is refused next as an
        // unbracketed IPv6 address.
        const qsizetype colon = rest.lastIndexOf(u':');
        hasPort = colon >= 0;
        host = hasPort ? rest.left(colon) : rest;
        port = hasPort ? rest.mid(colon + 1) : QString();
        if (host.contains(u':')) {
            return Refused(
                QStringLiteral("\"%1\": write an IPv6 address in brackets, as [::1]:PORT.")
                    .arg(name));
        }
        if (!IsHostName(host)) {
            return Refused(QStringLiteral("\"%1\": \"%2\" is not a host name.").arg(name, host));
        }
    }
    if (host.isEmpty()) return Refused(QStringLiteral("\"%1\" names no host.").arg(name));
    if (!hasPort) {
        return Refused(
            QStringLiteral("\"%1\" names no TCP port: write %2://HOST:PORT.").arg(name, scheme));
    }
    const auto value = ParseStrictNumber(port);
    // Zero and anything above 65535 are refused, so the cast to quint16 below loses nothing.
    if (!value || *value < 1 || *value > 65535) {
        return Refused(QStringLiteral("\"%1\": the TCP port must be a number from 1 to 65535, "
                                      "in digits alone (no sign, no space).")
                           .arg(name));
    }
    address.host = host;
    address.port = static_cast<quint16>(*value);
    return {address, {}};
}
