#pragma once

#include <QPushButton>

// A push button with its object name (for tests and tools) and, when there is
// one, its hint as tooltip and status-bar text.
QPushButton* MakeNamedButton(const QString& name, const QString& caption, const QString& hint,
                             QWidget* parent);
