#pragma once

#include <QColor>
#include <QString>

class QLabel;

// Labels whose text changes many times a second while the console polls: the
// counters, the link status and the progress text. A label of fixed size repaints
// itself alone when its text changes, where one that may grow lays out its whole
// window again; and a text or colour that did not change is not set again.
namespace SteadyLabel {

// Fixes the label at this width and the height of its lines, on a background of its own.
void FixSize(QLabel* label, int width, int lines = 1);
void SetText(QLabel* label, const QString& text);
void SetColour(QLabel* label, const QColor& colour);

}  // namespace SteadyLabel
