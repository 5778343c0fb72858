/*
 * Sizes and fills the cells of the console's tables. FitColumn sets a column's width once, from
 * the header's own hint and the measured width of a typical text. KeepRowsOnOneLine turns off
 * wrapping and elides on the right. ShowWholeTextTip shows a cell's display text as its tooltip
 * only when that text is wider than the cell less its margins. WholeTextTipDelegate tries that tip
 * first and falls back to the base delegate. Sizing and the tooltip test both measure margins with
 * TextMargins.
 */
#include "app/table_cells.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolTip>

namespace {

// The room the style keeps on both sides of a cell's text.
int TextMargins(const QWidget* table) {
    // The style's focus-frame margin plus one pixel, counted twice: a metric of 2 gives 2 * (2 +
    // 1) = 6 pixels.
    return 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
}

// A fitted column leaves a little air beside its typical text.
constexpr int Air = 12;

}  // namespace

namespace TableCells {

void FitColumn(QTableView* table, int column, const QString& typicalText, int iconWidth) {
    QHeaderView* header = table->horizontalHeader();
    // For example, a 80-pixel text with no icon, 6 pixels of margins and Air makes 80 + 0 + 6 + 12
    // = 98.
    const int content =
        table->fontMetrics().horizontalAdvance(typicalText) + iconWidth + TextMargins(table) + Air;
    // Interactive mode means the header no longer sizes this column by itself, so later contents
    // never change its width.
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->resizeSection(column, std::max(header->sectionSizeHint(column), content));
}

void KeepRowsOnOneLine(QTableView* table) {
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
}

bool ShowWholeTextTip(QHelpEvent* event, QAbstractItemView* view,
                      const QStyleOptionViewItem& option, const QModelIndex& index) {
    // A false answer for any other event lets WholeTextTipDelegate hand the event to the base
    // delegate.
    if (!event || event->type() != QEvent::ToolTip || !index.isValid()) return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const int room = option.rect.width() - TextMargins(view);
    // A text that fits takes no tip; the event is still reported as taken so no other tooltip
    // shows. With room 100, a text 100 pixels wide fits.
    if (text.isEmpty() || option.fontMetrics.horizontalAdvance(text) <= room) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Passing the cell's rectangle hides the tip once the pointer leaves the cell.
    QToolTip::showText(event->globalPos(), text, view, option.rect);
    return true;
}

}  // namespace TableCells

bool WholeTextTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    return TableCells::ShowWholeTextTip(event, view, option, index) ||
           QStyledItemDelegate::helpEvent(event, view, option, index);
}
