#pragma once

#include <QMessageBox>
#include <QString>

// The console's message boxes: each wide enough for its title, so that a window
// manager shows the title whole, and with EnOcean IDs and EEPs never broken
// across lines at their hyphens.
namespace MessageBox {

// A box to show or to fill in further; the caller runs it.
void Fit(QMessageBox& box);
// The text as shown: the hyphens inside IDs ("FF-FF-FF-01") and EEPs ("A5-02-05")
// do not break a line.
QString KeepIdsWhole(const QString& text);

}  // namespace MessageBox
