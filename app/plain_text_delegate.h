#pragma once

#include "app/table_cells.h"

#include <QCache>
#include <QStaticText>

// Paints a table's cells as plain one-line text, cheaply enough for a table that
// takes new rows many times a second: a text is laid out once for the width it is
// cut to, and drawn ready-made from then on, with no text layout per paint. Texts
// that do not fit end in an ellipsis and show whole as tooltip.
class PlainTextDelegate : public WholeTextTipDelegate {
    Q_OBJECT
public:
    using WholeTextTipDelegate::WholeTextTipDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // Draws the cell's text in the room left by its margins; the pen is set.
    virtual void DrawText(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index, const QRect& room,
                          Qt::Alignment alignment) const;
    static qreal AlignedX(const QRect& room, qreal width, Qt::Alignment alignment);

private:
    struct Prepared {
        QStaticText text;
        int room;  // the width it was cut for
    };
    const Prepared& PreparedText(const QModelIndex& index, const QStyleOptionViewItem& option,
                                 int room) const;

    mutable QCache<QString, Prepared> prepared{2048};  // by column and text
};
