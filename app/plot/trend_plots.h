#pragma once

#include "app/plot/read_gaps.h"
#include "app/plot/trend_plot_window.h"

#include <QObject>
#include <QPointer>

#include <vector>

class GatewaySession;
class Prompts;
class TRxEnOcSensor;

// The open trend plots: at most one window a channel, each fed every telegram of
// its channel and told of each time the gateway went unheard. The windows close
// with their owner.
class TrendPlots : public QObject {
    Q_OBJECT
public:
    TrendPlots(Prompts& prompts, QWidget* owner);

    // The plots hear of every telegram of the session's Rx channels, and of the gaps
    // in its read cycle.
    void Follow(GatewaySession& session);
    // Opens the channel's plot, or brings its open one to the front.
    TTrendPlotWindow* Open(const TRxEnOcSensor& record);
    std::vector<TTrendPlotWindow*> Windows() const;

private:
    void Place(TTrendPlotWindow* window) const;
    void Telegram(const TRxEnOcSensor& record);
    void Read(std::chrono::milliseconds tickInterval);

    Prompts& prompts;
    QWidget* owner;
    std::vector<QPointer<TTrendPlotWindow>> windows;
    ReadGaps gaps;
};
