#include "librarystartup.h"

#include "tray/trayiconcontroller.h"
#include "window/librarywindow.h"

#include "gui/dialogs/archivelibrarymissing.h"
#include "http/tessaryhttpserver.h"
#include "library/librariesupdatecoordinator.h"
#include "log/logger.h"
#include "server/requestmapper.h"
#include "server/tessarylocalserver.h"
#include "util/programstartup.h"
#include "util/stopsignalwatcher.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>

#include <optional>

int main(int argc, char *argv[])
{
    using namespace Tessary;

    prepareProgramProcess();
    QApplication app(argc, argv);
    prepareLibraryApplication();
    startLibraryLogging();
    installLibraryTranslator();
    prepareLibraryDatabaseAccess();

    QCommandLineParser parser;
    setUpLibraryCommandLine(parser);
    parser.process(app);
    std::optional<LogLevel> level;
    // Bad usage is not success: the help goes out with a failing code.
    if (!requestedLibraryLogLevel(parser, &level))
        parser.showHelp(1);
    Logger &logger = Logger::instance();
    if (level)
        logger.setLoggingLevel(*level);

    QLOG_INFO() << "TessaryLibrary attempting to start";
    logSystemAndConfiguration();

    if (TessaryLocalServer::isRunning()) {
        QLOG_WARN() << "another instance of TessaryLibrary is running";
        logger.shutDownLoggerThread();
        return 0;
    }
    QLOG_INFO() << "TessaryLibrary starting";

    QSettings settings(libraryManagerSettingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));

    // The update and maintenance routes answer through the window's
    // libraries-update coordinator, so the server starts once the window
    // exists.
    LibraryWindow *window = nullptr;
    auto *httpServer = new TessaryHttpServer(
            [&window](QObject *parent) { return new RequestMapper(window->librariesUpdateCoordinator(), parent); });
    auto *localServer = new TessaryLocalServer();
    window = new LibraryWindow(httpServer);
    // A stop from outside quits as the Quit command does, tray or not. It is
    // caught from before the server listens and the window shows: that is
    // when a caller can first tell the program has started, and a stop then
    // waits in the watcher until the event loop runs.
    std::optional<StopSignalWatcher> stopSignals(std::in_place, [window] { window->closeApp(); });
    if (settings.value(QStringLiteral("SERVER_ON"), true).toBool())
        httpServer->start();

    // The servers signal from their worker threads.
    QObject::connect(localServer, &TessaryLocalServer::comicUpdated, window, &LibraryWindow::updateViewsOnComicUpdate,
                     Qt::QueuedConnection);
    QObject::connect(httpServer, &TessaryHttpServer::comicUpdated, window,
                     &LibraryWindow::updateViewsOnComicUpdateWithId, Qt::QueuedConnection);
    QObject::connect(httpServer, &TessaryHttpServer::libraryContentChanged, window,
                     &LibraryWindow::updateViewsOnLibraryContentChanged, Qt::QueuedConnection);

    if (!windowStartsHidden(settings))
        window->show();

    app.installEventFilter(window);
    const int code = QApplication::exec();
    stopSignals.reset();

    QLOG_INFO() << "TessaryLibrary closed with exit code :" << code;
    reportArchiveLibraryExitCode(code);
    httpServer->stop();
    delete httpServer;
    localServer->close();
    delete localServer;
    delete window;
    logger.shutDownLoggerThread();
    return code;
}
