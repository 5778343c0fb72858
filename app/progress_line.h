#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// The progress text of the status bar and the communication page. The read cycle
// replaces its routine texts several times a second; a write's confirmation
// ("Data sent. ...") stays long enough to be read before they take over again.
class ProgressLine : public QObject {
public:
    static constexpr int ConfirmationHoldMs = 3000;

    explicit ProgressLine(std::function<void(const QString&)> show, int holdMs = ConfirmationHoldMs,
                          QObject* parent = nullptr);

    // A text of the read cycle: shown at once, or when a confirmation's time is up.
    void ShowRoutine(const QString& text);
    // A write job's text: shown at once, and kept for the hold time.
    void ShowConfirmation(const QString& text);
    // Nothing to show: the link closed. At once, whatever is held.
    void Clear();

private:
    void HoldEnded();

    std::function<void(const QString&)> show;
    QTimer hold;
    QString waitingRoutine;
    bool routineWaits = false;
};
