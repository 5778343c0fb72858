#pragma once

#include <QCache>
#include <QGlyphRun>
#include <QRawFont>
#include <QStaticText>
#include <QStyledItemDelegate>

// Paints the traffic table's cells as plain one-line text, cheaply enough for a
// line that brings a hundred frames a second. Times and bytes are in a fixed-pitch
// font and set glyph by glyph, with no text layout at all; the other texts repeat
// from frame to frame (direction, reply time, the decoded request) and are laid
// out once each. Bytes are cut at the cell's edge; their tooltip is the whole
// frame, 16 bytes a line.
class BusTrafficDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BusTrafficDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    struct Shared {
        QStaticText text;
        int room;  // the width it was cut for
    };
    struct Own {
        QGlyphRun run;
        qreal width;
        int room;
    };
    const Own& FixedPitchText(const QModelIndex& index, int room) const;
    const Shared& SharedText(const QModelIndex& index, const QStyleOptionViewItem& option,
                             int room) const;

    QRawFont fixedFont;
    qreal fixedAdvance;
    mutable QCache<qint64, Own> ownTexts{2048};         // by frame and column
    mutable QCache<QString, Shared> sharedTexts{1024};  // by column and text
};
