/*
 * Builds a file's identity from its stat data, with the modification time in nanoseconds.
 */
#include "util/fileidentity.h"

#include <sys/stat.h>

FileIdentity FileIdentity::of(const struct stat &info)
{
    // Widened before the multiplication; 2 s and 5 ns give 2000000005.
    return { info.st_dev, info.st_ino, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
             qint64(info.st_size) };
}

std::optional<FileIdentity> FileIdentity::ofOpenFile(int descriptor)
{
    struct stat info
    { };
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return of(info);
}
