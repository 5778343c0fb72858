/*
 * Widens message boxes so their titles fit, and swaps the hyphens inside hex IDs for non-breaking
 * ones.
 */
#include "app/message_box.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QSpacerItem>

namespace MessageBox {

namespace {

// The room a window manager's title bar keeps beside the title: icon and buttons.
constexpr int TitleBarControls = 160;

}  // namespace

QString KeepIdsWhole(const QString& text) {
    // Matches two hex digits followed by one or more "-XX" groups, such as "A5-02-05". A lone "FF"
    // is left alone.
    static const QRegularExpression id(QStringLiteral("\\b[0-9A-Fa-f]{2}(-[0-9A-Fa-f]{2})+\\b"));
    QString shown = text;
    auto match = id.globalMatch(text);
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        // Positions found in `text` stay valid in `shown` because each replacement swaps one
        // character for one.
        for (qsizetype i = found.capturedStart(); i < found.capturedEnd(); ++i)
            if (shown[i] == QLatin1Char('-')) shown[i] = QChar(0x2011);  // non-breaking hyphen
    }
    return shown;
}

void Fit(QMessageBox& box) {
    box.setText(KeepIdsWhole(box.text()));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    // The title is measured in bold, plus the room kept for the title bar's controls.
    const int width =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + TitleBarControls;
    // An empty spacer row spanning all columns, added below the last row, sets the box's minimum
    // width.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace MessageBox
