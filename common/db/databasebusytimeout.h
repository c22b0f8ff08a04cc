#pragma once

// How long a statement on a connection that DataBaseManagement opened waits
// for another connection's lock before it fails with "database is locked".
namespace DatabaseBusyTimeout {

inline constexpr int defaultMs = 2000;

// What connections opened from now on get.
int currentMs();

// For tests of the locked paths only, which would otherwise wait the full
// time-out at every blocked write: connections opened from now on, on any
// thread, wait milliseconds instead; a negative value restores the default.
// The programs never call it.
void setForTesting(int milliseconds);

} // namespace DatabaseBusyTimeout
