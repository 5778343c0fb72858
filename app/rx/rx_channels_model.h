#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <functional>

class TRxEnOcSensor;

// The 40 Rx channels as the Rx channels view shows them, one row per channel.
// Description, ID and Type are editable; what an edit means is the view's to decide.
class RxChannelsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        colChannel,
        colDescription,
        colIDNum,
        colDevType,
        colDevTypeImg,
        colValue,
        colTelegramCount,
        colDelay,
        colSignaldBm,
        colSignalImg,
        colErrorCode,
        ColumnCount,
    };
    static constexpr int RowCount = 40;

    explicit RxChannelsModel(QObject* parent = nullptr);

    std::function<QIcon(int)> TypeIcon;
    std::function<QIcon(int)> SignalIcon;
    // Told of a typed cell; answers whether the text is taken.
    std::function<bool(int row, int column, const QString& text)> CellEdited;

    // Sets the row of an Rx record at once, so it is painted once.
    void UpdateRow(const TRxEnOcSensor& record, bool linkOpen);
    bool Assigned(int row) const { return rows[static_cast<size_t>(row)].assigned; }
    QString Text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        bool assigned = false;
        std::array<QString, ColumnCount> texts;
        int typeIcon = -1;
        int signalIcon = -1;
    };
    std::array<Row, RowCount> rows;
};
