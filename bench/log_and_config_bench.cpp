// The telegram log at its row limit and a full configuration file:
//  - adding a row at the top of the log page (median and 99th percentile, 10 us);
//  - the resident memory a full log of 111112 rows adds (64 MB);
//  - saving the full log as CSV and as XML (1 s each) and clearing it (100 ms);
//  - a whole-file save and load of a full configuration (50 ms each);
//  - a row appended to a recording and flushed (median and 99th percentile, 200 us).
//   log_and_config_bench

#include "app/dialog_prompts.h"
#include "app/log/telegram_log_view.h"
#include "channels/sensor_list.h"
#include "channels/tx_sensor.h"
#include "files/configuration_file.h"
#include "files/telegram_log_file.h"
#include "files/telegram_log_recorder.h"
#include "gateway/register_codec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

// Reads the second field of /proc/self/statm, the resident page count, and scales it by the page
// size to MiB: 16384 pages of 4096 bytes give 64. It answers 0 when the file can't be opened, so a
// memory difference then reads 0.
double ResidentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// A value equal to the target still counts as met.
void Verdict(const char* what, double value, double target, const char* unit) {
    std::printf("%-44s %9.3f %s  (target at most %g %s)  %s\n", what, value, unit, target, unit,
                value <= target ? "met" : "MISSED");
}

