#pragma once

#include <QDeadlineTimer>
#include <QTest>

#include <chrono>

// Runs the event loop until the condition holds or the time is up; answers
// whether it holds.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}
