/*
 * Writes a telegram log to a file as CSV or XML. Save opens a QSaveFile, picks the writer by
 * format, and leaves the outcome to FinishSave. The CSV writer builds its lines with CsvHeaderLine
 * and CsvLine, the same functions the recorder uses, so a recording and a saved file share one
 * layout. The XML writer reuses the CSV header names as the attribute names of each Row, so
 * CsvHeader's order must follow the log's column order.
 */
#include "files/telegram_log_file.h"

#include "files/configuration_file.h"
#include "files/save_file.h"
#include "files/telegram_log.h"

#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace TelegramLogFile {

namespace {

// WriteXml indexes this table by column number up to TelegramLog::ColumnCount, so the names and
// their order must match the log's columns.
const char* const CsvHeader[] = {"Channel", "Direction", "Time",    "ID",         "RORG", "DataHEX",
                                 "Type",    "Values",    "Counter", "Signal_dBm", "Error"};

// A field is quoted only when it must be. With separator ';', the field a;"b has its quote doubled
// to a;""b and is then wrapped, giving "a;""b".
QString CsvField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(u'"')) return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

}  // namespace

// A ',' separator would split numbers written with a decimal comma, so any decimal point other
// than '.' gives ';'.
QChar CsvSeparator(QChar decimalPoint) { return decimalPoint == u'.' ? u',' : u';'; }

QChar LocaleCsvSeparator() { return CsvSeparator(QLocale().decimalPoint().front()); }

QByteArray CsvHeaderLine(QChar separator) {
    QString line;
    for (const char* name : CsvHeader)
        line += QLatin1String(name) + separator;
    return line.toUtf8() + "\r\n";
}

QByteArray CsvLine(const QStringList& cells, QChar separator) {
    QString line;
    for (const QString& cell : cells)
        line += CsvField(cell, separator) + separator;
    return line.toUtf8() + "\r\n";
}

void WriteCsv(const TelegramLog& log, QChar separator, QIODevice& device) {
    device.write(CsvHeaderLine(separator));
    QStringList cells;
    for (int row = 0; row < log.Count(); ++row) {
        // The same list is reused for each row, so it is cleared first or the row would carry the
        // previous row's cells.
        cells.clear();
        for (int column = 0; column < TelegramLog::ColumnCount; ++column)
            cells << log.Cell(row, column);
        device.write(CsvLine(cells, separator));
    }
}

void WriteXml(const TelegramLog& log, const QDateTime& now, QIODevice& device) {
    // Written by hand: the writer's own declaration says "UTF-8", the file "utf-8".
    // The formatting writer starts the root on a line of its own.
    device.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    QXmlStreamWriter writer(&device);
    // With auto-formatting on, each Row element goes on its own indented line.
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("GWYLogFile"));
    writer.writeAttribute(QStringLiteral("TotalRows"), QString::number(log.Count()));
    writer.writeAttribute(QStringLiteral("Application"),
                          QString::fromLatin1(ConfigurationFile::ApplicationName));
    writer.writeAttribute(QStringLiteral("Version"),
                          QString::fromLatin1(ConfigurationFile::ToolVersion));
    writer.writeAttribute(QStringLiteral("ExportDate"), ConfigurationFile::ExportDateText(now));
    for (int row = 0; row < log.Count(); ++row) {
        // Attributes written after writeEmptyElement attach to that empty element, so each Row
        // takes the eleven cells as attributes.
        writer.writeEmptyElement(QStringLiteral("Row"));
        for (int column = 0; column < TelegramLog::ColumnCount; ++column)
            writer.writeAttribute(QLatin1String(CsvHeader[column]), log.Cell(row, column));
    }
    writer.writeEndElement();
    // The writer ends at the closing root tag, so a final line break is added here.
    device.write("\n");
}

// If the open fails, its error text is returned at once and nothing is written. The separator and
// the export time are both taken at the moment of saving.
std::optional<QString> Save(const TelegramLog& log, const QString& path, Format format) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (format == Format::Csv) {
        WriteCsv(log, LocaleCsvSeparator(), file);
    } else {
        WriteXml(log, QDateTime::currentDateTime(), file);
    }
    return FinishSave(file);
}

}  // namespace TelegramLogFile
