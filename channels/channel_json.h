#pragma once

#include <QJsonObject>

class TRxEnOcSensor;
class TTxEnOcSensor;

// A channel as JSON, the one form the bridge publishes and `monitor --json` prints:
// "values" are the named values as numbers (value_names), "texts" the texts a person
// reads, without the places the row leaves empty.
namespace ChannelJson {

// The gateway's error code of a device not heard within its time-out: its values are
// the last it sent, not current ones.
inline constexpr int NotHeardError = 7;

// An Rx channel: {"channel","id","eep","values","texts","signal_dbm","counter","error",
// "time"}. A free channel, one still waiting for its first telegram, or one of a type the
// gateway cannot decode has no readings: its values and texts are empty and it has no signal.
// "time" (UTC) is there once a telegram was heard.
QJsonObject Rx(const TRxEnOcSensor& record);
// A Tx channel: {"channel","id","destination","eep","values","texts","learn","send_option"};
// "id" is the sender.
QJsonObject Tx(const TTxEnOcSensor& record);

}  // namespace ChannelJson
