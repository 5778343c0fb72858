/*
 * Passes routine texts straight to the show callback unless a confirmation's single-shot hold is
 * running. During the hold only the latest routine text is kept, and it is shown when the hold
 * ends. Clear stops the hold and drops any waiting text.
 */
#include "app/progress_line.h"

ProgressLine::ProgressLine(std::function<void(const QString&)> showText, int holdMs,
                           QObject* parent)
    : QObject(parent), show(std::move(showText)) {
    hold.setSingleShot(true);
    hold.setInterval(holdMs);
    connect(&hold, &QTimer::timeout, this, &ProgressLine::HoldEnded);
}

void ProgressLine::ShowRoutine(const QString& text) {
    if (hold.isActive()) {
        waitingRoutine = text;
        routineWaits = true;
        return;
    }
    show(text);
}

void ProgressLine::ShowConfirmation(const QString& text) {
    routineWaits = false;
    // Starting the timer again lets a second confirmation reset the hold time.
    hold.start();
    show(text);
}

void ProgressLine::Clear() {
    hold.stop();
    routineWaits = false;
    show(QString());
}

void ProgressLine::HoldEnded() {
    if (!routineWaits) return;
    routineWaits = false;
    show(waitingRoutine);
}
