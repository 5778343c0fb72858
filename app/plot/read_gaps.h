#pragma once

#include <QList>
#include <QtGlobal>

#include <chrono>
#include <optional>
#include <utility>

// The stretches of time in which the console did not hear the gateway, so that a
// plot does not draw a line across readings it never had. The read cycle reaches
// every Rx channel once a round of its cyclic reads; a single unanswered request
// costs one slow tick, a few more a round at most. Only when more than
// `MissedRounds` whole rounds pass without an answered read was the link down (or
// busy with writes), and telegrams of that time may have been missed.
class ReadGaps {
public:
    using Gap = std::pair<qint64, qint64>;  // from the last read before to the first after, ms
    static constexpr int MissedRounds = 3;

    // The longest silence still taken as the read cycle's own pace at this tick interval.
    static std::chrono::milliseconds Tolerated(std::chrono::milliseconds tickInterval);

    // An answered read at that time (ms since the epoch); the gap it ends, if any.
    std::optional<Gap> Read(qint64 timeMs, std::chrono::milliseconds tickInterval);
    // The gaps of the last day, oldest first.
    const QList<Gap>& Gaps() const { return gaps; }

private:
    std::optional<qint64> lastRead;
    QList<Gap> gaps;
};
