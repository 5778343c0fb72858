#include "app/plot/trend_plot_window.h"

#include "channels/record_clock.h"
#include "channels/rx_sensor.h"
#include "channels/value_reading.h"
#include "files/configuration_file.h"
#include "files/telegram_log_file.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 MinuteMs = 60 * 1000;
constexpr double AxisAir = 0.05;  // above and below the values, of their range

QString DeviceOf(const TRxEnOcSensor& record) {
    return record.IDNumber + QLatin1Char(' ') + record.DeviceType;
}

QPushButton* Button(const QString& name, const QString& caption, const QString& hint,
                    QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

}  // namespace

TTrendPlotWindow::TTrendPlotWindow(const TRxEnOcSensor& record, QWidget* parent)
    : QWidget(parent, Qt::Window), channel(record.Channel), device(DeviceOf(record)) {
    setObjectName(QStringLiteral("TrendPlotWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    Now = [] { return RecordClock::Now().toMSecsSinceEpoch(); };
    ShowError = [this](const QString& message) {
        QMessageBox::critical(this, windowTitle(), message);
    };
    ChooseFile = [this](const QString& caption, const QString& filter) {
        QString path = QFileDialog::getSaveFileName(this, caption, QString(), filter);
        const QString suffix = filter.contains(QLatin1String("*.png")) ? QStringLiteral(".png")
                                                                       : QStringLiteral(".csv");
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
        return path;
    };

    chart = new QChart;
    chart->setObjectName(QStringLiteral("Chart"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    timeAxis = new QDateTimeAxis(chart);
    timeAxis->setTickCount(7);
    chart->addAxis(timeAxis, Qt::AlignBottom);
    chartView = new QChartView(chart, this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    BuildControls();
    resize(900, 520);

    Restart(record);
}

TTrendPlotWindow::~TTrendPlotWindow() = default;

void TTrendPlotWindow::BuildControls() {
    cb_Span = new QComboBox(this);
    cb_Span->setObjectName(QStringLiteral("cb_Span"));
    cb_Span->addItems({tr("10 minutes"), tr("1 hour"), tr("24 hours")});
    cb_Span->setToolTip(tr("How far back the plot reaches"));
    cb_Span->setAccessibleName(tr("Time span"));
    connect(cb_Span, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetSpan(static_cast<Span>(index)); });
    ibtn_Pause = Button(QStringLiteral("ibtn_Pause"), tr("Pause"),
                        tr("Holds the plot still; readings are still taken"), this);
    ibtn_Pause->setCheckable(true);
    connect(ibtn_Pause, &QPushButton::toggled, this, &TTrendPlotWindow::SetPaused);
    ibtn_ExportPng = Button(QStringLiteral("ibtn_ExportPng"), tr("Export PNG..."),
                            tr("Saves the plot as a PNG picture"), this);
    connect(ibtn_ExportPng, &QPushButton::clicked, this, [this] { ExportClicked(true); });
    ibtn_ExportCsv = Button(QStringLiteral("ibtn_ExportCsv"), tr("Export CSV..."),
                            tr("Saves the readings in the span shown as a CSV file"), this);
    connect(ibtn_ExportCsv, &QPushButton::clicked, this, [this] { ExportClicked(false); });
    Lb_Info = new QLabel(this);
    Lb_Info->setObjectName(QStringLiteral("Lb_Info"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("Span:"), this));
    bar->addWidget(cb_Span);
    bar->addWidget(ibtn_Pause);
    bar->addSpacing(12);
    bar->addWidget(Lb_Info, 1);
    bar->addWidget(ibtn_ExportPng);
    bar->addWidget(ibtn_ExportCsv);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(chartView, 1);
}

void TTrendPlotWindow::Restart(const TRxEnOcSensor& record) {
    device = DeviceOf(record);
    setWindowTitle(tr("Plot - Rx channel %1 - %2").arg(record.Channel).arg(device));
    history.Clear();
    for (ValueLine& line : lines) {
        if (line.series) chart->removeSeries(line.series);
        delete line.series;
        line = ValueLine{};
    }
    for (const auto& [unit, axis] : valueAxes) {
        chart->removeAxis(axis);
        delete axis;
    }
    valueAxes.clear();
    if (record.LastTelegramTime.isValid() && !record.Free)
        AddReading(record.LastTelegramTime.toMSecsSinceEpoch(), record.ValueTexts);
    Redraw();
}

void TTrendPlotWindow::TakeTelegram(const TRxEnOcSensor& record) {
    if (record.Channel != channel) return;
    if (DeviceOf(record) != device) {
        Restart(record);
        return;
    }
    const qint64 time = record.LastTelegramTime.isValid()
                            ? record.LastTelegramTime.toMSecsSinceEpoch()
                            : Now();
    AddReading(time, record.ValueTexts);
}

void TTrendPlotWindow::AddReading(qint64 timeMs, const std::array<QString, 7>& valueTexts) {
    std::vector<double> readings(valueTexts.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t v = 0; v < valueTexts.size(); ++v) {
        const std::optional<ValueReading> reading = ReadValueText(valueTexts[v]);
        if (!reading) continue;
        readings[v] = reading->Number;
        if (!lines[v].series) {
            const QString name = reading->Name.isEmpty()
                                     ? tr("Value %1").arg(v + 1)
                                     : reading->Name;
            MakeLine(static_cast<int>(v), name, reading->Unit);
        }
    }
    history.Add(timeMs, readings);
    if (!paused) FollowNewest();
    ShowInfo();
}

void TTrendPlotWindow::MakeLine(int value, const QString& name, const QString& unit) {
    auto* series = new QLineSeries;
    series->setName(unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit));
    chart->addSeries(series);
    series->attachAxis(timeAxis);
    series->attachAxis(AxisFor(unit));
    lines[value].series = series;
    lines[value].unit = unit;
}

QValueAxis* TTrendPlotWindow::AxisFor(const QString& unit) {
    for (const auto& [known, axis] : valueAxes)
        if (known == unit) return axis;
    auto* axis = new QValueAxis(chart);
    axis->setTitleText(unit);
    axis->setLabelFormat(QStringLiteral("%g"));
    chart->addAxis(axis, valueAxes.size() % 2 ? Qt::AlignRight : Qt::AlignLeft);
    valueAxes.emplace_back(unit, axis);
    return axis;
}

qint64 TTrendPlotWindow::SpanMs() const {
    switch (span) {
        case TenMinutes: return 10 * MinuteMs;
        case OneHour: return 60 * MinuteMs;
        case OneDay: return 24 * 60 * MinuteMs;
    }
    return 10 * MinuteMs;
}

void TTrendPlotWindow::FollowNewest() {
    if (history.Count() == 0) return;
    const qint64 newest = history.Time(history.Count() - 1);
    const qint64 now = std::max(Now(), newest);
    const qint64 from = now - SpanMs();
    const qint64 bucket = BucketMs();
    const qint64 newestBucket = newest / bucket * bucket;
    bool outside = false;
    for (int v = 0; v < static_cast<int>(lines.size()); ++v) {
        ValueLine& line = lines[v];
        if (!line.series) continue;
        int gone = 0;
        while (gone < line.series->count() && line.series->at(gone).x() < from) ++gone;
        if (gone > 0) line.series->removePoints(0, gone);
        if (line.lastBucket == newestBucket && line.lastBucketPoints > 0)
            line.series->removePoints(line.series->count() - line.lastBucketPoints,
                                      line.lastBucketPoints);
        const QList<QPointF> points = history.Points(v, newestBucket, newest, bucket);
        line.series->append(points);
        line.lastBucket = newestBucket;
        line.lastBucketPoints = static_cast<int>(points.size());
        auto* axis = static_cast<QValueAxis*>(line.series->attachedAxes().back());
        for (const QPointF& point : points)
            outside = outside || point.y() < axis->min() || point.y() > axis->max();
    }
    timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(now));
    if (outside) FitValueAxes();
}

void TTrendPlotWindow::Redraw() {
    const qint64 newest = history.Count() ? history.Time(history.Count() - 1) : 0;
    const qint64 now = std::max(Now(), newest);
    const qint64 from = now - SpanMs();
    const qint64 bucket = BucketMs();
    for (int v = 0; v < static_cast<int>(lines.size()); ++v) {
        ValueLine& line = lines[v];
        if (!line.series) continue;
        const QList<QPointF> points = history.Points(v, from, now, bucket);
        line.series->replace(points);
        line.lastBucket = newest / bucket * bucket;
        line.lastBucketPoints = static_cast<int>(
            std::count_if(points.begin(), points.end(),
                          [&](const QPointF& p) { return p.x() >= line.lastBucket; }));
    }
    timeAxis->setFormat(span == OneDay ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
    timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(now));
    FitValueAxes();
}

void TTrendPlotWindow::FitValueAxes() {
    for (const auto& [unit, axis] : valueAxes) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const ValueLine& line : lines) {
            if (!line.series || line.unit != unit) continue;
            for (const QPointF& point : line.series->points()) {
                low = std::min(low, point.y());
                high = std::max(high, point.y());
            }
        }
        if (low > high) continue;  // nothing drawn yet
        const double air = high > low ? (high - low) * AxisAir : std::max(std::abs(high) * AxisAir, 1.0);
        axis->setRange(low - air, high + air);
    }
}

