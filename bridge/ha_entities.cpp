/*
 * Turns each named value into a Home Assistant component, choosing the platform by the value's
 * kind and whether the channel receives it. Every template reads value_json['values'] by
 * subscript, and maps a value's number to text through a Jinja dictionary literal built from its
 * option list, where an option's index is its number and empty options have none. Identified then
 * adds the unique id and entity ids, made from the device id and the component's key.
 */
#include "bridge/ha_entities.h"

#include "channels/value_names.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace {

// "room_temp" becomes "Room temp"; only the first letter is raised.
QString Title(QString name) {
    name.replace(u'_', u' ');
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

// Home Assistant knows the particle classes in µg/m³ only.
QString UnitFor(const ValueName& value) {
    // Any other unit passes unchanged.
    return value.Unit == QLatin1String("ug/m3") ? QStringLiteral("µg/m³") : value.Unit;
}

// The value's number in a state message, or none. The dictionary's own methods hide
// its keys from attribute access ("values" among them), so keys are subscripts.
QString NumberOf(const QString& name) {
    return QStringLiteral("value_json['values'].get('%1')").arg(name);
}

// A Jinja dictionary literal of the texts that have a number: {1: 'up', 2: 'down'}.
QString TextsByNumber(const QStringList& options, const QString& suffix = {}) {
    // Options {"", "up", "down"} give "{1: 'up', 2: 'down'}"; the suffix goes inside each quoted
    // text.
    QStringList pairs;
    for (int n = 0; n < options.size(); ++n) {
        if (!options[n].isEmpty())
            pairs << QStringLiteral("%1: '%2%3'").arg(n).arg(options[n], suffix);
    }
    return u'{' + pairs.join(QStringLiteral(", ")) + u'}';
}

QStringList Named(const QStringList& options) {
    // Order is kept, so the options Home Assistant is given are the same texts the dictionary
    // literals can render.
    QStringList named;
    for (const QString& option : options) {
        if (!option.isEmpty()) named << option;
    }
    return named;
}

QJsonObject Number(const ValueName& value, bool received) {
    QJsonObject sensor{
        {"p", "sensor"},
        {"name", Title(value.Name)},
        {"value_template",
         QStringLiteral("{{ value_json['values'].get('%1', '') }}").arg(value.Name)}};
    // A value without a unit or class on a Tx channel gets no state_class.
    if (!value.Unit.isEmpty()) sensor.insert("unit_of_measurement", UnitFor(value));
    if (!value.DeviceClass.isEmpty()) sensor.insert("device_class", value.DeviceClass);
    // A Tx channel's values are set points: settings, with no history of measurements.
    if (received && value.Kind == ValueKind::Total)
        sensor.insert("state_class", "total_increasing");
    else if (received && (!value.Unit.isEmpty() || !value.DeviceClass.isEmpty()))
        sensor.insert("state_class", "measurement");
    return sensor;
}

QJsonObject TwoState(const ValueName& value) {
    QJsonObject sensor{
        {"p", "binary_sensor"},
        {"name", Title(value.Name)},
        {"value_template",
         QStringLiteral("{% set v = %1 %}{% if v is number %}{{ 'ON' if v == %2 else 'OFF' }}"
                        "{% endif %}")
             .arg(NumberOf(value.Name))
             .arg(value.OnNumber)}};
    if (!value.DeviceClass.isEmpty()) sensor.insert("device_class", value.DeviceClass);
    return sensor;
}

QJsonObject Choice(const ValueName& value) {
    return {{"p", "sensor"},
            {"name", Title(value.Name)},
            {"device_class", "enum"},
            {"options", QJsonArray::fromStringList(Named(value.Options))},
            {"value_template", QStringLiteral("{{ %1.get(%2, '') }}")
                                   .arg(TextsByNumber(value.Options), NumberOf(value.Name))}};
}

// Pressed and let go, for each button, as the pressed flag says.
QJsonObject Buttons(const ValueName& value, const QString& pressedFlag) {
    QStringList types;
    // Options {"", "A0", "A1"} give A0_pressed, A0_released, A1_pressed and A1_released.
    for (const QString& button : Named(value.Options))
        types << button + QStringLiteral("_pressed") << button + QStringLiteral("_released");
    return {
        {"p", "event"},
        {"name", Title(value.Name)},
        {"device_class", value.DeviceClass},
        {"event_types", QJsonArray::fromStringList(types)},
        {"value_template",
         QStringLiteral("{% set b = %1.get(%2) %}{% set p = %3 %}"
                        "{% if b and p in [0, 1] %}"
                        "{\"event_type\": \"{{ b }}_{{ 'pressed' if p == 1 else 'released' }}\"}"
                        "{% endif %}")
             .arg(TextsByNumber(value.Options), NumberOf(value.Name), NumberOf(pressedFlag))}};
}

QJsonObject Action(const ValueName& value) {
    return {{"p", "event"},
            {"name", Title(value.Name)},
            {"device_class", value.DeviceClass},
            {"event_types", QJsonArray::fromStringList(Named(value.Options))},
            {"value_template", QStringLiteral("{% set a = %1.get(%2) %}"
                                              "{% if a %}{\"event_type\": \"{{ a }}\"}{% endif %}")
                                   .arg(TextsByNumber(value.Options), NumberOf(value.Name))}};
}

}  // namespace

