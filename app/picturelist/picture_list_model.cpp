/*
 * Presents the catalogue's items as a read-only table with no child rows. Each call to rowCount or
 * data reads PictureCatalogue::Items() again. Cell and accessible text come from one item field
 * per column, and headers give captions and start a column's first sort in ascending order.
 */
#include "app/picturelist/picture_list_model.h"

#include "channels/picture_catalogue.h"

namespace {

// The picture index comes out as a number, the other columns as the item's text fields; an unknown
// column gives no data.
QVariant CellText(const TPictureListItem& item, int column) {
    switch (column) {
        case TPictureListModel::colManufacturer: return item.Manufacturer;
        case TPictureListModel::colProductName: return item.Product;
        case TPictureListModel::colDescription: return item.Description;
        case TPictureListModel::colType: return item.EEP;
        case TPictureListModel::colPictureIndex: return item.PictureIndex;
        default: return {};
    }
}

QString Caption(int column) {
    switch (column) {
        case TPictureListModel::colManufacturer: return QStringLiteral("Manufacturer");
        case TPictureListModel::colProductName: return QStringLiteral("Product");
        case TPictureListModel::colDescription: return QStringLiteral("Description");
        case TPictureListModel::colType: return QStringLiteral("EEP");
        case TPictureListModel::colPictureIndex: return QStringLiteral("Picture");
        default: return {};
    }
}

}  // namespace

int TPictureListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level, which a flat table has none of.
    return parent.isValid() ? 0 : static_cast<int>(PictureCatalogue::Items().size());
}

int TPictureListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TPictureListModel::data(const QModelIndex& index, int role) const {
    // A row past the catalogue's end gives no data instead of reading past Items().
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TPictureListItem& item = PictureCatalogue::Items()[index.row()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return CellText(item, index.column());
        case Qt::TextAlignmentRole:
            // EEP values are centred; the other columns are left-aligned and vertically centred.
            if (index.column() == colType) return QVariant(Qt::AlignCenter);
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default: return {};
    }
}

QVariant TPictureListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the columns have captions.
    if (orientation != Qt::Horizontal) return {};
    switch (role) {
        case Qt::DisplayRole: return Caption(section);
        // A first click on a header sorts from A to Z.
        case Qt::InitialSortOrderRole: return static_cast<int>(Qt::AscendingOrder);
        default: return {};
    }
}
