#include "consolecommands.h"

#include <QCommandLineOption>

namespace ConsoleCommands {

void setUpParser(QCommandLineParser &parser, const QString &settingsFilePath)
{
    parser.setApplicationDescription(
            QCoreApplication::translate("TessaryLibraryServer",
                                        "\nTessaryLibraryServer is the headless (no GUI) version of TessaryLibrary.\n\n"
                                        "This application supports persistent settings. To set them up, edit this "
                                        "file: %1\nTo learn about the available settings, please check the "
                                        "documentation at %2")
                    .arg(settingsFilePath, QStringLiteral("README.md (section \"Settings\")")));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QCoreApplication::translate("TessaryLibraryServer", "The command to execute."),
                                 QString());
    parser.addOption({ QStringLiteral("loglevel"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Set log level. Valid values: trace, info, debug, warn, error."),
                       QStringLiteral("loglevel"), QStringLiteral("info") });
    parser.addOption({ QStringLiteral("port"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Set server port (temporary). Valid values: 1-65535"),
                       QStringLiteral("port") });
    parser.addOption({ QStringLiteral("system-info"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Prints detailed information about the system environment, "
                                                   "including OS version, hardware specifications, and available "
                                                   "resources.") });
    parser.addOption({ QStringLiteral("update-library"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Run a full library update after restoring a backup.") });
    parser.addOption({ QStringLiteral("allow-invalid-current"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Allow restore when the current library database is invalid.") });
    parser.addOption({ QStringLiteral("remove-stale-lock"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Attempt maintenance lock recovery. Use only after checking no "
                                                   "maintenance operation is running on any computer.") });
}

int dispatch(QCoreApplication &app, QCommandLineParser &parser, QSettings *, QTextStream &)
{
    // No command matched (or none was given): process() shows the help for
    // --help and reports unknown options; otherwise the usage is wrong.
    parser.process(app);
    parser.showHelp(1);
}

} // namespace ConsoleCommands
