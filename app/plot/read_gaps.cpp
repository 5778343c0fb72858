/*
 * Tolerated turns the tick interval into the longest silence allowed. Read records any longer
 * silence since the previous answered read as a gap and drops gaps that ended before the trend
 * history's kept span.
 */
#include "app/plot/read_gaps.h"

#include "channels/trend_history.h"
#include "gateway/read_table.h"

std::chrono::milliseconds ReadGaps::Tolerated(std::chrono::milliseconds tickInterval) {
    return MissedRounds * static_cast<int>(ReadTable::CyclicRead.size()) * tickInterval;
}

std::optional<ReadGaps::Gap> ReadGaps::Read(qint64 timeMs, std::chrono::milliseconds tickInterval) {
    const std::optional<qint64> previous = lastRead;
    lastRead = timeMs;
    while (!gaps.isEmpty() && gaps.front().second < timeMs - TrendHistory::KeptMs)
        gaps.removeFirst();
    // The first read only starts the count; a silence equal to the tolerance is not yet a gap.
    if (!previous || timeMs - *previous <= Tolerated(tickInterval).count()) return std::nullopt;
    gaps.append({*previous, timeMs});
    return gaps.back();
}
