#pragma once

#include <QString>

#include <span>
#include <vector>

// Real products with a picture each, from which a device's profile can be picked.
struct TPictureListItem {
    QString Manufacturer;
    QString Product;
    QString Description;
    QString EEP;
    int PictureIndex;
};

namespace PictureCatalogue {

std::span<const TPictureListItem> Items();

// The rows that pass both filters, in catalogue order. A filter is a
// case-insensitive substring of the row's EEP, then of its manufacturer; an empty
// filter passes every row.
std::vector<int> VisibleRows(const QString& eepFilter, const QString& manufacturerFilter);

// The manufacturer filter that a teach-in's manufacturer ID suggests; empty when
// the catalogue has no products of that manufacturer.
QString ManufacturerFilterFor(int manufacturerId);

}  // namespace PictureCatalogue
