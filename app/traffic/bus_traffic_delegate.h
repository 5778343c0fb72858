#pragma once

#include "app/plain_text_delegate.h"

#include <QCache>
#include <QGlyphRun>
#include <QRawFont>

// Paints the traffic table's cells, cheaply enough for a line that brings a hundred
// frames a second. Times and bytes are in a fixed-pitch font and set glyph by glyph,
// with no text layout at all; the other texts repeat from frame to frame (direction,
// reply time, the decoded request) and are laid out once each. Bytes are cut at the
// cell's edge; their tooltip is the whole frame, 16 bytes a line.
class BusTrafficDelegate : public PlainTextDelegate {
    Q_OBJECT
public:
    explicit BusTrafficDelegate(QObject* parent = nullptr);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void DrawText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                  const QRect& room, Qt::Alignment alignment) const override;

private:
    struct Own {
        QGlyphRun run;
        qreal width;
        int room;
    };
    const Own& FixedPitchText(const QModelIndex& index, int room) const;

    QRawFont fixedFont;
    qreal fixedAdvance;
    mutable QCache<qint64, Own> ownTexts{2048};  // by frame and column
};
