/*
 * Shows a configuration being written to the gateway. ShowProgress puts each job's text in the
 * label and its percentage on the bar; reaching 100 starts a one-second timer. When it fires, the
 * label reads "Configuration loaded." and the hidden OK button appears with focus, so the dialog
 * can only be accepted after that pause.
 */
#include "app/config/progress_dialog.h"

#include "gateway/message.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace std::chrono_literals;

TdlgProgress::TdlgProgress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgProgress"));
    setWindowTitle(tr("Loading configuration..."));
    Lb_Info = new QLabel(this);
    Lb_Info->setObjectName(QStringLiteral("Lb_Info"));
    Lb_Info->setMinimumWidth(360);
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    iBtn_OK = new QPushButton(tr("OK"), this);
    iBtn_OK->setObjectName(QStringLiteral("iBtn_OK"));
    iBtn_OK->hide();
    connect(iBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1s);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // Stopping at the first timeout makes the timer fire once per completed load, though it
        // repeats by default.
        Timer1->stop();
        Lb_Info->setText(tr("Configuration loaded."));
        iBtn_OK->show();
        iBtn_OK->setFocus();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(iBtn_OK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Lb_Info);
    layout->addWidget(Gauge1);
    layout->addLayout(buttons);
}

void TdlgProgress::ShowProgress(const TMessage& job, int percent) {
    Lb_Info->setText(job.Text);
    Gauge1->setValue(percent);
    // Only exactly 100 starts the timer; lower values just move the bar.
    if (percent == 100) Timer1->start();
}
