// Saves onto a disk that fills up: on a small tmpfs of the test's own, nearly full,
// each save fails with the system's reason and leaves the earlier file as it was.
#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "files/configuration_file.h"
#include "files/telegram_log.h"
#include "files/telegram_log_file.h"
#include "files/telegram_log_recorder.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_files.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>
#include <functional>

namespace {

using namespace ConfigurationFile;

// A 64 KiB tmpfs with `filler` bytes taken, mounted for the test alone.
class FullDiskTest : public ::testing::Test {
protected:
    void Mount(int filler) {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        ASSERT_TRUE(dir.isValid());
        if (mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
        mounted = true;
        WriteAll(dir.filePath("filler"), QByteArray(filler, 'x'));
        WriteAll(Path(), Before);
    }
    ~FullDiskTest() override {
        if (mounted) umount(QFile::encodeName(dir.path()).constData());
    }
    QString Path() const { return dir.filePath("kept"); }

    const QByteArray Before = "the earlier file\n";
    QTemporaryDir dir;
    bool mounted = false;
};

TelegramLogRow SomeRow(int i) {
    TelegramLogRow row;
    row.Channel = i % 40;
    row.Direction = QStringLiteral("Rx");
    row.Values = QStringLiteral("21.5°C; 45.5%; 1");
    return row;
}

// A log with enough rows to need more room than is left.
TelegramLog LogOfRows(int rows) {
    TelegramLog log;
    for (int i = 0; i < rows; ++i)
        log.Add(SomeRow(i));
    return log;
}

struct SaveCase {
    const char* name;
    std::function<std::optional<QString>(const QString& path)> save;
};

TEST_F(FullDiskTest, ASaveThatDoesNotFitFailsAndKeepsTheEarlierFile) {
    const SaveCase cases[] = {
        {"configuration",
         [](const QString& path) {
             // a fresh document: the earlier file here is not a configuration
             auto document = DocumentForSave(QString(), QDateTime::currentDateTime());
             ReplaceChannels(*document, Kind::Rx, *TSensorList::MakeChannels<TRxEnOcSensor>());
             ReplaceChannels(*document, Kind::Tx, *TSensorList::MakeChannels<TTxEnOcSensor>());
             return WriteDocument(path, *document);
         }},
        {"log as CSV",
         [](const QString& path) {
             return TelegramLogFile::Save(LogOfRows(2000), path, TelegramLogFile::Format::Csv);
         }},
        {"log as XML",
         [](const QString& path) {
             return TelegramLogFile::Save(LogOfRows(2000), path, TelegramLogFile::Format::Xml);
         }},
    };
    // Nearly full, so that the last buffered bytes are the ones that do not fit;
    // and less full, so that the disk fills in the middle of the writing.
    for (const int filler : {56'000, 44'000}) {
        for (const SaveCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", filler " + std::to_string(filler));
            Mount(filler);
            if (IsSkipped()) return;
            const std::optional<QString> error = c.save(Path());
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(ReadAll(Path()), Before);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"filler", "kept"}));
            umount(QFile::encodeName(dir.path()).constData());
            mounted = false;
        }
    }
}

TEST_F(FullDiskTest, ARecordingOntoAFullDiskSaysSo) {
    Mount(60'000);
    if (IsSkipped()) return;
    TelegramLogRecorder recorder;
    std::optional<QString> error = recorder.Start(dir.filePath("rec.csv"), u',');
    for (int row = 0; !error && row < 200; ++row)
        error = recorder.Append(SomeRow(row));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "No space left on device");
    EXPECT_FALSE(recorder.Recording());
}

}  // namespace
