#pragma once

#include <QStringList>

class QComboBox;

// Pick-only lists whose entries can be far longer than the box: the dropped-down
// list is as wide as its longest entry, and the chosen entry is there whole as
// tooltip and status-bar text.
namespace ChoiceLists {

// Replaces the entries without telling anyone and selects the first, if any.
void Fill(QComboBox* list, const QStringList& entries);

// The chosen entry's whole text as tooltip and status tip (empty without a choice).
void ShowWholeChoice(QComboBox* list);

}  // namespace ChoiceLists
