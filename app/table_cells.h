#pragma once

#include <QModelIndex>
#include <QString>
#include <QStyledItemDelegate>

#include <utility>
#include <vector>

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

// The runs of columns, first and last, in which a row's new contents differ from
// what it showed: a model tells its view of these alone, so a refresh that changes
// one cell repaints that cell, not the row.
template <typename Differs>
std::vector<std::pair<int, int>> ChangedRuns(int columnCount, Differs differs) {
    std::vector<std::pair<int, int>> runs;
    for (int column = 0; column < columnCount; ++column) {
        if (!differs(column)) continue;
        if (!runs.empty() && runs.back().second == column - 1) {
            runs.back().second = column;
        } else {
            runs.push_back({column, column});
        }
    }
    return runs;
}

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
