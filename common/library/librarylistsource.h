#pragma once

// Hands the user's list of libraries (TessaryLibraries) to the database access
// layer, whose functions that start from a library id look it up on every
// call (LibraryListCache: read again when the settings file changed).
// The access layer cannot name TessaryLibraries itself (this area builds on
// it), so every program that serves libraries calls this once at start-up,
// before any thread looks a library up by id.
void installLibraryListForDatabaseAccess();
