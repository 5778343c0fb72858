/*
 * Keeps a fixed table of 40 rows, one per Rx channel, and turns sensor records into the cells a
 * view shows. UpdateRow builds a new row from a record, compares it column by column with the row
 * already shown, stores it, and signals only the columns that changed. data and headerData then
 * read only the stored rows. The TypeIcon callback is set from outside and turns a row's icon
 * index into a picture; while it is empty, the Type column shows no picture.
 */
#include "app/rxraw/rx_raw_model.h"

#include "app/table_cells.h"

#include "channels/channels_numbering.h"
#include "channels/rx_sensor.h"
#include "channels/strings_formatting.h"

// Each row starts with its channel number taken from the row index, so the table lists every
// channel before any record arrives.
RxRawModel::RxRawModel(QObject* parent) : QAbstractTableModel(parent) {
    for (int i = 0; i < RowCount; ++i)
        rows[i].channel = ChannelsNumbering::IndexToChannel(i);
}

void RxRawModel::UpdateRow(const TCustomSensor& record, bool linkOpen) {
    const auto* rx = dynamic_cast<const TRxEnOcSensor*>(&record);
    // Records that are not Rx sensors, are of another kind, or have an index outside 0..39 are
    // ignored, so the rows array is never indexed out of range.
    if (!rx || rx->Kind() != TCustomSensor::RxKind || record.Index < 0 || record.Index >= RowCount)
        return;
    // A free record, or one seen while the link is closed, keeps the defaults: empty ID, data and
    // error, and icon -1. Storing these clears whatever an earlier update showed in those cells.
    Row row;
    row.channel = record.Channel;
    row.description = record.Description;
    if (!record.Free && linkOpen) {
        row.id = rx->RawID;
        // The profile's picture is used when there is one; the RORG picture is used only when the
        // profile index is negative.
        row.icon = rx->ProfileImageIndex >= 0 ? rx->ProfileImageIndex : rx->RorgImageIndex;
        if (rx->Counter != 0) {  // a telegram has come
            row.rorg = rx->RawRorg;
            row.data = StringsFormatting::JoinFilled(rx->DataBytes);
            row.error = rx->ErrorText;
        }
    }
    Row& shown = rows[static_cast<size_t>(record.Index)];
    const auto differs = [&](int column) {
        switch (column) {
            case ChannelColumn: return shown.channel != row.channel;
            case DescriptionColumn: return shown.description != row.description;
            case IdColumn: return shown.id != row.id;
            case TypeColumn: return shown.icon != row.icon;
            case RorgColumn: return shown.rorg != row.rorg;
            case DataColumn: return shown.data != row.data;
            default: return shown.error != row.error;
        }
    };
    // Differences are collected before the row is overwritten, because the lambda compares against
    // the row still shown. One dataChanged per run of changed columns keeps repaints to the cells
    // that moved.
    const auto runs = TableCells::ChangedRuns(ColumnCount, differs);
    shown = row;
    for (const auto& [first, last] : runs)
        emit dataChanged(index(record.Index, first), index(record.Index, last));
}

int RxRawModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount;
}

int RxRawModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RxRawModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Row& row = rows[static_cast<size_t>(index.row())];
    // Every cell is centred, whatever its column.
    if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
    if (role == Qt::DecorationRole && index.column() == TypeColumn) {
        return row.icon >= 0 && TypeIcon ? QVariant(TypeIcon(row.icon)) : QVariant();
    }
    if (role == Qt::UserRole && index.column() == TypeColumn) return row.icon;
    // Accessible text is the same as the displayed text.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    switch (index.column()) {
        // The Type column falls to the default case below, so it shows no text, only its picture.
        case ChannelColumn: return row.channel;
        case DescriptionColumn: return row.description;
        case IdColumn: return row.id;
        case RorgColumn: return row.rorg;
        case DataColumn: return row.data;
        case ErrorColumn: return row.error;
        default: return {};
    }
}

QVariant RxRawModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const headers[] = {"Channel", "Description", "ID Number", "Type",
                                          "RORG",    "Data (HEX)",  "Error"};
    // A section outside 0..6 gets no header, so the array is never read out of range.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section])
                                                 : QVariant();
}
