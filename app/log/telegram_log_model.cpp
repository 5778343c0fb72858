/*
 * Presents a TelegramLog as a flat Qt table model. Each change to the log is wrapped in the
 * matching begin/end notifications, so attached views update. Display and accessibility roles both
 * return the cell text; headers return fixed column names.
 */
#include "app/log/telegram_log_model.h"

bool TelegramLogModel::Add(const TelegramLogRow& row) {
    if (log.Full()) return false;
    // The insertion is signalled at row 0, the top, where the header places new rows.
    beginInsertRows(QModelIndex(), 0, 0);
    log.Add(row);
    endInsertRows();
    return true;
}

void TelegramLogModel::Clear() {
    beginResetModel();
    log.Clear();
    endResetModel();
}

int TelegramLogModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent has no rows or columns.
    return parent.isValid() ? 0 : log.Count();
}

int TelegramLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TelegramLog::ColumnCount;
}

QVariant TelegramLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return log.Cell(index.row(), index.column());
        case Qt::TextAlignmentRole: return QVariant(Qt::AlignCenter);
        default: return {};
    }
}

QVariant TelegramLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Headers are indexed by section, and only sections below ColumnCount are looked up.
    static const char* const headers[] = {"Channel", "Direction",  "Time", "ID Number",
                                          "RORG",    "Data (HEX)", "Type", "Values",
                                          "Counter", "[dBm]",      "Error"};
    return section >= 0 && section < TelegramLog::ColumnCount
               ? QString::fromLatin1(headers[section])
               : QVariant();
}

void TelegramLogModel::sort(int column, Qt::SortOrder order) {
    // An unsortable column changes nothing and emits no layout signals.
    if (!TelegramLog::Sortable(column)) return;
    emit layoutAboutToBeChanged();
    log.Sort(column, order == Qt::AscendingOrder);
    emit layoutChanged();
}
