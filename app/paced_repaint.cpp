#include "app/paced_repaint.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>

PacedRepaint::PacedRepaint(QAbstractItemView* table, int pace)
    : QObject(table), view(table), paceMs(pace) {
    resume.setSingleShot(true);
    connect(&resume, &QTimer::timeout, this, &PacedRepaint::Resume);
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &PacedRepaint::Changed);
    connect(model, &QAbstractItemModel::dataChanged, this, &PacedRepaint::Changed);
}

void PacedRepaint::Changed() {
    if (resume.isActive() || !view->isVisible()) return;
    if (sincePainted.isValid() && sincePainted.elapsed() < paceMs) {
        view->viewport()->setUpdatesEnabled(false);
        resume.start(paceMs - static_cast<int>(sincePainted.elapsed()));
        return;
    }
    sincePainted.start();
}

// Updates enabled again repaint the rows' area as it now is. Only the viewport's
// are held: held on the whole view, they would repaint its frame, header and
// scroll bars and the page under them too.
void PacedRepaint::Resume() {
    view->viewport()->setUpdatesEnabled(true);
    sincePainted.start();
}
