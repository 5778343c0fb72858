/*
 * Keeps a cached copy of each of the 40 Tx rows (texts plus learn, send-option, SEND-picture and
 * type-icon state) and serves it to the table through data, flags and headerData. UpdateRow
 * rebuilds a row from a Tx record, compares it with the cached copy and emits dataChanged only for
 * the runs of columns that differ, so one record change repaints once. SetSendPicture and
 * SetLearnShown change a single cell without a record. Typed cells go back out through setData to
 * the CellEdited callback, and the pictures come from the TypeIcon and SendIcon callbacks, which
 * data skips while they are unset.
 */
#include "app/tx/tx_channels_model.h"

#include "app/table_cells.h"

#include "channels/channels_numbering.h"
#include "channels/strings_formatting.h"
#include "channels/tx_sensor.h"
#include "gateway/send_options.h"

// The channel column is filled once, here, so even rows that never get a record show their channel
// number.
TxChannelsModel::TxChannelsModel(QObject* parent) : QAbstractTableModel(parent) {
    for (int i = 0; i < RowCount; ++i) {
        rows[static_cast<size_t>(i)].texts[colChannel] =
            QString::number(ChannelsNumbering::IndexToChannel(i));
    }
}

bool TxChannelsModel::IsClickColumn(int column) {
    return column == colLRN || column == colSENDSelection || column == colSEND;
}

void TxChannelsModel::UpdateRow(const TTxEnOcSensor& record) {
    // Records of another kind and indexes outside 0..39 are ignored.
    if (record.Kind() != TCustomSensor::TxKind || record.Index < 0 || record.Index >= RowCount)
        return;
    Row& shown = rows[static_cast<size_t>(record.Index)];
    // A fresh Row starts with empty texts, icon -1, learn off, sendPosition -1 and SendIdle. On a
    // free record only the channel and description are filled, so clearing a channel blanks its
    // other cells.
    Row row;
    row.texts[colChannel] = QString::number(record.Channel);
    row.texts[colDescription] = record.Description;
    row.assigned = !record.Free;
    if (row.assigned) {
        row.texts[colIDNum] = record.IDNumber;
        row.texts[colDestID] = record.DestinationID;
        row.texts[colDevType] = record.DeviceType;
        row.typeIcon = record.ProfileImageIndex;  // no RORG picture in its place
        row.texts[colValue] = StringsFormatting::JoinFilled(record.ValueTexts);
        row.learn = record.LRN != 0;
        row.sendPosition = SendOptions::PositionOf(record.Send);
        row.texts[colSENDSelection] =
            row.sendPosition >= 0 ? SendOptions::Entries()[row.sendPosition].Text : QString();
        // A picture already shown, such as SendSent during a flash, is kept. An idle row turns
        // into the button once it is assigned.
        row.send = shown.send == SendIdle ? SendButton : shown.send;
    }
    // A column differs when its text changes or, for the picture, learn, send-option and SEND
    // columns, when the state behind the cell changes. The learn cell also depends on assigned,
    // since its check box shows only on assigned rows.
    const auto differs = [&](int column) {
        return shown.texts[static_cast<size_t>(column)] != row.texts[static_cast<size_t>(column)] ||
               (column == colDevTypeImg && shown.typeIcon != row.typeIcon) ||
               (column == colLRN && (shown.learn != row.learn || shown.assigned != row.assigned)) ||
               (column == colSENDSelection && shown.sendPosition != row.sendPosition) ||
               (column == colSEND && shown.send != row.send);
    };
    // The runs are taken before shown is overwritten, because differs reads shown.
    const auto runs = TableCells::ChangedRuns(ColumnCount, differs);
    shown = row;
    // One dataChanged is emitted per run of columns in this row. If nothing differs, nothing is
    // emitted.
    for (const auto& [first, last] : runs)
        emit dataChanged(index(record.Index, first), index(record.Index, last));
}

void TxChannelsModel::SetSendPicture(int row, SendPicture picture) {
    // The SEND picture is only set on assigned rows, so a channel removed during a flash stays
    // idle.
    if (row < 0 || row >= RowCount || !Assigned(row)) return;
    rows[static_cast<size_t>(row)].send = picture;
    CellChanged(row, colSEND);
}

void TxChannelsModel::SetLearnShown(int row, bool ticked) {
    if (row < 0 || row >= RowCount) return;
    // Stored on any row, but data shows the check state only on assigned rows.
    rows[static_cast<size_t>(row)].learn = ticked;
    CellChanged(row, colLRN);
}

void TxChannelsModel::CellChanged(int row, int column) {
    emit dataChanged(index(row, column), index(row, column));
}

QString TxChannelsModel::Text(int row, int column) const {
    // Indexes without a range check, so row and column must lie inside the table.
    return rows[static_cast<size_t>(row)].texts[static_cast<size_t>(column)];
}

int TxChannelsModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : RowCount;
}

int TxChannelsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TxChannelsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Row& row = rows[static_cast<size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        // Display and edit give the same text, so an editor opens on what the cell shows.
        case Qt::EditRole: return row.texts[static_cast<size_t>(column)];
        case Qt::AccessibleTextRole:
            if (column == colLRN && row.assigned)
                return row.learn ? tr("learn on") : tr("learn off");
            if (column == colSEND && row.assigned) return tr("SEND");
            return row.texts[static_cast<size_t>(column)];
        case Qt::CheckStateRole:
            // Free rows return no check state, so they show no box.
            if (column == colLRN && row.assigned) return row.learn ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::DecorationRole:
            // A negative icon index or an unset callback leaves the picture cell empty.
            if (column == colDevTypeImg && row.typeIcon >= 0 && TypeIcon)
                return TypeIcon(row.typeIcon);
            // The SEND picture shows only on assigned rows whose picture is not SendIdle.
            if (column == colSEND && row.assigned && row.send != SendIdle && SendIcon)
                return SendIcon(row.send);
            return {};
        case Qt::TextAlignmentRole:
            return column == colValue || column == colSENDSelection
                       ? QVariant(Qt::AlignVCenter | Qt::AlignLeft)
                       : QVariant(Qt::AlignCenter);
        default: return {};
    }
}

bool TxChannelsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only EditRole is passed on. Without a CellEdited callback, nothing typed is taken.
    if (!index.isValid() || role != Qt::EditRole || !CellEdited) return false;
    return CellEdited(index.row(), index.column(), value.toString());
}

Qt::ItemFlags TxChannelsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const int column = index.column();
    // The description always; the IDs and the type only where a telegram is defined.
    if (column == colDescription ||
        ((column == colIDNum || column == colDestID || column == colDevType) &&
         Assigned(index.row()))) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

QVariant TxChannelsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The headers follow the Column enum's order. The picture column has an empty header.
    static const char* const headers[] = {
        "Channel", "Description", "ID Number", "Destination ID", "Type",
        "",        "Values",      "LRN",       "SEND Options",   "SEND"};
    // A section outside 0..ColumnCount-1 gets an invalid QVariant.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section])
                                                 : QVariant();
}
