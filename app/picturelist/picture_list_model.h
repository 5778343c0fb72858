#pragma once

#include <QAbstractTableModel>

// The product catalogue as a table: one row per catalogue row, in catalogue order.
class TPictureListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The grid's columns; the last one carries the picture index and stays hidden.
    enum Column { colManufacturer, colProductName, colDescription, colType, colPictureIndex };
    static constexpr int ColumnCount = colPictureIndex + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};
