/*
 * Records the telegram log to CSV while it runs. Start truncates the file and writes the header.
 * Append writes each row as one line through the shared CsvLine and flushes it. Any failed write
 * closes the file, so Recording turns false and later Appends do nothing.
 */
#include "files/telegram_log_recorder.h"

#include "files/bounded_xml.h"
#include "files/telegram_log_file.h"

#include <QFileInfo>

namespace {

constexpr const char* NotARegularFile = "Not a regular file";

// Both a short write and a failed flush count as failure. The flush pushes each line out of
// QFile's buffer at once.
bool WriteWhole(QFile& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

std::optional<QString> TelegramLogRecorder::Start(const QString& path, QChar fieldSeparator) {
    // QFile expects setFileName only on a closed file, so a running recording is closed before the
    // name changes.
    Stop();
    separator = fieldSeparator;
    // The name is set before the checks, so Path reports the attempted file even when Start fails.
    file.setFileName(path);
    // An existing FIFO or device would keep the open waiting for a reader.
    if (QFileInfo::exists(path) && !BoundedXml::IsRegularFile(path))
        return QString::fromLatin1(NotARegularFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return file.errorString();
    if (!WriteWhole(file, TelegramLogFile::CsvHeaderLine(separator))) {
        const QString error = file.errorString();
        Stop();
        return error;
    }
    return std::nullopt;
}

void TelegramLogRecorder::Stop() {
    if (file.isOpen()) file.close();
}

std::optional<QString> TelegramLogRecorder::Append(const TelegramLogRow& row) {
    // Not recording is not an error: the row is dropped quietly.
    if (!Recording()) return std::nullopt;
    if (WriteWhole(file, TelegramLogFile::CsvLine(TelegramLogCells(row), separator)))
        return std::nullopt;
    // The error text is read before Stop closes the file.
    const QString error = file.errorString();
    Stop();
    return error;
}
