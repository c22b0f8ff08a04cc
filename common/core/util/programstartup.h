#pragma once

#include "log/logger.h"

#include <QString>

#include <optional>

class QCommandLineParser;

namespace Tessary {

// The start-up steps the three programs share, in the order they run them.

// Before the application object exists: Qt's messages into the logger,
// pass-through DPI rounding, no limit on decoded image size, QT_D3D_NO_FLIP
// when unset, and on Unix TZ naming the system's zone file when unset.
void prepareProgramProcess();

// Once the application object exists: the application's name under the
// organisation "Tessary", the user's image plug-in folder made (unless
// told not to yet: createUserImagePluginFolder() then makes it) and the
// shared "plugins" folder added to the library paths.
enum class PluginFolder { Create, Later };
void prepareProgramNames(const QString &applicationName, PluginFolder pluginFolder = PluginFolder::Create);
void createUserImagePluginFolder();

// The level the option asks for: nullopt when it was not given. False when
// its value is not one of the five words (exact case); callers show their
// help and end with 1, since bad usage is no success.
bool requestedLogLevel(const QCommandLineParser &parser, const QString &option, std::optional<LogLevel> *level);

// Makes sure the log file's folder exists, sets the level and sends the log
// to the console, then to the file (1 MiB, two old files kept).
void startProgramLogging(const QString &logFilePath, LogLevel level);

// Loads the translation for the language code (blank: the system's) into the
// program's one translator and installs it, loaded or not, after removing it
// first (so a second call replaces the first). True when a file was loaded.
bool installProgramTranslator(const QString &prefix, const QString &languageCode);

} // namespace Tessary
