/*
 * Keeps the lock time-out for new connections in one process-wide atomic, readable and changeable
 * from any thread.
 */
#include "db/databasebusytimeout.h"

#include <atomic>

namespace {

std::atomic<int> busyTimeoutMs { DatabaseBusyTimeout::defaultMs };

} // namespace

int DatabaseBusyTimeout::currentMs()
{
    return busyTimeoutMs.load();
}

void DatabaseBusyTimeout::setForTesting(int milliseconds)
{
    busyTimeoutMs.store(milliseconds < 0 ? defaultMs : milliseconds);
}
