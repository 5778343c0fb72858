/*
 * Builds the retained Home Assistant discovery configs, as compact JSON, for each assigned
 * channel's device and for the gateway's own device. Config collects a component for each of the
 * channel's named values, adds signal and last-seen for an Rx channel or a Send button for a Tx
 * channel, then gives every component its ids through Keyed. It then marks with MarkRemoved
 * whatever the previously held config had and this one lacks. Availability joins the bridge's
 * status with the gateway's, and an Rx channel also needs its own state to show the device heard.
 */
#include "bridge/ha_discovery.h"

#include "bridge/ha_entities.h"
#include "channels/channel_json.h"
#include "channels/rx_sensor.h"
#include "channels/strings_formatting.h"
#include "channels/supported_profiles.h"
#include "channels/supported_profiles_tx.h"
#include "channels/value_names.h"
#include "files/telegram_log_row.h"
#include "gateway/register_map.h"
#include "veltrosa_version.h"

#include <QHash>
#include <QJsonDocument>

#include <algorithm>

namespace {

const char* const ProjectAddress = "https://www.kelvora.example";

// Sent as the origin block of every config, channel or gateway.
QJsonObject Origin() {
    return {{"name", "veltrosa-bridge"}, {"sw", VELTROSA_VERSION}, {"url", ProjectAddress}};
}

// The title of a profile's FUNC, as the console's profile lists show it.
QString ProfileTitle(quint32 eep) {
    // Built once, on the first call, keyed by RORG in the upper byte and FUNC in the lower one. Rx
    // and Tx catalogues go into one table, so a FUNC that both list keeps the Tx entry's title,
    // since insert replaces.
    static const QHash<quint32, QString> titles = [] {
        QHash<quint32, QString> byFunc;
        for (const TSupportedProfiles* catalogue :
             {&SupportedProfilesRx(), static_cast<TSupportedProfiles*>(&SupportedProfilesTx())}) {
            for (const ProfileEntry& e : TypeEntries(*catalogue))
                byFunc.insert(quint32(e.Rorg) << 8 | e.Func, e.FuncTitle);
        }
        return byFunc;
    }();
    // Shifting out the TYPE byte turns EEP 0xA50205 into the key 0xA502; a FUNC no catalogue lists
    // gets the generic title.
    return titles.value(eep >> 8, QStringLiteral("EnOcean device"));
}

// The user's description, or what the device is, its ID and where it is heard.
QString DeviceName(const QString& gateway, BridgeTopics::Direction direction,
                   const TRxEnOcSensor& record) {
    if (!record.Description.isEmpty()) return record.Description;
    // The first arg fills the four strings and the second fills the channel number; profile title
    // T, ID 01A2B3C4, gateway g1, Rx channel 5 give "T 01A2B3C4 (g1, Rx 5)".
    return QStringLiteral("%1 %2 (%3, %4 %5)")
        .arg(ProfileTitle(record.EepNumber()), record.IDNumber, gateway,
             direction == BridgeTopics::Direction::Rx ? QStringLiteral("Rx") : QStringLiteral("Tx"))
        .arg(record.Channel);
}

std::vector<ValueName> NamesOf(const TRxEnOcSensor& record, BridgeTopics::Direction direction) {
    return AllValueNames(record.EepNumber(), direction);
}

// The components of the channel's values, by the key each has in the device; an event
// reads the channel's telegrams.
QJsonObject ValueComponents(const std::vector<ValueName>& names, bool received,
                            const QString& eventTopic) {
    // If several values are of the Pressed kind, the last one wins; with none, the flag stays
    // empty and no Buttons event can fire.
    QString pressedFlag;
    for (const ValueName& name : names) {
        if (name.Kind == ValueKind::Pressed) pressedFlag = name.Name;
    }
    QJsonObject components;
    for (const ValueName& name : names) {
        QJsonObject component = HaEntities::OfValue(name, received, pressedFlag);
        // An empty component is a value another entity shows, so it gets no key of its own.
        if (component.isEmpty()) continue;
        if (name.Diagnostic) component.insert("entity_category", "diagnostic");
        // Events read the event topic rather than the state topic, so a retained state published
        // again is not taken for a new press.
        if (component["p"] == QLatin1String("event")) component.insert("state_topic", eventTopic);
        components.insert(name.Name, component);
    }
    return components;
}

// Classes whose name says nothing of what the entity shows ("Enum", "Timestamp").
bool NamesLittle(const QString& deviceClass) {
    return deviceClass == QLatin1String("enum") || deviceClass == QLatin1String("timestamp");
}

// Each component with its ids, and named by its device class where that names it alone.
QJsonObject Keyed(const QJsonObject& components, const QString& deviceId) {
    // Components without a device class are all counted under the empty class, which never names
    // an entity.
    QHash<QString, int> classes;
    for (const QJsonValue& component : components)
        ++classes[component["device_class"].toString()];
    QJsonObject keyed;
    for (auto c = components.begin(); c != components.end(); ++c) {
        const QString deviceClass = c.value().toObject()["device_class"].toString();
        // Two temperature components keep their own names; a lone humidity component loses its
        // name, so Home Assistant shows the class's name instead.
        const bool classNamesIt =
            !deviceClass.isEmpty() && !NamesLittle(deviceClass) && classes.value(deviceClass) == 1;
        keyed.insert(c.key(),
                     HaEntities::Identified(c.value().toObject(), deviceId, c.key(), classNamesIt));
    }
    return keyed;
}

// Components the topic held and this config has not: their platform alone removes them.
void MarkRemoved(QJsonObject& components, const QByteArray& previous) {
    // An empty or unparsable previous config yields an empty object, so nothing is marked.
    const QJsonObject held = QJsonDocument::fromJson(previous).object()["cmps"].toObject();
    for (auto c = held.begin(); c != held.end(); ++c) {
        const QJsonObject component = c.value().toObject();
        // A held component of one key is already a removal marker, so it is not carried into the
        // next config again.
        if (!components.contains(c.key()) && component.size() > 1)
            components.insert(c.key(), QJsonObject{{"p", component["p"]}});
    }
}

// A gateway whose port is gone says "waiting", which Home Assistant knows no more than
// any other word it was not given: only "online" keeps its channels available.
QJsonObject GatewayAvailability(const QString& topic) {
    // Maps "waiting" and every other word except "online" to "offline".
    return {{"topic", topic},
            {"value_template", "{{ 'online' if value == 'online' else 'offline' }}"}};
}

// The device's own: it has not been heard within the gateway's time-out.
QJsonObject HeardAvailability(const QString& stateTopic) {
    // A payload that is not JSON leaves value_json undefined, and the device then counts as
    // online.
    return {{"topic", stateTopic},
            {"value_template", QStringLiteral("{{ 'offline' if value_json is defined and "
                                              "value_json.get('error') == %1 else 'online' }}")
                                   .arg(ChannelJson::NotHeardError)}};
}

}  // namespace

