/*
 * Turns Rx and Tx channel records into the JSON objects of ChannelJson. Values names each value
 * word through NamedValues, Texts keeps the non-empty display texts, and HoldsReading decides
 * whether an Rx record's words appear at all.
 */
#include "channels/channel_json.h"

#include "channels/tx_sensor.h"
#include "channels/value_names.h"

#include <QJsonArray>

namespace {

// Gateway error codes after which the record holds no reading; HoldsReading compares Error with
// them.
constexpr int WaitingForDataError = 1;
constexpr int UnsupportedTypeError = 3;

QJsonObject Values(const TRxEnOcSensor& record, StringsFormatting::Direction direction) {
    QJsonObject values;
    // QJsonObject keys are unique, so if two values share a name, only the later number is kept.
    for (const NamedValue& value : NamedValues(record.EepNumber(), record.ValueWords, direction))
        values.insert(value.Name.Name, value.Number);
    return values;
}

QJsonArray Texts(const TRxEnOcSensor& record, int count) {
    QJsonArray texts;
    for (int i = 0; i < count; ++i) {
        // Empty texts are skipped, not kept as blanks, so positions close up: "21 °C", "", "40 %"
        // become a two-element array.
        if (!record.ValueTexts[i].isEmpty()) texts.append(record.ValueTexts[i]);
    }
    return texts;
}

// Its words are zeros, not a reading: 0 °C, 0 dBm.
bool HoldsReading(const TRxEnOcSensor& record) {
    return !record.Free && record.Error != WaitingForDataError &&
           record.Error != UnsupportedTypeError;
}

}  // namespace

namespace ChannelJson {

QJsonObject Rx(const TRxEnOcSensor& record) {
    const bool reading = HoldsReading(record);
    QJsonObject state{
        {"channel", record.Channel},
        {"id", record.IDNumber},
        {"eep", record.DeviceType},
        {"values", reading ? Values(record, StringsFormatting::Direction::Rx) : QJsonObject()},
        {"texts", reading ? Texts(record, 6) : QJsonArray()},  // the seventh word is the signal
        {"counter", record.Counter},  // the gateway's count of the channel's telegrams
        {"error", record.Error}};
    // With no reading, the signal is left out entirely rather than written as 0.
    if (reading) state.insert("signal_dbm", record.Signal_dBm);
    if (record.LastTelegramTime.isValid())
        state.insert("time", record.LastTelegramTime.toUTC().toString(Qt::ISODateWithMs));
    return state;
}

// There is no HoldsReading check here: a Tx record always gets its values and texts.
QJsonObject Tx(const TTxEnOcSensor& record) {
    return {{"channel", record.Channel},
            {"id", record.IDNumber},
            {"destination", record.DestinationID},
            {"eep", record.DeviceType},
            {"values", Values(record, StringsFormatting::Direction::Tx)},
            {"texts", Texts(record, 7)},
            {"learn", record.LRN},
            {"send_option", record.Send}};
}

}  // namespace ChannelJson
