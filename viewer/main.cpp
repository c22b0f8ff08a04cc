#include "mainwindowviewer.h"
#include "viewerstartup.h"

#include "network/httpversionchecker.h"

#include "log/logger.h"
#include "util/stopsignalwatcher.h"

#include <QApplication>
#include <QCommandLineParser>

#include <optional>

int main(int argc, char **argv)
{
    using namespace Tessary;

    prepareViewerProcess();
    QApplication app(argc, argv);
    prepareViewerApplication();

    QCommandLineParser parser;
    setUpViewerCommandLine(parser);
    parser.process(app);

    std::optional<LogLevel> level;
    // Bad usage is not success: the help goes out with a failing code.
    if (!requestedLogLevel(parser, &level))
        parser.showHelp(1);
    startViewerLogging(level);
    installViewerTranslator();

    auto *window = new MainWindowViewer(HttpVersionChecker::defaultVersionFileUrl());
    // A stop from outside closes the window as the user does, so the reading
    // progress still reaches the library. It is caught from before the
    // window shows, which is when a caller can first tell the viewer has
    // started: a stop then waits in the watcher until an event loop runs.
    // That may be the loop of a box shown while opening the comic: the stop
    // then ends the box but not the application's loop, which has not
    // started yet, so it is remembered and that loop is not entered.
    bool stopRequested = false;
    std::optional<StopSignalWatcher> stopSignals(std::in_place, [window, &stopRequested] {
        stopRequested = true;
        window->close();
        QCoreApplication::exit(0);
    });
    const ViewerOpenRequest request = viewerOpenRequest(parser);
    switch (request.kind) {
    case ViewerOpenRequest::Kind::Nothing:
        break;
    case ViewerOpenRequest::Kind::Path:
        QLOG_INFO() << "Opening" << request.path;
        window->openComicFromPath(request.path);
        break;
    case ViewerOpenRequest::Kind::LibraryComic:
        QLOG_INFO() << "Opening comic" << request.comicId << "of library" << request.libraryId << "from"
                    << request.path;
        window->open(request.path, request.comicId, request.libraryId, request.source);
        break;
    }
    int exitCode = 0;
    if (stopRequested) {
        QLOG_DEBUG() << "Stopped while opening: the main window is not shown";
    } else {
        window->show();
        QLOG_DEBUG() << "Main window shown";
        exitCode = QApplication::exec();
    }
    stopSignals.reset();

    delete window;
    reportViewerExitCode(exitCode);
    Logger::instance().shutDownLoggerThread();
    Logger::instance().removeAllDestinations();
    return exitCode;
}
