/*
 * Shows a fixed number of rows, one for each Rx channel position, from texts and icon indexes
 * cached per row. UpdateRow rebuilds a row from a channel record, compares it with the cached row,
 * and reports only the columns that changed. Editing is forwarded to the CellEdited callback, and
 * icons come from the TypeIcon and SignalIcon callbacks. Without these callbacks, edits are
 * refused and no icons are drawn.
 */
#include "app/rx/rx_channels_model.h"

#include "app/table_cells.h"

#include "channels/channels_numbering.h"
#include "channels/rx_sensor.h"
#include "channels/strings_formatting.h"

RxChannelsModel::RxChannelsModel(QObject* parent) : QAbstractTableModel(parent) {
    // The channel numbers are filled in at once, so every row is numbered before its first record
    // arrives.
    for (int i = 0; i < RowCount; ++i) {
        rows[static_cast<size_t>(i)].texts[colChannel] =
            QString::number(ChannelsNumbering::IndexToChannel(i));
    }
}

void RxChannelsModel::UpdateRow(const TRxEnOcSensor& record, bool linkOpen) {
    // Records of another kind, or with a position outside the table, are ignored.
    if (record.Kind() != TCustomSensor::RxKind || record.Index < 0 || record.Index >= RowCount)
        return;
    // Starting from an empty row clears the ID, type and live values of a channel that was freed
    // or went offline.
    Row row;
    row.texts[colChannel] = QString::number(record.Channel);
    row.texts[colDescription] = record.Description;
    row.assigned = !record.Free;
    if (row.assigned) {
        row.texts[colIDNum] = record.IDNumber;
        row.texts[colDevType] = record.DeviceType;
        row.typeIcon =
            record.ProfileImageIndex >= 0 ? record.ProfileImageIndex : record.RorgImageIndex;
        // A channel that has heard nothing, and every channel offline, shows only its
        // configuration.
        if (linkOpen && record.Counter != 0) {
            row.texts[colValue] = StringsFormatting::JoinFilled(record.ValueTexts);
            row.texts[colTelegramCount] = QString::number(record.Counter);
            row.texts[colDelay] = QStringLiteral("%1 s").arg(record.Delay_s);
            row.texts[colSignaldBm] = QStringLiteral("%1 dBm").arg(record.Signal_dBm);
            row.signalIcon = record.SignalBars;
            row.texts[colErrorCode] = record.GetErrorText();
        }
    }
    Row& shown = rows[static_cast<size_t>(record.Index)];
    // Icon columns have no text, so their icon indexes are compared as well.
    const auto differs = [&](int column) {
        return shown.texts[static_cast<size_t>(column)] != row.texts[static_cast<size_t>(column)] ||
               (column == colDevTypeImg && shown.typeIcon != row.typeIcon) ||
               (column == colSignalImg && shown.signalIcon != row.signalIcon);
    };
    // The changed runs are found before the cached row is overwritten, because the comparison
    // reads the old row.
    const auto runs = TableCells::ChangedRuns(ColumnCount, differs);
    shown = row;
    for (const auto& [first, last] : runs)
        emit dataChanged(index(record.Index, first), index(record.Index, last));
}

QString RxChannelsModel::Text(int row, int column) const {
    // The row and column are used unchecked and must lie within the table.
    return rows[static_cast<size_t>(row)].texts[static_cast<size_t>(column)];
}

int RxChannelsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount;
}

int RxChannelsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RxChannelsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Row& row = rows[static_cast<size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        // Display, editing and screen readers all get the same cached text.
        case Qt::AccessibleTextRole: return row.texts[static_cast<size_t>(column)];
        case Qt::DecorationRole:
            // An icon is drawn only where its index is 0 or more and a callback is set.
            if (column == colDevTypeImg && row.typeIcon >= 0 && TypeIcon)
                return TypeIcon(row.typeIcon);
            if (column == colSignalImg && row.signalIcon >= 0 && SignalIcon)
                return SignalIcon(row.signalIcon);
            return {};
        case Qt::TextAlignmentRole:
            // Values are left-aligned; every other column is centred.
            return column == colValue ? QVariant(Qt::AlignVCenter | Qt::AlignLeft)
                                      : QVariant(Qt::AlignCenter);
        default: return {};
    }
}

bool RxChannelsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !CellEdited) return false;
    // What the callback returns tells the view whether the edit was taken.
    return CellEdited(index.row(), index.column(), value.toString());
}

Qt::ItemFlags RxChannelsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int column = index.column();
    // The description always; ID and type only where a device is assigned.
    if (column == colDescription ||
        ((column == colIDNum || column == colDevType) && Assigned(index.row()))) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

QVariant RxChannelsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The icon columns have empty headers.
    static const char* const headers[] = {"Channel",   "Description", "ID Number", "Type",   "",
                                          "Values",    "Counter",     "Delay",     "Signal", "",
                                          "Error code"};
    // A section outside the column range gets no header.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section])
                                                 : QVariant();
}
