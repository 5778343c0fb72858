#pragma once

#include "link/link_counters.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

// The link counters as the communication view shows them: requests, replies,
// errors and the status text in its colour.
class TFrame_Pocitadlo : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_Pocitadlo(QWidget* parent = nullptr);

    // The counts change at every request and reply, ten and more times a second:
    // they are shown at most every CountsPaceMs, the latest at the end of each
    // pause, which the eye cannot tell from every change. A new status shows at once.
    static constexpr int CountsPaceMs = 250;
    void ShowCounts(const TPocitadloCounts& counts);

private:
    void Show(const TPocitadloCounts& counts);

    TPocitadloCounts waiting;
    QTimer pace;
    QElapsedTimer sinceShown;
    quint8 shownStatus = StatusNone;
    QString shownStatusText;
    QLabel* Label_Tx;
    QLabel* Label_Rx;
    QLabel* Label_Error;
    QLabel* Lb_CommStatus;
};

// Shows the status text in its colour (the window text colour where the status has
// none of its own), wherever the label sits: in a tool bar, too, whose labels
// would otherwise paint in the button text colour.
void ShowLinkStatus(QLabel* label, const TPocitadloCounts& counts);
