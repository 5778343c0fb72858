/*
 * Keeps a time-ordered series of readings with one column per value, and reduces a time window to
 * at most two points per bucket for plotting. Add appends readings and trims those older than
 * KeptMs before the latest time. Trimmed readings are at first only skipped through the dropped
 * offset, and are later erased in one batch.
 */
#include "channels/trend_history.h"

#include <algorithm>
#include <cmath>
#include <limits>

TrendHistory::TrendHistory(int valueCount) : values(static_cast<size_t>(std::max(valueCount, 0))) {}

void TrendHistory::Add(qint64 timeMs, const std::vector<double>& readings) {
    // A time earlier than the last one is raised to it, which keeps times sorted for the binary
    // searches.
    if (!times.empty()) timeMs = std::max(timeMs, times.back());
    times.push_back(timeMs);
    ++added;
    for (size_t v = 0; v < values.size(); ++v)
        values[v].push_back(v < readings.size() ? readings[v]
                                                : std::numeric_limits<double>::quiet_NaN());
    DropOlderThan(timeMs - KeptMs);
}

void TrendHistory::Clear() {
    times.clear();
    added = 0;
    for (auto& value : values)
        value.clear();
    dropped = 0;
}

void TrendHistory::DropOlderThan(qint64 timeMs) {
    while (dropped < static_cast<qsizetype>(times.size()) && times[dropped] < timeMs)
        ++dropped;
    // The dropped front is given back once it is as long as what is held, so
    // dropping costs a constant share per reading.
    if (dropped > 1024 && dropped * 2 > static_cast<qsizetype>(times.size())) {
        times.erase(times.begin(), times.begin() + dropped);
        for (auto& value : values)
            value.erase(value.begin(), value.begin() + dropped);
        dropped = 0;
    }
}

qsizetype TrendHistory::FirstAtOrAfter(qint64 timeMs) const {
    // Positions count from the first kept reading, not from the start of the vectors.
    return std::lower_bound(times.begin() + dropped, times.end(), timeMs) - times.begin() - dropped;
}

QList<QPointF> TrendHistory::Points(int value, qint64 from, qint64 to, qint64 bucketMs) const {
    QList<QPointF> points;
    bucketMs = std::max<qint64>(bucketMs, 1);
    qsizetype i = FirstAtOrAfter(from);
    // Searching for to + 1 makes the window include readings exactly at to.
    const qsizetype end = FirstAtOrAfter(to + 1);
    while (i < end) {
        // Buckets sit on whole multiples of their width, so a bucket's points do
        // not change when the window moves on.
        const qint64 bucketEnd = (Time(i) / bucketMs + 1) * bucketMs;
        qsizetype low = -1, high = -1;
        for (; i < end && Time(i) < bucketEnd; ++i) {
            const double v = Value(value, i);
            if (std::isnan(v)) continue;
            if (low < 0 || v < Value(value, low)) low = i;
            if (high < 0 || v > Value(value, high)) high = i;
        }
        // A bucket that holds only NaN readings adds no point; i has already moved past it.
        if (low < 0) continue;
        // The minimum and maximum are appended in time order so the line runs forward, and a
        // bucket with one reading adds it once.
        const qsizetype first = std::min(low, high), second = std::max(low, high);
        points.append(QPointF(Time(first), Value(value, first)));
        if (second != first) points.append(QPointF(Time(second), Value(value, second)));
    }
    return points;
}
