#include "consolecommands.h"

#include "comic/compressedarchive.h"
#include "db/dbhelper.h"
#include "db/recordmetatypes.h"
#include "library/librarylistsource.h"
#include "log/logger.h"
#include "util/programstartup.h"
#include "util/systeminfo.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

int main(int argc, char *argv[])
{
    Tessary::prepareProgramProcess();
    QCoreApplication app(argc, argv);
    // The library manager's name: both programs share its settings and log.
    // The plug-in folder only once a command runs: asking for the help, the
    // version or the system information leaves the home folder as it was.
    Tessary::prepareProgramNames(QStringLiteral("TessaryLibrary"), Tessary::PluginFolder::Later);

    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARY_VERSION "." TESSARY_BUILD_NUMBER));

    // Every command that opens a library by id (the API, the local socket
    // server, scheduled updates) finds it through this list.
    installLibraryListForDatabaseAccess();
    registerLibraryRecordMetaTypes();
    DBHelper::registerMetaTypes();

    QTextStream out(stdout);

    QTranslator translator;
    if (translator.load(QCoreApplication::applicationDirPath() + QStringLiteral("/languages/tessarylibrary_")
                        + QLocale::system().name()))
        QCoreApplication::installTranslator(&translator);

    const QString settingsFilePath = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".ini");

    QCommandLineParser parser;
    ConsoleCommands::setUpParser(parser, settingsFilePath);
    // process() comes later, per command, so that each command's help shows
    // its own arguments; this first parse only finds the command.
    (void)parser.parse(QCoreApplication::arguments());

    if (parser.isSet(QStringLiteral("version"))) {
        out << "TessaryLibraryServer " << TESSARY_VERSION << Qt::endl;
        return 0;
    }
    if (parser.isSet(QStringLiteral("system-info"))) {
        const QStringList lines = systemInfoText(CompressedArchive::backendVersion()).split(QLatin1Char('\n'));
        for (const QString &line : lines)
            out << line << Qt::endl;
        return 0;
    }

    if (!parser.isSet(QStringLiteral("help")))
        Tessary::createUserImagePluginFolder();

    QSettings settings(settingsFilePath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    const int code = ConsoleCommands::dispatch(app, parser, &settings, out);
    Tessary::Logger::instance().shutDownLoggerThread();
    return code;
}
