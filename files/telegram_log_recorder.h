#pragma once

#include "files/telegram_log_row.h"

#include <QFile>
#include <QString>

#include <optional>

// The telegram log recorded while it runs: a CSV file in the log's own format,
// oldest row first, a row appended and handed to the system as it arrives. A
// crash then loses at most the row being written. The recording knows nothing
// of the log's limit or of Clear: it holds every row since it started.
class TelegramLogRecorder {
public:
    // Starts a new file (an earlier one of that name is replaced) with the header
    // line; the file layer's error text on failure. A recording already running
    // is stopped first.
    std::optional<QString> Start(const QString& path, QChar separator);
    void Stop();
    bool Recording() const { return file.isOpen(); }
    QString Path() const { return file.fileName(); }

    // The file layer's error text when the row could not be written; the
    // recording is stopped then, so one fault reports once.
    std::optional<QString> Append(const TelegramLogRow& row);

private:
    QFile file;
    QChar separator = u',';
};
