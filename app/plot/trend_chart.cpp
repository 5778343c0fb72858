/*
 * Draws timed readings over one time range: value lines on axes grouped by unit, the axes placed
 * left and right in turn, and 0-or-1 flag lines as step lanes under the plot. Callers add lines,
 * then set points, breaks and the range, and each setter schedules a repaint. paintEvent works out
 * the layout and the axes again on every paint. Breaks cut lines and lanes so that no stroke spans
 * a time without readings; ticks fall on 1-2-5 value steps and on whole steps of the local clock.
 */
#include "app/plot/trend_chart.h"

#include <QDateTime>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Air = 0.05;  // above and below the values, of their range
constexpr int Gap = 6;
constexpr int TickLength = 4;
constexpr int TargetTicks = 6;
constexpr int LanePadding = 3;  // above a flag's 1 and below its 0
constexpr int MaxLaneRows = 3;  // a lane's height in text lines when flags are all there is

// Lines take these colours in order; the eighth line starts over with the first.
const QColor Colours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                          QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                          QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                          QColor(0x17, 0xbe, 0xcf)};

// 1, 2 or 5 times a power of ten: about `wanted` steps across the range.
double NiceStep(double range, int wanted) {
    // For a range of 0.8 and 6 steps: raw 0.133, power 0.1, so the step is 0.2. For 37: raw 6.17,
    // power 1, past 5, so 10.
    const double raw = range / std::max(wanted, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power) return factor * power;
    return 10 * power;
}

// A step on the clock: seconds, minutes or hours that divide the day.
qint64 TimeStep(qint64 rangeMs) {
    // For one hour, 300000 gives 12 steps and 600000 gives 6, so ticks come every 10 minutes; past
    // three days the step stays at 12 hours.
    static const qint64 steps[] = {1000,    2000,    5000,     10000,    15000,   30000,
                                   60000,   120000,  300000,   600000,   900000,  1800000,
                                   3600000, 7200000, 10800000, 21600000, 43200000};
    for (qint64 step : steps)
        if (rangeMs / step <= TargetTicks) return step;
    return steps[std::size(steps) - 1];
}

QString Number(double value, double step) {
    // Enough decimals to tell steps apart: step 0.2 gives one decimal, 0.05 gives two, 1 and above
    // give none.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step)));
    return QString::number(value, 'f', decimals);
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TrendChart"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMinimumSize(320, 200);
}

int TrendChart::AddLine(const QString& name, const QString& unit) {
    // The returned index is what SetPoints takes.
    lines.push_back({name, unit, Colours[lines.size() % std::size(Colours)], {}});
    update();
    return static_cast<int>(lines.size()) - 1;
}

void TrendChart::Clear() {
    lines.clear();
    update();
}

void TrendChart::SetPoints(int line, QList<QPointF> points) {
    // The index must come from AddLine since the last Clear; it is not checked.
    lines[line].points = std::move(points);
    update();
}

void TrendChart::SetBreaks(QList<Break> newBreaks) {
    breaks = std::move(newBreaks);
    update();
}

void TrendChart::SetTimeRange(qint64 fromMs, qint64 toMs) {
    from = fromMs;
    // At least 1 ms, so the per-millisecond scales never divide by zero.
    to = std::max(toMs, fromMs + 1);
    update();
}

void TrendChart::SetEmptyText(const QString& text) {
    // An unchanged text needs no repaint.
    if (text == emptyText) return;
    emptyText = text;
    update();
}

QString TrendChart::AxisKey(const Line& line) {
    // Lines with a unit share that unit's axis; a unitless line is keyed by its name after a
    // newline, so it shares an axis only with lines of the same name.
    return line.unit.isEmpty() ? QLatin1Char('\n') + line.name : line.unit;
}

bool TrendChart::IsFlag(const Line& line) {
    // A line with no points is not a flag; a unitless line with any value other than 0 or 1 gets a
    // value axis instead.
    return line.unit.isEmpty() && !line.points.isEmpty() &&
           std::all_of(line.points.begin(), line.points.end(),
                       [](const QPointF& point) { return point.y() == 0 || point.y() == 1; });
}

bool TrendChart::CrossesBreak(qint64 fromMs, qint64 toMs) const {
    // Needs the breaks sorted by start. Break (1000, 5000) between points at 900 and 6000: the
    // first start at or after 900 is 1000, which is before 6000, so the line is cut.
    const auto next = std::lower_bound(breaks.begin(), breaks.end(), fromMs,
                                       [](const Break& b, qint64 time) { return b.first < time; });
    return next != breaks.end() && next->first < toMs;
}