void TTrendPlotWindow::SetSpan(Span newSpan) {
    const QSignalBlocker quiet(cb_Span);
    cb_Span->setCurrentIndex(newSpan);
    if (newSpan == span) return;
    span = newSpan;
    Redraw();
}

void TTrendPlotWindow::SetPaused(bool pause) {
    const QSignalBlocker quiet(ibtn_Pause);
    ibtn_Pause->setChecked(pause);
    ibtn_Pause->setText(pause ? tr("Resume") : tr("Pause"));
    if (pause == paused) return;
    paused = pause;
    if (!paused) Redraw();
    ShowInfo();
}

void TTrendPlotWindow::ShowInfo() {
    QString text;
    if (history.Count() == 0) {
        text = tr("Waiting for the channel's next telegram");
    } else {
        bool numbers = false;
        for (const ValueLine& line : lines) numbers = numbers || line.series;
        text = numbers ? tr("%n reading(s)", nullptr, static_cast<int>(history.Count()))
                       : tr("The channel's values are not numbers");
    }
    if (paused) text += tr(" - paused");
    Lb_Info->setText(text);
}

void TTrendPlotWindow::ExportClicked(bool png) {
    const QString path = png ? ChooseFile(tr("Export plot"), tr("PNG pictures (*.png)"))
                             : ChooseFile(tr("Export readings"), tr("CSV files (*.csv)"));
    if (path.isEmpty()) return;
    if (const auto error = png ? ExportPng(path) : ExportCsv(path)) ShowError(*error);
}