// Times a single call of `work` and answers it in milliseconds, taken from the nanosecond count.
template <typename Work>
double Milliseconds(Work work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// A received telegram on channel 7 with typical contents.
std::unique_ptr<TRxEnOcSensor> Telegram() {
    auto record = std::make_unique<TRxEnOcSensor>(7, 7);
    // The record's id, raw and data blocks are set through RegisterCodec::LoadBlock, so its fields
    // hold what that decoding makes of these words.
    RegisterCodec::LoadBlock(
        *record, RegisterCodec::Block::RxId,
        std::vector<quint16>{0x0A, 0x0E, 0x28, 0x01, 0xA5, 0x04, 0x01, 0, 0, 0});
    RegisterCodec::LoadBlock(
        *record, RegisterCodec::Block::RxRaw,
        std::vector<quint16>{0x0A, 0x0E, 0x28, 0x01, 0xA5, 0x0A, 0x0E, 0x28, 0x08, 0});
    RegisterCodec::LoadBlock(*record, RegisterCodec::Block::RxData,
                             std::vector<quint16>{210, 455, 1, 0, 0, 0, 66, 4, 3, 0});
    record->Free = false;
    record->LastTelegramTime = QDateTime::currentDateTime();
    return record;
}

// The page is shown and its first events handled before timing, so every timed add includes the
// view's own work on the new top row.
void BenchLog(const QTemporaryDir& work) {
    DialogPrompts prompts;
    TdlgTelegramLog page(prompts);
    page.resize(1200, 700);
    page.show();
    QApplication::processEvents();
    const auto record = Telegram();
    // Taken after the page and the record exist, so the difference counts what the added rows
    // bring.
    const double before = ResidentMegabytes();
    std::vector<qint64> times;
    times.reserve(TelegramLog::MaxRows);
    QElapsedTimer clock;
    for (int i = 0; i < TelegramLog::MaxRows; ++i) {
        record->Counter = i;
        clock.start();
        page.AddTelegram(*record);
        times.push_back(clock.nsecsElapsed());
        // Events are handled only after the clock has been read, so painting stays outside every
        // timed add.
        if (i % 4096 == 0) QApplication::processEvents();  // the window keeps painting
    }
    // Pending work is handled before the second memory reading, so the view's last rows count in
    // it.
    QApplication::processEvents();
    const double added = ResidentMegabytes() - before;
    std::sort(times.begin(), times.end());
    // Nanoseconds divided by 1000 give microseconds. Percentiles are indexes into the sorted
    // times: with 1000 adds the median is entry 500 and the 99th percentile entry 990.
    Verdict("log row added at the top, median", times[times.size() / 2] / 1e3, 10, "us");
    Verdict("log row added at the top, 99th percentile", times[times.size() * 99 / 100] / 1e3, 10,
            "us");
    Verdict("resident memory of 111112 rows", added, 64, "MB");
    // The log held by the page's model, the one just filled, is what both saves write out.
    const TelegramLog& log = page.Model->Log();
    Verdict("full log saved as CSV", Milliseconds([&] {
                TelegramLogFile::Save(log, work.filePath("log.csv"), TelegramLogFile::Format::Csv);
            }),
            1000, "ms");
    Verdict("full log saved as XML", Milliseconds([&] {
                TelegramLogFile::Save(log, work.filePath("log.xml"), TelegramLogFile::Format::Xml);
            }),
            1000, "ms");
    // Clearing comes last because it empties the log the two saves read.
    Verdict("full log cleared", Milliseconds([&] { page.ClearLog(); }), 100, "ms");
}

// Fills the first 40 channels of each list with ids in two lowercase hex digits: Rx channel 10
// gets "01-80-11-0a", and Tx channel 0 gets "FF-FF-FF-01" because it counts from i + 1.
void BenchConfiguration(const QTemporaryDir& work) {
    auto rx = TSensorList::MakeChannels<TRxEnOcSensor>();
    auto tx = TSensorList::MakeChannels<TTxEnOcSensor>();
    for (int i = 0; i < 40; ++i) {
        auto* r = rx->Get<TRxEnOcSensor>(i);
        r->SetIDNumber(QStringLiteral("01-80-11-%1").arg(i, 2, 16, QLatin1Char('0')));
        r->SetDeviceType(QStringLiteral("A5-02-05"));
        r->Description = QStringLiteral("Room %1, north side").arg(i);
        r->Free = false;
        auto* t = tx->Get<TTxEnOcSensor>(i);
        t->SetIDNumber(QStringLiteral("FF-FF-FF-%1").arg(i + 1, 2, 16, QLatin1Char('0')));
        t->SetDestinationID(QStringLiteral("FF-FF-FF-FF"));
        t->SetDeviceType(QStringLiteral("A5-20-01"));
        t->Description = QStringLiteral("Valve %1").arg(i);
        t->Free = false;
    }
    const QString path = work.filePath("site.xml");
    std::vector<double> saves, loads;
    // Each round saves and then loads the same file, so each load reads what was just written.
    // With 20 times the median index is 10, the upper of the two middle ones.
    for (int i = 0; i < 20; ++i) {
        saves.push_back(Milliseconds([&] {
            ConfigurationFile::SaveWholeFile(path, rx.get(), tx.get(),
                                             QDateTime::currentDateTime());
        }));
        loads.push_back(Milliseconds([&] { ConfigurationFile::LoadWholeFile(path); }));
    }
    std::sort(saves.begin(), saves.end());
    std::sort(loads.begin(), loads.end());
    Verdict("whole configuration saved, median of 20", saves[saves.size() / 2], 50, "ms");
    Verdict("whole configuration loaded, median of 20", loads[loads.size() / 2], 50, "ms");
}

// A true answer from Start ends this bench before any row, with nothing printed.
void BenchRecording(const QTemporaryDir& work) {
    const auto record = Telegram();
    TelegramLogRecorder recorder;
    if (recorder.Start(work.filePath("rec.csv"), u',')) return;
    std::vector<qint64> times;
    QElapsedTimer clock;
    for (int i = 0; i < 20000; ++i) {
        record->Counter = i;
        clock.start();
        // The row is built inside the timed span, so each time covers MakeTelegramLogRow as well
        // as the append.
        recorder.Append(MakeTelegramLogRow(*record, QStringLiteral("01-8A-2B-3C")));
        times.push_back(clock.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    Verdict("recorded row appended and flushed, median", times[times.size() / 2] / 1e3, 200, "us");
    // With 20000 rows the median is entry 10000 and the 99th percentile entry 19800.
    Verdict("recorded row appended and flushed, 99th pct", times[times.size() * 99 / 100] / 1e3,
            200, "us");
}

}  // namespace

int main(int argc, char* argv[]) {
    // Set before QApplication exists, so the page can be shown with no display present.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    BenchLog(work);
    BenchConfiguration(work);
    BenchRecording(work);
    // Answers 0 whatever the verdicts; the temporary directory and its files go when `work` is
    // destroyed.
    return 0;
}