namespace HaEntities {

QJsonObject OfValue(const ValueName& value, bool received, const QString& pressedFlag) {
    switch (value.Kind) {
        case ValueKind::Measure:
        case ValueKind::Total: return Number(value, received);
        case ValueKind::TwoState: return TwoState(value);
        case ValueKind::Choice: return Choice(value);
        // What a Tx channel sends is a setting: which button, not a press.
        case ValueKind::Buttons:
        case ValueKind::Action: {
            // A Tx channel's button or action becomes a choice sensor of which one it sends.
            if (received)
                return value.Kind == ValueKind::Buttons ? Buttons(value, pressedFlag)
                                                        : Action(value);
            ValueName setting = value;
            setting.DeviceClass.clear();
            return Choice(setting);
        }
        case ValueKind::Pressed:
            // On an Rx channel the flag is shown through the Buttons event, so it gets no entity;
            // a Tx channel shows it as a binary sensor.
            if (received) return {};
            return TwoState(value);
    }
    // A kind not handled above gives an empty object, which the caller skips.
    return {};
}

QJsonObject Signal() {
    // Has no name of its own: its signal_strength class names it unless another component shares
    // that class.
    return {{"p", "sensor"},
            {"value_template", "{{ value_json.get('signal_dbm', '') }}"},
            {"unit_of_measurement", "dBm"},
            {"device_class", "signal_strength"},
            {"state_class", "measurement"},
            {"entity_category", "diagnostic"}};
}

// Always keeps its name, since the timestamp class names little, and starts disabled.
QJsonObject LastSeen() {
    return {{"p", "sensor"},
            {"name", "Last seen"},
            {"value_template", "{{ value_json.get('time', '') }}"},
            {"device_class", "timestamp"},
            {"entity_category", "diagnostic"},
            {"enabled_by_default", false}};
}

QJsonObject SendButton(const QString& commandTopic) {
    // Pressing it publishes an empty payload to the channel's send topic.
    return {
        {"p", "button"}, {"name", "Send"}, {"command_topic", commandTopic}, {"payload_press", ""}};
}

QJsonObject Identified(QJsonObject component, const QString& deviceId, const QString& key,
                       bool classNamesIt) {
    const QString uniqueId = deviceId + u'_' + key;
    component.insert("unique_id", uniqueId);
    // An entity id is lower-case letters, digits and '_' alone; a gateway's name may hold '-'.
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_]"));
    // Device id "Gw-1_rx_3" and key "temperature" give object id "gw_1_rx_3_temperature" and
    // default entity id "sensor.gw_1_rx_3_temperature"; letters outside a-z become '_' too.
    const QString objectId = uniqueId.toLower().replace(other, QStringLiteral("_"));
    component.insert("object_id", objectId);
    component.insert("default_entity_id", component["p"].toString() + u'.' + objectId);
    if (classNamesIt) component.remove("name");
    return component;
}

}  // namespace HaEntities
