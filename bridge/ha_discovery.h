#pragma once

#include "bridge/bridge_topics.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <span>

class TRxEnOcSensor;

// Home Assistant's device discovery of one channel: the device (its EnOcean ID among
// its identifiers, its EEP as the model, the gateway it is heard through), an entity
// of the kind value_names gives for each named value, its signal and the time it was
// last heard for an Rx channel, and a Send button for a Tx channel when commands are
// taken. Its entities are available while the bridge runs, the gateway is online and,
// for an Rx channel, the device has been heard within the gateway's time-out.
class HaDiscovery {
public:
    HaDiscovery(const BridgeTopics& topics, bool commandsAllowed)
        : topics(topics), commandsAllowed(commandsAllowed) {}

    // The retained config of an assigned channel's device. Whatever component the
    // config the topic holds (previous, possibly empty) has and this one has not is
    // named with its platform alone, so that Home Assistant removes it.
    QByteArray Config(const QString& gateway, BridgeTopics::Direction direction,
                      const TRxEnOcSensor& record, const QByteArray& previous) const;
    // The gateway's own device, which its channels' devices are reached through: its
    // versions, transceiver ID and link status, as the service block tells them.
    QByteArray GatewayConfig(const QString& gateway, const QString& port,
                             std::span<const quint16> serviceBlock) const;
    // Whether an Rx channel's device has an event entity (a button), which takes its
    // telegrams from the channel's event topic: a retained state published again, as
    // after a start, is no press.
    static bool HasEvents(const TRxEnOcSensor& record);

private:
    QJsonArray Availability(const QString& gateway) const;

    const BridgeTopics& topics;
    bool commandsAllowed;
};
