#include "app/traffic/bus_traffic_delegate.h"

#include "app/table_cells.h"
#include "app/traffic/bus_traffic_model.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int Margin = 4;
constexpr int BytesPerTipLine = 16;
constexpr int CharsPerByte = 3;  // "0A "
constexpr QChar Ellipsis(0x2026);

bool IsFixedPitch(const QModelIndex& index) {
    return index.column() == BusTrafficModel::TimeColumn ||
           index.column() == BusTrafficModel::BytesColumn;
}

QString HexLines(const QString& hex) {
    QString lines;
    const int perLine = BytesPerTipLine * CharsPerByte;
    for (qsizetype at = 0; at < hex.size(); at += perLine) {
        if (!lines.isEmpty()) lines += QLatin1Char('\n');
        lines += hex.mid(at, perLine - 1);
    }
    return lines;
}

qreal AlignedX(const QRect& room, qreal width, Qt::Alignment alignment) {
    if (alignment & Qt::AlignRight) return room.right() + 1 - width;
    if (alignment & Qt::AlignHCenter) return room.left() + (room.width() - width) / 2;
    return room.left();
}

}  // namespace

BusTrafficDelegate::BusTrafficDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      fixedFont(QRawFont::fromFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))),
      fixedAdvance(std::max<qreal>(fixedFont.averageCharWidth(), 1)) {
    const QList<quint32> zero = fixedFont.glyphIndexesForString(QStringLiteral("0"));
    if (!zero.isEmpty()) {
        const QList<QPointF> advance = fixedFont.advancesForGlyphIndexes(zero);
        if (!advance.isEmpty() && advance.front().x() > 0) fixedAdvance = advance.front().x();
    }
}

// In a fixed-pitch font every character takes the same advance: the text is cut
// by counting and placed by multiplying, glyph indexes straight from the font.
const BusTrafficDelegate::Own& BusTrafficDelegate::FixedPitchText(const QModelIndex& index,
                                                                  int room) const {
    const qint64 key =
        index.data(BusTrafficModel::FrameNumberRole).toLongLong() * BusTrafficModel::ColumnCount +
        index.column();
    if (Own* known = ownTexts.object(key); known && known->room == room) return *known;
    QString text = index.data(Qt::DisplayRole).toString();
    const auto fits = static_cast<qsizetype>(room / fixedAdvance);
    if (text.size() > fits) text = text.left(std::max<qsizetype>(fits - 1, 0)) + Ellipsis;
    const QList<quint32> glyphs = fixedFont.glyphIndexesForString(text);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    for (qsizetype i = 0; i < glyphs.size(); ++i)
        positions.append(QPointF(i * fixedAdvance, fixedFont.ascent()));
    auto* own = new Own{QGlyphRun(), glyphs.size() * fixedAdvance, room};
    own->run.setRawFont(fixedFont);
    own->run.setGlyphIndexes(glyphs);
    own->run.setPositions(positions);
    ownTexts.insert(key, own);
    return *own;
}

const BusTrafficDelegate::Shared& BusTrafficDelegate::SharedText(const QModelIndex& index,
                                                                 const QStyleOptionViewItem& option,
                                                                 int room) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const QString key = QString::number(index.column()) + QLatin1Char(' ') + text;
    if (Shared* known = sharedTexts.object(key); known && known->room == room) return *known;
    const QFontMetrics& metrics = option.fontMetrics;
    const QString shown = metrics.horizontalAdvance(text) <= room
                              ? text
                              : metrics.elidedText(text, Qt::ElideRight, room);
    auto* shared = new Shared{QStaticText(shown), room};
    shared->text.setTextFormat(Qt::PlainText);
    shared->text.prepare(QTransform(), option.font);
    sharedTexts.insert(key, shared);
    return *shared;
}

void BusTrafficDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(option.rect, option.palette.highlight());
    const QRect room = option.rect.adjusted(Margin, 0, -Margin, 0);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const QColor colour = selected               ? option.palette.highlightedText().color()
                          : foreground.isValid() ? foreground.value<QColor>()
                                                 : option.palette.text().color();
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    painter->save();
    painter->setPen(colour);
    if (IsFixedPitch(index)) {
        const Own& own = FixedPitchText(index, room.width());
        const qreal height = fixedFont.ascent() + fixedFont.descent();
        painter->drawGlyphRun(QPointF(AlignedX(room, own.width, alignment),
                                      room.top() + (room.height() - height) / 2),
                              own.run);
    } else {
        const Shared& shared = SharedText(index, option, room.width());
        const QSizeF size = shared.text.size();
        painter->drawStaticText(QPointF(AlignedX(room, size.width(), alignment),
                                        room.top() + (room.height() - size.height()) / 2),
                                shared.text);
    }
    painter->restore();
}

bool BusTrafficDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || event->type() != QEvent::ToolTip ||
        index.column() != BusTrafficModel::BytesColumn)
        return TableCells::ShowWholeTextTip(event, view, option, index);
    const QString hex = index.data(Qt::DisplayRole).toString();
    if (hex.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(event->globalPos(), HexLines(hex), view, option.rect);
    }
    return true;
}
