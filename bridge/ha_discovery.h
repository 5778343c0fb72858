#pragma once

#include "bridge/bridge_topics.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

class TRxEnOcSensor;

// Home Assistant's device discovery of one channel: the device (its EnOcean ID among
// its identifiers, its EEP as the model, the gateway it is heard through), a sensor
// for each named value, its signal for an Rx channel, and a Send button for a Tx
// channel when commands are taken. Availability is the bridge's and the gateway's.
class HaDiscovery {
public:
    HaDiscovery(const BridgeTopics& topics, bool commandsAllowed)
        : topics(topics), commandsAllowed(commandsAllowed) {}

    // The retained config of an assigned channel's device.
    QByteArray Config(const QString& gateway, BridgeTopics::Direction direction,
                      const TRxEnOcSensor& record) const;
    // The gateway's own device, which its channels' devices are reached through: its
    // firmware and its link's status.
    QByteArray GatewayConfig(const QString& gateway, const QString& port) const;

private:
    QJsonObject Origin() const;
    QJsonArray Availability(const QString& gateway) const;

    const BridgeTopics& topics;
    bool commandsAllowed;
};
