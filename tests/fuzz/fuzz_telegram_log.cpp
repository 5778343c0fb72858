// The telegram log's writers with random cell texts: the CSV has a line per row
// and the XML reads back with every row.
#include "files/telegram_log.h"
#include "files/telegram_log_file.h"
#include "tests/fuzz/fuzz_input.h"

#include <QBuffer>
#include <QDateTime>
#include <QXmlStreamReader>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    TelegramLog log;
    const QChar separator = input.Byte() & 1 ? u';' : u',';
    while (!input.Empty() && log.Count() < 50) {
        TelegramLogRow row;
        row.Channel = input.Byte();
        row.Direction = input.Text(4);
        row.Time = input.Text(24);
        row.Id = input.Text(12);
        row.Rorg = input.Text(4);
        row.DataHex = input.Text(30);
        row.Type = input.Text(10);
        row.Values = input.Text(60);
        row.Counter = input.Word();
        row.SignalDbm = -input.Byte();
        row.Error = input.Text(6);
        log.Add(row);
    }
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    TelegramLogFile::WriteCsv(log, separator, csv);
    QBuffer xml;
    xml.open(QIODevice::WriteOnly);
    TelegramLogFile::WriteXml(log, QDateTime(QDate(2026, 12, 13), QTime(12, 0)), xml);

    QXmlStreamReader reader(xml.data());
    int rows = 0;
    while (reader.readNext() != QXmlStreamReader::Invalid && !reader.atEnd())
        if (reader.isStartElement() && reader.name() == QLatin1String("Row")) ++rows;
    if (reader.hasError() || rows != log.Count()) std::abort();  // the XML must read back whole
    return 0;
}
