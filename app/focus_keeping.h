#pragma once

class QWidget;

// Enables or disables a control. A control that is disabled while it has the focus
// hands the focus to `heir`, a control on the same page, rather than to whatever
// follows it in the window's tab chain: there the tool bar's Disconnect would take
// the next Space.
void SetEnabledKeepingFocus(QWidget* control, bool enabled, QWidget* heir);
