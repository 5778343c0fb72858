#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// Bytes a peer sent that the link had to drop, told without flooding the log: a server
// that sends garbage would otherwise cost a line per chunk. The first drop is told at
// once; the drops after it are added up and told once a minute at most, and what is
// left when the connection ends is told then.
class DroppedBytesReport {
public:
    using Clock = std::function<std::chrono::milliseconds()>;  // steady
    static constexpr std::chrono::milliseconds Interval = std::chrono::minutes(1);

    // What the bytes are, as the lines name them: "bytes of no frame from the server".
    explicit DroppedBytesReport(QString what, Clock clock = {});

    // Takes one drop; answers the line to log now, if one is due.
    std::optional<QString> Dropped(qsizetype bytes);
    // The line for the drops not yet told, if any; the next drop is told at once.
    std::optional<QString> Flush();

private:
    QString Line(std::chrono::milliseconds at);

    QString what;
    Clock now;
    std::optional<std::chrono::milliseconds> lastLine;
    qint64 bytes = 0;
    qint64 drops = 0;
};
