/*
 * Caches one prepared static text per column and cell text, cut with an ellipsis when it is wider
 * than the room. A cached entry is used only for the same room width; otherwise the text is laid
 * out again and replaces it. paint fills the selection, chooses the pen and passes the rectangle
 * inside the side margins to DrawText, which subclasses can override and which AlignedX serves.
 */
#include "app/plain_text_delegate.h"

#include <QPainter>

namespace {

constexpr int Margin = 4;

}  // namespace

qreal PlainTextDelegate::AlignedX(const QRect& room, qreal width, Qt::Alignment alignment) {
    // For room left 4, width 100 (right 103) and text 30 wide: right alignment starts at 74,
    // centred at 39, anything else at 4.
    if (alignment & Qt::AlignRight) return room.right() + 1 - width;
    if (alignment & Qt::AlignHCenter) return room.left() + (room.width() - width) / 2;
    return room.left();
}

const PlainTextDelegate::Prepared& PlainTextDelegate::PreparedText(
    const QModelIndex& index, const QStyleOptionViewItem& option, int room) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    // One text in two columns keeps two entries, since the columns can differ in width.
    const QString key = QString::number(index.column()) + QLatin1Char(' ') + text;
    // A resized column misses here and the text is cut again for the new width.
    if (Prepared* known = prepared.object(key); known && known->room == room) return *known;
    const QFontMetrics& metrics = option.fontMetrics;
    const QString shown = metrics.horizontalAdvance(text) <= room
                              ? text
                              : metrics.elidedText(text, Qt::ElideRight, room);
    auto* made = new Prepared{QStaticText(shown), room};
    made->text.setTextFormat(Qt::PlainText);
    // Lays the glyphs out once for this font, so drawing needs no text layout.
    made->text.prepare(QTransform(), option.font);
    // The cache owns the entry; inserting under an existing key drops the former one.
    prepared.insert(key, made);
    return *made;
}

void PlainTextDelegate::DrawText(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index, const QRect& room,
                                 Qt::Alignment alignment) const {
    const Prepared& made = PreparedText(index, option, room.width());
    const QSizeF size = made.text.size();
    painter->drawStaticText(QPointF(AlignedX(room, size.width(), alignment),
                                    room.top() + (room.height() - size.height()) / 2),
                            made.text);
}

void PlainTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(option.rect, option.palette.highlight());
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // The selection colour wins, then the model's foreground, then the palette's text colour.
    const QColor colour = selected               ? option.palette.highlightedText().color()
                          : foreground.isValid() ? foreground.value<QColor>()
                                                 : option.palette.text().color();
    painter->save();
    painter->setPen(colour);
    DrawText(painter, option, index, option.rect.adjusted(Margin, 0, -Margin, 0),
             Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
    painter->restore();
}
