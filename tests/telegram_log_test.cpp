// The telegram log's rows and the files it saves.
#include "files/telegram_log.h"
#include "files/telegram_log_file.h"
#include "files/telegram_log_recorder.h"
#include "tests/support/qt_printers.h"
#include "updater/firmware_image.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Time ends in the counter padded to three digits, so counter 1 gives 14:03:22.001; the fixed
// DataHex holds "; " and must be quoted when ';' separates fields.
TelegramLogRow Row(int channel, const char* direction, const char* values, int counter = 1) {
    TelegramLogRow row;
    row.Channel = channel;
    row.Direction = QString::fromLatin1(direction);
    row.Time = QStringLiteral("14:03:22.%1").arg(counter, 3, 10, QLatin1Char('0'));
    row.Id = "01-8A-2B-3C";
    row.Rorg = "A5";
    row.DataHex = "08; 28; 0E; 0A";
    row.Type = "A5-04-01";
    row.Values = QString::fromUtf8(values);
    row.Counter = counter;
    row.SignalDbm = -66;
    row.Error = "0";
    return row;
}

// Writes to an in-memory buffer and decodes it as UTF-8, so the degree signs in Values compare as
// text.
QString Csv(const TelegramLog& log, QChar separator) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TelegramLogFile::WriteCsv(log, separator, buffer);
    return QString::fromUtf8(buffer.data());
}

TEST(TelegramLog, NewestRowsComeFirstAndSortingIsOnRequest) {
    TelegramLog log;
    log.Add(Row(3, "Rx", "21.0°C", 1));
    log.Add(Row(12, "Tx", "1", 2));
    log.Add(Row(7, "Rx", "22.5°C", 3));
    EXPECT_EQ(log.Count(), 3);
    // Each added row goes on top: channels added as 3, 12, 7 read 7, 12, 3 from row 0; column 3 is
    // the ID and column 9 the signal.
    EXPECT_EQ(log.Cell(0, 0), "7");
    EXPECT_EQ(log.Cell(2, 0), "3");
    EXPECT_EQ(log.Cell(1, 1), "Tx");
    EXPECT_EQ(log.Cell(0, 3), "01-8A-2B-3C");
    EXPECT_EQ(log.Cell(0, 9), "-66");

    // Ascending by channel gives 3, 7, 12; descending by direction then puts Tx before Rx.
    log.Sort(0, true);
    EXPECT_EQ(log.Cell(0, 0), "3");
    EXPECT_EQ(log.Cell(2, 0), "12");
    log.Sort(1, false);
    EXPECT_EQ(log.Cell(0, 1), "Tx");
    log.Add(Row(1, "Rx", "", 4));  // a new row lands on top of a sorted log
    EXPECT_EQ(log.Cell(0, 0), "1");
    // The ID column cannot be sorted, the signal column can.
    EXPECT_FALSE(TelegramLog::Sortable(3));
    EXPECT_TRUE(TelegramLog::Sortable(9));
}

TEST(TelegramLog, HoldsAtMost111112Rows) {
    TelegramLog log;
    const TelegramLogRow row = Row(1, "Rx", "1");
    for (int i = 0; i < TelegramLog::MaxRows; ++i)
        ASSERT_TRUE(log.Add(row));
    EXPECT_TRUE(log.Full());
    // A full log refuses the new row by returning false; after Clear it accepts rows again.
    EXPECT_FALSE(log.Add(row));
    EXPECT_EQ(log.Count(), 111112);
    log.Clear();
    EXPECT_EQ(log.Count(), 0);
    EXPECT_TRUE(log.Add(row));
}

TEST(TelegramLogFile, CsvInBothLocalesQuotesWhatNeedsIt) {
    TelegramLog log;
    log.Add(Row(3, "Rx", "21,5 °C; 45 %"));
    // A comma decimal pairs with ';' as the separator, a point decimal with ','.
    EXPECT_EQ(TelegramLogFile::CsvSeparator(u','), u';');
    EXPECT_EQ(TelegramLogFile::CsvSeparator(u'.'), u',');
    // Only fields holding the separator are quoted, and every line ends with a trailing separator
    // and CR LF.
    EXPECT_EQ(Csv(log, u';'),
              QString::fromUtf8(
                  "Channel;Direction;Time;ID;RORG;DataHEX;Type;Values;Counter;Signal_dBm;Error;\r\n"
                  "3;Rx;14:03:22.001;01-8A-2B-3C;A5;\"08; 28; 0E; 0A\";A5-04-01;"
                  "\"21,5 °C; 45 %\";1;-66;0;\r\n"));
    TelegramLog point;
    point.Add(Row(3, "Rx", "21.5 °C; 45 %"));
    // With ',' as separator neither Values nor DataHex holds a comma, so both are written bare.
    EXPECT_TRUE(
        Csv(point, u',').contains(QString::fromUtf8(",A5-04-01,21.5 °C; 45 %,1,-66,0,\r\n")));

    TelegramLog quoted;
    quoted.Add(Row(3, "Rx", "say \"hi\""));
    // A field holding quotes is quoted, its inner quotes doubled.
    EXPECT_TRUE(Csv(quoted, u',').contains("\"say \"\"hi\"\"\","));

    // An empty log still writes the header line.
    EXPECT_EQ(Csv(TelegramLog(), u','),
              "Channel,Direction,Time,ID,RORG,DataHEX,Type,Values,Counter,Signal_dBm,Error,\r\n");
}

