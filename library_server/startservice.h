#pragma once

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QTextStream>

// The command "start": serves the libraries (HTTP server, local socket
// server, scheduled updates) until the event loop ends, which SIGINT and
// SIGTERM also bring about; returns the program's exit code. settings has
// the group "libraryConfig" entered. Logs to the console and to
// "tessarylibrary.log" in the application's local data folder.
int start(QCoreApplication &app, QCommandLineParser &parser, const QStringList &firstPositionalArguments,
          QSettings *settings, QTextStream &out);
