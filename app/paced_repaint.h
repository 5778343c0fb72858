#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QAbstractItemView;

// A row inserted at the top of a table moves every row under it, so each new row
// repaints the whole table. Rows that come one after another are painted together:
// the model takes each at once, and the view paints at most once per pace, in the
// state it has then.
class PacedRepaint : public QObject {
public:
    PacedRepaint(QAbstractItemView* view, int paceMs);

private:
    void Changed();
    void Resume();

    QAbstractItemView* view;
    int paceMs;
    QTimer resume;
    QElapsedTimer sincePainted;
};
