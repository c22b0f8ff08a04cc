/*
 * Turns the server's command line into one call of a command function and its exit code. One
 * static table describes the commands and their arguments for the help, a second maps command
 * names to handlers, and dispatch() needs a name to be in both. The order matters: setUpParser()
 * registers the options, the caller parses once, and dispatch() picks the handler by the first
 * positional argument. Every handler but the one for "start" then goes through commandArguments(),
 * which declares that command's own arguments and processes the line a second time. The library
 * commands work through a ConsoleUILibraryCreator made for that one call.
 */
#include "consolecommands.h"

#include "consoleuilibrarycreator.h"
#include "library/tessarylibraries.h"
#include "maintenancecommands.h"
#include "startservice.h"

#include <QCommandLineOption>

#include <functional>

namespace {

// Has to equal the literal in the QT_TRANSLATE_NOOP entries below: a lookup under another context
// finds no translation and gives back the English text.
const char *const context = "TessaryLibraryServer";

// Translates the texts that the table holds only as marked source strings. The lookup happens at
// each use, so a translator installed after the table was built still takes effect.
QString tr(const char *text)
{
    return QCoreApplication::translate(context, text);
}

// One positional argument of a command. The members point to string literals and own nothing; the
// description is untranslated and has to go through tr() before it is shown.
struct Argument
{
    const char *name;
    const char *description;
    // The form shown in the usage line, with its quotes or angle brackets. It is for display only
    // and does not affect parsing.
    const char *syntax;
};

// A command as the help shows it. What it runs is kept apart, in handlers(), under the same name.
struct Command
{
    const char *name;
    const char *description;
    // In the order in which they are typed. The size is the exact count that commandArguments()
    // demands, and the command functions read the values by index, so reordering an entry means
    // changing its function too.
    QList<Argument> arguments;
};

// Every command, in dispatch order.
const QList<Command> &commands()
{
    // Built on the first call and kept until the program ends, so the pointers that findCommand()
    // returns stay valid.
    static const QList<Command> table {
        { "start", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Start TessaryLibraryServer"), {} },
        { "create-library",
          QT_TRANSLATE_NOOP("TessaryLibraryServer",
                            "Creates a library named \"name\" in the specified destination <path>"),
          { { "name", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Library name"), "\"name\"" },
            { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the folder where the library will be created"),
              "<path>" } } },
        { "update-library",
          QT_TRANSLATE_NOOP("TessaryLibraryServer", "Updates an existing library at <path>"),
          { { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the library to be updated"), "<path>" } } },
        { "repair-library",
          QT_TRANSLATE_NOOP("TessaryLibraryServer",
                            "Repairs missing covers and incomplete comic information in an existing library at <path>"),
          { { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the library to repair"), "<path>" } } },
        { "backup-library",
          QT_TRANSLATE_NOOP("TessaryLibraryServer", "Creates a manual database backup"),
          { { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the library"), "<path>" },
            { "destination", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Destination .tdb file"), "<destination>" } } },
        { "list-backups",
          QT_TRANSLATE_NOOP("TessaryLibraryServer", "Lists managed database backups newest first"),
          { { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the library"), "<path>" } } },
        { "restore-library",
          QT_TRANSLATE_NOOP("TessaryLibraryServer", "Restores a library database backup"),
          { { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the library"), "<path>" },
            { "backup", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Backup .tdb file"), "<backup>" } } },
        { "repair-library-db",
          QT_TRANSLATE_NOOP("TessaryLibraryServer", "Tries to repair a damaged library database"),
          { { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the library"), "<path>" } } },
        { "add-library",
          QT_TRANSLATE_NOOP("TessaryLibraryServer",
                            "Adds an exiting library named \"name\" at the specified origin <path>"),
          { { "name", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Library name"), "\"name\"" },
            { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the folder where the library is"),
              "<path>" } } },
        { "remove-library",
          QT_TRANSLATE_NOOP("TessaryLibraryServer", "Removes a library named \"name\" from the list of libraries"),
          { { "name", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Library name"), "\"name\"" } } },
        { "list-libraries", QT_TRANSLATE_NOOP("TessaryLibraryServer", "List all available libraries"), {} },
        { "set-port",
          QT_TRANSLATE_NOOP("TessaryLibraryServer", "Set server port (persistent)."),
          { { "port", QT_TRANSLATE_NOOP("TessaryLibraryServer", "1-65535"), "<port>" } } },
        { "rescan-xml-info",
          QT_TRANSLATE_NOOP("TessaryLibraryServer",
                            "Rescans all the files from an existing library at <path> and imports any missing tags "
                            "from legacy ComicInfo.xml."),
          { { "path", QT_TRANSLATE_NOOP("TessaryLibraryServer", "Path to the library to scan"), "<path>" } } },
    };
    return table;
}

// Case-sensitive search by the exact name; null when there is no such command, which includes the
// empty name that dispatch() passes when no command was typed. The result points into the static
// table and is not the caller's to delete.
const Command *findCommand(const QString &name)
{
    for (const Command &command : commands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// Registers the command and its own arguments, processes the command line
// (help and parse errors end the process here) and returns the positional
// arguments; with checkCount a wrong number of them shows the command's help
// and ends the process with 1.
QStringList commandArguments(QCoreApplication &app, QCommandLineParser &parser, const char *name,
                             bool checkCount = true)
{
    // The name has to be one from the table. Q_ASSERT checks this only in builds where assertions
    // are enabled, and the lines below use the pointer without another test.
    const Command *command = findCommand(QLatin1String(name));
    Q_ASSERT(command);
    // Drops the general "command" entry that setUpParser() added, so that the usage line names
    // this command and its arguments instead. The registered options stay.
    parser.clearPositionalArguments();
    // The command's own name is the first positional argument, which is why it is counted below
    // and why the values start at index 1.
    parser.addPositionalArgument(QLatin1String(command->name), tr(command->description), QString());
    for (const Argument &argument : command->arguments)
        parser.addPositionalArgument(QLatin1String(argument.name), tr(argument.description),
                                     QLatin1String(argument.syntax));
    // The second pass over the command line, made only now that the definitions are in place, so
    // that --help describes this command and not the general usage.
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();
    // With two arguments, create-library accepts exactly 1 + 2 = 3 positional words; a forgotten
    // path gives 2 and a stray word gives 4, and both end in the help. Callers that keep the check
    // can therefore index up to their last argument without testing the size.
    if (checkCount && arguments.size() != 1 + command->arguments.size())
        parser.showHelp(1);
    return arguments;
}

// The option takes no value, so its presence alone counts. The name has to match the one
// registered in setUpParser().
bool removeStaleLockRequested(const QCommandLineParser &parser)
{
    return parser.isSet(QStringLiteral("remove-stale-lock"));
}

using Handler = std::function<int(QCoreApplication &, QCommandLineParser &, QSettings *, QTextStream &)>;

// The handler of each command that this program carries out. A command of
// the table without a handler here is not available: it falls through to the
// help with exit code 1.
const QHash<QString, Handler> &handlers()
{
    // The lambdas bring functions with different parameter lists to the one Handler signature; a
    // parameter that a command does not need is left unnamed.
    static const QHash<QString, Handler> table {
        { QStringLiteral("start"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out) {
              // The one entry that declares and counts no arguments here: it passes on the
              // positional list of the caller's parse, with "start" itself still at index 0.
              return start(app, parser, parser.positionalArguments(), settings, out);
          } },
        { QStringLiteral("create-library"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &) {
              // Calls commandArguments() inside the function and not here, because the function
              // needs the list that it returns.
              return createLibraryCommand(app, parser, settings);
          } },
        { QStringLiteral("update-library"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &) {
              return updateLibraryCommand(app, parser, settings);
          } },
        { QStringLiteral("repair-library"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &) {
              // Called for its effect, with the list ignored: --help, an unknown option or a wrong
              // number of arguments ends the process here, before the repair begins. The command
              // function then gets the parser already processed.
              commandArguments(app, parser, "repair-library");
              return repairLibraryCommand(app, parser, settings);
          } },
        { QStringLiteral("backup-library"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *, QTextStream &out) {
              commandArguments(app, parser, "backup-library");
              return backupLibraryCommand(app, parser, out);
          } },
        { QStringLiteral("list-backups"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *, QTextStream &out) {
              commandArguments(app, parser, "list-backups");
              return listBackupsCommand(app, parser, out);
          } },
        { QStringLiteral("restore-library"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out) {
              // Needs both the library path and the backup file, so a call with only one of them
              // stops here with the help.
              commandArguments(app, parser, "restore-library");
              return restoreLibraryCommand(app, parser, settings, out);
          } },
        { QStringLiteral("repair-library-db"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *, QTextStream &out) {
              commandArguments(app, parser, "repair-library-db");
              return repairLibraryDbCommand(app, parser, out);
          } },
        { QStringLiteral("add-library"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &) {
              return addLibraryCommand(app, parser, settings);
          } },
        { QStringLiteral("remove-library"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &) {
              return removeLibraryCommand(app, parser, settings);
          } },
        { QStringLiteral("list-libraries"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *, QTextStream &out) {
              return listLibrariesCommand(app, parser, out);
          } },
        { QStringLiteral("set-port"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out) {
              return setPortCommand(app, parser, settings, out);
          } },
        { QStringLiteral("rescan-xml-info"),
          [](QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &) {
              commandArguments(app, parser, "rescan-xml-info");
              return rescanXmlInfoCommand(app, parser, settings);
          } },
    };
    return table;
}

} // namespace

namespace ConsoleCommands {

// Has to run before the first parse, since an option that is not yet registered would be reported
// as unknown.
void setUpParser(QCommandLineParser &parser, const QString &settingsFilePath)
{
    // Both markers are filled by one arg() call with two strings. Chained calls would search the
    // inserted path as well, so a settings path that itself contains "%2" would be altered.
    parser.setApplicationDescription(
            QCoreApplication::translate("TessaryLibraryServer",
                                        "\nTessaryLibraryServer is the headless (no GUI) version of TessaryLibrary.\n\n"
                                        "This application supports persistent settings. To set them up, edit this "
                                        "file: %1\nTo learn about the available settings, please check the "
                                        "documentation at %2")
                    .arg(settingsFilePath, QStringLiteral("README.md (section \"Settings\")")));
    parser.addHelpOption();
    parser.addVersionOption();
    // Shown only in the general help, as commandArguments() replaces it. The names are typed by
    // hand inside a translated text, so a command added to the table has to be added here too.
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QCoreApplication::translate("TessaryLibraryServer",
                                                             "The command to execute. [start, create-library, "
                                                             "update-library, repair-library, backup-library, "
                                                             "list-backups, restore-library, repair-library-db, "
                                                             "add-library, remove-library, list-libraries, set-port, "
                                                             "rescan-xml-info]"),
                                 QString());
    // Without the option, value() gives "info" while isSet() stays false. The parser does not
    // compare the value with the listed levels.
    parser.addOption({ QStringLiteral("loglevel"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Set log level. Valid values: trace, info, debug, warn, error."),
                       QStringLiteral("loglevel"), QStringLiteral("info") });
    // Has no default, so value() is empty when the option is absent, and the parser does not check
    // the range. Unlike the set-port command, it is not meant to outlast the run.
    parser.addOption(
            { QStringLiteral("port"),
              QCoreApplication::translate("TessaryLibraryServer", "Set server port (temporary). Valid values: 1-65535"),
              QStringLiteral("port") });
    parser.addOption({ QStringLiteral("system-info"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Prints detailed information about the system environment, "
                                                   "including OS version, hardware specifications, and available "
                                                   "resources.") });
    // Shares its name with the update-library command without a clash: options are recognised by
    // their dashes, commands by their position.
    parser.addOption({ QStringLiteral("update-library"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Run a full library update after restoring a backup.") });
    parser.addOption({ QStringLiteral("allow-invalid-current"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Allow restore when the current library database is invalid.") });
    // Read through removeStaleLockRequested() by create-library and update-library, which pass it
    // on to their ConsoleUILibraryCreator.
    parser.addOption({ QStringLiteral("remove-stale-lock"),
                       QCoreApplication::translate("TessaryLibraryServer",
                                                   "Attempt maintenance lock recovery. Use only after checking no "
                                                   "maintenance operation is running on any computer.") });
}

int dispatch(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out)
{
    // Only the first word selects the command; the words after it are left for the handler to
    // check.
    const QStringList positional = parser.positionalArguments();
    const QString command = positional.isEmpty() ? QString() : positional.constFirst();
    // Testing the table first guarantees that commandArguments() will find the entry when the
    // handler asks for it by the same name.
    if (findCommand(command)) {
        const auto handler = handlers().constFind(command);
        if (handler != handlers().cend())
            return handler.value()(app, parser, settings, out);
    }
    // No command matched (or none was given): process() shows the help for
    // --help and reports unknown options; otherwise the usage is wrong.
    parser.process(app);
    // Ends the process with exit code 1 and does not return, so the function needs no return
    // statement here.
    parser.showHelp(1);
}

} // namespace ConsoleCommands

// The creator prints the reason for a failure itself, so only success or failure is turned into 0
// or 1 here.
int createLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings)
{
    const QStringList arguments = commandArguments(app, parser, "create-library");
    ConsoleUILibraryCreator creator(settings);
    // Index 0 holds "create-library", index 1 the name and index 2 the path.
    return creator.createLibrary(arguments.at(1), arguments.at(2), removeStaleLockRequested(parser)) ? 0 : 1;
}

// The library is given by its path alone; no name is needed, because an update does not touch the
// list of libraries.
int updateLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings)
{
    const QStringList arguments = commandArguments(app, parser, "update-library");
    ConsoleUILibraryCreator creator(settings);
    return creator.updateLibrary(arguments.at(1), removeStaleLockRequested(parser)) ? 0 : 1;
}

// Passes no stale-lock request: adding an existing library starts no worker, so there is no scan
// to prepare for.
int addLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings)
{
    const QStringList arguments = commandArguments(app, parser, "add-library");
    ConsoleUILibraryCreator creator(settings);
    return creator.addExistingLibrary(arguments.at(1), arguments.at(2)) ? 0 : 1;
}

// The opposite of adding takes only the name, since that is the key under which the list holds a
// library.
int removeLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings)
{
    const QStringList arguments = commandArguments(app, parser, "remove-library");
    ConsoleUILibraryCreator creator(settings);
    return creator.removeLibrary(arguments.at(1)) ? 0 : 1;
}

int listLibrariesCommand(QCoreApplication &app, QCommandLineParser &parser, QTextStream &out)
{
    // The count is not checked, so "list-libraries extra" still prints the list, while --help and
    // unknown options end the process as usual.
    commandArguments(app, parser, "list-libraries", false);
    TessaryLibraries libraries;
    libraries.load();
    const QStringList names = libraries.getNames();
    // An empty list prints nothing, and the exit code is still 0.
    for (const QString &name : names)
        out << name << " : " << libraries.getPath(name) << Qt::endl;
    return 0;
}

int setPortCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out)
{
    const QStringList arguments = commandArguments(app, parser, "set-port");
    bool ok = false;
    // Text that is not a decimal number, such as "abc" or "0x50", clears ok. Numbers like 0 or
    // 70000 convert well and are caught by the range test instead.
    const int port = arguments.at(1).toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535) {
        out << "Invalid server port" << Qt::endl;
        // Does not return, so no refused port reaches the settings below.
        parser.showHelp(1);
    }
    // An object of its own, without the group of the library settings.
    QSettings listenerSettings(settings->fileName(), QSettings::IniFormat);
    // Written through settings, the key would land under its open group as
    // "libraryConfig/listener/port". The parsed number is stored and not the typed text, so "080"
    // is saved as "80".
    listenerSettings.setValue(QStringLiteral("listener/port"), QString::number(port));
    // The port held aside for a run with a temporary port would otherwise
    // come back over this one at the next ordinary start.
    listenerSettings.remove(QStringLiteral("listener/cachedPort"));
    // Writes the file now. Left to the destructor, a failure would come too late to be reported or
    // to change the exit code.
    listenerSettings.sync();
    if (listenerSettings.status() != QSettings::NoError || !listenerSettings.isWritable()) {
        // The usage was right and only the saving failed, so this prints the file concerned and
        // returns 1 without showing the help.
        out << "Unable to save the server port to: " << settings->fileName() << Qt::endl;
        return 1;
    }
    return 0;
}
