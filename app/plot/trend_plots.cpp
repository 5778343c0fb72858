#include "app/plot/trend_plots.h"

#include "channels/record_clock.h"
#include "channels/rx_sensor.h"
#include "gateway/gateway_session.h"

#include <algorithm>

TrendPlots::TrendPlots(Prompts& shownPrompts, QWidget* ownerWidget)
    : QObject(ownerWidget), prompts(shownPrompts), owner(ownerWidget) {}

void TrendPlots::Follow(GatewaySession& session) {
    connect(&session, &GatewaySession::Telegram, this,
            [this](int, GatewaySession::Direction direction,
                   const std::shared_ptr<const TCustomSensor>& heard) {
                if (direction != GatewaySession::Direction::Rx) return;
                if (const auto* rx = dynamic_cast<const TRxEnOcSensor*>(heard.get())) Telegram(*rx);
            });
    // An answer comes before the telegrams it holds: a gap is known before they are drawn.
    connect(&session, &GatewaySession::RegistersRead, this,
            [this, &session] { Read(session.Link().BaseInterval()); });
}

void TrendPlots::Read(std::chrono::milliseconds tickInterval) {
    if (!gaps.Read(RecordClock::NowMs(), tickInterval)) return;
    for (TTrendPlotWindow* window : Windows())
        window->SetGaps(gaps.Gaps());
}

TTrendPlotWindow* TrendPlots::Open(const TRxEnOcSensor& record) {
    for (TTrendPlotWindow* window : Windows()) {
        if (window->Channel() != record.Channel) continue;
        window->showNormal();
        window->raise();
        window->activateWindow();
        return window;
    }
    auto* window = new TTrendPlotWindow(record, prompts, owner);
    window->SetGaps(gaps.Gaps());
    Place(window);
    windows.emplace_back(window);
    window->show();
    return window;
}

// Over the main window's middle, each further plot a step down and to the right,
// so that one never hides another whole: a window manager would otherwise put them
// in its own place, often the screen's corner, away from the channel they show.
void TrendPlots::Place(TTrendPlotWindow* window) const {
    if (!owner) return;
    constexpr int Step = 32;
    const int before = static_cast<int>(Windows().size());
    const QPoint middle = owner->frameGeometry().center();
    window->move(middle - QPoint(window->width() / 2, window->height() / 2) +
                 QPoint(Step, Step) * (before % 8));
}

std::vector<TTrendPlotWindow*> TrendPlots::Windows() const {
    std::vector<TTrendPlotWindow*> open;
    for (const auto& window : windows)
        if (window) open.push_back(window);
    return open;
}

void TrendPlots::Telegram(const TRxEnOcSensor& record) {
    std::erase_if(windows, [](const QPointer<TTrendPlotWindow>& w) { return w.isNull(); });
    for (const auto& window : windows)
        if (window->Channel() == record.Channel) window->TakeTelegram(record);
}
