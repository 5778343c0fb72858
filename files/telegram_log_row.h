#pragma once

#include <QDateTime>
#include <QString>

#include <span>

#include <QStringList>

class TCustomSensor;

// One row of the telegram log: the cells copied out of a channel record at the
// moment it reports a telegram.
struct TelegramLogRow {
    int Channel = 0;
    QString Direction;  // "Rx" or "Tx"
    QString Time;       // 14:03:22.517, with the user's decimal separator
    QString Id;
    QString Rorg;
    QString DataHex;  // the data bytes, "; " between them
    QString Type;
    QString Values;  // the non-empty value texts, "; " between them
    int Counter = 0;
    int SignalDbm = 0;
    QString Error;
};

// The eleven cells of a row as the log shows them and its files hold them.
QStringList TelegramLogCells(const TelegramLogRow& row);

// The row for a record that has just reported a telegram. A Tx record that sends
// with the gateway's own ID (00-00-00-00) shows the transceiver ID instead.
TelegramLogRow MakeTelegramLogRow(const TCustomSensor& record, const QString& transceiverId);

// The gateway's transceiver ID as the log shows it: the low bytes of its four ID
// registers, in order. The block is the service block read from its start.
QString TransceiverIdText(std::span<const quint16> serviceBlock);

// hh:mm:ss, the user's decimal separator, then the milliseconds.
QString LogTimeText(const QDateTime& time);
