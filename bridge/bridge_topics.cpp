#include "bridge/bridge_topics.h"

#include "gateway/register_map.h"

#include <QStringList>

namespace {

QString DirectionLevel(BridgeTopics::Direction direction) {
    return direction == BridgeTopics::Direction::Rx ? QStringLiteral("rx") : QStringLiteral("tx");
}

}  // namespace

QString BridgeTopics::Of(const QString& gateway, const char* leaf) const {
    return QStringLiteral("%1/%2/%3").arg(prefix, gateway, QLatin1String(leaf));
}

QString BridgeTopics::ChannelState(const QString& gateway, Direction direction, int channel) const {
    return QStringLiteral("%1/%2/%3/%4/state")
        .arg(prefix, gateway, DirectionLevel(direction))
        .arg(channel);
}

QString BridgeTopics::TxSend(const QString& gateway, int channel) const {
    return QStringLiteral("%1/%2/tx/%3/send").arg(prefix, gateway).arg(channel);
}

QString BridgeTopics::GatewayDeviceId(const QString& gateway) const {
    QString id = QStringLiteral("%1_%2").arg(prefix, gateway);
    return id.replace(u'/', u'_');
}

QString BridgeTopics::GatewayDiscovery(const QString& gateway) const {
    return QStringLiteral("%1/device/%2/config").arg(discoveryPrefix, GatewayDeviceId(gateway));
}

QString BridgeTopics::DeviceId(const QString& gateway, Direction direction, int channel) const {
    return QStringLiteral("%1_%2%3")
        .arg(GatewayDeviceId(gateway), DirectionLevel(direction))
        .arg(channel);
}

QString BridgeTopics::Discovery(const QString& gateway, Direction direction, int channel) const {
    return QStringLiteral("%1/device/%2/config")
        .arg(discoveryPrefix, DeviceId(gateway, direction, channel));
}

bool BridgeTopics::ParseTxSend(const QString& topic, QString& gateway, int& channel) const {
    if (!topic.startsWith(prefix + u'/')) return false;
    const QStringList levels = topic.mid(prefix.size() + 1).split(u'/');
    if (levels.size() != 4 || levels[1] != "tx" || levels[3] != "send") return false;
    bool ok = false;
    channel = levels[2].toInt(&ok);
    if (!ok || QString::number(channel) != levels[2] || channel < 0 ||
        channel >= GatewayMap::ChannelCount)
        return false;
    gateway = levels[0];
    return true;
}
