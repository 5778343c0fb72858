#pragma once

#include "link/bus_traffic_ring.h"

#include <QAbstractTableModel>
#include <QTimer>

// The bus traffic as its table shows it, oldest frame first, all frames or the
// errors only. Frames are kept at once and shown in batches: the table hears of
// new and dropped rows twice a second, however fast the line runs, as each batch
// repaints the whole table that follows the newest row.
class BusTrafficModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        TimeColumn,
        DirectionColumn,
        ReplyColumn,
        DecodedColumn,
        BytesColumn,
        ColumnCount
    };

    static constexpr int PublishIntervalMs = 500;
    // A row's frame number: it names the frame for as long as the frame is held.
    static constexpr int FrameNumberRole = Qt::UserRole;

    explicit BusTrafficModel(int capacity = BusTrafficRing::DefaultCapacity,
                             QObject* parent = nullptr);

    void Add(const TBusFrame& frame);
    // Tells the table about the rows added and dropped since it last heard, unless held.
    void Publish();
    // Held, the table keeps the rows it knows while frames are still taken; let go,
    // it hears of them all.
    void SetHeld(bool held);
    // Rows taken that the table has not heard of yet.
    qint64 RowsWaiting() const { return LaneEnd() - shownEnd; }
    void Clear();
    void SetErrorsOnly(bool errorsOnly);
    bool ErrorsOnly() const { return errorsOnly; }

    // The frame of a row the table knows; none when it has just left the ring.
    std::optional<TBusFrame> Frame(int row) const;
    // Frames held, whatever the filter.
    qint64 FramesHeld() const { return ring.End() - ring.First(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // Around every batch of added and dropped rows, so a table can keep following the newest.
    void AboutToPublish();
    void Published();

private:
    std::optional<qint64> FrameNumber(int row) const;
    void ShowNewestGrown();
    // The rows in the filter's own numbering: frames, or errors.
    qint64 LaneFirst() const { return errorsOnly ? ring.ErrorFirst() : ring.First(); }
    qint64 LaneEnd() const { return errorsOnly ? ring.ErrorEnd() : ring.End(); }

    BusTrafficRing ring;
    bool errorsOnly = false;
    bool held = false;
    bool newestGrew = false;  // the newest frame took more bytes since the table last heard
    qint64 shownFirst = 0;    // the rows the table knows, in the filter's numbering
    qint64 shownEnd = 0;
    QTimer publishTimer;
};
