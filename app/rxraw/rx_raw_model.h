#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <array>
#include <functional>

class TCustomSensor;

// The raw content of the last telegram of each Rx channel, one row per channel.
class RxRawModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ChannelColumn,
        DescriptionColumn,
        IdColumn,
        TypeColumn,
        RorgColumn,
        DataColumn,
        ErrorColumn,
        ColumnCount
    };
    static constexpr int RowCount = 40;

    explicit RxRawModel(QObject* parent = nullptr);

    // The picture of a device type by its icon index.
    std::function<QIcon(int)> TypeIcon;

    // Refreshes the row of an Rx record; linkOpen false shows only its number and description.
    void UpdateRow(const TCustomSensor& record, bool linkOpen);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        int channel = 0;
        QString description;
        QString id;
        int icon = -1;
        QString rorg;
        QString data;
        QString error;
    };
    std::array<Row, RowCount> rows;
};
