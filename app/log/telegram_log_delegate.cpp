/*
 * Paints each cell as the plain-text delegate does, then draws a Midlight-coloured line along the
 * cell's bottom edge, restoring the painter's pen afterwards.
 */
#include "app/log/telegram_log_delegate.h"

#include <QPainter>

void TelegramLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    PlainTextDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}
