// The library window around its content: the comic tool bar entries that
// follow the comic model, whether the trees show the window's models, the
// selected comics, and the window itself on a display with a folder, search
// results typed into the field and the no-results page (screenshots for a
// person to look at).

#include "windowfixture.h"

#include "gui/library_widgets/tessarysearchlineedit.h"
#include "headers/contentheader.h"
#include "headers/libraryheader.h"
#include "headers/sidebarheader.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "support/displaytest.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolBar>

namespace {

// The tool bar's actions that are the window's comic entries, in order.
QList<QAction *> shownEntries(const WindowFixture &f)
{
    QList<QAction *> shown;
    for (QAction *action : f.window->parts().comicsToolbar->actions())
        if (f.window->parts().comicToolbarEntries->contains(action))
            shown << action;
    return shown;
}

} // namespace

class TestLibraryWindowContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindowTestCase(); }

    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    // Shown while the comic model has rows, in their order before the
    // stretch; the view's own actions and the recent indicator stay.
    void toolbarEntriesFollowTheRows()
    {
        WindowFixture f;
        const QList<QAction *> entries = *f.window->parts().comicToolbarEntries;
        QVERIFY(entries.contains(f.window->parts().actions->openComicAction));
        QCOMPARE(shownEntries(f), entries);
        f.navigation->selectedFolder(f.proxyFolder("Empty"));
        QCOMPARE(shownEntries(f), QList<QAction *>());
        QVERIFY(f.window->parts().comicsToolbar->actions().contains(
                f.window->parts().actions->showHideRecentIndicatorAction));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QCOMPARE(shownEntries(f), entries);
        const QList<QAction *> all = f.window->parts().comicsToolbar->actions();
        QVERIFY(all.indexOf(entries.last()) < all.indexOf(f.window->parts().actions->showHideRecentIndicatorAction));
    }

    void viewsShowLibraryModels_data()
    {
        QTest::addColumn<int>("detach");
        QTest::addColumn<bool>("shown");
        QTest::newRow("attached") << 0 << true;
        QTest::newRow("folders tree on another model") << 1 << false;
        QTest::newRow("lists tree on another model") << 2 << false;
        QTest::newRow("folders proxy on another source") << 3 << false;
        QTest::newRow("lists proxy on another source") << 4 << false;
    }

    // Detached trees give no current folder either.
    void viewsShowLibraryModels()
    {
        QFETCH(int, detach);
        QFETCH(bool, shown);
        WindowFixture f;
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        QStandardItemModel other;
        switch (detach) {
        case 1:
            f.foldersTree()->setModel(&other);
            break;
        case 2:
            f.window->parts().sideBar->readingListsView()->setModel(&other);
            break;
        case 3:
            f.window->parts().folderProxy->setSourceModel(&other);
            break;
        case 4:
            f.window->parts().readingListProxy->setSourceModel(&other);
            break;
        }
        QCOMPARE(f.window->parts().context->treesShowLibraryModels(), shown);
        QCOMPARE(f.window->parts().context->currentFolder(), shown ? f.folder("Vol 1") : QModelIndex());
        // Nothing of the window may keep the stack model once the test ends.
        f.foldersTree()->setModel(f.window->parts().folderProxy);
        f.window->parts().sideBar->readingListsView()->setModel(f.window->parts().readingListProxy);
        f.window->parts().folderProxy->setSourceModel(f.window->parts().folderModel);
        f.window->parts().readingListProxy->setSourceModel(f.window->parts().readingListModel);
    }

    // Nothing selected: the first comic is selected and returned; else the
    // selected rows by ascending row.
    void selectedComics()
    {
        WindowFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Many"));
        ComicsView *view = f.manager->comicsView();
        view->selectionModel()->clear();
        const QModelIndexList first = f.window->parts().context->selectedComics();
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.first().row(), 0);
        QVERIFY(view->selectionModel()->isRowSelected(0));

        ComicModel *model = f.window->parts().comicModel;
        view->selectionModel()->select(model->index(7, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->selectionModel()->select(model->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QList<int> rows;
        for (const QModelIndex &index : f.window->parts().context->selectedComics())
            rows << index.row();
        QCOMPARE(rows, (QList<int> { 3, 7 }));
    }

    // The window as a person sees it: a folder, then search results typed
    // into the search field, then a search without results.
    void onScreen()
    {
        WindowFixture f;
        f.window->resize(1280, 760);
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        QTest::qWait(300);
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-folder")).isEmpty());

        LibrarySearchCoordinator *search = f.window->parts().searchCoordinator;
        QSignalSpy results(search, &LibrarySearchCoordinator::comicActionsDisabledChanged);
        QSignalSpy folderResults(f.window->parts().folderProxy, &QAbstractItemModel::modelReset);
        // Typed into the field: the debouncer hands the last text on.
        TessarySearchLineEdit *field = f.window->parts().libraryHeader->contentHeader()->searchField();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("filename:vol"));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(folderResults.size(), 1, 20000);
        QCOMPARE(results.first().first().toBool(), false);
        QCOMPARE(f.window->parts().headerModel->searchText(), QStringLiteral("filename:vol"));
        QCOMPARE(f.window->parts().comicModel->rowCount(), 2);
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-search-results")).isEmpty());

        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("filename:nothing"));
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 20000);
        QCOMPARE(f.shown(), QStringLiteral("no results"));
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("window-no-results")).isEmpty());

        field->clear();
        QTRY_VERIFY_WITH_TIMEOUT(!search->searchResultsShown(), 5000);
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(f.window->parts().comicModel->rowCount(), 2);
    }
};

QTEST_MAIN(TestLibraryWindowContent)
#include "tst_librarywindowcontent.moc"
