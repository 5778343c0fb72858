// How long the settings view takes to rebuild its three listings and show the
// gateway's values on every service read, and the Tx view to refresh a row, while
// the simulated gateway (its default building floor) sends a Tx channel every
// 200 ms: the median and the longest of the window's handler times.
//   tx_and_settings_refresh_bench [SECONDS]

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

void Report(const char* what, std::vector<qint64>& times) {
    if (times.empty()) {
        std::printf("%-34s nothing measured\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2] / 1e6;
    const double longest = times.back() / 1e6;
    std::printf("%-34s %5zu times, median %7.3f ms, longest %7.3f ms  (target under 1 ms)  %s\n",
                what, times.size(), median, longest, longest < 1.0 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    QTemporaryDir work;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());

    QProcess sim;
    sim.start(QStringLiteral(VELTROSA_GWSIM_PATH), {"--link", work.filePath("gw"), "--seed", "5"});
    sim.waitForReadyRead(5000);

    TDataModule1 module;
    TMainForm form(module, work.filePath("gw"));
    form.show();
    std::vector<qint64> settingsTimes;
    std::vector<qint64> txTimes;
    // Each service block shown in the settings view once more, timed, beside the window's
    // own showing of it; the pages' row refreshes the window makes of a changed channel,
    // timed in the place of the window's connection.
    auto* settingsPage = form.findChild<TdlgGWYSettings*>();
    auto* rxPage = form.findChild<TdlgRxChannels*>();
    auto* rawPage = form.findChild<TdlgRxChannelsRAW*>();
    auto* txPage = form.findChild<TdlgTxChannels*>();
    GatewaySession& session = form.Gateway();
    QObject::connect(&session, &GatewaySession::ServiceBlockRead,
                     [&](const std::vector<quint16>& words) {
                         QElapsedTimer clock;
                         clock.start();
                         settingsPage->ShowServiceData(words);
                         settingsTimes.push_back(clock.nsecsElapsed());
                     });
    QObject::disconnect(&session, &GatewaySession::ChannelChanged, &form, nullptr);
    QObject::connect(&session, &GatewaySession::ChannelChanged,
                     [&](GatewaySession::Direction direction, TCustomSensor& changed) {
                         if (direction == GatewaySession::Direction::Rx) {
                             rxPage->UpdateChannelRow(changed);
                             rawPage->UpdateRow(changed);
                             return;
                         }
                         QElapsedTimer clock;
                         clock.start();
                         txPage->UpdateChannelRow(changed);
                         txTimes.push_back(clock.nsecsElapsed());
                     });
    module.Act_Connect->trigger();
    int next = 0;
    QTimer sender;
    QObject::connect(&sender, &QTimer::timeout,
                     [&] { sim.write(QStringLiteral("send %1\n").arg(next++ % 5).toUtf8()); });
    sender.start(200);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    QApplication::exec();
    sim.terminate();
    sim.waitForFinished();

    const TPocitadloCounts& link = form.Komunikator().Counts();
    std::printf("over %d s (link: Tx = %u, Rx = %u, Err = %u)\n", seconds, link.Tx, link.Rx,
                link.Err);
    Report("settings view refresh:", settingsTimes);
    Report("Tx row refresh:", txTimes);
    return 0;
}
