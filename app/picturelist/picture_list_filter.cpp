/*
 * Keeps one visibility flag per catalogue row. SetFilters refills the flags from the catalogue's
 * own filter rules, and filterAcceptsRow only looks them up.
 */
#include "app/picturelist/picture_list_filter.h"

#include "channels/picture_catalogue.h"

TPictureListFilter::TPictureListFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortCaseSensitivity(Qt::CaseInsensitive);
    SetFilters({}, {});
}

void TPictureListFilter::SetFilters(const QString& eepFilter, const QString& manufacturerFilter) {
    visible.assign(PictureCatalogue::Items().size(), false);
    for (const int row : PictureCatalogue::VisibleRows(eepFilter, manufacturerFilter)) {
        visible[row] = true;
    }
    invalidateFilter();
}

bool TPictureListFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // A source row with no flag, beyond the catalogue size seen at the last SetFilters, stays
    // hidden.
    return sourceRow >= 0 && sourceRow < static_cast<int>(visible.size()) && visible[sourceRow];
}
