/*
 * Serves a BusTrafficRing as table rows. Add stores each frame at once and starts a single-shot
 * timer. Publish then compares the rows the view knows, shownFirst to shownEnd in the current
 * filter's numbering, with the ring's lane. It reports dropped rows at the top and new rows at the
 * bottom. SetHeld stops publishing until it is let go. Clear and SetErrorsOnly reset the model.
 * data reaches frames through FrameNumber, which answers nothing for a row whose frame has left
 * the ring.
 */
#include "app/traffic/bus_traffic_model.h"

#include "link/bus_frame_text.h"

#include <QColor>

#include <algorithm>

BusTrafficModel::BusTrafficModel(int capacity, QObject* parent)
    : QAbstractTableModel(parent), ring(capacity) {
    // The timer is started only when it is idle, so a steady stream publishes once per interval
    // instead of pushing the batch back forever.
    publishTimer.setSingleShot(true);
    publishTimer.setInterval(PublishIntervalMs);
    connect(&publishTimer, &QTimer::timeout, this, &BusTrafficModel::Publish);
}

void BusTrafficModel::Add(const TBusFrame& frame) {
    // A false answer from the ring is taken as the newest frame having grown, which
    // ShowNewestGrown repaints.
    if (!ring.Add(frame)) newestGrew = true;
    if (!publishTimer.isActive()) publishTimer.start();
}

void BusTrafficModel::SetHeld(bool hold) {
    held = hold;
    // Held, a timeout publishes nothing and the timer is not restarted, so letting go must publish
    // here.
    if (!held) Publish();
}

void BusTrafficModel::Publish() {
    publishTimer.stop();
    if (held) return;
    ShowNewestGrown();
    // Nothing dropped and nothing new: no signals, so the view does not scroll or recount.
    if (shownFirst == LaneFirst() && shownEnd == LaneEnd()) return;
    emit AboutToPublish();
    const qint64 laneFirst = LaneFirst();
    // With rows 100..150 shown and a lane of 120..170, gone is 20: rows 0..19 leave, and 20 rows
    // are then added at rows 30..49. With a lane of 200..260, gone is 50, every shown row.
    const qint64 gone = std::min(laneFirst, shownEnd) - shownFirst;
    if (gone > 0) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(gone - 1));
        shownFirst += gone;
        endRemoveRows();
    }
    // In the second case above shownFirst is 150, below 200, so both ends jump to 200 and all 60
    // lane rows are added.
    if (shownFirst < laneFirst) shownFirst = shownEnd = laneFirst;  // all shown had gone
    const qint64 added = LaneEnd() - shownEnd;
    if (added > 0) {
        const int count = rowCount();
        beginInsertRows(QModelIndex(), count, static_cast<int>(count + added - 1));
        shownEnd += added;
        endInsertRows();
    }
    emit Published();
}

// A burst that went on after its row was shown: the row tells its bytes again.
void BusTrafficModel::ShowNewestGrown() {
    if (!newestGrew) return;
    newestGrew = false;
    const int last = rowCount() - 1;
    // Only when the last row is the ring's newest frame. Under the error filter it may be an older
    // error, and an empty answer never matches.
    if (last < 0 || FrameNumber(last) != ring.End() - 1) return;
    emit dataChanged(index(last, 0), index(last, ColumnCount - 1));
}

void BusTrafficModel::Clear() {
    beginResetModel();
    ring.Clear();
    // Both ends set to the lane's end: the table starts empty and later frames count from there.
    shownFirst = shownEnd = LaneEnd();
    endResetModel();
}

void BusTrafficModel::SetErrorsOnly(bool only) {
    if (only == errorsOnly) return;
    beginResetModel();
    errorsOnly = only;
    // The filter changes the numbering, so the view is reset and shown the whole lane at once,
    // without waiting for a batch.
    shownFirst = LaneFirst();
    shownEnd = LaneEnd();
    endResetModel();
}

std::optional<qint64> BusTrafficModel::FrameNumber(int row) const {
    if (row < 0 || row >= rowCount()) return std::nullopt;
    const qint64 number = shownFirst + row;
    // Rows below the lane's start belong to frames dropped since the view last heard.
    if (number < LaneFirst()) return std::nullopt;
    // Under the error filter the row's number counts errors and is turned into a frame number
    // before the ring is asked.
    const qint64 frame = errorsOnly ? ring.ErrorFrame(number) : number;
    if (!ring.Holds(frame)) return std::nullopt;
    return frame;
}

std::optional<TBusFrame> BusTrafficModel::Frame(int row) const {
    const std::optional<qint64> number = FrameNumber(row);
    if (!number) return std::nullopt;
    return ring.At(*number);
}

int BusTrafficModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shownEnd - shownFirst);
}

int BusTrafficModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BusTrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole) {
        const int column = index.column();
        if (column == ReplyColumn) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (column == DirectionColumn) return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The frame number serves the delegate as a cache key; error frames paint red.
    if (role == FrameNumberRole || role == Qt::ForegroundRole) {
        const std::optional<qint64> number = FrameNumber(index.row());
        if (!number) return {};
        if (role == FrameNumberRole) return *number;
        return ring.IsError(*number) ? QVariant(QColor(Qt::red)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const std::optional<TBusFrame> frame = Frame(index.row());
    if (!frame) return {};
    switch (index.column()) {
        case TimeColumn: return BusFrameText::Time(frame->TimeMs);
        case DirectionColumn: return BusFrameText::Direction(*frame);
        case ReplyColumn: return BusFrameText::ReplyTime(*frame);
        case DecodedColumn: return BusFrameText::Decoded(*frame);
        case BytesColumn: return BusFrameText::Hex(frame->Bytes);
        default: return {};
    }
}

QVariant BusTrafficModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // In the order of the Column enum; any other section has no header.
    static const char* const headers[] = {"Time", "Dir", "Reply", "Decoded", "Bytes (HEX)"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section])
                                                 : QVariant();
}