TEST(TelegramLogFile, XmlHasItsDeclarationRootAndRows) {
    QBuffer empty;
    empty.open(QIODevice::WriteOnly);
    const QDateTime when(QDate(2020, 5, 22), QTime(9, 8, 7));
    // An empty log gets the declaration and a root with TotalRows="0", with the export time
    // written in ISO form ending in Z.
    TelegramLogFile::WriteXml(TelegramLog(), when, empty);
    EXPECT_TRUE(empty.data().startsWith(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GWYLogFile TotalRows=\"0\" "
        "Application=\"Veltrosa\" Version=\"V2.2.0\" ExportDate=\"2020-05-22T09:08:07Z\""))
        << empty.data().toStdString();
    EXPECT_FALSE(empty.data().contains("<Row"));

    TelegramLog log;
    log.Add(Row(3, "Rx", ""));
    QBuffer one;
    one.open(QIODevice::WriteOnly);
    TelegramLogFile::WriteXml(log, when, one);
    // Each row becomes one self-closing Row element whose attributes carry the CSV header's names,
    // with an empty Values kept as an empty attribute.
    EXPECT_TRUE(one.data().contains(
        "<Row Channel=\"3\" Direction=\"Rx\" Time=\"14:03:22.001\" ID=\"01-8A-2B-3C\" RORG=\"A5\" "
        "DataHEX=\"08; 28; 0E; 0A\" Type=\"A5-04-01\" Values=\"\" Counter=\"1\" Signal_dBm=\"-66\" "
        "Error=\"0\"/>"))
        << one.data().toStdString();
}

// A recording holds the lines a saved CSV holds, oldest first, each on disk as
// soon as it is appended; a new recording replaces the file.
TEST(TelegramLogRecorder, AppendsTheSavedFilesLinesOldestFirst) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rec.csv");
    TelegramLogRecorder recorder;
    // Start and Append return an empty optional on success and a message on failure.
    ASSERT_FALSE(recorder.Start(path, u';'));
    TelegramLog log;
    for (const TelegramLogRow& row :
         {Row(3, "Rx", "21,5 °C; 45 %", 1), Row(12, "Tx", "say \"hi\"", 2), Row(7, "Rx", "", 3)}) {
        ASSERT_FALSE(recorder.Append(row));
        log.Add(row);
    }
    // Reading while the recording is open proves each line is on disk as soon as it is appended.
    QFile reader(path);  // read while the recording is still open
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    QList<QByteArray> recorded = reader.readAll().split('\n');
    reader.close();
    QList<QByteArray> saved = Csv(log, u';').toUtf8().split('\n');
    ASSERT_EQ(recorded.size(), 5);  // header, three rows, nothing after the last CR LF
    EXPECT_EQ(recorded.front(), saved.front());
    // The log lists newest first while the recording is oldest first, so the rows between the
    // header and the empty piece after the last CR LF are reversed.
    std::reverse(saved.begin() + 1, saved.end() - 1);
    EXPECT_EQ(recorded, saved);

    // Starting again with ',' replaces the file; after Stop it holds just the ',' header line.
    ASSERT_FALSE(recorder.Start(path, u','));
    recorder.Stop();
    EXPECT_FALSE(recorder.Recording());
    EXPECT_FALSE(recorder.Append(Row(1, "Rx", "")));  // stopped: nothing written, no error
    reader.open(QIODevice::ReadOnly);
    EXPECT_EQ(reader.readAll(), TelegramLogFile::CsvHeaderLine(u','));

    // A missing folder makes Start return a message, and no recording begins.
    EXPECT_TRUE(recorder.Start(dir.filePath("no/such/folder/rec.csv"), u','));
    EXPECT_FALSE(recorder.Recording());
}

}  // namespace

namespace {

// A FIFO as the recording or as the firmware image is refused at once: an open
// would wait for its other end for ever.
TEST(FifoTargets, AreRefusedAtOnce) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    // Creates a named pipe that only the owner may read and write.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TelegramLogRecorder recorder;
    // The FIFO is refused with this message, and nothing is recorded.
    EXPECT_EQ(recorder.Start(fifo, u','), std::optional<QString>("Not a regular file"));
    EXPECT_FALSE(recorder.Recording());
    FirmwareImage image;
    EXPECT_EQ(image.LoadFile(fifo), FirmwareImage::Load::CannotOpen);
}

}  // namespace
