/*
 * Paints the traffic table's cells. The time and bytes columns are drawn as glyph runs in the
 * system fixed font. They are cut by counting characters against one advance, which the
 * constructor measures, and cached per frame and column. Other columns go to PlainTextDelegate's
 * drawing. The bytes column's tooltip is the whole hex text, broken into lines of 16 bytes. Help
 * events on other columns, and events that are not tooltips, go to the shared whole-text tip.
 */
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

constexpr int BytesPerTipLine = 16;
constexpr int CharsPerByte = 3;  // "0A "
constexpr QChar Ellipsis(0x2026);

bool IsFixedPitch(const QModelIndex& index) {
    return index.column() == BusTrafficModel::TimeColumn ||
           index.column() == BusTrafficModel::BytesColumn;
}

// Steps 48 characters at a time (16 bytes of 3 characters each) and keeps 47 of them, which leaves
// out each chunk's last character, the space after its 16th byte in the "0A " layout.
QString HexLines(const QString& hex) {
    QString lines;
    const int perLine = BytesPerTipLine * CharsPerByte;
    for (qsizetype at = 0; at < hex.size(); at += perLine) {
        if (!lines.isEmpty()) lines += QLatin1Char('\n');
        lines += hex.mid(at, perLine - 1);
    }
    return lines;
}

}  // namespace

BusTrafficDelegate::BusTrafficDelegate(QObject* parent)
    : PlainTextDelegate(parent),
      fixedFont(QRawFont::fromFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))),
      fixedAdvance(std::max<qreal>(fixedFont.averageCharWidth(), 1)) {
    const QList<quint32> zero = fixedFont.glyphIndexesForString(QStringLiteral("0"));
    if (!zero.isEmpty()) {
        const QList<QPointF> advance = fixedFont.advancesForGlyphIndexes(zero);
        // The advance of the glyph "0" is used instead when the font gives a positive one.
        if (!advance.isEmpty() && advance.front().x() > 0) fixedAdvance = advance.front().x();
    }
}

// In a fixed-pitch font every character takes the same advance: the text is cut
// by counting and placed by multiplying, glyph indexes straight from the font.
const BusTrafficDelegate::Own& BusTrafficDelegate::FixedPitchText(const QModelIndex& index,
                                                                  int room) const {
    // Unique per cell as long as the column is below ColumnCount: frame 7, column 4 gives 7 * 5 +
    // 4 = 39.
    const qint64 key =
        index.data(BusTrafficModel::FrameNumberRole).toLongLong() * BusTrafficModel::ColumnCount +
        index.column();
    // A cached run is reused only for the same width; after a column resize it is built again.
    if (Own* known = ownTexts.object(key); known && known->room == room) return *known;
    QString text = index.data(Qt::DisplayRole).toString();
    // With room 100 and an advance of 7, fits is 14. A 20-character text becomes its first 13
    // characters plus the ellipsis, which is 14 glyphs.
    const auto fits = static_cast<qsizetype>(room / fixedAdvance);
    // Clamped at 0, so a cell narrower than one character shows the ellipsis alone.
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
    // The cache takes ownership of own and may delete older entries to stay within 2048.
    ownTexts.insert(key, own);
    return *own;
}

void BusTrafficDelegate::DrawText(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index, const QRect& room,
                                  Qt::Alignment alignment) const {
    if (!IsFixedPitch(index)) {
        PlainTextDelegate::DrawText(painter, option, index, room, alignment);
        return;
    }
    const Own& own = FixedPitchText(index, room.width());
    const qreal height = fixedFont.ascent() + fixedFont.descent();
    // Centred vertically: a cell 22 high and a font 16 high put the text's top 3 pixels below the
    // cell's top.
    painter->drawGlyphRun(
        QPointF(AlignedX(room, own.width, alignment), room.top() + (room.height() - height) / 2),
        own.run);
}

bool BusTrafficDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                   const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The answer of the shared tip is returned as it stands; the base delegate is not asked here.
    if (!event || event->type() != QEvent::ToolTip ||
        index.column() != BusTrafficModel::BytesColumn)
        return TableCells::ShowWholeTextTip(event, view, option, index);
    const QString hex = index.data(Qt::DisplayRole).toString();
    // An empty frame hides any tip still showing and ignores the event, yet reports it taken.
    if (hex.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        // A bytes cell always gets this tip when it has text, even when the text fits the cell.
        QToolTip::showText(event->globalPos(), HexLines(hex), view, option.rect);
    }
    return true;
}
