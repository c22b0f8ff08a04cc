#pragma once

#include <QDateTime>

#include <functional>

// The local time that backup and damaged-copy names are stamped with and that
// the backup skip and prune rules measure ages against. A test may put a
// clock of its own in place; an empty function puts the system clock back.
namespace LifecycleClock {

QDateTime currentDateTime();
void setCurrentDateTimeForTesting(std::function<QDateTime()> now);

} // namespace LifecycleClock
