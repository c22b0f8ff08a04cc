// A reading app changed the library the window shows: the server's queued
// libraryContentChanged reaches LibraryWindow::updateViewsOnLibraryContentChanged
// while a folder of 10,000 comics is shown in the classic view. Its
// main-thread time is set against the two model reloads it cannot do without
// (FolderModel::reload and ComicModel::reload called directly), in the same
// run and in turns. Target: at most 1.2x. Also printed: a burst of 50 such
// signals (whether bursts are worth coalescing), and the window's
// construction split into its dialogs, its coordinators and the first library
// load, all of which run before the first paint. Needs a display
// (xvfb-run -a).

#include "benchtiming.h"
#include "benchwindow.h"
#include "support/windowwait.h"

#include "content/tessarycontentviewsmanager.h"
#include "db/databasemanagement.h"
#include "gui/dialogs/whatsnewdialog.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "library/tessarylibraries.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "util/librarypaths.h"
#include "window/librarywindow.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Bench::out;

namespace {

constexpr int folderComics = 10000;
constexpr int runs = 11;
constexpr int burst = 50;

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
        comic.fileName = QStringLiteral("comic %1.cbz").arg(n);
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
    const LibraryWindow::ConstructionTimes parts = window.constructionTimes();
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, TestSupport::windowWaitMs)) {
        out() << "the window was not shown" << Qt::endl;
        return 1;
    }

    const QModelIndex big = window.folderModel()->getIndexFromFolderId(bigId);
    window.sideBar()->foldersView()->setCurrentIndex(window.folderProxy()->mapFromSource(big));
    window.navigationController()->loadFolderContent(big);
    QCoreApplication::processEvents();
    if (window.comicModel()->rowCount() != folderComics) {
        out() << "the folder shows " << window.comicModel()->rowCount() << " comics" << Qt::endl;
        return 1;
    }
    const QUuid libraryId = window.libraries()->getUuid(QStringLiteral("Bench"));

    const auto [referenceMs, refreshMs] = Bench::alternatingMediansMs(
            runs,
            [&] {
                window.folderModel()->reload();
                window.comicModel()->reload();
            },
            [&] { window.updateViewsOnLibraryContentChanged(libraryId); });
    const double burstMs = Bench::medianMs(3, [&] {
        for (int i = 0; i < burst; ++i)
            window.updateViewsOnLibraryContentChanged(libraryId);
    });

    out() << "outside change of the shown library, " << folderComics << " comics in the classic view" << Qt::endl;
    out() << "  FolderModel::reload + ComicModel::reload  " << QString::number(referenceMs, 'f', 1) << " ms"
          << Qt::endl;
    out() << "  updateViewsOnLibraryContentChanged        " << QString::number(refreshMs, 'f', 1) << " ms ("
          << QString::number(refreshMs / referenceMs, 'f', 2) << " x the reloads; target <= 1.2)" << Qt::endl;
    out() << "  a burst of " << burst << " changes                    " << QString::number(burstMs, 'f', 1) << " ms ("
          << QString::number(burstMs / burst, 'f', 1) << " ms each)" << Qt::endl;
    out() << "window construction                       " << QString::number(constructionMs, 'f', 1) << " ms"
          << Qt::endl;
    out() << "  dialogs                                 " << QString::number(parts.dialogsMs, 'f', 1) << " ms"
          << Qt::endl;
    out() << "  coordinators                            " << QString::number(parts.coordinatorsMs, 'f', 1) << " ms"
          << Qt::endl;
    out() << "  first library load                      " << QString::number(parts.firstLoadMs, 'f', 1) << " ms"
          << Qt::endl;
    return 0;
}
