/*
 * Keeps log rows in arrival order in `rows`, while `order` holds the display positions into it.
 * Add pushes each new index at the front, so the newest row shows first, and Sort reorders only
 * `order`. Repeated ID, RORG and type texts are interned into `texts` and `textIndex`, and each
 * row keeps only their indices. Cell maps a display row through At.
 */
#include "files/telegram_log.h"

#include <algorithm>

namespace {

// The enumerators double as column numbers 0 to 10, matching ColumnCount 11.
enum Column { Channel, Direction, Time, Id, Rorg, DataHex, Type, Values, Counter, Signal, Error };

}  // namespace

quint32 TelegramLog::Intern(const QString& text) {
    const auto found = textIndex.constFind(text);
    if (found != textIndex.cend()) return *found;
    // The first new text gets index 0, the next 1; a repeated text returns the index it already
    // has.
    const auto index = static_cast<quint32>(texts.size());
    texts << text;
    textIndex.insert(text, index);
    return index;
}

bool TelegramLog::Add(const TelegramLogRow& row) {
    if (Full()) return false;
    rows.push_back({row.Time, row.DataHex, row.Values, Intern(row.Id), Intern(row.Rorg),
                    Intern(row.Type), row.Counter, row.SignalDbm, row.Error.toInt(),
                    static_cast<qint16>(row.Channel), row.Direction == QLatin1String("Tx")});
    order.push_front(static_cast<quint32>(rows.size() - 1));
    return true;
}

void TelegramLog::Clear() {
    rows.clear();
    rows.shrink_to_fit();
    order.clear();
    order.shrink_to_fit();
    // The interned texts are cleared together with the rows, because row indices point into them.
    texts.clear();
    textIndex.clear();
}

QString TelegramLog::Cell(int row, int column) const {
    const StoredRow& r = At(row);
    switch (column) {
        case Channel: return QString::number(r.channel);
        case Direction: return r.tx ? QStringLiteral("Tx") : QStringLiteral("Rx");
        case Time: return r.time;
        case Id: return texts[r.id];
        case Rorg: return texts[r.rorg];
        case DataHex: return r.dataHex;
        case Type: return texts[r.type];
        case Values: return r.values;
        case Counter: return QString::number(r.counter);
        case Signal: return QString::number(r.signal);
        case Error: return QString::number(r.error);
        default: return {};
    }
}

bool TelegramLog::Sortable(int column) {
    return column == Channel || column == Direction || column == Time || column == Counter ||
           column == Signal;
}

void TelegramLog::Sort(int column, bool ascending) {
    if (!Sortable(column)) return;
    auto key = [&](quint32 i) -> std::pair<qint64, QString> {
        const StoredRow& r = rows[i];
        switch (column) {
            case Channel: return {r.channel, {}};
            case Counter: return {r.counter, {}};
            case Signal: return {r.signal, {}};
            case Direction: return {r.tx ? 1 : 0, {}};  // "Rx" before "Tx"
            // Time compares as text: the number part is 0 for every row, so only the string
            // decides.
            default: return {0, r.time};
        }
    };
    std::vector<quint32> sorted(order.begin(), order.end());
    std::stable_sort(sorted.begin(), sorted.end(), [&](quint32 a, quint32 b) {
        // Descending swaps the arguments rather than reversing the result, so stable_sort keeps
        // rows with equal keys in their current display order.
        return ascending ? key(a) < key(b) : key(b) < key(a);
    });
    // Only the display order changes; rows added later are still pushed to the front, above the
    // sorted ones.
    order.assign(sorted.begin(), sorted.end());
}
