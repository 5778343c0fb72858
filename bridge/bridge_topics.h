#pragma once

#include "channels/direction.h"

#include <QString>

#include <optional>

// Every MQTT topic the bridge publishes or takes, in one place. The prefix and the
// gateway's name are checked where they are given (letters, digits, '_' and '-', and
// '/' between the prefix's levels), so no user text brings a wildcard into a topic.
class BridgeTopics {
public:
    using Direction = ::Direction;

    BridgeTopics(QString prefix, QString discoveryPrefix)
        : prefix(std::move(prefix)), discoveryPrefix(std::move(discoveryPrefix)) {}

    QString BridgeStatus() const { return prefix + QStringLiteral("/bridge/status"); }
    // The host and the gateways this bridge serves, so that a second bridge on the same
    // prefix shows who holds which name.
    QString BridgeGateways() const { return prefix + QStringLiteral("/bridge/gateways"); }
    // Where a bridge that connects again asks the broker to echo a message of its own, so
    // that it knows the broker has sent everything retained before.
    QString BridgeProbe(const QString& instance) const {
        return prefix + QStringLiteral("/bridge/probe/") + instance;
    }
    QString GatewayStatus(const QString& gateway) const { return Of(gateway, "status"); }
    QString Service(const QString& gateway) const { return Of(gateway, "service"); }
    QString Link(const QString& gateway) const { return Of(gateway, "link"); }
    QString Result(const QString& gateway) const { return Of(gateway, "result"); }
    QString ChannelState(const QString& gateway, Direction direction, int channel) const;
    // An Rx channel's telegram, not retained, for what happened rather than what is.
    QString RxEvent(const QString& gateway, int channel) const;
    // Every channel's state of one direction, for one subscription.
    QString ChannelStates(const QString& gateway, Direction direction) const;
    QString TxSend(const QString& gateway, int channel) const;
    // Every channel's send command of every gateway, for one subscription.
    QString TxSendFilter() const { return prefix + QStringLiteral("/+/tx/+/send"); }

    // Home Assistant's device discovery of a channel, and the device's own id in it.
    QString Discovery(const QString& gateway, Direction direction, int channel) const;
    QString DeviceId(const QString& gateway, Direction direction, int channel) const;
    QString GatewayDeviceId(const QString& gateway) const;
    QString GatewayDiscovery(const QString& gateway) const;
    // Where Home Assistant tells that it has (re)started.
    QString HomeAssistantStatus() const { return discoveryPrefix + QStringLiteral("/status"); }

    // The gateway and the channel's level a send command's topic names, whatever that
    // level holds; false for any other topic.
    bool ParseTxSend(const QString& topic, QString& gateway, QString& channel) const;
    // The Tx channel a topic level names: its number alone, as the bridge writes it.
    static std::optional<int> TxChannel(const QString& level);
    // Whether a topic lies where this bridge or Home Assistant's discovery publishes, or
    // is a broker's own: no requester may have an answer written there.
    bool Reserved(const QString& topic) const;

private:
    QString Of(const QString& gateway, const char* leaf) const;

    QString prefix;
    QString discoveryPrefix;
};
