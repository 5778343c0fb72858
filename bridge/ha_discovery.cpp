#include "bridge/ha_discovery.h"

#include "channels/rx_sensor.h"
#include "channels/value_names.h"
#include "veltrosa_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString Title(QString name) {
    name.replace(u'_', u' ');
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

// Home Assistant knows the particle classes in µg/m³ only.
QString UnitFor(const ValueName& value) {
    return value.Unit == QLatin1String("ug/m3") ? QStringLiteral("µg/m³") : value.Unit;
}

// A value with a unit or a class is a measurement with history; a flag or a code is not.
QJsonObject ValueSensor(const QString& deviceId, const ValueName& value) {
    QJsonObject sensor{
        {"p", "sensor"},
        {"name", Title(value.Name)},
        {"unique_id", deviceId + u'_' + value.Name},
        {"value_template", QStringLiteral("{{ value_json.values.%1 }}").arg(value.Name)}};
    if (!value.Unit.isEmpty()) sensor.insert("unit_of_measurement", UnitFor(value));
    if (!value.DeviceClass.isEmpty()) sensor.insert("device_class", value.DeviceClass);
    if (!value.Unit.isEmpty() || !value.DeviceClass.isEmpty())
        sensor.insert("state_class", "measurement");
    return sensor;
}

QJsonObject SignalSensor(const QString& deviceId) {
    return {{"p", "sensor"},
            {"name", "Signal"},
            {"unique_id", deviceId + QStringLiteral("_signal")},
            {"value_template", "{{ value_json.signal_dbm }}"},
            {"unit_of_measurement", "dBm"},
            {"device_class", "signal_strength"},
            {"state_class", "measurement"},
            {"entity_category", "diagnostic"}};
}

}  // namespace

QByteArray HaDiscovery::Config(const QString& gateway, BridgeTopics::Direction direction,
                               const TRxEnOcSensor& record) const {
    const bool rx = direction == BridgeTopics::Direction::Rx;
    const QString deviceId = topics.DeviceId(gateway, direction, record.Channel);
    const QString stateTopic = topics.ChannelState(gateway, direction, record.Channel);
    QJsonObject components;
    const auto names = ValueNames(record.EepNumber(), rx ? StringsFormatting::Direction::Rx
                                                         : StringsFormatting::Direction::Tx);
    for (const auto& name : names) {
        if (name) components.insert(name->Name, ValueSensor(deviceId, *name));
    }
    if (rx) {
        components.insert("signal", SignalSensor(deviceId));
    } else if (commandsAllowed) {
        components.insert("send",
                          QJsonObject{{"p", "button"},
                                      {"name", "Send"},
                                      {"unique_id", deviceId + QStringLiteral("_send")},
                                      {"command_topic", topics.TxSend(gateway, record.Channel)},
                                      {"payload_press", ""}});
    }
    const QString name =
        record.Description.isEmpty()
            ? QStringLiteral("%1 %2 %3").arg(record.DeviceType, record.IDNumber, deviceId)
            : record.Description;
    // The EnOcean ID is qualified by the channel's device, so that the same sensor
    // heard by two gateways stays two devices.
    const QJsonObject device{
        {"ids",
         QJsonArray{deviceId, QStringLiteral("%1_enocean_%2").arg(deviceId, record.IDNumber)}},
        {"name", name},
        {"mf", "EnOcean"},
        {"mdl", record.DeviceType},
        {"via_device", topics.GatewayDeviceId(gateway)}};
    return QJsonDocument(QJsonObject{{"dev", device},
                                     {"o", Origin()},
                                     {"cmps", components},
                                     {"state_topic", stateTopic},
                                     {"availability", Availability(gateway)},
                                     {"availability_mode", "all"}})
        .toJson(QJsonDocument::Compact);
}

QByteArray HaDiscovery::GatewayConfig(const QString& gateway, const QString& port) const {
    const QString deviceId = topics.GatewayDeviceId(gateway);
    const QJsonObject components{
        {"firmware", QJsonObject{{"p", "sensor"},
                                 {"name", "Firmware"},
                                 {"unique_id", deviceId + QStringLiteral("_firmware")},
                                 {"state_topic", topics.Service(gateway)},
                                 {"value_template", "{{ value_json.sw_version }}"},
                                 {"entity_category", "diagnostic"}}},
        {"link", QJsonObject{{"p", "sensor"},
                             {"name", "Link"},
                             {"unique_id", deviceId + QStringLiteral("_link")},
                             {"state_topic", topics.Link(gateway)},
                             {"value_template", "{{ value_json.status }}"},
                             {"entity_category", "diagnostic"}}}};
    const QJsonObject device{{"ids", QJsonArray{deviceId}},
                             {"name", QStringLiteral("Gateway %1 (%2)").arg(gateway, port)},
                             {"mf", "Kelvora"},
                             {"mdl", "EnOcean to Modbus RTU gateway"}};
    return QJsonDocument(QJsonObject{{"dev", device},
                                     {"o", Origin()},
                                     {"cmps", components},
                                     {"availability", Availability(gateway)},
                                     {"availability_mode", "all"}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject HaDiscovery::Origin() const {
    return {{"name", "veltrosa-bridge"}, {"sw", VELTROSA_VERSION}};
}

QJsonArray HaDiscovery::Availability(const QString& gateway) const {
    return {QJsonObject{{"topic", topics.BridgeStatus()}},
            QJsonObject{{"topic", topics.GatewayStatus(gateway)}}};
}
