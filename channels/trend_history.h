#pragma once

#include <QList>
#include <QPointF>
#include <QtGlobal>

#include <vector>

// The readings of one channel's values over time, oldest first, for a trend
// plot: one time and one number per value for each telegram, a value without a
// reading kept as a gap. Only the last day is held.
class TrendHistory {
public:
    static constexpr qint64 KeptMs = 24 * 3600 * 1000;

    explicit TrendHistory(int valueCount);

    int ValueCount() const { return static_cast<int>(values.size()); }
    qsizetype Count() const { return static_cast<qsizetype>(times.size()) - dropped; }
    // Every reading added since the last Clear, those no longer held included: a
    // reader that remembers it knows which readings came after.
    qint64 Added() const { return added; }

    // A reading a little earlier than the last one is taken as the last one's
    // time: the gateway tells a telegram's age in whole steps.
    void Add(qint64 timeMs, const std::vector<double>& readings);
    void Clear();

    qint64 Time(qsizetype i) const { return times[dropped + i]; }
    // NaN where the value had no reading.
    double Value(int value, qsizetype i) const { return values[value][dropped + i]; }
    // The first reading at or after the time.
    qsizetype FirstAtOrAfter(qint64 timeMs) const;

    // The value's readings from `from` to `to` as points (x in ms since the epoch),
    // thinned to at most two a bucket of `bucketMs`: each bucket's lowest and
    // highest in the order they came, so no peak is lost.
    QList<QPointF> Points(int value, qint64 from, qint64 to, qint64 bucketMs) const;

private:
    void DropOlderThan(qint64 timeMs);

    std::vector<qint64> times;
    std::vector<std::vector<double>> values;
    qsizetype dropped = 0;  // readings at the front that are no longer held
    qint64 added = 0;
};
