#include "app/plot/trend_plots.h"

#include "channels/rx_sensor.h"
#include "channels/sensor_list.h"

#include <algorithm>

TrendPlots::TrendPlots(QWidget* ownerWidget) : QObject(ownerWidget), owner(ownerWidget) {}

void TrendPlots::Follow(TSensorList& records) {
    for (int i = 0; i < records.Count(); ++i) {
        TCustomSensor* record = records.GetSensor(i);
        record->OnTelegram = [this, before = std::move(record->OnTelegram)](TCustomSensor& heard) {
            if (before) before(heard);
            if (const auto* rx = dynamic_cast<const TRxEnOcSensor*>(&heard)) Telegram(*rx);
        };
    }
}

TTrendPlotWindow* TrendPlots::Open(const TRxEnOcSensor& record) {
    for (TTrendPlotWindow* window : Windows()) {
        if (window->Channel() != record.Channel) continue;
        window->showNormal();
        window->raise();
        window->activateWindow();
        return window;
    }
    auto* window = new TTrendPlotWindow(record, owner);
    windows.emplace_back(window);
    window->show();
    return window;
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
