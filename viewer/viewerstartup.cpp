/*
 * Sets up the viewer's process, names, themes, logging and interface language, mostly by passing
 * viewer-specific names and paths to shared program helpers. The settings and log paths both
 * derive from one data folder. The command line is handled in two steps: the options are
 * registered on a parser, and once it has parsed the arguments they are turned into a log level
 * and an open request.
 */
#include "viewerstartup.h"

#include "libraryclient/libraryprogramslist.h"
#include "util/programstartup.h"

#include "gui/dialogs/archivelibrarymissing.h"
#include "gui/themes/programthemestartup.h"

#include <QCommandLineParser>
#include <QSettings>
#include <QStandardPaths>

namespace Tessary {

namespace {

// Each name is used both to register its option and to read it back, so the two cannot drift
// apart.
const QString loglevelOption = QStringLiteral("loglevel");
const QString comicIdOption = QStringLiteral("comicId");
const QString libraryIdOption = QStringLiteral("libraryId");
const QString readingListIdOption = QStringLiteral("readingListId");
const QString readingListEntryIdOption = QStringLiteral("readingListEntryId");

// Ids the library manager passes; text that is no number reads as 0 and the
// library then finds no comic.
quint64 idValue(const QCommandLineParser &parser, const QString &option)
{
    return parser.value(option).toULongLong(nullptr, 10);
}

} // namespace

void prepareViewerProcess()
{
    prepareProgramProcess();
}

// Qt builds this location from the application's names, so the path is only right once those are
// set.
QString viewerDataFolderPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString viewerSettingsFilePath()
{
    return viewerDataFolderPath() + QStringLiteral("/Tessary.ini");
}

QString viewerLogFilePath()
{
    return viewerDataFolderPath() + QStringLiteral("/tessary.log");
}

void prepareViewerApplication()
{
    // Must come first, because the settings and data paths passed to the themes below depend on
    // the names.
    prepareProgramNames(QStringLiteral("Tessary"));
    installLibraryProgramsList();

    startProgramThemes(viewerSettingsFilePath(), viewerDataFolderPath());
}

void setUpViewerCommandLine(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(
            loglevelOption,
            QCoreApplication::translate("main", "Set log level. Valid values: trace, info, debug, warn, error."),
            loglevelOption, QStringLiteral("warning")));
    parser.addPositionalArgument(QStringLiteral("[File|Directory]"),
                                 QCoreApplication::translate("main", "File or directory to open."));
    for (const QString &name : { comicIdOption, libraryIdOption, readingListIdOption, readingListEntryIdOption }) {
        // The third argument names a value, which makes the option take one; without it the ids
        // could not be read.
        QCommandLineOption option(name, QString(), name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

bool requestedLogLevel(const QCommandLineParser &parser, std::optional<LogLevel> *level)
{
    // Qualified and with three arguments, the call reaches the shared overload that takes the
    // option's name, not this function again.
    return Tessary::requestedLogLevel(parser, loglevelOption, level);
}

void startViewerLogging(std::optional<LogLevel> level)
{
    startProgramLogging(viewerLogFilePath(), level.value_or(LogLevel::Trace));
}

void installViewerTranslator()
{
    const QSettings settings(viewerSettingsFilePath(), QSettings::IniFormat);
    installProgramTranslator(QStringLiteral("tessary"), settings.value(QStringLiteral("UI_LANGUAGE")).toString());
}

// Expects a parser set up by setUpViewerCommandLine that has already parsed the arguments.
ViewerOpenRequest viewerOpenRequest(const QCommandLineParser &parser)
{
    ViewerOpenRequest request;
    const QStringList positional = parser.positionalArguments();
    const bool fromLibrary = parser.isSet(comicIdOption) && parser.isSet(libraryIdOption);
    // Without a path the request stays at Kind::Nothing, even when both library ids are given.
    if (positional.isEmpty())
        return request;

    request.path = positional.first();
    if (!fromLibrary) {
        request.kind = ViewerOpenRequest::Kind::Path;
        return request;
    }

    request.kind = ViewerOpenRequest::Kind::LibraryComic;
    // The entry id is optional: with readingListId 5 and no readingListEntryId, the source gets id
    // 5 and entry 0, since a missing value reads as empty text.
    if (parser.isSet(readingListIdOption)) {
        request.source.kind = OpenComicSource::readingList;
        request.source.sourceId = idValue(parser, readingListIdOption);
        request.source.entryId = idValue(parser, readingListEntryIdOption);
    } else {
        // The library manager's id of a folder source.
        request.source.kind = 0;
        request.source.sourceId = 33;
        request.source.entryId = 0;
    }
    request.libraryId = idValue(parser, libraryIdOption);
    request.comicId = idValue(parser, comicIdOption);
    return request;
}

void reportViewerExitCode(int exitCode)
{
    reportArchiveLibraryExitCode(exitCode);
}

} // namespace Tessary
