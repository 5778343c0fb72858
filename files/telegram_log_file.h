#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

class TelegramLog;

// The telegram log written out, rows in the order the log shows them.
namespace TelegramLogFile {

enum class Format { Csv, Xml };

// The CSV field separator: "," where the decimal separator is ".", else ";".
QChar CsvSeparator(QChar decimalPoint);

// A header line and a line per row, every field followed by the separator, lines
// ended by CR LF. A field holding the separator or a double quote is quoted, with
// its double quotes doubled.
void WriteCsv(const TelegramLog& log, QChar separator, QIODevice& device);

// The header line and one row's line of that file, CR LF included.
QByteArray CsvHeaderLine(QChar separator);
QByteArray CsvLine(const QStringList& cells, QChar separator);

// The separator for the user's locale.
QChar LocaleCsvSeparator();

// UTF-8 with the declaration version "1.0", encoding "utf-8"; the root
// "GWYLogFile" with TotalRows, Application, Version and ExportDate, then a "Row"
// with eleven attributes per row.
void WriteXml(const TelegramLog& log, const QDateTime& now, QIODevice& device);

// Writes the file through a temporary one, so a failure leaves an earlier file
// whole; the file layer's error text on failure. The CSV separator follows the
// user's locale.
std::optional<QString> Save(const TelegramLog& log, const QString& path, Format format);

}  // namespace TelegramLogFile