QByteArray HaDiscovery::Config(const QString& gateway, BridgeTopics::Direction direction,
                               const TRxEnOcSensor& record, const QByteArray& previous) const {
    const bool rx = direction == BridgeTopics::Direction::Rx;
    const QString deviceId = topics.DeviceId(gateway, direction, record.Channel);
    const QString stateTopic = topics.ChannelState(gateway, direction, record.Channel);
    QJsonObject components =
        ValueComponents(NamesOf(record, direction), rx, topics.RxEvent(gateway, record.Channel));
    QJsonArray availability = Availability(gateway);
    if (rx) {
        components.insert("signal", HaEntities::Signal());
        components.insert("last_seen", HaEntities::LastSeen());
        // With availability mode "all", the device counts as heard only while the bridge and
        // gateway entries also say online.
        availability.append(HeardAvailability(stateTopic));
    } else if (commandsAllowed) {
        components.insert("send", HaEntities::SendButton(topics.TxSend(gateway, record.Channel)));
    }
    // Keyed runs before MarkRemoved, so removal markers get no ids and keep only their platform.
    components = Keyed(components, deviceId);
    MarkRemoved(components, previous);
    // The EnOcean ID is qualified by the channel's device, so that the same sensor
    // heard by two gateways stays two devices.
    const QJsonObject device{
        {"ids",
         QJsonArray{deviceId, QStringLiteral("%1_enocean_%2").arg(deviceId, record.IDNumber)}},
        {"name", DeviceName(gateway, direction, record)},
        {"mf", "EnOcean"},
        {"mdl", record.DeviceType},
        {"via_device", topics.GatewayDeviceId(gateway)}};
    return QJsonDocument(QJsonObject{{"dev", device},
                                     {"o", Origin()},
                                     {"cmps", components},
                                     {"state_topic", stateTopic},
                                     {"availability", availability},
                                     {"availability_mode", "all"}})
        .toJson(QJsonDocument::Compact);
}

QByteArray HaDiscovery::GatewayConfig(const QString& gateway, const QString& port,
                                      std::span<const quint16> serviceBlock) const {
    const QString deviceId = topics.GatewayDeviceId(gateway);
    QJsonObject components{
        {"firmware", QJsonObject{{"p", "sensor"},
                                 {"name", "Firmware"},
                                 {"state_topic", topics.Service(gateway)},
                                 {"value_template", "{{ value_json.get('sw_version', '') }}"},
                                 {"entity_category", "diagnostic"}}},
        {"link", QJsonObject{{"p", "sensor"},
                             {"name", "Link"},
                             {"state_topic", topics.Link(gateway)},
                             {"value_template", "{{ value_json.get('status', '') }}"},
                             {"entity_category", "diagnostic"}}}};
    QJsonObject device{{"ids", QJsonArray{deviceId}},
                       {"name", QStringLiteral("Gateway %1 (%2)").arg(gateway, port)},
                       {"mf", "Kelvora"},
                       {"mdl", "EnOcean to Modbus RTU gateway"}};
    // A service block shorter than the map, for example one not read yet, gives a device without
    // versions or serial number.
    if (serviceBlock.size() >= size_t(GatewayMap::ServiceLength)) {
        using namespace GatewayMap::Service;
        device.insert("sw", StringsFormatting::VersionText(serviceBlock[WordOf(SoftwareVersion)]));
        device.insert("hw", StringsFormatting::VersionText(serviceBlock[WordOf(HardwareVersion)]));
        device.insert("sn", TransceiverIdText(serviceBlock));
    }
    // Its link's trouble is for the user to see: it follows the bridge alone.
    return QJsonDocument(QJsonObject{{"dev", device},
                                     {"o", Origin()},
                                     {"cmps", Keyed(components, deviceId)},
                                     {"availability",
                                      QJsonArray{QJsonObject{{"topic", topics.BridgeStatus()}}}}})
        .toJson(QJsonDocument::Compact);
}

bool HaDiscovery::HasEvents(const TRxEnOcSensor& record) {
    // Reads the Rx value names whatever direction the record has.
    const auto names = NamesOf(record, BridgeTopics::Direction::Rx);
    return std::any_of(names.begin(), names.end(), [](const ValueName& name) {
        return name.Kind == ValueKind::Buttons || name.Kind == ValueKind::Action;
    });
}

QJsonArray HaDiscovery::Availability(const QString& gateway) const {
    // The bridge's status comes first; the gateway's is mapped to online or offline.
    return {QJsonObject{{"topic", topics.BridgeStatus()}},
            GatewayAvailability(topics.GatewayStatus(gateway))};
}
