/*
 * Turns a gateway's data into compact JSON payloads, one object per message. Channel records go
 * through ChannelJson unchanged. The service block is read through ServiceWords, which maps a
 * register address to its word's index with GatewayMap::Service::WordOf. The small helpers build a
 * nested settings object and a nested counters object for each port. The service payload carries
 * both those numbers and the text listings that ServiceListings makes of the same block. Link
 * counters and command results are flat objects.
 */
#include "bridge/channel_payloads.h"

#include "channels/channel_json.h"
#include "channels/strings_formatting.h"
#include "files/telegram_log_row.h"
#include "gateway/register_map.h"
#include "gateway/service_listings.h"
#include "link/link_counters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Compact output has no whitespace or line breaks, so each payload is a single line.
QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonArray Lines(const QStringList& lines) { return QJsonArray::fromStringList(lines); }

// The service block's words by their register addresses.
class ServiceWords {
public:
    // Holds only a view: the block must outlive it, as it does in Service, where the view is a
    // local over the caller's span. The word comes back as an int, so the baud's multiplication by
    // 100 does not wrap at 16 bits.
    explicit ServiceWords(std::span<const quint16> block) : block(block) {}
    int operator()(quint16 address) const { return block[GatewayMap::Service::WordOf(address)]; }

private:
    std::span<const quint16> block;
};

// The gateway keeps a bit rate in hundreds of baud.
QJsonObject PortSettings(const ServiceWords& at, quint16 address, quint16 baud, quint16 stopBits,
                         quint16 parity, quint16 replyDelay) {
    // A baud word of 1152 becomes 115200.
    return {{"address", at(address)},
            {"baud", at(baud) * 100},
            {"stop_bits", at(stopBits)},
            {"parity", at(parity)},
            {"reply_delay_ms", at(replyDelay)}};
}

// One port's received, sent and error counts, read from the three given addresses.
QJsonObject PortCounters(const ServiceWords& at, quint16 received, quint16 sent, quint16 errors) {
    return {{"rx", at(received)}, {"tx", at(sent)}, {"errors", at(errors)}};
}

// The repeater level with the settings of COM0 and COM1.
QJsonObject SettingsOf(const ServiceWords& at) {
    using namespace GatewayMap::Service;
    return {
        {"repeater", at(RepeaterLevel)},
        {"com0", PortSettings(at, Com0Address, Com0Baud, Com0Stopbits, Com0Parity, Com0ReplyDelay)},
        {"com1",
         PortSettings(at, Com1Address, Com1Baud, Com1Stopbits, Com1Parity, Com1ReplyDelay)}};
}

// Counters for COM0, COM1 and USB, each as rx, tx and errors.
QJsonObject CountersOf(const ServiceWords& at) {
    using namespace GatewayMap::Service;
    return {{"com0", PortCounters(at, Com0Received, Com0Sent, Com0Errors)},
            {"com1", PortCounters(at, Com1Received, Com1Sent, Com1Errors)},
            {"usb", PortCounters(at, UsbReceived, UsbSent, UsbErrors)}};
}

}  // namespace

namespace ChannelPayloads {

QByteArray RxState(const TRxEnOcSensor& record) { return Compact(ChannelJson::Rx(record)); }

QByteArray TxState(const TTxEnOcSensor& record) { return Compact(ChannelJson::Tx(record)); }

// The versions go out as text from VersionText, while the settings and counters go out as numbers.
// The same block also feeds the listings, so a reader gets both the values and the lines the
// settings view would show. The caller must pass at least GatewayMap::ServiceLength words;
// GatewayBridge checks this before it calls.
QByteArray Service(std::span<const quint16> block) {
    using namespace GatewayMap::Service;
    const ServiceWords at(block);
    return Compact(
        {{"sw_version", StringsFormatting::VersionText(at(SoftwareVersion))},
         {"hw_version", StringsFormatting::VersionText(at(HardwareVersion))},
         {"transceiver_id", TransceiverIdText(block)},
         {"settings", SettingsOf(at)},
         {"counters", CountersOf(at)},
         {"listings", QJsonObject{{"settings", Lines(ServiceListings::Settings(block))},
                                  {"counters", Lines(ServiceListings::Counters(block))}}}});
}

// Each count is cast to qint64 so that QJsonObject stores it as a number. mqttDropped is the
// client's count of messages it dropped, reported beside the link's own.
QByteArray Link(const TPocitadloCounts& counts, qint64 mqttDropped) {
    return Compact({{"tx", qint64(counts.Tx)},
                    {"rx", qint64(counts.Rx)},
                    {"errors", qint64(counts.Err)},
                    {"status", counts.StatusText},
                    {"mqtt_dropped", mqttDropped}});
}

// With an empty transaction and ok true, the result is {"topic":…, "ok":true}. The transaction key
// appears only when one was given, and the error only on failure.
QByteArray Result(const QString& topic, const QString& transaction, bool ok, const QString& error) {
    QJsonObject result{{"topic", topic}, {"ok", ok}};
    if (!transaction.isEmpty()) result.insert("transaction", transaction);
    if (!ok) result.insert("error", error);
    return Compact(result);
}

}  // namespace ChannelPayloads