QString TrendChart::AxisTitle(int index) const {
    const QString key = AxisKey(lines[index]);
    QStringList names;
    for (const Line& line : lines)
        if (AxisKey(line) == key) names << line.name;
    const QString unit = lines[index].unit;
    // Two lines on a V axis give "A, B (V)"; unitless lines give just their names.
    return unit.isEmpty() ? names.join(QStringLiteral(", "))
                          : QStringLiteral("%1 (%2)").arg(names.join(QStringLiteral(", ")), unit);
}

std::optional<std::pair<double, double>> TrendChart::ValueRange(int index) const {
    const QString key = AxisKey(lines[index]);
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Line& line : lines) {
        if (AxisKey(line) != key) continue;
        for (const QPointF& point : line.points) {
            low = std::min(low, point.y());
            high = std::max(high, point.y());
        }
    }
    if (low > high) return std::nullopt;
    // Values 10 to 30 give 9 to 31; a flat 40 gives 38 to 42; a flat 0 gets at least 1 each way,
    // -1 to 1.
    const double air = high > low ? (high - low) * Air : std::max(std::abs(high) * Air, 1.0);
    return std::make_pair(low - air, high + air);
}

std::vector<TrendChart::Axis> TrendChart::Axes() const {
    std::vector<Axis> axes;
    const QFontMetrics metrics = fontMetrics();
    for (int index = 0; index < LineCount(); ++index) {
        const Line& line = lines[index];
        if (IsFlag(line)) continue;
        const QString key = AxisKey(line);
        // One axis per key, with the colour and title of its first line.
        if (std::any_of(axes.begin(), axes.end(), [&](const Axis& a) { return a.key == key; }))
            continue;
        Axis axis{key, line.colour, AxisTitle(index)};
        if (const auto range = ValueRange(index)) {
            axis.low = range->first;
            axis.high = range->second;
            axis.valid = true;
        }
        const double step = NiceStep(axis.high - axis.low, TargetTicks);
        // Wide enough for a tick, a gap and the widest of the two end labels and the title.
        axis.width = TickLength + Gap +
                     std::max({metrics.horizontalAdvance(Number(axis.low, step)),
                               metrics.horizontalAdvance(Number(axis.high, step)),
                               metrics.horizontalAdvance(axis.title)});
        axes.push_back(axis);
    }
    return axes;
}

void TrendChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const std::vector<Axis> axes = Axes();
    int left = Gap, right = Gap;
    for (size_t a = 0; a < axes.size(); ++a)
        (a % 2 ? right : left) += axes[a].width + Gap;
    // Without axes the left margin still has room for four digits.
    if (axes.empty()) left += metrics.horizontalAdvance(QStringLiteral("0000"));
    const int legendHeight = lines.empty() ? 0 : metrics.height() + Gap;
    const int top = Gap + legendHeight + metrics.height();  // the legend, then the units
    // Room for the time labels and their ticks under the frame.
    const int bottom = metrics.height() + TickLength + Gap;
    const QRect frame = rect().adjusted(left, top, -right, -bottom);
    // Too small to draw anything useful: nothing is drawn.
    if (frame.width() < 10 || frame.height() < 10) return;

    // Flags take a text line each at the foot; alone they may take more.
    const auto flags =
        std::count_if(lines.begin(), lines.end(), [](const Line& line) { return IsFlag(line); });
    const int row = metrics.height() + 2 * LanePadding;
    // Each lane is a text line plus padding. With only flags they share the frame: at a 16-pixel
    // text line a row is 22, so two flags in a 200-pixel frame get 66 each, the three-row cap.
    const int laneHeight =
        axes.empty() && flags > 0
            ? std::clamp(frame.height() / static_cast<int>(flags), row, MaxLaneRows * row)
            : row;
    const int lanesHeight = static_cast<int>(flags) * laneHeight;
    // With only flags there is no value plot; the lanes sit at the foot of the frame.
    const QRect plot = axes.empty() && flags > 0 ? QRect() : frame.adjusted(0, 0, 0, -lanesHeight);
    // Lanes that leave a plot shorter than 10 pixels: nothing is drawn.
    if (plot.isValid() && plot.height() < 10) return;
    const QRect lanes(frame.left(), frame.bottom() + 1 - lanesHeight, frame.width(), lanesHeight);
    // The time axis runs under the lanes alone when there is no plot, else across plot and lanes.
    const QRect timed = plot.isValid() ? frame : lanes;

    PaintLegend(painter, QRect(Gap, Gap, width() - 2 * Gap, legendHeight));
    painter.setPen(palette().color(QPalette::Mid));
    // Inset by one so the frame's right and bottom edges fall inside the plot.
    if (plot.isValid()) painter.drawRect(plot.adjusted(0, 0, -1, -1));
    PaintTimeAxis(painter, timed);
    int offsets[2] = {0, 0};
    for (size_t a = 0; a < axes.size(); ++a) {
        const int side = static_cast<int>(a % 2);
        // Only the first axis draws grid lines, so several axes do not stack their grids.
        PaintValueAxis(painter, plot, axes[a], side, offsets[side], a == 0);
        offsets[side] += axes[a].width + Gap;
    }

    const bool anything = std::any_of(lines.begin(), lines.end(),
                                      [](const Line& line) { return !line.points.isEmpty(); });
    // With no points at all, the empty text takes the plot's middle.
    if (!anything) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(plot, Qt::AlignCenter | Qt::TextWordWrap, emptyText);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    int lane = 0;
    for (const Line& line : lines) {
        if (IsFlag(line)) {
            const QRect area(lanes.left(), lanes.top() + lane++ * laneHeight, lanes.width(),
                             laneHeight);
            // Lanes are clipped one pixel in from the sides so steps stay inside the frame.
            painter.setClipRect(area.adjusted(1, 0, -1, 0));
            PaintLane(painter, area, line);
            continue;
        }
        const QString key = AxisKey(line);
        // Axes made an axis for every non-flag line's key, so this search always finds one.
        const auto axis =
            std::find_if(axes.begin(), axes.end(), [&](const Axis& a) { return a.key == key; });
        painter.setClipRect(plot.adjusted(1, 1, -1, -1));
        PaintLine(painter, plot, line, *axis);
    }
}

