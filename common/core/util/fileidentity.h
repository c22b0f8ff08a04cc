#pragma once

#include <QtGlobal>

#include <optional>

#include <sys/types.h>

struct stat;

// What tells one state of a file from another: a file replaced by a rename
// has another inode, one written in place another time or size.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modifiedNs = 0;
    qint64 size = 0;

    static FileIdentity of(const struct stat &info);
    // The identity of an open file; none when it cannot be asked or is no
    // regular file.
    static std::optional<FileIdentity> ofOpenFile(int descriptor);
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};
