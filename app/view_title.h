#pragma once

#include <QLabel>

// The title bar of a view: white bold text on the highlight colour.
QLabel* MakeViewTitle(const QString& text, QWidget* parent);
