/*
 * Styles a new label owned by `parent` by editing copies of its palette and font and setting them
 * back.
 */
#include "app/view_title.h"

QLabel* MakeViewTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("ViewTitle"));
    // Without auto-fill the label paints no Window colour, so the highlight background would not
    // show.
    title->setAutoFillBackground(true);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setContentsMargins(8, 4, 8, 4);
    return title;
}
