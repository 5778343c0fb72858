#include "bridge/channel_payloads.h"

#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"
#include "channels/value_names.h"
#include "files/telegram_log_row.h"
#include "gateway/register_map.h"
#include "gateway/service_listings.h"
#include "link/link_counters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject Values(const TRxEnOcSensor& record, StringsFormatting::Direction direction) {
    QJsonObject values;
    for (const NamedValue& value : NamedValues(record.EepNumber(), record.ValueWords, direction))
        values.insert(value.Name.Name, value.Number);
    return values;
}

// The texts a person reads, without the places the row leaves empty.
QJsonArray Texts(const TRxEnOcSensor& record, int count) {
    QJsonArray texts;
    for (int i = 0; i < count; ++i) {
        if (!record.ValueTexts[i].isEmpty()) texts.append(record.ValueTexts[i]);
    }
    return texts;
}

QJsonArray Lines(const QStringList& lines) { return QJsonArray::fromStringList(lines); }

}  // namespace

namespace ChannelPayloads {

QByteArray RxState(const TRxEnOcSensor& record) {
    QJsonObject state{
        {"channel", record.Channel},
        {"id", record.IDNumber},
        {"eep", record.DeviceType},
        {"values", Values(record, StringsFormatting::Direction::Rx)},
        {"texts", Texts(record, 6)},  // the seventh word is the signal
        {"signal_dbm", record.Signal_dBm},
        {"counter", record.Counter},  // the gateway's count of the channel's telegrams
        {"error", record.Error}};
    if (record.LastTelegramTime.isValid())
        state.insert("time", record.LastTelegramTime.toUTC().toString(Qt::ISODateWithMs));
    return Compact(state);
}

QByteArray TxState(const TTxEnOcSensor& record) {
    return Compact({{"channel", record.Channel},
                    {"sender", record.IDNumber},
                    {"destination", record.DestinationID},
                    {"eep", record.DeviceType},
                    {"values", Values(record, StringsFormatting::Direction::Tx)},
                    {"texts", Texts(record, 7)},
                    {"learn", record.LRN},
                    {"send_option", record.Send}});
}

QByteArray Service(std::span<const quint16> block) {
    using namespace GatewayMap::Service;
    return Compact({{"sw_version", StringsFormatting::VersionText(block[WordOf(SoftwareVersion)])},
                    {"hw_version", StringsFormatting::VersionText(block[WordOf(HardwareVersion)])},
                    {"transceiver_id", TransceiverIdText(block)},
                    {"settings", Lines(ServiceListings::Settings(block))},
                    {"counters", Lines(ServiceListings::Counters(block))}});
}

QByteArray Link(const TPocitadloCounts& counts, qint64 mqttDropped) {
    return Compact({{"tx", qint64(counts.Tx)},
                    {"rx", qint64(counts.Rx)},
                    {"errors", qint64(counts.Err)},
                    {"status", counts.StatusText},
                    {"mqtt_dropped", mqttDropped}});
}

QByteArray Result(const QString& topic, const QString& transaction, bool ok,
                  const QString& error) {
    QJsonObject result{{"topic", topic}, {"ok", ok}};
    if (!transaction.isEmpty()) result.insert("transaction", transaction);
    if (!ok) result.insert("error", error);
    return Compact(result);
}

}  // namespace ChannelPayloads