std::optional<QString> TTrendPlotWindow::ExportPng(const QString& path) {
    if (!chartView->grab().save(path, "PNG")) return ConfigurationFile::WriteErrorText(path);
    return std::nullopt;
}

std::optional<QString> TTrendPlotWindow::ExportCsv(const QString& path) const {
    const QChar separator = TelegramLogFile::LocaleCsvSeparator();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList header{tr("Time")};
    std::vector<int> shown;
    for (int v = 0; v < static_cast<int>(lines.size()); ++v) {
        if (!lines[v].series) continue;
        shown.push_back(v);
        header << lines[v].series->name();
    }
    QByteArray text = TelegramLogFile::CsvLine(header, separator);
    const qint64 newest = history.Count() ? history.Time(history.Count() - 1) : 0;
    const qint64 now = std::max(Now(), newest);
    for (qsizetype i = history.FirstAtOrAfter(now - SpanMs()); i < history.Count(); ++i) {
        QStringList cells{QDateTime::fromMSecsSinceEpoch(history.Time(i))
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))};
        for (int v : shown) {
            const double value = history.Value(v, i);
            cells << (std::isnan(value) ? QString() : locale.toString(value, 'g', 12));
        }
        text += TelegramLogFile::CsvLine(cells, separator);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return ConfigurationFile::WriteErrorText(path);
    return std::nullopt;
}
