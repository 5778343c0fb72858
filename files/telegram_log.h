#pragma once

#include "files/telegram_log_row.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

// The telegram log's rows, newest first, for up to 111112 rows. A row is added at
// the top in constant time; rows are kept compactly (the texts that repeat from
// row to row, such as IDs and types, once). Sorting reorders the rows once, when
// asked; later rows still arrive at the top.
class TelegramLog {
public:
    static constexpr int MaxRows = 111112;
    static constexpr int ColumnCount = 11;

    int Count() const { return static_cast<int>(order.size()); }
    bool Full() const { return Count() >= MaxRows; }

    // False, and nothing added, when the log is full.
    bool Add(const TelegramLogRow& row);
    void Clear();

    // The text of a cell as the grid shows it and the files hold it.
    QString Cell(int row, int column) const;

    // Channel, Counter and [dBm] sort as numbers, Direction and Time as text; the
    // other columns do not sort.
    static bool Sortable(int column);
    void Sort(int column, bool ascending);

private:
    struct StoredRow {
        QString time;
        QString dataHex;
        QString values;
        quint32 id;
        quint32 rorg;
        quint32 type;
        qint32 counter;
        qint32 signal;
        qint32 error;
        qint16 channel;
        bool tx;
    };
    quint32 Intern(const QString& text);
    const StoredRow& At(int row) const { return rows[order[static_cast<size_t>(row)]]; }

    std::vector<StoredRow> rows;  // in arrival order
    std::deque<quint32> order;    // display order: positions in rows
    QStringList texts;            // the repeated texts, once each
    QHash<QString, quint32> textIndex;
};
