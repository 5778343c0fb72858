/*
 * Fills a pick-only combo box and widens its drop-down list to the longest entry. The current
 * entry's whole text becomes the box's tooltip and status tip.
 */
#include "app/choice_lists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QSignalBlocker>

namespace ChoiceLists {

void Fill(QComboBox* list, const QStringList& entries) {
    // The blocker keeps clear, addItems and setCurrentIndex from emitting signals.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    int widest = 0;
    for (const QString& entry : entries)
        widest = std::max(widest, list->view()->fontMetrics().horizontalAdvance(entry));
    // Room for the frame on both sides, the scroll bar and 16 pixels. Widest text 300, frame 1 and
    // scroll bar 15 give 300 + 2 + 15 + 16 = 333 pixels.
    const int room =
        2 * list->view()->frameWidth() + list->view()->verticalScrollBar()->sizeHint().width() + 16;
    list->view()->setMinimumWidth(widest + room);
    ShowWholeChoice(list);
}

void ShowWholeChoice(QComboBox* list) {
    list->setToolTip(list->currentText());
    list->setStatusTip(list->currentText());
}

}  // namespace ChoiceLists