// The points joined in runs that stop at each break; a point alone is a dot.
void TrendChart::PaintLine(QPainter& painter, const QRect& plot, const Line& line,
                           const Axis& axis) const {
    // Pixels per millisecond and per value unit; the axis low sits on the plot's bottom edge.
    const double xScale = plot.width() / double(to - from);
    const double yScale = plot.height() / (axis.high - axis.low);
    // A one-pixel line takes the painter's quick line drawing; a wider one is
    // stroked as a shape, which a day of ups and downs makes slow.
    painter.setPen(QPen(line.colour, 1));
    QPolygonF run;
    run.reserve(line.points.size());
    auto finish = [&] {
        if (run.size() == 1) {
            painter.setBrush(line.colour);
            painter.drawEllipse(run.front(), 2.5, 2.5);
            painter.setBrush(Qt::NoBrush);
        } else if (run.size() > 1) {
            painter.drawPolyline(run);
        }
        run.clear();
    };
    for (qsizetype i = 0; i < line.points.size(); ++i) {
        const QPointF& point = line.points[i];
        // Times are cut to whole milliseconds before the break test.
        if (i > 0 && CrossesBreak(static_cast<qint64>(line.points[i - 1].x()),
                                  static_cast<qint64>(point.x())))
            finish();
        run.append(QPointF(plot.left() + (point.x() - from) * xScale,
                           plot.bottom() - (point.y() - axis.low) * yScale));
    }
    finish();
}

// A flag as steps: it holds each reading until the next, shaded while it is 1, and
// ends at a break or its last reading. Its name stays readable at the lane's start.
void TrendChart::PaintLane(QPainter& painter, const QRect& lane, const Line& line) const {
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawLine(lane.topLeft(), lane.topRight());
    const double xScale = lane.width() / double(to - from);
    auto x = [&](double time) { return lane.left() + (time - from) * xScale; };
    // Half a pixel down puts one-pixel lines on pixel centres.
    const double high = lane.top() + LanePadding + 0.5;
    const double low = lane.bottom() - LanePadding + 0.5;
    QColor shade = line.colour;
    shade.setAlpha(60);
    painter.setPen(QPen(line.colour, 1));
    for (qsizetype i = 0; i < line.points.size(); ++i) {
        const QPointF& point = line.points[i];
        const double y = point.y() == 1 ? high : low;
        const bool last = i + 1 == line.points.size();
        // At a break or the last reading the flag ends in a 3-pixel mark at its level.
        if (last || CrossesBreak(static_cast<qint64>(point.x()),
                                 static_cast<qint64>(line.points[i + 1].x()))) {
            painter.drawLine(QPointF(x(point.x()) - 1.5, y), QPointF(x(point.x()) + 1.5, y));
            continue;
        }
        const QPointF& next = line.points[i + 1];
        // Shaded from this reading to the next while the flag is 1.
        if (point.y() == 1)
            painter.fillRect(QRectF(QPointF(x(point.x()), high), QPointF(x(next.x()), low)), shade);
        const double nextY = next.y() == 1 ? high : low;
        // Holds the level until the next reading, then steps to its level.
        painter.drawPolyline(QPolygonF{QPointF(x(point.x()), y), QPointF(x(next.x()), y),
                                       QPointF(x(next.x()), nextY)});
    }
    const QFontMetrics metrics = fontMetrics();
    // A half-opaque patch keeps the name readable over the steps.
    const QRect label(lane.left() + Gap, lane.top() + (lane.height() - metrics.height()) / 2,
                      metrics.horizontalAdvance(line.name) + 4, metrics.height());
    QColor behind = palette().color(QPalette::Base);
    behind.setAlpha(200);
    painter.fillRect(label, behind);
    painter.setPen(line.colour);
    painter.drawText(label, Qt::AlignCenter, line.name);
}

