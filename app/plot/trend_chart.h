#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

// A time chart of a few lines: time across (ms since the epoch, local time on
// the labels), values up, one value axis a unit and one for each value without a
// unit (the first on the left, the next on the right, further ones beside them),
// each captioned with the values it scales, and a legend above. A flag (a value
// without a unit that has only been 0 or 1) needs no axis: it is drawn as a step in
// a low lane of its own below the others. A line is not drawn into a break, a time
// in which readings may have been lost. It draws exactly the points it is given, so
// its owner decides how many a line has. A change costs nothing until the next
// paint, and a paint costs a mapping of each point.
class TrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TrendChart(QWidget* parent = nullptr);

    // A new line; its index.
    int AddLine(const QString& name, const QString& unit);
    void Clear();
    int LineCount() const { return static_cast<int>(lines.size()); }
    QString LineName(int line) const { return lines[line].name; }
    QString LineUnit(int line) const { return lines[line].unit; }
    const QList<QPointF>& Points(int line) const { return lines[line].points; }
    void SetPoints(int line, QList<QPointF> points);

    using Break = std::pair<qint64, qint64>;  // from, to: ms since the epoch
    // Oldest first. A line is not drawn from the last point before a break's start to
    // the next: what came between is unknown. The points after it, even those whose
    // time lies in the break (telegrams the gateway kept for later), are joined again.
    void SetBreaks(QList<Break> breaks);
    const QList<Break>& Breaks() const { return breaks; }
    // Whether a line from one time to the next would cross the start of a break.
    bool CrossesBreak(qint64 fromMs, qint64 toMs) const;
    // Whether the line is drawn in a flag's lane.
    bool IsFlag(int line) const { return IsFlag(lines[line]); }

    void SetTimeRange(qint64 fromMs, qint64 toMs);
    std::pair<qint64, qint64> TimeRange() const { return {from, to}; }
    // The values' range on a line's axis, with a little air; none before a point.
    std::optional<std::pair<double, double>> ValueRange(int line) const;
    // The caption of a line's axis: the values it scales and their unit.
    QString AxisTitle(int line) const;

    // Shown in place of the lines while there is nothing to draw.
    void SetEmptyText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Line {
        QString name;
        QString unit;
        QColor colour;
        QList<QPointF> points;
    };
    struct Axis {
        QString key;    // the lines it scales share it
        QColor colour;  // its first line's: which lines it measures
        QString title;  // the names of the values it scales, and their unit
        double low = 0;
        double high = 1;
        bool valid = false;
        int width = 0;  // room its labels take
    };

    // Lines of one unit share an axis; a value without a unit has one of its own.
    static QString AxisKey(const Line& line);
    static bool IsFlag(const Line& line);
    std::vector<Axis> Axes() const;
    void PaintLine(QPainter& painter, const QRect& plot, const Line& line, const Axis& axis) const;
    void PaintLane(QPainter& painter, const QRect& lane, const Line& line) const;
    void PaintTimeAxis(QPainter& painter, const QRect& plot) const;
    void PaintValueAxis(QPainter& painter, const QRect& plot, const Axis& axis, int side,
                        int offset, bool grid) const;
    void PaintLegend(QPainter& painter, const QRect& area) const;

    std::vector<Line> lines;
    QList<Break> breaks;
    qint64 from = 0;
    qint64 to = 1;
    QString emptyText;
};
