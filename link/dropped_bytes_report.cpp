/*
 * Tallies the bytes and drops reported and decides when a log line is due. Dropped answers a line
 * when none has been told yet or when Interval has passed since the last one. Flush answers
 * whatever is untold and rearms, so the next drop is told at once. Line builds the text, stamps
 * lastLine and zeroes both tallies.
 */
#include "link/dropped_bytes_report.h"

#include <QElapsedTimer>

#include <memory>

namespace {

DroppedBytesReport::Clock SteadyClock() {
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The timer is held through a shared pointer, so every copy of the std::function reads the
    // same started timer.
    return [clock] { return std::chrono::milliseconds(clock->elapsed()); };
}

}  // namespace

DroppedBytesReport::DroppedBytesReport(QString what, Clock clock)
    : what(std::move(what)), now(clock ? std::move(clock) : SteadyClock()) {}

std::optional<QString> DroppedBytesReport::Dropped(qsizetype count) {
    bytes += count;
    ++drops;
    const std::chrono::milliseconds at = now();
    // Inside the interval the drop only adds to the tallies, which the next due line reports.
    if (lastLine && at - *lastLine < Interval) return std::nullopt;
    return Line(at);
}

std::optional<QString> DroppedBytesReport::Flush() {
    std::optional<QString> line;
    if (drops > 0) line = Line(now());
    lastLine.reset();
    return line;
}

QString DroppedBytesReport::Line(std::chrono::milliseconds at) {
    QString line = QStringLiteral("dropped %1 %2").arg(bytes).arg(what);
    // The first line after construction or Flush carries no period: "dropped 12 bytes…". Later
    // lines add one, such as "in the last 61 s, 4 times".
    if (lastLine) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(at - *lastLine);
        const QString times =
            drops == 1 ? QStringLiteral("once") : QStringLiteral("%1 times").arg(drops);
        line += QStringLiteral(" in the last %1 s, %2").arg(seconds.count()).arg(times);
    }
    lastLine = at;
    bytes = 0;
    drops = 0;
    return line;
}
