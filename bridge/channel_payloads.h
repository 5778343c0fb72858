#pragma once

#include <QByteArray>
#include <QString>

#include <span>

class TRxEnOcSensor;
class TTxEnOcSensor;
struct TPocitadloCounts;

// The JSON the bridge publishes of a gateway: compact, one object per message.
namespace ChannelPayloads {

// An Rx channel's last telegram: its device, named values, texts, signal and error.
QByteArray RxState(const TRxEnOcSensor& record);
// A Tx channel's definition: sender, destination, EEP, values, learn flag, send option.
QByteArray TxState(const TTxEnOcSensor& record);
// The service block, read from its start: versions, transceiver, settings, counters.
QByteArray Service(std::span<const quint16> block);
QByteArray Link(const TPocitadloCounts& counts, qint64 mqttDropped);
// The answer to a command, once the gateway has acknowledged it or it failed.
// A command's result: its topic, its transaction when it had one, and the error
// when it failed.
QByteArray Result(const QString& topic, const QString& transaction, bool ok,
                  const QString& error = {});

}  // namespace ChannelPayloads
