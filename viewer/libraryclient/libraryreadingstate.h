#pragma once

#include "db/comicdb.h"
#include "util/libraryid.h"

#include <optional>

namespace Tessary {

// The reading state of a library comic stored in the library's database by
// the viewer itself, for when no library program answers on the local socket
// (the library manager was closed before the viewer): by the library's own
// rule, the one its local server stores by (ViewerStateWrite), the next
// comic marked when nextComicId is given. The library's folder comes from
// the library programs' list (installLibraryProgramsList).
//
// Blocks the calling thread: a library that another program holds is tried
// again for up to ten seconds. False when the state was not stored (logged).
bool storeReadingStateInLibrary(LibraryId libraryId, const ComicDB &comic, std::optional<quint64> nextComicId);

} // namespace Tessary
