#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QTextStream>

// The command line of TessaryLibraryServer: global options, the command
// table and the dispatch of one command.
namespace ConsoleCommands {

// Registers the description, help and version options, the "command"
// positional argument and the global options.
void setUpParser(QCommandLineParser &parser, const QString &settingsFilePath);

// Runs the command the parser found (after the first parse) and returns the
// program's exit code. Help and usage errors end the process from inside the
// parser. settings has the group "libraryConfig" entered.
int dispatch(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out);

} // namespace ConsoleCommands

// The command handlers; each returns the command's exit code.
int createLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings);
int updateLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings);
int addLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings);
int removeLibraryCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings);
int listLibrariesCommand(QCoreApplication &app, QCommandLineParser &parser, QTextStream &out);
int setPortCommand(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out);
