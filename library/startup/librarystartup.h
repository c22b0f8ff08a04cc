#pragma once

#include "log/logger.h"

#include <QString>

#include <optional>

class QCommandLineParser;
class QSettings;

namespace Tessary {

// The steps of the library manager's start-up that main() runs in order,
// each a function of its own so that the tests run the code the program does.

// Once the application exists: its names and version ("TessaryLibrary",
// "Tessary", "10.5.1"), the image plug-in folders, the themes.
void prepareLibraryApplication();

// The application's local data folder L; "TessaryLibrary.ini" and
// "tessarylibrary.log" in it.
QString libraryManagerDataFolderPath();
QString libraryManagerSettingsFilePath();
QString libraryManagerLogFilePath();

// Makes sure L exists and sends the log to the console, then to
// "tessarylibrary.log" (1 MiB, two old files kept), at error: the command
// line may lower the level later.
void startLibraryLogging();

// The interface language of libraryConfig/UI_LANGUAGE on the process-wide
// translator ("tessarylibrary" files); true when a file was loaded.
bool installLibraryTranslator();

// The record types that travel through queued connections ("ComicDB" first
// of all) and the list of libraries the database layer finds libraries by id
// through.
void prepareLibraryDatabaseAccess();

// The help, version and "loglevel" options.
void setUpLibraryCommandLine(QCommandLineParser &parser);

// The level "loglevel" asks for: nullopt when it was not given. False when
// its value is not one of the five words (exact case).
bool requestedLibraryLogLevel(const QCommandLineParser &parser, std::optional<LogLevel> *level);

// Writes the block from "---------- System & configuration ----------" to
// its closing line at info: versions, system, archive and QR support, the
// server switch and every library with its database verdict. The databases
// are probed even when info lines are not written.
void logSystemAndConfiguration();

} // namespace Tessary
