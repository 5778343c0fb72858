#pragma once

#include "app/plain_text_delegate.h"

// The log's cells as plain text, with the line under each row that the grid shows
// in place of grid lines. Drawn here rather than by a style sheet, which would
// cost its rule matching on every cell of every repaint, and a new row repaints
// them all.
class TelegramLogDelegate : public PlainTextDelegate {
    Q_OBJECT
public:
    using PlainTextDelegate::PlainTextDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
