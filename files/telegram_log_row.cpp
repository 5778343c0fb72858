/*
 * Builds telegram log rows from channel records and turns them into the cells the log shows.
 * MakeTelegramLogRow copies the record's fields at the moment it reports a telegram. Only a record
 * that casts to TRxEnOcSensor fills the data columns; any other leaves them empty or zero.
 * TelegramLogCells turns a row into eleven strings in the column order the log files use.
 */
#include "files/telegram_log_row.h"

#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"
#include "gateway/register_map.h"

#include <QLocale>

// The date is dropped and the milliseconds are padded to three digits. With decimal point ',',
// 14:03:22 and 5 ms gives 14:03:22,005.
QString LogTimeText(const QDateTime& time) {
    const QTime t = time.time();
    return t.toString(QStringLiteral("hh:mm:ss")) + QLocale().decimalPoint() +
           QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
}

QStringList TelegramLogCells(const TelegramLogRow& row) {
    // The order here must match CsvHeader: Channel, Direction, Time, ID, RORG, DataHEX, Type,
    // Values, Counter, Signal_dBm, Error. An Error text that is empty or not a number becomes 0
    // through toInt.
    return {QString::number(row.Channel),
            row.Direction,
            row.Time,
            row.Id,
            row.Rorg,
            row.DataHex,
            row.Type,
            row.Values,
            QString::number(row.Counter),
            QString::number(row.SignalDbm),
            QString::number(row.Error.toInt())};
}

QString TransceiverIdText(std::span<const quint16> block) {
    using namespace GatewayMap;
    const int first = Service::WordOf(Service::TransceiverId0);
    // The block must reach four words past the first ID register; a shorter block gives an empty
    // string.
    if (block.size() < static_cast<size_t>(first + 4)) return QString();
    return StringsFormatting::FormatHexBytes(
        {block[first], block[first + 1], block[first + 2], block[first + 3]});
}

TelegramLogRow MakeTelegramLogRow(const TCustomSensor& record, const QString& transceiverId) {
    TelegramLogRow row;
    row.Channel = record.Channel;
    // Any kind other than TxKind is shown as Rx.
    row.Direction =
        record.Kind() == TCustomSensor::TxKind ? QStringLiteral("Tx") : QStringLiteral("Rx");
    row.Time = LogTimeText(record.LastTelegramTime);
    row.Id = record.IDNumber;
    if (record.Kind() == TCustomSensor::TxKind &&
        record.IDNumber == QLatin1String(StringsFormatting::EmptyTxId)) {
        row.Id = transceiverId;
    }
    if (const auto* rx = dynamic_cast<const TRxEnOcSensor*>(&record)) {
        row.Rorg = rx->RawRorg;
        row.DataHex = StringsFormatting::JoinFilled(rx->DataBytes);
        row.Type = rx->DeviceType;
        row.Values = StringsFormatting::JoinFilled(rx->ValueTexts);
        row.Counter = rx->Counter;
        row.SignalDbm = rx->Signal_dBm;
        row.Error = QString::number(rx->Error);
    }
    return row;
}
