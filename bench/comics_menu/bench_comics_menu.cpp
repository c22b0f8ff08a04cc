// The comics context menu of the library window, from the request (the
// menus' showComicsItemContextMenu, as the view's signal calls it) to the menu
// shown, with all 10,000 comics of a generated folder selected, against the
// same menu with one comic selected, in the same run and in turns. The menu's
// conditional entries ask the comic coordinator about the selection, so this
// shows whether those checks cost per selected comic. Target: at most 2x.
// Needs a display (xvfb-run -a).

#include "benchtiming.h"
#include "benchwindow.h"
#include "support/windowwait.h"

#include "comics_views/comicsview.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "menus/librarywindowmenus.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "window/librarywindow.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using Bench::out;

namespace {

constexpr int folderComics = 10000;
constexpr int runs = 15;

// Asks for the menu and lets it show; the time until it is up.
double timeMenu(LibraryWindowMenus *menus)
{
    QMenu *menu = nullptr;
    const double ms = Bench::timedMs([&] {
        menus->showComicsItemContextMenu(QPoint(40, 40));
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QCoreApplication::processEvents();
    });
    if (menu)
        menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return ms;
}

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
        comic.number = QString::number(n);
        comic.fileName = QStringLiteral("comic %1.cbz").arg(n);
        return comic;
    });
    if (bigId == 0) {
        out() << "could not generate the library" << Qt::endl;
        return 1;
    }
    Bench::registerBenchLibrary(libraryPath);

    LibraryWindow window;
    const LibraryWindow::Parts parts = window.parts();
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
    if (parts.comicModel->rowCount() != folderComics) {
        out() << "the folder shows " << parts.comicModel->rowCount() << " comics" << Qt::endl;
        return 1;
    }

    ComicsView *view = parts.contentViewsManager->comicsView();
    const auto selectOne = [&] {
        view->selectionModel()->select(parts.comicModel->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const auto selectAll = [&] { view->selectAll(); };
    selectAll();
    const int allSelected = parts.context->selectedComics().size();

    QList<double> oneTimes;
    QList<double> allTimes;
    selectOne();
    timeMenu(parts.menus);
    selectAll();
    timeMenu(parts.menus);
    for (int i = 0; i < runs; ++i) {
        selectOne();
        oneTimes.append(timeMenu(parts.menus));
        selectAll();
        allTimes.append(timeMenu(parts.menus));
    }
    const double oneMs = Bench::median(oneTimes);
    const double allMs = Bench::median(allTimes);

    out() << "comics context menu, request to shown, " << folderComics << " comics in the classic view" << Qt::endl;
    out() << "  one comic selected (reference)  " << QString::number(oneMs, 'f', 2) << " ms" << Qt::endl;
    out() << "  " << allSelected << " comics selected            " << QString::number(allMs, 'f', 2) << " ms ("
          << QString::number(allMs / oneMs, 'f', 2) << " x the reference; target <= 2)" << Qt::endl;
    return 0;
}
