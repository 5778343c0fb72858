#pragma once

#include <QModelIndex>
#include <QString>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QHelpEvent;
class QStyleOptionViewItem;
class QTableView;

// How the console's tables lay out their cells: columns sized once to their header
// and typical content, so widths do not jump as the contents change, and rows on
// one line with over-long texts elided.
namespace TableCells {

// Sizes a column to the wider of its header and a typical text (plus an icon of
// the given width), and lets only the user change it from then on.
void FitColumn(QTableView* table, int column, const QString& typicalText, int iconWidth = 0);

// One line per row; a text that does not fit ends in an ellipsis.
void KeepRowsOnOneLine(QTableView* table);

// A cell's whole text as its tooltip, when the cell shows only part of it.
// Answers whether the event was taken.
bool ShowWholeTextTip(QHelpEvent* event, QAbstractItemView* view,
                      const QStyleOptionViewItem& option, const QModelIndex& index);

}  // namespace TableCells

// A delegate whose cells show their whole text as tooltip when it is elided.
class WholeTextTipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
