#pragma once

#include <QJsonObject>
#include <QString>

struct ValueName;

// The Home Assistant entity of each thing a channel's state message tells, as a
// component of the channel's device discovery. Every template reads the state message
// (ChannelJson) in the sandbox Home Assistant renders it in: a value absent from a
// message renders nothing, so the entity keeps what it showed.
namespace HaEntities {

// The entity of a named value, of the kind value_names gives it; received is false for
// a Tx channel, whose values are settings it sends, not readings. An empty object for a
// value shown with another (a rocker's pressed flag, with its button); pressedFlag names
// that flag for a received Buttons value.
QJsonObject OfValue(const ValueName& value, bool received, const QString& pressedFlag = {});
// An Rx channel's signal strength, and the time the device was last heard.
QJsonObject Signal();
QJsonObject LastSeen();
QJsonObject SendButton(const QString& commandTopic);

// The entity ids of a component: its unique id, and the entity id it gets in Home
// Assistant (object_id, and default_entity_id for newer versions), in the letters an
// entity id may have. Without a name when classNamesIt: Home Assistant then shows its own
// translated name of the device class.
QJsonObject Identified(QJsonObject component, const QString& deviceId, const QString& key,
                       bool classNamesIt);

}  // namespace HaEntities
