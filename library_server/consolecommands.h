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
// program's exit code.
int dispatch(QCoreApplication &app, QCommandLineParser &parser, QSettings *settings, QTextStream &out);

} // namespace ConsoleCommands
