#pragma once

#include "library/tessarylibraries.h"

#include <QList>

#include <optional>

// The user's list of libraries as the server's request threads see it: read
// from the settings file once and kept in memory, read again when the file
// changes (its identity, size or modification time), so a library added or
// removed by the other library program or the console is seen on the next
// request. The settings file's folder is watched (inotify): while nothing in
// it changed, a call costs one look at the watch's queue; after a change, or
// where no watch can be kept, a stat of the file, and a read only when the
// file itself changed. A file whose list cannot be read leaves the list last
// read in force and is reported once, as a warning.
//
// Any thread may call it; the list is shared and guarded here.
class LibraryListCache
{
public:
    // The libraries in stored order (reads the settings file when it changed).
    static QList<LibraryEntry> libraries();
    // The library with that id; none when no library has it or its path is
    // empty.
    static std::optional<LibraryEntry> byId(int libraryId);
};
