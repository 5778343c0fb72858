/*
 * Builds the counter panel and paces its updates. ShowCounts either draws a set of counts at once
 * through Show or holds it in `waiting` for the single-shot `pace` timer. Show draws it and
 * restarts `sinceShown`. A status whose code or text differs from the one last drawn is always
 * drawn at once, and any pending timer is stopped, so an older held set never overwrites it. Label
 * widths are fixed up front from the widest text each label can show.
 */
#include "app/comm/frame_pocitadlo.h"

#include "app/steady_label.h"
#include "link/modbus_rtu.h"

#include <QFontMetrics>
#include <QGridLayout>

#include <algorithm>

// StatusColor gives no value for a status without its own colour, and the label then takes its
// parent's window text colour, so the label must have a parent widget.
void ShowLinkStatus(QLabel* label, const TPocitadloCounts& counts) {
    SteadyLabel::SetText(label, counts.StatusText);
    const auto rgb = StatusColor(counts.Status);
    SteadyLabel::SetColour(
        label,
        rgb ? QColor::fromRgb(*rgb) : label->parentWidget()->palette().color(QPalette::WindowText));
}

namespace {

QLabel* CounterLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Laid out for the widest value, so the panel does not jump as counts grow; on
    // the page's own background, which a tab page paints lighter than a window's.
    SteadyLabel::FixSize(label,
                         label->fontMetrics().horizontalAdvance(QStringLiteral("Rx = 1000000000")));
    label->setAutoFillBackground(false);
    return label;
}

}  // namespace

TFrame_Pocitadlo::TFrame_Pocitadlo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Frame_Pocitadlo1"));
    setAccessibleName(tr("Link counters"));
    Label_Tx = CounterLabel(QStringLiteral("Label_Tx"), this);
    Label_Rx = CounterLabel(QStringLiteral("Label_Rx"), this);
    Label_Error = CounterLabel(QStringLiteral("Label_Error"), this);
    Lb_CommStatus = new QLabel(this);
    Lb_CommStatus->setObjectName(QStringLiteral("Lb_CountersStatus"));
    const QFontMetrics metrics = Lb_CommStatus->fontMetrics();
    // The status label is as wide as the longest text among the plain codes from StatusNone to
    // StatusException and every exception text, so a change of status never resizes the panel.
    int statusWidth = 0;
    for (quint8 code = StatusNone; code <= StatusException; ++code)
        statusWidth = std::max(statusWidth, metrics.horizontalAdvance(StatusText(code)));
    for (const ModbusRtu::ExceptionKind& kind : ModbusRtu::ExceptionKinds)
        statusWidth =
            std::max(statusWidth, metrics.horizontalAdvance(ExceptionStatusText(kind.Code)));
    SteadyLabel::FixSize(Lb_CommStatus, statusWidth);
    Lb_CommStatus->setAutoFillBackground(false);
    SteadyLabel::SetColour(Label_Rx, Qt::blue);
    SteadyLabel::SetColour(Label_Error, Qt::red);
    Label_Tx->setAccessibleDescription(tr("Requests sent"));
    Label_Rx->setAccessibleDescription(tr("Replies accepted"));
    Label_Error->setAccessibleDescription(tr("Errors"));
    Lb_CommStatus->setAccessibleDescription(tr("Link status"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label_Tx, 0, 0);
    layout->addWidget(Label_Error, 0, 1);
    layout->addWidget(Label_Rx, 1, 0);
    layout->addWidget(Lb_CommStatus, 2, 0, 1, 2);
    // Empty until the link has something to say.
    pace.setSingleShot(true);
    connect(&pace, &QTimer::timeout, this, [this] { Show(waiting); });
}

void TFrame_Pocitadlo::ShowCounts(const TPocitadloCounts& counts) {
    const bool newStatus = counts.Status != shownStatus || counts.StatusText != shownStatusText;
    // Example: counts that arrive 100 ms after the last draw, with the same status, are held and
    // the timer starts for 250 - 100 = 150 ms. A later arrival before then only replaces
    // `waiting`, so the latest set is drawn when the timer fires.
    if (newStatus || !sinceShown.isValid() || sinceShown.elapsed() >= CountsPaceMs) {
        pace.stop();
        Show(counts);
        return;
    }
    waiting = counts;
    if (!pace.isActive()) pace.start(CountsPaceMs - static_cast<int>(sinceShown.elapsed()));
}

void TFrame_Pocitadlo::Show(const TPocitadloCounts& counts) {
    // Restarting here makes every draw, whether from the timer or direct, begin a new pace period.
    sinceShown.start();
    shownStatus = counts.Status;
    shownStatusText = counts.StatusText;
    SteadyLabel::SetText(Label_Tx, QStringLiteral("Tx = %1").arg(counts.Tx));
    SteadyLabel::SetText(Label_Rx, QStringLiteral("Rx = %1").arg(counts.Rx));
    SteadyLabel::SetText(Label_Error, QStringLiteral("Err = %1").arg(counts.Err));
    ShowLinkStatus(Lb_CommStatus, counts);
}
