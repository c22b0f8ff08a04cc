#include "viewerstartup.h"

#include "log/logdestinations.h"
#include "log/qtmessagetolog.h"
#include "util/systeminfo.h"
#include "util/translations.h"

#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/programtheme.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themerepository.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

namespace Tessary {

namespace {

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
    qInstallMessageHandler(qtMessageToLog);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QImageReader::setAllocationLimit(0);
    if (!qEnvironmentVariableIsSet("QT_D3D_NO_FLIP"))
        qputenv("QT_D3D_NO_FLIP", "1");
}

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
    QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));

    QDir().mkpath(userImagePluginFolderPath());
    QCoreApplication::addLibraryPath(
            QFileInfo(QDir(sharedDataFolderPath()).filePath(QStringLiteral("plugins"))).absoluteFilePath());

    // The configuration's defaults are the viewer's: follow the system with
    // "builtin/light", "builtin/dark" and "builtin/classic".
    auto *appearance = new AppearanceConfiguration(viewerSettingsFilePath(), qApp);
    appearance->load();

    // Lives until the process ends, as the theme manager that reads it does.
    static ThemeRepository repository(programBuiltinThemesFolder(),
                                      viewerDataFolderPath() + QStringLiteral("/themes/user"),
                                      programThemeTargetApp());
    repository.loadBuiltinThemes();
    repository.loadUserThemes();
    registerThemeMetaType();
    startThemeManager(appearance, &repository);

    if (QIcon::hasThemeIcon(QStringLiteral("Tessary")))
        QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("Tessary")));
}

void setUpViewerCommandLine(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(loglevelOption,
                                        QCoreApplication::translate(
                                                "main", "Set log level. Valid values: trace, info, debug, warn, error."),
                                        loglevelOption, QStringLiteral("warning")));
    parser.addPositionalArgument(QStringLiteral("[File|Directory]"),
                                 QCoreApplication::translate("main", "File or directory to open."));
    for (const QString &name : { comicIdOption, libraryIdOption, readingListIdOption, readingListEntryIdOption }) {
        QCommandLineOption option(name, QString(), name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

bool requestedLogLevel(const QCommandLineParser &parser, std::optional<LogLevel> *level)
{
    level->reset();
    if (!parser.isSet(loglevelOption))
        return true;
    LogLevel parsed = LogLevel::Trace;
    if (!parseLogLevel(parser.value(loglevelOption), &parsed))
        return false;
    *level = parsed;
    return true;
}

void startViewerLogging(std::optional<LogLevel> level)
{
    QDir().mkpath(viewerDataFolderPath());
    Logger &logger = Logger::instance();
    logger.setLoggingLevel(level.value_or(LogLevel::Trace));
    attachStandardLogDestinations(viewerLogFilePath());
}

void installViewerTranslator()
{
    static QTranslator translator;
    const QSettings settings(viewerSettingsFilePath(), QSettings::IniFormat);
    const QString language = settings.value(QStringLiteral("UI_LANGUAGE")).toString().trimmed();
    QCoreApplication::removeTranslator(&translator);
    loadTranslator(&translator, QStringLiteral("tessary"), language);
    QCoreApplication::installTranslator(&translator);
}

ViewerOpenRequest viewerOpenRequest(const QCommandLineParser &parser)
{
    ViewerOpenRequest request;
    const QStringList positional = parser.positionalArguments();
    const bool fromLibrary = parser.isSet(comicIdOption) && parser.isSet(libraryIdOption);
    if (positional.isEmpty())
        return request;

    request.path = positional.first();
    if (!fromLibrary) {
        request.kind = ViewerOpenRequest::Kind::Path;
        return request;
    }

    request.kind = ViewerOpenRequest::Kind::LibraryComic;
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
    if (exitCode == archiveLibraryMissingExitCode)
        QMessageBox::critical(nullptr, QCoreApplication::translate("main", "7z lib not found"),
                              QCoreApplication::translate("main", "unable to load 7z lib from ./utils"));
}

} // namespace Tessary
