/*
 * Before a focused control is disabled, the focus goes to the heir if that heir is enabled, so the
 * control's disabling finds the focus already moved.
 */
#include "app/focus_keeping.h"

#include <QWidget>

void SetEnabledKeepingFocus(QWidget* control, bool enabled, QWidget* heir) {
    const bool focused = control->window()->focusWidget() == control;
    if (!enabled && focused && heir && heir->isEnabled()) heir->setFocus(Qt::OtherFocusReason);
    control->setEnabled(enabled);
}
