#include "library/librarylistsource.h"

#include "db/dbhelper.h"
#include "library/tessarylibraries.h"

namespace {

// A fresh read of the settings on each call, in list order, on the calling thread.
QList<LibraryLocation> readLibraryList()
{
    TessaryLibraries libraries;
    libraries.load();
    QList<LibraryLocation> list;
    const QStringList names = libraries.getNames();
    list.reserve(names.size());
    for (const QString &name : names) {
        const int id = libraries.getId(name);
        list.append({id, name, libraries.getPath(id), libraries.getUuid(name)});
    }
    return list;
}

} // namespace

void installLibraryListForDatabaseAccess()
{
    DBHelper::setLibraryListSource(&readLibraryList);
}
