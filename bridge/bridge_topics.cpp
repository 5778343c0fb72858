/*
 * Builds every MQTT topic string the bridge uses from the prefix, a gateway's name, a direction
 * level ("rx" or "tx") and a channel number, and parses send-command topics back into their parts.
 * Bridge and gateway topics lie under the prefix, and discovery topics lie under the discovery
 * prefix. Device ids join the prefix and the gateway name with '/' turned into '_', so a prefix of
 * several levels still makes one id. ParseTxSend only splits a topic; TxChannel then decides
 * whether the channel level is acceptable, and Reserved screens topics that requesters name for
 * answers.
 */
#include "bridge/bridge_topics.h"

#include "gateway/register_map.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Rx gives "rx" and any other direction gives "tx".
QString DirectionLevel(BridgeTopics::Direction direction) {
    return direction == BridgeTopics::Direction::Rx ? QStringLiteral("rx") : QStringLiteral("tx");
}

}  // namespace

// For example, prefix "veltrosa", gateway "gw1" and leaf "status" give "veltrosa/gw1/status".
QString BridgeTopics::Of(const QString& gateway, const char* leaf) const {
    return QStringLiteral("%1/%2/%3").arg(prefix, gateway, QLatin1String(leaf));
}

// The first arg fills %1 to %3 with strings and the second fills the remaining %4 with the number,
// e.g. "veltrosa/gw1/tx/5/state".
QString BridgeTopics::ChannelState(const QString& gateway, Direction direction, int channel) const {
    return QStringLiteral("%1/%2/%3/%4/state")
        .arg(prefix, gateway, DirectionLevel(direction))
        .arg(channel);
}

QString BridgeTopics::RxEvent(const QString& gateway, int channel) const {
    return QStringLiteral("%1/%2/rx/%3/event").arg(prefix, gateway).arg(channel);
}

// '+' is the MQTT single-level wildcard, so one filter matches each channel's state topic of that
// direction.
QString BridgeTopics::ChannelStates(const QString& gateway, Direction direction) const {
    return QStringLiteral("%1/%2/%3/+/state").arg(prefix, gateway, DirectionLevel(direction));
}

QString BridgeTopics::TxSend(const QString& gateway, int channel) const {
    return QStringLiteral("%1/%2/tx/%3/send").arg(prefix, gateway).arg(channel);
}

// For example, prefix "home/veltrosa" and gateway "gw1" give "home_veltrosa_gw1", one level usable
// inside a discovery topic.
QString BridgeTopics::GatewayDeviceId(const QString& gateway) const {
    QString id = QStringLiteral("%1_%2").arg(prefix, gateway);
    return id.replace(u'/', u'_');
}

QString BridgeTopics::GatewayDiscovery(const QString& gateway) const {
    return QStringLiteral("%1/device/%2/config").arg(discoveryPrefix, GatewayDeviceId(gateway));
}

// For example, "veltrosa_gw1" with Rx and channel 3 gives "veltrosa_gw1rx3".
QString BridgeTopics::DeviceId(const QString& gateway, Direction direction, int channel) const {
    return QStringLiteral("%1_%2%3")
        .arg(GatewayDeviceId(gateway), DirectionLevel(direction))
        .arg(channel);
}

QString BridgeTopics::Discovery(const QString& gateway, Direction direction, int channel) const {
    return QStringLiteral("%1/device/%2/config")
        .arg(discoveryPrefix, DeviceId(gateway, direction, channel));
}

// The prefix is stripped by its length, so a prefix of several levels works.
// "veltrosa/gw1/tx/07/send" gives gateway "gw1" and channel "07", unchecked here; five levels or a
// last level other than "send" return false.
bool BridgeTopics::ParseTxSend(const QString& topic, QString& gateway, QString& channel) const {
    if (!topic.startsWith(prefix + u'/')) return false;
    const QStringList levels = topic.mid(prefix.size() + 1).split(u'/');
    if (levels.size() != 4 || levels[1] != "tx" || levels[3] != "send") return false;
    gateway = levels[0];
    channel = levels[2];
    return true;
}

std::optional<int> BridgeTopics::TxChannel(const QString& level) {
    // Anchored with \A and \z, this accepts "0" or one or two digits without a leading zero, so
    // "07", "+5", " 5" and "100" are refused before toInt could accept them.
    static const QRegularExpression number(QStringLiteral("\\A(0|[1-9][0-9]?)\\z"));
    if (!number.match(level).hasMatch()) return std::nullopt;
    const int channel = level.toInt();
    // A two-digit number can still lie past the last channel, and it is refused here.
    if (channel >= GatewayMap::ChannelCount) return std::nullopt;
    return channel;
}

// '$' topics belong to the broker, and '+' or '#' are wildcards that cannot be published to. The
// prefixes are matched whole or followed by '/', so "veltrosa2/x" is not reserved under
// "veltrosa".
bool BridgeTopics::Reserved(const QString& topic) const {
    return topic.startsWith(u'$') || topic.contains(u'+') || topic.contains(u'#') ||
           topic == prefix || topic.startsWith(prefix + u'/') || topic == discoveryPrefix ||
           topic.startsWith(discoveryPrefix + u'/');
}
