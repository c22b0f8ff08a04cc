#pragma once

#include "db/dbhelper.h"

#include <QList>
#include <QString>

namespace Tessary {

// The list of libraries as the library programs keep it: the key LIBRARIES
// of "TessaryLibrary.ini" in their local data folder, beside the viewer's own
// (both under the organisation's folder). The viewer only reads it, to find a
// library's folder by the id the library manager started it with.

// The library programs' settings file. Builds text only.
QString libraryProgramsSettingsFilePath();

// The libraries listed there now, in stored order; empty when the file or
// its list is missing or cannot be read. Reads the file, never writes it:
// the older stored form is read as it is, and left for the library programs
// to migrate.
QList<LibraryLocation> readLibraryProgramsList();

// Hands that list to the database access layer, whose functions that start
// from a library id read it on every call. The viewer calls it once at
// start-up.
void installLibraryProgramsList();

} // namespace Tessary
