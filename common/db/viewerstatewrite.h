#pragma once

#include "db/comicdb.h"
#include "db/dbhelper.h"

#include <QMutex>

#include <functional>
#include <optional>

// The viewer's reading state of one comic stored by the library's rule
// (DBHelper::updateViewerReadingState: its page, read and opened flags, last
// time opened, bookmarks and image settings, and the next comic marked), tried
// again while another connection holds the library. The library programs'
// local server stores what the viewer sends through it, and so does the
// viewer itself when no library program answers, so both follow one rule.
//
// Opens the library by id on the calling thread for every try, and waits on
// that thread between tries (50 ms at first, doubling up to a second).
namespace ViewerStateWrite {

// Asked after every try that met a locked library, before the wait: false
// gives up, and the result is then Locked.
using KeepTrying = std::function<bool()>;

// serialise, when given, is held around each try; whenStored runs under it
// right after the try that stored the state. Anything but a lock (an unknown
// library or comic, a damaged database) is returned at once: trying again
// would fail the same way.
DBHelper::StateWrite store(int libraryId, const ComicDB &comic, std::optional<quint64> nextComicId,
                           const KeepTrying &keepTrying, QMutex *serialise = nullptr,
                           const std::function<void()> &whenStored = {});

} // namespace ViewerStateWrite
