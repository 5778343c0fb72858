/*
 * Sizes a label once and sets its text and colour only when they differ from what it already
 * shows.
 */
#include "app/steady_label.h"

#include <QLabel>

namespace SteadyLabel {

void FixSize(QLabel* label, int width, int lines) {
    const QFontMetrics metrics = label->fontMetrics();
    // The height for n lines is one line's height, plus n-1 line spacings, plus the margin on both
    // sides. Two lines of height 15 and spacing 17 with no margin give 32.
    label->setFixedSize(
        width, metrics.height() + (lines - 1) * metrics.lineSpacing() + 2 * label->margin());
    // Painting its own background, it is repainted without what lies under it.
    label->setAutoFillBackground(true);
}

void SetText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

void SetColour(QLabel* label, const QColor& colour) {
    // The colour is stored in WindowText, so the label is first made to draw with that role.
    if (label->foregroundRole() != QPalette::WindowText)
        label->setForegroundRole(QPalette::WindowText);
    if (label->palette().color(QPalette::WindowText) == colour) return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace SteadyLabel
