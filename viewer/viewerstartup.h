#pragma once

#include "gui/dialogs/archivelibrarymissing.h"
#include "log/logger.h"
#include "protocol/localsocketprotocol.h"
#include "util/libraryid.h"

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

namespace Tessary {

// The steps of the viewer's start-up that main() runs in order, each a
// function of its own so that the tests run the same code the program does.

// Before the application exists: Qt messages into the logger, pass-through
// DPI rounding, no limit on decoded image size, QT_D3D_NO_FLIP.
void prepareViewerProcess();

// Once the application exists: its names, the image plug-in folders, the
// library programs' list of libraries for the database access, the
// appearance configuration and the theme repository handed to the theme
// manager (which builds the first theme), the window icon.
void prepareViewerApplication();

// The application's local data folder L; "Tessary.ini" and "tessary.log" in it.
QString viewerDataFolderPath();
QString viewerSettingsFilePath();
QString viewerLogFilePath();

// The help, version and loglevel options, the positional argument and the
// four options the library manager passes, hidden from the help.
void setUpViewerCommandLine(QCommandLineParser &parser);

// The level "loglevel" asks for: nullopt when it was not given. False when its
// value is not one of the five words (exact case).
bool requestedLogLevel(const QCommandLineParser &parser, std::optional<LogLevel> *level);

// Makes sure L exists and sends the log to the console, then to
// "tessary.log" (1 MiB, two old files kept), at trace unless level says
// otherwise.
void startViewerLogging(std::optional<LogLevel> level);

// The interface language of UI_LANGUAGE in the settings file, on the
// process-wide translator ("tessary" files).
void installViewerTranslator();

// What the command line asks to open.
struct ViewerOpenRequest
{
    enum class Kind { Nothing, Path, LibraryComic };

    Kind kind = Kind::Nothing;
    QString path; // the file or folder, or the library's root folder
    quint64 comicId = 0;
    LibraryId libraryId = 0;
    OpenComicSource source;
};

// Both library options with a path open a library comic; a path without
// both is a plain file or folder; arguments after the first are ignored.
ViewerOpenRequest viewerOpenRequest(const QCommandLineParser &parser);

// After the event loop: the archive library's failure (exit code 700) told
// to the user.
void reportViewerExitCode(int exitCode);

} // namespace Tessary
