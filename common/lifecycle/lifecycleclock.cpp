/*
 * Hands out the current time from a replaceable function, called with the mutex held, so a test
 * clock must not call back here.
 */
#include "lifecycleclock.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex clockMutex;
std::function<QDateTime()> testClock;

} // namespace

QDateTime LifecycleClock::currentDateTime()
{
    QMutexLocker locker(&clockMutex);
    return testClock ? testClock() : QDateTime::currentDateTime();
}

void LifecycleClock::setCurrentDateTimeForTesting(std::function<QDateTime()> now)
{
    QMutexLocker locker(&clockMutex);
    testClock = std::move(now);
}
