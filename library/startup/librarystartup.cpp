/*
 * Holds the start-up steps of the library program: names and themes, logging, translation,
 * database access, command line and a report of the system written to the log. The settings and
 * log files both lie in the one data folder, and the steps that read settings open the same INI
 * file and group. The program names are prepared before a path is first asked for here.
 */
#include "librarystartup.h"

#include "db/dbhelper.h"
#include "db/recordmetatypes.h"
#include "library/librarylistsource.h"
#include "server/serverstartup.h"
#include "util/programstartup.h"

#include "gui/themes/programthemestartup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>

namespace Tessary {

namespace {

// Shared by the code that declares the option and the code that reads it back, so that both use
// the same name.
const QString loglevelOption = QStringLiteral("loglevel");
const QString configGroup = QStringLiteral("libraryConfig");

} // namespace

QString libraryManagerDataFolderPath()
{
    // Qt builds this location from the organization and application names, so a call made before
    // they are set gives a different folder.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString libraryManagerSettingsFilePath()
{
    return libraryManagerDataFolderPath() + QStringLiteral("/TessaryLibrary.ini");
}

QString libraryManagerLogFilePath()
{
    return libraryManagerDataFolderPath() + QStringLiteral("/tessarylibrary.log");
}

void prepareLibraryApplication()
{
    prepareProgramNames(QStringLiteral("TessaryLibrary"));
    // The version option added in setUpLibraryCommandLine() prints this value, so it must be set
    // before the parser handles the arguments.
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARY_VERSION));
    startProgramThemes(libraryManagerSettingsFilePath(), libraryManagerDataFolderPath());
}

void startLibraryLogging()
{
    startProgramLogging(libraryManagerLogFilePath(), LogLevel::Error);
}

bool installLibraryTranslator()
{
    QSettings settings(libraryManagerSettingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(configGroup);
    // A missing key yields an empty string, which is passed on as the language.
    return installProgramTranslator(QStringLiteral("tessarylibrary"),
                                    settings.value(QStringLiteral("UI_LANGUAGE")).toString());
}

void prepareLibraryDatabaseAccess()
{
    registerLibraryRecordMetaTypes();
    DBHelper::registerMetaTypes();
    installLibraryListForDatabaseAccess();
}

void setUpLibraryCommandLine(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    // The last argument names the option's value. Being non-empty, it makes the parser expect one,
    // as in "--loglevel debug"; without it the option would be a plain switch.
    parser.addOption(QCommandLineOption(
            loglevelOption,
            QCoreApplication::translate("main", "Set log level. Valid values: trace, info, debug, warn, error."),
            loglevelOption));
}

bool requestedLibraryLogLevel(const QCommandLineParser &parser, std::optional<LogLevel> *level)
{
    return requestedLogLevel(parser, loglevelOption, level);
}

void logSystemAndConfiguration()
{
    QLOG_INFO() << "---------- System & configuration ----------";
    QLOG_INFO() << "Tessary version:" << TESSARY_VERSION;
    QLOG_INFO() << "Qt version:" << qVersion();
    QLOG_INFO() << "OS:" << QSysInfo::prettyProductName() << "Version: " << QSysInfo::productVersion();
    QLOG_INFO() << "Kernel:" << QSysInfo::kernelType() << QSysInfo::kernelVersion()
                << "Architecture:" << QSysInfo::currentCpuArchitecture() << "ABI:" << QSysInfo::buildAbi();
    // The archive readers and the QR encoder are linked in: there is no
    // file to look for, and nothing can be missing.
    QLOG_INFO() << "7z : found";
    QLOG_INFO() << "qrencode : found";

    QSettings settings(libraryManagerSettingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(configGroup);
    // A settings file without this key counts as enabled. The value is only reported here; nothing
    // is started or stopped.
    const bool serverOn = settings.value(QStringLiteral("SERVER_ON"), true).toBool();
    QLOG_INFO() << (serverOn ? "server : enabled" : "server : disabled");

    // Probed whatever the level: the check is part of the start-up, not of
    // the log.
    const QList<LibraryStatusLine> libraries = librariesStatus();
    QLOG_INFO() << "Libraries: ";
    // Each library gives two log lines, its description and then its verdict; an empty list leaves
    // just the heading.
    for (const LibraryStatusLine &library : libraries) {
        QLOG_INFO() << "    " << library.description;
        QLOG_INFO() << "     > STATUS: " << library.verdict;
    }
    QLOG_INFO() << "--------------------------------------------";
}

} // namespace Tessary
