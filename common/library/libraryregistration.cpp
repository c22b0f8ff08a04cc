#include "library/libraryregistration.h"

#include "library/tessarylibraries.h"

namespace LibraryRegistration {

Result add(TessaryLibraries &libraries, const QString &name, const QString &path, bool keepListedEntry,
           int lockTimeoutMs)
{
    LibrariesListLock listLock;
    if (!listLock.lock(lockTimeoutMs))
        return { Outcome::ListLocked, {} };
    // Another program may have added the name or the folder since the caller
    // last read the list.
    libraries.load();
    if (keepListedEntry && libraries.nameOfFolder(path) == name)
        return { Outcome::AlreadyListed, {} };
    if (libraries.contains(name))
        return { Outcome::NameTaken, {} };
    // One folder under two names would be one library (one id file, one UUID)
    // that every update of all libraries scans twice.
    const QString holder = libraries.nameOfFolder(path);
    if (!holder.isEmpty())
        return { Outcome::FolderTaken, holder };
    libraries.addLibrary(name, path);
    if (!libraries.save())
        return { Outcome::NotSaved, {} };
    return { Outcome::Added, {} };
}

} // namespace LibraryRegistration
