#pragma once

#include <QByteArray>
#include <QString>

#include <span>

class TRxEnOcSensor;
class TTxEnOcSensor;
struct TPocitadloCounts;

// The JSON the bridge publishes of a gateway: compact, one object per message.
namespace ChannelPayloads {

// A channel as ChannelJson has it: an Rx channel's last telegram, a Tx channel's definition.
QByteArray RxState(const TRxEnOcSensor& record);
QByteArray TxState(const TTxEnOcSensor& record);
// The service block, read from its start: versions, transceiver ID, the settings and
// each port's counters as numbers, and the settings view's listings of them.
QByteArray Service(std::span<const quint16> block);
QByteArray Link(const TPocitadloCounts& counts, qint64 mqttDropped);
// The answer to a command, once the gateway has acknowledged it or it failed.
// A command's result: its topic, its transaction when it had one, and the error
// when it failed.
QByteArray Result(const QString& topic, const QString& transaction, bool ok,
                  const QString& error = {});

}  // namespace ChannelPayloads
