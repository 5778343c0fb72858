/*
 * Makes a parented button with an object name, and gives it tooltip and status tip only for a
 * non-empty hint.
 */
#include "app/named_button.h"

QPushButton* MakeNamedButton(const QString& name, const QString& caption, const QString& hint,
                             QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (!hint.isEmpty()) {
        button->setToolTip(hint);
        button->setStatusTip(hint);
    }
    return button;
}
