#include "library/librarylistsource.h"

#include "db/dbhelper.h"
#include "library/librarylistcache.h"

namespace {

// The list as stored now, in list order (a stat of the settings file, a read
// when it changed).
QList<LibraryLocation> readLibraryList()
{
    const QList<LibraryEntry> libraries = LibraryListCache::libraries();
    QList<LibraryLocation> list;
    list.reserve(libraries.size());
    for (const LibraryEntry &library : libraries)
        list.append({ library.id, library.name, library.path, library.uuid });
    return list;
}

} // namespace

void installLibraryListForDatabaseAccess()
{
    DBHelper::setLibraryListSource(&readLibraryList);
}
