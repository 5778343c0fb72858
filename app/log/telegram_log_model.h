#pragma once

#include "files/telegram_log.h"

#include <QAbstractTableModel>

// The telegram log as its grid shows it: newest row first, every cell centred. A
// row goes in at the top; the rows are sorted only when asked.
class TelegramLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // False, and nothing added, when the log is full.
    bool Add(const TelegramLogRow& row);
    void Clear();
    const TelegramLog& Log() const { return log; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    TelegramLog log;
};
