/*
 * Keeps a plot window in step with one Rx channel: each telegram's seven value texts become
 * numbers in a TrendHistory and lines of a TrendChart, one line per value that has read as a
 * number at least once. Points are asked of the history in buckets of a 400th of the span.
 * FollowNewest touches only the newest bucket and drops points that have left the span, while
 * Redraw rebuilds every line after a restart, a span change or a resume. The ValueLine records and
 * shownReadings tie what the chart holds to the history, so both drawing paths and the CSV export
 * agree on what is shown.
 */
#include "app/plot/trend_plot_window.h"

#include "app/named_button.h"
#include "app/prompts.h"
#include "app/recent_folders.h"
#include "channels/record_clock.h"
#include "channels/rx_sensor.h"
#include "channels/value_names.h"
#include "channels/value_reading.h"
#include "files/configuration_file.h"
#include "files/save_file.h"
#include "files/telegram_log_file.h"

#include "app/plot/trend_chart.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QSaveFile>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The span lengths below are counted in these: ten minutes is 600,000 ms, so a bucket of that span
// is 600,000 / 400 = 1,500 ms.
constexpr qint64 MinuteMs = 60 * 1000;

// Two records with the same channel but another ID or device type count as another device, and
// TakeTelegram then restarts the plot.
QString DeviceOf(const TRxEnOcSensor& record) {
    return record.IDNumber + QLatin1Char(' ') + record.DeviceType;
}

// "supply_voltage" as a legend shows it: "Supply voltage".
QString Readable(QString name) {
    // Only the first character is raised, so "supply_voltage" becomes "Supply voltage" and the
    // rest keeps its case. The empty check keeps name[0] from indexing an empty string.
    name.replace(u'_', u' ');
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

}  // namespace

