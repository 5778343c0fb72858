#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What Home Assistant makes of MQTT messages, by its own rules for device discovery,
// templates and availability (tests/support/ha_consumer.py, on python3-jinja2).
struct HaView {
    // Every warning or error Home Assistant would log, and every state an entity refuses.
    QStringList Problems;
    // By unique id: "platform", "state", "available", "events", "numeric", "device_class",
    // "name", "device".
    QJsonObject Entities;

    QJsonObject Entity(const QString& uniqueId) const { return Entities[uniqueId].toObject(); }
};

struct HaMessage {
    QString Topic;
    QByteArray Payload;
    bool Retained = true;
};

// The messages in the order a subscriber got them; a failing script is a problem.
HaView SeenByHomeAssistant(const std::vector<HaMessage>& messages);
// A run watched on the broker: all retained but the link's counters and the results.
HaView SeenByHomeAssistant(const std::vector<std::pair<QString, QByteArray>>& messages);
