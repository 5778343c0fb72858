#pragma once

#include <QSortFilterProxyModel>

#include <vector>

// The rows that pass the EEP and manufacturer filters, sortable by any column's text.
class TPictureListFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TPictureListFilter(QObject* parent = nullptr);

    void SetFilters(const QString& eepFilter, const QString& manufacturerFilter);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::vector<bool> visible;
};
