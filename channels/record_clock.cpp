/*
 * Keeps one replaceable clock in a function-local static. Now and NowMs read that clock when one
 * is set and the system clock otherwise.
 */
#include "channels/record_clock.h"

namespace RecordClock {

namespace {

std::function<QDateTime()>& Current() {
    static std::function<QDateTime()> clock;
    return clock;
}

}  // namespace

QDateTime Now() { return Current() ? Current()() : QDateTime::currentDateTime(); }

qint64 NowMs() {
    return Current() ? Current()().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

void Set(std::function<QDateTime()> clock) { Current() = std::move(clock); }

}  // namespace RecordClock
