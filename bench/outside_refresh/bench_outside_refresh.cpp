// A reading app syncing progress while the library window shows a folder of
// 2,000 comics in the classic view: 50 PATCHes, one comic each, through the
// window's own HTTP server, wired to the window as the program wires it. The
// window folds the reports that come close together into one refresh.
// Printed: the longest time the GUI thread did not answer (a 5 ms timer's
// lateness), beside the same timer's lateness on an idle window in the same
// run; when the views showed the last change, counted from the last reply;
// and, as the reference, what one refresh per report (the full reloads each
// report used to cost) would have held the window for. Targets: no stall
// over 100 ms, the last change shown within 1 s. Also printed: the window's
// construction split into its parts, all of which run before the first
// paint. Needs a display (xvfb-run -a).

#include "benchsupport.h"
#include "benchtiming.h"
#include "benchwindow.h"
#include "support/windowwait.h"

#include "context/librarycontext.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "http/tessaryhttpserver.h"
#include "library/tessarylibraries.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "models/outsidechangequeue.h"
#include "navigation/tessarynavigationcontroller.h"
#include "server/requestmapper.h"
#include "window/librarywindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using Bench::out;

namespace {

constexpr int folderComics = 2000;
constexpr int changes = 50;
constexpr int tickMs = 5;

// The longest lateness of a tickMs timer on the GUI thread while it runs.
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(tickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longestNs = std::max(m_longestNs, now - m_lastNs - qint64(tickMs) * 1000000);
            m_lastNs = now;
        });
    }
    void start()
    {
        m_longestNs = 0;
        m_clock.start();
        m_lastNs = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return double(m_longestNs) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // The window reads and writes the user's settings and library list:
    // they go to a folder of the run's own.
    QTemporaryDir dir;
    Bench::useRunFolder(dir);
    QApplication app(argc, argv);
    Bench::nameLibraryManager();

    const QString libraryPath = dir.filePath(QStringLiteral("library"));
    const quint64 bigId = Bench::generateWindowLibrary(libraryPath, folderComics, [](int n) {
        Bench::GeneratedComic comic;
        comic.currentPage = n % 24 + 1;
        comic.read = n % 5 == 0;
        comic.number = QString::number(n);
        comic.fileName = QStringLiteral("comic %1.cbz").arg(n, 5, 10, QLatin1Char('0'));
        return comic;
    });
    if (bigId == 0) {
        out() << "could not generate the library" << Qt::endl;
        return 1;
    }
    Bench::registerBenchLibrary(libraryPath);

    QElapsedTimer clock;
    clock.start();
    LibraryWindow window;
    const double constructionMs = double(clock.nsecsElapsed()) / 1e6;
    const LibraryWindow::Parts parts = window.parts();
    const LibraryWindow::ConstructionTimes times = *parts.constructionTimes;
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, TestSupport::windowWaitMs)) {
        out() << "the window was not shown" << Qt::endl;
        return 1;
    }

    const QModelIndex big = parts.folderModel->getIndexFromFolderId(bigId);
    parts.sideBar->foldersView()->setCurrentIndex(parts.folderProxy->mapFromSource(big));
    parts.navigationController->loadFolderContent(big);
    QCoreApplication::processEvents();
    ComicModel *comics = parts.comicModel;
    if (comics->rowCount() != folderComics) {
        out() << "the folder shows " << comics->rowCount() << " comics" << Qt::endl;
        return 1;
    }

    // As the program wires its server to the window.
    LibraryWindow *shown = &window;
    TessaryHttpServer server(
            [shown](QObject *parent) { return new RequestMapper(shown->librariesUpdateCoordinator(), parent); });
    QObject::connect(&server, &TessaryHttpServer::comicUpdated, &window, &LibraryWindow::updateViewsOnComicUpdateWithId,
                     Qt::QueuedConnection);
    QObject::connect(&server, &TessaryHttpServer::libraryContentChanged, &window,
                     &LibraryWindow::updateViewsOnLibraryContentChanged, Qt::QueuedConnection);
    const int port = Bench::freePort();
    server.start(quint16(port));
    if (!QTest::qWaitFor([&] { return server.isListening(); }, 20000)) {
        out() << "the server did not listen" << Qt::endl;
        return 1;
    }

    // Comics shown unread, spread over the folder; the app marks them read.
    QList<int> rows;
    for (int row = 0; row < comics->rowCount() && rows.size() < changes; row += folderComics / changes + 1) {
        int unread = row;
        while (comics->index(unread, 0).data(ComicModel::ReadColumnRole).toBool())
            ++unread;
        rows << unread;
    }
    QList<qulonglong> ids;
    for (const int row : std::as_const(rows))
        ids << comics->index(row, 0).data(ComicModel::IdRole).toULongLong();
    const LibraryId libraryId = parts.context->libraryId();

    StallMeter meter;
    // The reference lateness: the same timer with nothing to do.
    meter.start();
    QTest::qWait(1000);
    const double idleStallMs = meter.stopMs();

    QElapsedTimer runClock;
    std::atomic<qint64> lastReplyNs { -1 };
    std::atomic<int> failed { 0 };
    qint64 shownNs = -1;
    const auto allShown = [&] {
        for (const int row : std::as_const(rows)) {
            if (!comics->index(row, 0).data(ComicModel::ReadColumnRole).toBool())
                return false;
        }
        return true;
    };
    QObject::connect(comics, &QAbstractItemModel::dataChanged, &window, [&] {
        if (shownNs < 0 && allShown())
            shownNs = runClock.nsecsElapsed();
    });

    // The reading app: every request sent at once, as a sync does.
    std::unique_ptr<QThread> readingApp(QThread::create([&] {
        QNetworkAccessManager network;
        QEventLoop loop;
        int pending = int(ids.size());
        for (const qulonglong id : std::as_const(ids)) {
            QNetworkRequest request(QUrl(
                    QStringLiteral("http://127.0.0.1:%1/v2/library/%2/comic/%3").arg(port).arg(libraryId).arg(id)));
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            QNetworkReply *reply = network.sendCustomRequest(request, "PATCH", QByteArrayLiteral("{\"read\":true}"));
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
                    ++failed;
                reply->deleteLater();
                if (--pending == 0) {
                    lastReplyNs = runClock.nsecsElapsed();
                    loop.quit();
                }
            });
        }
        loop.exec();
    }));
    int batches = 0;
    QObject::connect(parts.outsideChangeQueue, &OutsideChangeQueue::applied, &window, [&] { ++batches; });
    meter.start();
    runClock.start();
    readingApp->start();
    const bool done = QTest::qWaitFor([&] { return shownNs >= 0 && lastReplyNs >= 0; }, 60000);
    // A little past the last change: what the views do after it counts too.
    QTest::qWait(300);
    const double burstStallMs = meter.stopMs();
    readingApp->wait();
    server.stop();
    if (!done || failed > 0) {
        out() << "the changes were not all shown (" << failed << " requests failed)" << Qt::endl;
        return 1;
    }
    const double shownAfterMs = double(shownNs - lastReplyNs) / 1e6;

    // The reference: one refresh per report, as each report used to run.
    QList<double> perReport;
    for (int i = 0; i < changes; ++i) {
        perReport << Bench::timedMs([&] {
            parts.folderModel->reload();
            comics->reload();
        });
    }
    // One batch as the window applies it, with the refresh of the views.
    const QUuid libraryUuid = parts.libraries->getUuid(QStringLiteral("Bench"));
    const double batchMs = Bench::medianMs(11, [&] {
        window.updateViewsOnLibraryContentChanged(libraryUuid);
        parts.outsideChangeQueue->flush();
    });
    const double longestReloadMs = *std::max_element(perReport.cbegin(), perReport.cend());
    double totalReloadMs = 0;
    for (const double ms : std::as_const(perReport))
        totalReloadMs += ms;

    const auto ms = [](double value) { return QString::number(value, 'f', 1); };
    out() << changes << " PATCHes of a reading app through the window's HTTP server, " << folderComics
          << " comics in the classic view" << Qt::endl;
    out() << "  longest GUI-thread stall        " << ms(burstStallMs) << " ms (idle window: " << ms(idleStallMs)
          << " ms; target <= 100)" << Qt::endl;
    out() << "  last change shown               " << ms(shownAfterMs) << " ms after its reply (target <= 1000)"
          << Qt::endl;
    out() << "  reference, one refresh a report " << ms(longestReloadMs) << " ms each at most, " << ms(totalReloadMs)
          << " ms for all " << changes << Qt::endl;
    out() << "  refreshes                       " << batches << " for " << changes << " changes, " << ms(batchMs)
          << " ms each (median of a refresh alone)" << Qt::endl;
    out() << "  folding interval                " << OutsideChangeQueue::foldIntervalMs << " ms" << Qt::endl;
    out() << "window construction               " << ms(constructionMs) << " ms" << Qt::endl;
    out() << "  dialogs                         " << ms(times.dialogsMs) << " ms" << Qt::endl;
    out() << "  coordinators                    " << ms(times.coordinatorsMs) << " ms" << Qt::endl;
    out() << "  first library load              " << ms(times.firstLoadMs) << " ms" << Qt::endl;
    return 0;
}
