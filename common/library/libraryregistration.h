#pragma once

#include "library/librarieslistlock.h"

#include <QString>

class TessaryLibraries;

// Adding one library to the shared list of libraries, as the library manager
// and the console both do it: under the list's lock, into the list read
// afresh, refusing a name or a folder another entry has, saved before the
// lock goes. The id file gets its UUID as TessaryLibraries::addLibrary gives
// it. Each caller tells its user about a refusal in its own words; this only
// says which one it was. Touches the disk.
namespace LibraryRegistration {

enum class Outcome {
    Added,
    // A recreation found its entry still there and kept it; nothing was saved.
    AlreadyListed,
    ListLocked,
    NameTaken,
    FolderTaken,
    NotSaved,
};

struct Result
{
    Outcome outcome = Outcome::ListLocked;
    // The library the folder is listed as, when the folder was taken.
    QString folderHolder;
};

// libraries is loaded again under the lock and holds the list as it was
// saved, or the unsaved addition on NotSaved. keepListedEntry: an entry of
// this name for this folder is the library itself, created again, and stays.
Result add(TessaryLibraries &libraries, const QString &name, const QString &path, bool keepListedEntry = false,
           int lockTimeoutMs = LibrariesListLock::defaultTimeoutMs);

} // namespace LibraryRegistration
