#pragma once

#include <cerrno>
#include <sys/file.h>

// flock(2) asked again when a signal interrupts the wait, so that a blocking
// lock is not taken for refused just because the process was signalled.
inline int flockRetrying(int fd, int operation)
{
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}
