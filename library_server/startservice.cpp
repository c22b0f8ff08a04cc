#include "startservice.h"

#include "api/opencomicbudget.h"
#include "api/sessioncomic.h"
#include "http/tessaryhttpsessionstore.h"

#include "db/recordmetatypes.h"
#include "http/httplistener.h"
#include "http/tessaryhttpserver.h"
#include "library/librariesupdatecoordinator.h"
#include "library/tessarylibraries.h"
#include "log/logger.h"
#include "server/requestmapper.h"
#include "server/runningbanner.h"
#include "server/serverstartup.h"
#include "server/tessarylocalserver.h"
#include "util/programstartup.h"
#include "util/stopsignalwatcher.h"
#include "util/translations.h"

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#include <optional>

int start(QCoreApplication &app, QCommandLineParser &parser, const QStringList &firstPositionalArguments,
          QSettings *settings, QTextStream &out)
{
    // Only the command itself counts; further words are ignored.
    Q_UNUSED(firstPositionalArguments);
    parser.clearPositionalArguments();
    parser.addPositionalArgument(QStringLiteral("start"),
                                 QCoreApplication::translate("TessaryLibraryServer", "Start TessaryLibraryServer"),
                                 QString());
    parser.process(app);

    const QString logFilePath = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/tessarylibrary.log");

    Tessary::Logger &logger = Tessary::Logger::instance();
    std::optional<Tessary::LogLevel> level;
    if (!Tessary::requestedLogLevel(parser, QStringLiteral("loglevel"), &level))
        parser.showHelp(1);
    Tessary::startProgramLogging(logFilePath, level.value_or(Tessary::LogLevel::Info));

    QTranslator libraryTranslator;
    QTranslator viewerTranslator;
    // The system's language: the server has no language setting.
    if (loadTranslator(&libraryTranslator, QStringLiteral("tessarylibrary"), QString()))
        QCoreApplication::installTranslator(&libraryTranslator);
    if (loadTranslator(&viewerTranslator, QStringLiteral("tessary"), QString()))
        QCoreApplication::installTranslator(&viewerTranslator);

    registerLibraryRecordMetaTypes();

    QLOG_INFO() << "TessaryLibraryServer attempting to start";
    printStartupStatus();

    if (TessaryLocalServer::isRunning()) {
        QLOG_WARN() << "another instance of TessaryLibrary is running";
        logger.shutDownLoggerThread();
        return 0;
    }
    QLOG_INFO() << "TessaryLibrary starting";

    quint16 temporaryPort = 0;
    if (parser.isSet(QStringLiteral("port"))) {
        const QString text = parser.value(QStringLiteral("port"));
        bool ok = false;
        const int port = text.toInt(&ok, 10);
        if (!ok || port < 1 || port > 65535) {
            out << "Error: " << text << " is not a valid port" << Qt::endl;
            logger.shutDownLoggerThread();
            parser.showHelp(1);
        }
        temporaryPort = quint16(port);
    }

    // Mebibytes of pages that the comics open for clients may hold; 0 or
    // less, or no number, keeps the default.
    const qint64 budgetMiB = settings->value(OpenComicBudget::settingsKey()).toLongLong();
    if (budgetMiB > 0)
        OpenComicBudget::instance().setLimitBytes(budgetMiB * 1024 * 1024);

    // Made before the HTTP server, whose update routes are handed it, and
    // deleted after it; its schedule starts once the servers run.
    TessaryLibraries libraries;
    auto *coordinator = new LibrariesUpdateCoordinator(settings, &libraries, [] { return true; });

    // Caught from before the server listens, which is when a caller can
    // first tell it has started: a stop then waits in the watcher until the
    // event loop runs.
    std::optional<StopSignalWatcher> stopSignals(std::in_place);
    auto *httpServer = new TessaryHttpServer(
            [coordinator](QObject *parent) -> HttpRequestHandler * { return new RequestMapper(coordinator, parent); });
    httpServer->start(temporaryPort);
    if (!httpServer->isListening()) {
        QLOG_ERROR().noquote() << "Unable to start HTTP server:"
                               << (httpServer->listener() ? httpServer->listener()->errorString() : QString());
        delete httpServer;
        delete coordinator;
        logger.shutDownLoggerThread();
        return 1;
    }

    printRunningBanner(*httpServer);
    recoverInterruptedRestores();
    auto *localServer = new TessaryLocalServer();

    QObject::connect(coordinator, &LibrariesUpdateCoordinator::updateStarted,
                     [] { QLOG_INFO() << "Starting libraries update"; });
    QObject::connect(coordinator, &LibrariesUpdateCoordinator::updateEnded,
                     [] { QLOG_INFO() << "Done updating libraries"; });
    coordinator->startSchedule();
    if (settings->value(QStringLiteral("UPDATE_LIBRARIES_AT_STARTUP"), false).toBool())
        coordinator->updateLibraries();

    const int code = app.exec();
    stopSignals.reset();
    QLOG_INFO() << "TessaryLibrary closed with exit code :" << code;

    // The update first, so that no library is left locked mid-update, then
    // the servers, whose handlers may still use the coordinator.
    coordinator->withdrawFromRequests();
    coordinator->stop();
    coordinator->waitForTask();
    delete httpServer; // stops it first
    // The clients' comics end before the program does: their threads may
    // still be extracting.
    TessaryHttpSessionStore::setCurrent(nullptr);
    waitForSessionComics(5000);
    localServer->close();
    delete localServer;
    delete coordinator;
    logger.shutDownLoggerThread();
    return code;
}
