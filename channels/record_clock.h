#pragma once

#include <QDateTime>

#include <functional>

// The wall clock the channel records read when they note the time of a telegram;
// tests put their own in its place.
namespace RecordClock {

QDateTime Now();
// The same clock in ms since the epoch, without the local time a QDateTime works out.
qint64 NowMs();
// An empty function restores the system clock.
void Set(std::function<QDateTime()> clock);

}  // namespace RecordClock
