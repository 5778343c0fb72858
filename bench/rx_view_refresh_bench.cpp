// How long the Rx channels view takes to refresh a row while the simulated gateway
// reports telegrams on 25 channels, each about once a second: the longest, the
// 99th percentile and the median of the window's handler times.
//   rx_view_refresh_bench [SECONDS]

#include "app/data_module.h"
#include "app/main_form.h"
#include "channels/sensor_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One scenario line per channel 0 to 24, the profile chosen by n % 5: channel 12 becomes "rx 12
// 01-80-20-0c A5-09-04 every 1".
QString Scenario() {
    QString text;
    for (int n = 0; n < 25; ++n) {
        static const char* const profiles[] = {"A5-02-05", "A5-04-01", "A5-09-04", "D2-32-02",
                                               "F6-02-01"};
        text += QStringLiteral("rx %1 01-80-20-%2 %3 every 1\n")
                    .arg(n)
                    .arg(n, 2, 16, QLatin1Char('0'))
                    .arg(QString::fromLatin1(profiles[n % 5]));
    }
    return text;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Together with the QSettings path below, this keeps the form's settings in the temporary
    // directory instead of the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // Defaults to 20 seconds; an argument atoi reads as 0 makes the quit timer fire at the first
    // pass of the event loop.
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());

    // The scenario file is written and closed before the simulator starts, because its path is
    // passed on the simulator's command line.
    const QString scenario = work.filePath("scenario");
    QFile file(scenario);
    file.open(QIODevice::WriteOnly);
    file.write(Scenario().toUtf8());
    file.close();
    QProcess sim;
    sim.start(QStringLiteral(VELTROSA_GWSIM_PATH),
              {"--link", work.filePath("gw"), "--scenario", scenario});
    // Waits up to 5 s for the simulator's first output before the form opens the link at that
    // path.
    sim.waitForReadyRead(5000);

    TDataModule1 module;
    TMainForm form(module, work.filePath("gw"));
    form.show();
    std::vector<qint64> times;
    // The pages' row refreshes the window makes of a changed channel, timed: they take
    // the place of the window's connection.
    auto* rxPage = form.findChild<TdlgRxChannels*>();
    auto* rawPage = form.findChild<TdlgRxChannelsRAW*>();
    auto* txPage = form.findChild<TdlgTxChannels*>();
    GatewaySession& session = form.Gateway();
    // All of the form's handlers for this signal are removed, so each row is refreshed once, by
    // the lambda, and not twice.
    QObject::disconnect(&session, &GatewaySession::ChannelChanged, &form, nullptr);
    QObject::connect(&session, &GatewaySession::ChannelChanged,
                     [&](GatewaySession::Direction direction, TCustomSensor& changed) {
                         // Tx changes are still refreshed, outside the clock, so only the Rx and
                         // raw pages make samples.
                         if (direction == GatewaySession::Direction::Tx) {
                             txPage->UpdateChannelRow(changed);
                             return;
                         }
                         // One sample per Rx change covers both Rx pages together.
                         QElapsedTimer clock;
                         clock.start();
                         rxPage->UpdateChannelRow(changed);
                         rawPage->UpdateRow(changed);
                         times.push_back(clock.nsecsElapsed());
                     });
    // Connecting only after the handler is in place means the first reported telegram is measured
    // too.
    module.Act_Connect->trigger();
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    QApplication::exec();
    sim.terminate();
    sim.waitForFinished();

    // No Rx change arrived in the run, so there is nothing to rank and the program exits with 1.
    if (times.empty()) {
        std::puts("no row refreshes measured");
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double longest = times.back() / 1e6;
    // Nanoseconds divided by 1e6 give milliseconds; with 500 samples the 99th percentile is entry
    // 495 and the median entry 250.
    const double p99 = times[times.size() * 99 / 100] / 1e6;
    const double median = times[times.size() / 2] / 1e6;
    const TPocitadloCounts& link = form.Komunikator().Counts();
    std::printf(
        "row refreshes measured:               %zu over %d s (link: Tx = %u, Rx = %u, Err = %u)\n",
        times.size(), seconds, link.Tx, link.Rx, link.Err);
    std::printf("Rx row refresh, median:               %7.3f ms\n", median);
    std::printf("Rx row refresh, 99th percentile:      %7.3f ms\n", p99);
    // Only the longest refresh is held to the target, and strictly below 1 ms; the program answers
    // 0 either way.
    std::printf("Rx row refresh, longest:              %7.3f ms  (target under 1 ms)  %s\n",
                longest, longest < 1.0 ? "met" : "MISSED");
    return 0;
}
