#pragma once

#include "link/link_counters.h"

#include <QLabel>
#include <QWidget>

// The link counters as the communication view shows them: requests, replies,
// errors and the status text in its colour.
class TFrame_Pocitadlo : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_Pocitadlo(QWidget* parent = nullptr);

    void ShowCounts(const TPocitadloCounts& counts);

private:
    QLabel* Label_Tx;
    QLabel* Label_Rx;
    QLabel* Label_Error;
    QLabel* Lb_CommStatus;
};

// Shows the status text in its colour (the window text colour where the status has
// none of its own), wherever the label sits: in a tool bar, too, whose labels
// would otherwise paint in the button text colour.
void ShowLinkStatus(QLabel* label, const TPocitadloCounts& counts);
