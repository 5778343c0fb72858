// What trend plots cost the console with a day of readings: four plot windows
// on screen, each showing 24 hours of one telegram a second (86,400 readings of
// a temperature, a humidity and a flag, noisy), then live updates for a quarter
// of an hour, a telegram a second on each channel, every one run through the
// event loop with the repaint it asks for: most readings of a day-long plot
// change nothing on the screen, the others redraw the chart.
// Prints the median and the worst live update and the memory the four plots
// added.
//   trend_plot_bench

#include "app/dialog_prompts.h"
#include "app/plot/trend_plot_window.h"
#include "channels/rx_sensor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include "app/plot/trend_chart.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr double TargetUpdateMs = 2.0;
constexpr double TargetMemoryMb = 64.0;
constexpr int Channels = 4;
constexpr qint64 DaySeconds = 24 * 3600;

double ResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
    }
    return 0;
}

// A slow wave with noise on it, so new readings keep changing what is drawn.
std::array<QString, 7> Texts(qint64 second, int channel) {
    std::array<QString, 7> texts;
    const double wave = (second % 3600) / 3600.0;
    const double noise = ((second * 7919 + channel * 104729) % 11) / 10.0 - 0.5;
    texts[0] = QString::number(18.0 + channel + 4 * wave + noise, 'f', 1) + QStringLiteral("°C");
    texts[1] = QString::number(40.0 + 20 * wave - noise, 'f', 1) + QStringLiteral("%");
    texts[2] = QStringLiteral("1");
    return texts;
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 start = 1'800'000'000'000;
    qint64 now = start + DaySeconds * 1000;

    TRxEnOcSensor record(0, 0);  // a plot's first telegram comes later
    DialogPrompts prompts;
    std::vector<std::unique_ptr<TTrendPlotWindow>> windows;
    QApplication::processEvents();
    const double before = ResidentMb();
    for (int c = 0; c < Channels; ++c) {
        record.Channel = c;
        auto window = std::make_unique<TTrendPlotWindow>(record, prompts);
        window->Now = [&now] { return now; };
        window->SetSpan(TTrendPlotWindow::OneDay);
        window->SetPaused(true);  // filled at once, drawn once
        for (qint64 s = 1; s <= DaySeconds; ++s)
            window->AddReading(start + s * 1000, Texts(s, c));
        window->SetPaused(false);
        window->show();
        windows.push_back(std::move(window));
    }
    QApplication::processEvents();
    const double added = ResidentMb() - before;

    std::vector<double> updates;
    QElapsedTimer clock;
    constexpr int Updates = 900 * Channels;
    for (int i = -Channels; i < Updates; ++i) {  // the first round paints the charts the first time
        now += 1000 / Channels;
        TTrendPlotWindow& window = *windows[(i + Channels) % Channels];
        clock.start();
        window.AddReading(now, Texts((now - start) / 1000, (i + Channels) % Channels));
        QApplication::processEvents();  // the repaint the reading asked for, if any
        if (i >= 0) updates.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(updates.begin(), updates.end());
    const double median = updates[updates.size() / 2];
    const double p99 = updates[updates.size() * 99 / 100];
    const double worst = updates.back();
    const auto slow = std::count_if(updates.begin(), updates.end(),
                                    [](double ms) { return ms > TargetUpdateMs; });
    std::printf(
        "Trend plots: %d windows, 24 h of one reading a second each (%lld points drawn "
        "per line)\n",
        Channels,
        static_cast<long long>(
            windows.front()->findChild<TrendChart*>()->Points(windows.front()->Line(0)).size()));
    std::printf(
        "  live update: median %.2f ms, 99th percentile %.2f ms  (target <= %.1f ms)  %s;"
        " worst %.2f ms\n",
        median, p99, TargetUpdateMs, p99 <= TargetUpdateMs ? "ok" : "OVER", worst);
    std::vector<double> redraws;
    std::copy_if(updates.begin(), updates.end(), std::back_inserter(redraws),
                 [](double ms) { return ms > 0.2; });
    if (!redraws.empty())
        std::printf("  updates that redraw the chart: %zu, median %.2f ms\n", redraws.size(),
                    redraws[redraws.size() / 2]);
    std::printf("  updates over the target: %lld of %zu\n", static_cast<long long>(slow),
                updates.size());
    std::printf("  memory added: %.1f MB  (target <= %.0f MB)  %s\n", added, TargetMemoryMb,
                added <= TargetMemoryMb ? "ok" : "OVER");
    return p99 <= TargetUpdateMs && added <= TargetMemoryMb ? 0 : 1;
}