void TrendChart::PaintTimeAxis(QPainter& painter, const QRect& plot) const {
    const qint64 step = TimeStep(to - from);
    // Seconds are shown only when ticks come less than a minute apart.
    const QString format = step < 60000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    // Ticks on whole steps of the local clock.
    const qint64 offset = QDateTime::fromMSecsSinceEpoch(from).offsetFromUtc() * 1000LL;
    const double xScale = plot.width() / double(to - from);
    const QFontMetrics metrics = fontMetrics();
    QDate previousDay = QDateTime::fromMSecsSinceEpoch(from).date();
    // The first whole local step after from: from 10:07:30 with a 5-minute step gives 10:10:00; a
    // from already on a step moves on one step.
    for (qint64 t = ((from + offset) / step + 1) * step - offset; t < to; t += step) {
        const int x = plot.left() + static_cast<int>((t - from) * xScale);
        const QDateTime tick = QDateTime::fromMSecsSinceEpoch(t);
        // The tick where the day changes names the new day.
        const QString label =
            tick.date() != previousDay ? tick.date().toString(Qt::ISODate) : tick.toString(format);
        previousDay = tick.date();
        painter.setPen(palette().color(QPalette::Midlight));
        painter.drawLine(x, plot.top() + 1, x, plot.bottom() - 1);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(x, plot.bottom(), x, plot.bottom() + TickLength);
        const int w = metrics.horizontalAdvance(label);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(x - w / 2, plot.bottom() + TickLength, w, metrics.height()),
                         Qt::AlignCenter, label);
    }
}

void TrendChart::PaintValueAxis(QPainter& painter, const QRect& plot, const Axis& axis, int side,
                                int offset, bool grid) const {
    const QFontMetrics metrics = fontMetrics();
    // Axes further out start at their offset beyond the plot's side.
    const int edge = side == 0 ? plot.left() - offset : plot.right() + offset;
    const int direction = side == 0 ? -1 : 1;
    painter.setPen(axis.colour);
    const int titleWidth = metrics.horizontalAdvance(axis.title);
    // The title sits above the plot, ending at the axis line on the left side and starting there
    // on the right.
    painter.drawText(QRect(side == 0 ? edge - titleWidth : edge, plot.top() - metrics.height() - 2,
                           titleWidth, metrics.height()),
                     Qt::AlignCenter, axis.title);
    // An axis without values shows only its title.
    if (!axis.valid) return;
    const double step = NiceStep(axis.high - axis.low, TargetTicks);
    const double yScale = plot.height() / (axis.high - axis.low);
    // Ticks start at the first multiple of the step at or above the axis low.
    for (double v = std::ceil(axis.low / step) * step; v <= axis.high; v += step) {
        const int y = plot.bottom() - static_cast<int>((v - axis.low) * yScale);
        if (grid) {
            painter.setPen(palette().color(QPalette::Midlight));
            painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
        }
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(edge, y, edge + direction * TickLength, y);
        painter.setPen(palette().color(QPalette::Text));
        // A value within half a step of zero is printed as 0, so a rounding rest does not show as
        // a minus zero.
        const QString label = Number(std::abs(v) < step / 2 ? 0 : v, step);
        const int w = metrics.horizontalAdvance(label);
        // Labels go outside the tick, half a gap clear of it.
        const int x = side == 0 ? edge - TickLength - Gap / 2 - w : edge + TickLength + Gap / 2;
        painter.drawText(QRect(x, y - metrics.height() / 2, w, metrics.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, label);
    }
}

void TrendChart::PaintLegend(QPainter& painter, const QRect& area) const {
    const QFontMetrics metrics = fontMetrics();
    int x = area.left();
    for (const Line& line : lines) {
        const QString label =
            line.unit.isEmpty() ? line.name : QStringLiteral("%1 (%2)").arg(line.name, line.unit);
        // A 16 by 4 swatch in the line's colour, then the label four pixels to its right.
        painter.fillRect(QRect(x, area.top() + metrics.height() / 2 - 2, 16, 4), line.colour);
        x += 20;
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(x, area.top(), metrics.horizontalAdvance(label), metrics.height()),
                         Qt::AlignVCenter, label);
        x += metrics.horizontalAdvance(label) + 2 * Gap;
    }
}
