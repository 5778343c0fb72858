#pragma once

#include "channels/trend_history.h"
#include "channels/value_names.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class Prompts;
class TrendChart;
class TRxEnOcSensor;
struct ValueReading;

// A window that plots one Rx channel's numeric values over time, one line per
// value with its unit, following the channel live: the last 10 minutes, hour or
// day. Pause holds the picture still while readings are still taken. The plot
// exports as a PNG picture or as CSV readings.
class TTrendPlotWindow : public QWidget {
    Q_OBJECT
public:
    enum Span { TenMinutes, OneHour, OneDay };
    // At most this many buckets across the span, two points each: a day of
    // readings a second is drawn with a few thousand points, not 86,400.
    static constexpr int Buckets = 400;

    // Starts with the channel's last telegram, if it has had one.
    TTrendPlotWindow(const TRxEnOcSensor& record, Prompts& prompts, QWidget* parent = nullptr);
    ~TTrendPlotWindow() override;

    int Channel() const { return channel; }
    // A new telegram of the channel; another device on it starts the plot afresh.
    void TakeTelegram(const TRxEnOcSensor& record);
    // One reading of the seven value texts at a time.
    void AddReading(qint64 timeMs, const std::array<QString, 7>& valueTexts);

    // Times in which the console heard nothing from the gateway: no line runs into them.
    void SetGaps(const QList<std::pair<qint64, qint64>>& gaps);

    void SetSpan(Span span);
    void SetPaused(bool paused);
    bool Paused() const { return paused; }
    // The readings the plot shows, one line each: those of the span drawn, and while
    // paused none taken since. The error text on failure.
    std::optional<QString> ExportCsv(const QString& path) const;
    std::optional<QString> ExportPng(const QString& path);
    // The line above an exported picture: channel, device, span and its dates.
    QString ExportTitle() const;

    const TrendHistory& History() const { return history; }
    // The chart's line of a value (0 to 6); -1 while the value has had no number.
    int Line(int value) const { return lines[value].chartLine; }

    // What "now" is: the right edge of the plot. The channel records' clock
    // unless a test sets its own.
    std::function<qint64()> Now;

private:
    struct ValueLine {
        int chartLine = -1;
        qint64 lastBucket = -1;  // start of the last bucket drawn
        int lastBucketPoints = 0;
    };

    void BuildControls();
    void Restart(const TRxEnOcSensor& record);
    // The value's name from its EEP's row, else what its text calls it, else "Value n".
    QString LineName(int value, const ValueReading& reading) const;
    void MakeLine(int value, const QString& name, const QString& unit);
    qint64 SpanMs() const;
    qint64 BucketMs() const { return SpanMs() / Buckets; }
    // The time axis ends at the bucket after now, so it moves a bucket at a time.
    qint64 AxisEnd(qint64 newest) const;
    void SetTimeRange(qint64 end);
    // Moves every line on by the newest reading: old points leave, the last bucket is redrawn.
    void FollowNewest();
    // Draws every line afresh from the readings.
    void Redraw();
    // The readings up to the newest one are drawn.
    void MarkAllShown() { shownReadings = history.Added(); }
    void ShowInfo();
    // The file to export the picture or the readings to; empty when cancelled.
    QString ChooseExportFile(bool png);
    void ExportClicked(bool png);

    TrendChart* chart;
    QComboBox* cb_Span;
    QPushButton* ibtn_Pause;
    QPushButton* ibtn_ExportPng;
    QPushButton* ibtn_ExportCsv;
    QLabel* Lb_Info;

    Prompts& prompts;
    int channel;
    QString device;                                 // the ID and EEP the readings belong to
    std::array<std::optional<ValueName>, 7> names;  // of the device's EEP
    TrendHistory history{7};
    std::array<ValueLine, 7> lines;
    qint64 shownEnd = -1;      // the time axis's end
    qint64 shownReadings = 0;  // of the history's readings ever added, how many are drawn
    Span span = TenMinutes;
    bool paused = false;
};
