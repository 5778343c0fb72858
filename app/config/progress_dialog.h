#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

struct TMessage;

// The progress of a loaded configuration being written to the gateway: each
// acknowledged write's text and percentage, then "Configuration loaded.".
class TdlgProgress : public QDialog {
    Q_OBJECT
public:
    explicit TdlgProgress(QWidget* parent = nullptr);

    void ShowProgress(const TMessage& job, int percent);

private:
    QLabel* Lb_Info;
    QProgressBar* Gauge1;
    QPushButton* iBtn_OK;
    QTimer* Timer1;
};