// Qt::Window makes this a window of its own even when it has a parent.
TTrendPlotWindow::TTrendPlotWindow(const TRxEnOcSensor& record, Prompts& shownPrompts,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window),
      prompts(shownPrompts),
      channel(record.Channel),
      device(DeviceOf(record)) {
    setObjectName(QStringLiteral("TrendPlotWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // This must be set before Restart, because Restart reaches AxisEnd through Redraw, and AxisEnd
    // calls Now.
    Now = [] { return RecordClock::NowMs(); };

    // The chart is created first because BuildControls puts it into the layout.
    chart = new TrendChart(this);
    BuildControls();
    resize(900, 520);

    Restart(record);
}

TTrendPlotWindow::~TTrendPlotWindow() = default;

void TTrendPlotWindow::BuildControls() {
    cb_Span = new QComboBox(this);
    cb_Span->setObjectName(QStringLiteral("cb_Span"));
    // The item order must match the Span enumerators, since the combo's index is cast straight to
    // a Span.
    cb_Span->addItems({tr("10 minutes"), tr("1 hour"), tr("24 hours")});
    cb_Span->setToolTip(tr("How far back the plot reaches"));
    cb_Span->setAccessibleName(tr("Time span"));
    connect(cb_Span, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetSpan(static_cast<Span>(index)); });
    ibtn_Pause = MakeNamedButton(QStringLiteral("ibtn_Pause"), tr("Pause"),
                                 tr("Holds the plot still; readings are still taken"), this);
    ibtn_Pause->setCheckable(true);
    connect(ibtn_Pause, &QPushButton::toggled, this, &TTrendPlotWindow::SetPaused);
    ibtn_ExportPng = MakeNamedButton(QStringLiteral("ibtn_ExportPng"), tr("Export PNG..."),
                                     tr("Saves the plot as a PNG picture"), this);
    connect(ibtn_ExportPng, &QPushButton::clicked, this, [this] { ExportClicked(true); });
    ibtn_ExportCsv =
        MakeNamedButton(QStringLiteral("ibtn_ExportCsv"), tr("Export CSV..."),
                        tr("Saves the readings in the span shown as a CSV file"), this);
    connect(ibtn_ExportCsv, &QPushButton::clicked, this, [this] { ExportClicked(false); });
    Lb_Info = new QLabel(this);
    Lb_Info->setObjectName(QStringLiteral("Lb_Info"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(tr("Span:"), this));
    bar->addWidget(cb_Span);
    bar->addWidget(ibtn_Pause);
    bar->addSpacing(12);
    // The stretch on the label pushes the export buttons to the right edge.
    bar->addWidget(Lb_Info, 1);
    bar->addWidget(ibtn_ExportPng);
    bar->addWidget(ibtn_ExportCsv);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(chart, 1);
}

// Runs on the first record and again whenever another device takes over the channel.
void TTrendPlotWindow::Restart(const TRxEnOcSensor& record) {
    device = DeviceOf(record);
    names = ValueNames(record.EepNumber(), StringsFormatting::Direction::Rx);
    setWindowTitle(tr("Plot - Rx channel %1 - %2").arg(record.Channel).arg(device));
    history.Clear();
    chart->Clear();
    // The chart's lines were just cleared, so every value's chartLine goes back to -1. Otherwise
    // it would keep the index of a line that no longer exists.
    lines.fill(ValueLine{});
    // A record marked Free, or one without a valid telegram time, starts an empty plot that waits
    // for the next telegram.
    if (record.LastTelegramTime.isValid() && !record.Free)
        AddReading(record.LastTelegramTime.toMSecsSinceEpoch(), record.ValueTexts);
    Redraw();
}

void TTrendPlotWindow::TakeTelegram(const TRxEnOcSensor& record) {
    if (record.Channel != channel) return;
    if (DeviceOf(record) != device) {
        // Restart already adds this record's reading, so returning here keeps it from being added
        // twice.
        Restart(record);
        return;
    }
    const qint64 time =
        record.LastTelegramTime.isValid() ? record.LastTelegramTime.toMSecsSinceEpoch() : Now();
    AddReading(time, record.ValueTexts);
}

void TTrendPlotWindow::AddReading(qint64 timeMs, const std::array<QString, 7>& valueTexts) {
    // NaN marks a value whose text is not a number in this reading; the CSV export writes it as an
    // empty cell.
    std::vector<double> readings(valueTexts.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t v = 0; v < valueTexts.size(); ++v) {
        const std::optional<ValueReading> reading = ReadValueText(valueTexts[v]);
        if (!reading) continue;
        readings[v] = reading->Number;
        // A line is made the first time its value reads as a number. Its name and unit come from
        // that reading and are kept until the next restart.
        if (lines[v].chartLine < 0)
            MakeLine(static_cast<int>(v), LineName(static_cast<int>(v), *reading), reading->Unit);
    }
    history.Add(timeMs, readings);
    // While paused, readings go only into the history; the chart catches up through Redraw on
    // resume.
    if (!paused) FollowNewest();
    ShowInfo();
}

// A value read in another unit than its name's is what another command of the
// channel's device sends, not the named value.
QString TTrendPlotWindow::LineName(int value, const ValueReading& reading) const {
    const std::optional<ValueName>& named = names[value];
    // The EEP name is used only when the units agree; otherwise the reading's own name is used, or
    // "Value n" counting from 1.
    if (named && named->Unit == reading.Unit) return Readable(named->Name);
    return reading.Name.isEmpty() ? tr("Value %1").arg(value + 1) : reading.Name;
}

void TTrendPlotWindow::MakeLine(int value, const QString& name, const QString& unit) {
    lines[value].chartLine = chart->AddLine(name, unit);
}

qint64 TTrendPlotWindow::SpanMs() const {
    switch (span) {
        case TenMinutes: return 10 * MinuteMs;
        case OneHour: return 60 * MinuteMs;
        case OneDay: return 24 * 60 * MinuteMs;
    }
    // A span outside the three enumerators falls back to ten minutes.
    return 10 * MinuteMs;
}

// A reading that leaves its bucket's lowest and highest as they were changes
// nothing on the screen, and the time axis moves a bucket at a time: most
// readings of a long span cost no repaint at all.
void TTrendPlotWindow::FollowNewest() {
    if (history.Count() == 0) return;
    const qint64 newest = history.Time(history.Count() - 1);
    const qint64 bucket = BucketMs();
    const qint64 end = AxisEnd(newest);
    const qint64 from = end - SpanMs();
    // For example, with 1,500 ms buckets, a newest time of 1,000,700 gives 667 * 1,500 =
    // 1,000,500.
    const qint64 newestBucket = newest / bucket * bucket;
    for (int v = 0; v < static_cast<int>(lines.size()); ++v) {
        ValueLine& line = lines[v];
        if (line.chartLine < 0) continue;
        const QList<QPointF>& shown = chart->Points(line.chartLine);
        const QList<QPointF> last = history.Points(v, newestBucket, newest, bucket);
        // If the newest bucket was drawn before, its old points are counted out of kept so that
        // last replaces them; a new bucket keeps every shown point.
        const qsizetype kept =
            line.lastBucket == newestBucket ? shown.size() - line.lastBucketPoints : shown.size();
        qsizetype gone = 0;
        // Points are in time order, so only a leading run can have left the span.
        while (gone < kept && shown[gone].x() < from)
            ++gone;
        // Nothing left the span and the newest bucket came out the same, so the line is not handed
        // to the chart again.
        if (gone == 0 && kept + last.size() == shown.size() &&
            std::equal(last.begin(), last.end(), shown.begin() + kept))
            continue;
        QList<QPointF> points = shown.mid(gone, kept - gone);
        points.append(last);
        chart->SetPoints(line.chartLine, std::move(points));
        line.lastBucket = newestBucket;
        line.lastBucketPoints = static_cast<int>(last.size());
    }
    MarkAllShown();
    SetTimeRange(end);
}

qint64 TTrendPlotWindow::AxisEnd(qint64 newest) const {
    const qint64 bucket = BucketMs();
    // Taking the later of the clock and the newest reading keeps a reading stamped ahead of the
    // clock on the axis. With Now at 1,000,800 and 1,500 ms buckets, the end is (667 + 1) * 1,500
    // = 1,002,000.
    return (std::max(Now(), newest) / bucket + 1) * bucket;
}

void TTrendPlotWindow::SetTimeRange(qint64 end) {
    // Within one bucket the end stays the same, so the chart's range is left alone.
    if (end == shownEnd) return;
    shownEnd = end;
    chart->SetTimeRange(end - SpanMs(), end);
}

void TTrendPlotWindow::Redraw() {
    // With no readings the newest time is taken as 0, and the axis ends at the bucket after the
    // clock.
    const qint64 newest = history.Count() ? history.Time(history.Count() - 1) : 0;
    const qint64 now = AxisEnd(newest);
    const qint64 from = now - SpanMs();
    const qint64 bucket = BucketMs();
    for (int v = 0; v < static_cast<int>(lines.size()); ++v) {
        ValueLine& line = lines[v];
        if (line.chartLine < 0) continue;
        const QList<QPointF> points = history.Points(v, from, now, bucket);
        chart->SetPoints(line.chartLine, points);
        line.lastBucket = newest / bucket * bucket;
        // These are the points FollowNewest will later replace when more readings fall into the
        // same bucket.
        line.lastBucketPoints =
            static_cast<int>(std::count_if(points.begin(), points.end(), [&](const QPointF& p) {
                return p.x() >= line.lastBucket;
            }));
    }
    MarkAllShown();
    // SetTimeRange compares only the end; after a span change the end can stay the same while the
    // start moves, so the check is forced through.
    shownEnd = -1;
    SetTimeRange(now);
}

void TTrendPlotWindow::SetGaps(const QList<std::pair<qint64, qint64>>& gaps) {
    chart->SetBreaks(gaps);
}

void TTrendPlotWindow::SetSpan(Span newSpan) {
    // Blocking the signal keeps setting the index from calling SetSpan again when the span is
    // changed from code.
    const QSignalBlocker quiet(cb_Span);
    cb_Span->setCurrentIndex(newSpan);
    if (newSpan == span) return;
    span = newSpan;
    Redraw();
}

void TTrendPlotWindow::SetPaused(bool pause) {
    // Blocking the signal keeps setChecked from calling SetPaused again when pause is set from
    // code.
    const QSignalBlocker quiet(ibtn_Pause);
    ibtn_Pause->setChecked(pause);
    ibtn_Pause->setText(pause ? tr("Resume") : tr("Pause"));
    if (pause == paused) return;
    paused = pause;
    // Resuming redraws from the history, which brings in the readings taken while paused.
    if (!paused) Redraw();
    ShowInfo();
}

void TTrendPlotWindow::ShowInfo() {
    const bool numbers = std::any_of(lines.begin(), lines.end(),
                                     [](const ValueLine& line) { return line.chartLine >= 0; });
    // An empty text lets the chart draw its lines; otherwise the chart and the label both show why
    // nothing is drawn.
    const QString nothingToDraw = history.Count() == 0
                                      ? tr("Waiting for the channel's next telegram")
                                  : !numbers ? tr("The channel's values are not numbers")
                                             : QString();
    chart->SetEmptyText(nothingToDraw);
    QString text = !nothingToDraw.isEmpty() ? nothingToDraw
                   : history.Count() == 1   ? tr("1 reading")
                                            : tr("%1 readings").arg(history.Count());
    if (paused) text += tr(" - paused");
    Lb_Info->setText(text);
}

// A name typed without a suffix gets the kind's own.
QString TTrendPlotWindow::ChooseExportFile(bool png) {
    Prompts::FileQuestion question;
    question.caption = png ? tr("Export plot") : tr("Export readings");
    question.filters = {png ? tr("PNG pictures (*.png)") : tr("CSV files (*.csv)")};
    question.kind = RecentFolders::Kind::PlotExport;
    QString path = prompts.ChooseFileToSave(this, question).path;
    const QString suffix = png ? QStringLiteral(".png") : QStringLiteral(".csv");
    // Only a name with no suffix gets one: "plot" becomes "plot.png", but "plot.old" is kept as
    // typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += suffix;
    return path;
}

void TTrendPlotWindow::ExportClicked(bool png) {
    const QString path = ChooseExportFile(png);
    if (path.isEmpty()) return;
    if (const auto error = png ? ExportPng(path) : ExportCsv(path)) prompts.Error(this, *error);
}

// What a picture shows, for whoever reads it away from the console: the channel,
// the device, the span and its dates.
QString TTrendPlotWindow::ExportTitle() const {
    const auto [from, to] = chart->TimeRange();
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    // The multi-argument arg fills %2 to %5 in order; the dates come from the chart's range in
    // local time.
    return tr("Rx channel %1 - %2 - %3 from %4 to %5")
        .arg(channel)
        .arg(device, cb_Span->currentText(), QDateTime::fromMSecsSinceEpoch(from).toString(format),
             QDateTime::fromMSecsSinceEpoch(to).toString(format));
}

std::optional<QString> TTrendPlotWindow::ExportPng(const QString& path) {
    // The picture is the chart as it is on screen, with room for the title added above it.
    const QPixmap plot = chart->grab();
    const QFontMetrics metrics = chart->fontMetrics();
    const int titleHeight = metrics.height() * 2;
    QImage picture(plot.width(), plot.height() + titleHeight, QImage::Format_RGB32);
    picture.fill(chart->palette().color(QPalette::Base));
    {
        QPainter painter(&picture);
        painter.setFont(chart->font());
        painter.setPen(chart->palette().color(QPalette::Text));
        painter.drawText(QRect(0, 0, plot.width(), titleHeight), Qt::AlignCenter, ExportTitle());
        painter.drawPixmap(0, titleHeight, plot);
    }
    QSaveFile file(path);
    // Every failing step, including a true result from FinishSave, gives the same write error text
    // for the path.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || FinishSave(file))
        return ConfigurationFile::WriteErrorText(path);
    return std::nullopt;
}

std::optional<QString> TTrendPlotWindow::ExportCsv(const QString& path) const {
    const QChar separator = TelegramLogFile::LocaleCsvSeparator();
    QLocale locale;
    // Without group separators a number such as 12345.6 cannot carry a character that might clash
    // with the CSV separator.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList header{tr("Time")};
    std::vector<int> shown;
    for (int v = 0; v < static_cast<int>(lines.size()); ++v) {
        const int line = lines[v].chartLine;
        if (line < 0) continue;
        shown.push_back(v);
        header << (chart->LineUnit(line).isEmpty()
                       ? chart->LineName(line)
                       : QStringLiteral("%1 (%2)").arg(chart->LineName(line),
                                                       chart->LineUnit(line)));
    }
    QByteArray text = TelegramLogFile::CsvLine(header, separator);
    // Readings taken while paused come after the drawn ones.
    const qsizetype drawn = history.Count() - (history.Added() - shownReadings);
    for (qsizetype i = history.FirstAtOrAfter(chart->TimeRange().first); i < drawn; ++i) {
        QStringList cells{QDateTime::fromMSecsSinceEpoch(history.Time(i))
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))};
        for (int v : shown) {
            const double value = history.Value(v, i);
            // Twelve significant digits are written, in the 'g' format.
            cells << (std::isnan(value) ? QString() : locale.toString(value, 'g', 12));
        }
        text += TelegramLogFile::CsvLine(cells, separator);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || FinishSave(file))
        return ConfigurationFile::WriteErrorText(path);
    return std::nullopt;
}
