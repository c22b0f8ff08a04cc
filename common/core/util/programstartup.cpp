#include "util/programstartup.h"

#include "log/logdestinations.h"
#include "log/qtmessagetolog.h"
#include "util/systeminfo.h"
#include "util/translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QTranslator>

namespace Tessary {

void prepareProgramProcess()
{
    qInstallMessageHandler(qtMessageToLog);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QImageReader::setAllocationLimit(0);
    if (!qEnvironmentVariableIsSet("QT_D3D_NO_FLIP"))
        qputenv("QT_D3D_NO_FLIP", "1");
#ifdef Q_OS_UNIX
    // With TZ unset, every local-time conversion in the C library (the zip
    // reader's entry times, Qt's local dates) takes the library's one zone
    // lock and stats /etc/localtime again: a scan's threads queued on it.
    // Naming the same file reads it once; Qt takes this value as the system
    // zone too. A zone changed while the program runs is seen at its next
    // start.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

void prepareProgramNames(const QString &applicationName, PluginFolder pluginFolder)
{
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));

    if (pluginFolder == PluginFolder::Create)
        createUserImagePluginFolder();
    QCoreApplication::addLibraryPath(
            QFileInfo(QDir(sharedDataFolderPath()).filePath(QStringLiteral("plugins"))).absoluteFilePath());
}

void createUserImagePluginFolder()
{
    QDir().mkpath(userImagePluginFolderPath());
}

bool requestedLogLevel(const QCommandLineParser &parser, const QString &option, std::optional<LogLevel> *level)
{
    level->reset();
    if (!parser.isSet(option))
        return true;
    LogLevel parsed = LogLevel::Trace;
    if (!parseLogLevel(parser.value(option), &parsed))
        return false;
    *level = parsed;
    return true;
}

void startProgramLogging(const QString &logFilePath, LogLevel level)
{
    QDir().mkpath(QFileInfo(logFilePath).absolutePath());
    Logger::instance().setLoggingLevel(level);
    attachStandardLogDestinations(logFilePath);
}

bool installProgramTranslator(const QString &prefix, const QString &languageCode)
{
    // One a process, living as long as it: the widgets ask it for their texts.
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    const bool loaded = loadTranslator(&translator, prefix, languageCode);
    QCoreApplication::installTranslator(&translator);
    return loaded;
}

} // namespace Tessary
