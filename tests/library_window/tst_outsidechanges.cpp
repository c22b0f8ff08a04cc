// Changes made outside the window (a reading app, the viewer) reach the
// shown folder folded into one refresh, which keeps the current comic, the
// selection and the scroll position; a change that comes in while a
// refresh runs is shown by the next one.

#include "windowfixture.h"

#include "comics_views/classiccomicsview.h"
#include "context/librarycontext.h"
#include "gui/library_widgets/tessarytableview.h"
#include "library/tessarylibraries.h"
#include "models/outsidechangequeue.h"
#include "support/displaytest.h"
#include "support/windowwait.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Lies outside the rows the burst changes (0 to 9, and 20), and far enough down the 60 rows that
// the table has to scroll to reach it.
constexpr int currentRow = 45;

// Create it only once the folder has been selected: the view is looked up a single time, in the
// constructor. A failed cast leaves view null and table with it, so a test that uses either checks
// table first. The row helpers read the model, so they tell what the window holds and not what the
// database holds.
struct ShownFolder
{
    WindowFixture &f;
    ComicModel *comics;
    ClassicComicsView *view;
    // Stays declared after view, because members are initialised in declaration order and the
    // lookup of table starts from view.
    TessaryTableView *table;
    LibraryId libraryId;

    explicit ShownFolder(WindowFixture &fixture)
        : f(fixture)
        , comics(fixture.window->parts().comicModel)
        , view(qobject_cast<ClassicComicsView *>(fixture.manager->comicsView()))
        , table(view ? view->findChild<TessaryTableView *>() : nullptr)
        , libraryId(fixture.window->parts().context->libraryId())
    {
    }

    qulonglong idOf(int row) const { return comics->index(row, 0).data(ComicModel::IdRole).toULongLong(); }
    bool isRead(int row) const { return comics->index(row, 0).data(ComicModel::ReadColumnRole).toBool(); }
    int pageOf(int row) const { return comics->index(row, 0).data(ComicModel::CurrentPageRole).toInt(); }
    // What a reading app stores before it reports the change.
    void markReadInDatabase(int row)
    {
        // Only the database changes here; the model keeps its old value until a refresh, which is
        // what lets the tests see one happen. The flag sits in comic_info, so the comic's id is
        // first turned into its comicInfoId.
        f.library.insert(QStringLiteral("UPDATE comic_info SET read = 1 WHERE id = "
                                        "(SELECT comicInfoId FROM comic WHERE id = %1)")
                                 .arg(idOf(row)));
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : view->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    }
};

} // namespace

class TestOutsideChanges : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindowTestCase(); }

    void burstIsOneRefreshKeepingThePlace()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Many"));
        f.navigation->selectedFolder(f.proxyFolder("Many"));
        ShownFolder shown(f);
        QVERIFY(shown.table);
        QCOMPARE(shown.comics->rowCount(), 60);
        shown.view->setCurrentIndex(shown.comics->index(currentRow, 0));
        shown.table->scrollTo(shown.comics->index(currentRow, 0), QAbstractItemView::PositionAtTop);
        const int scroll = shown.table->verticalScrollBar()->value();
        // At 0 the closing comparison would also pass for a refresh that jumps back to the top.
        QVERIFY(scroll > 0);

        // A reading app syncing ten comics, one report each and one more for
        // the library as a whole, and the viewer's report on another comic.
        for (int row = 0; row < 10; ++row)
            shown.markReadInDatabase(row);
        ComicDB report;
        report.id = shown.idOf(20);
        report.info.id = f.library.scalar(QStringLiteral("SELECT comicInfoId FROM comic WHERE id = %1").arg(report.id))
                                 .toULongLong();
        // Page 4 is carried by the report alone; the test writes it nowhere in the database.
        report.info.currentPage = 4;
        // Watching starts before the first report, so an early refresh would be counted too.
        QSignalSpy applied(f.window->parts().outsideChangeQueue, &OutsideChangeQueue::applied);
        for (int row = 0; row < 10; ++row)
            f.window->updateViewsOnComicUpdateWithId(shown.libraryId, shown.idOf(row));
        f.window->updateViewsOnLibraryContentChanged(f.window->parts().libraries->getUuid(libraryName));
        f.window->updateViewsOnComicUpdate(shown.libraryId, report);
        // Reporting must not refresh on the spot: the row is still unread until the wait below
        // runs the event loop.
        QVERIFY(!shown.isRead(0));

        QVERIFY(applied.wait(TestSupport::windowWaitMs));
        // Twelve reports went in (ten comics, the library, the viewer) and one refresh came out.
        QCOMPARE(applied.size(), 1);
        QVERIFY(!f.window->parts().outsideChangeQueue->isPending());
        for (int row = 0; row < 10; ++row)
            QVERIFY2(shown.isRead(row), qPrintable(QString::number(row)));
        // Row 10 is the first one not marked in the database, so a refresh that marked too much
        // shows up here.
        QVERIFY(!shown.isRead(10));
        QCOMPARE(shown.pageOf(20), 4);
        QCOMPARE(shown.comics->rowCount(), 60);
        QCOMPARE(shown.view->currentIndex().row(), currentRow);
        QCOMPARE(shown.selectedRows(), QList<int> { currentRow });
        QCOMPARE(shown.table->verticalScrollBar()->value(), scroll);
    }

    void changeDuringRefreshIsShownNext()
    {
        WindowFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Many"));
        ShownFolder shown(f);
        QCOMPARE(shown.comics->rowCount(), 60);
        shown.markReadInDatabase(0);
        // The second change is stored and reported while the first refresh
        // is changing the rows.
        bool reported = false;
        // The slot runs inside the model's own signal, so the second report arrives with the first
        // refresh still under way. The flag is set before anything else is done, so later signals,
        // including those of the second refresh, report nothing more.
        connect(shown.comics, &QAbstractItemModel::dataChanged, this, [&] {
            if (reported)
                return;
            reported = true;
            shown.markReadInDatabase(30);
            f.window->updateViewsOnComicUpdateWithId(shown.libraryId, shown.idOf(30));
        });
        QSignalSpy applied(f.window->parts().outsideChangeQueue, &OutsideChangeQueue::applied);
        f.window->updateViewsOnComicUpdateWithId(shown.libraryId, shown.idOf(0));
        QVERIFY(applied.wait(TestSupport::windowWaitMs));
        QVERIFY(reported);
        QVERIFY(shown.isRead(0));
        // The second refresh may have come before the first wait returned, and wait() only notices
        // new signals, so the count is looked at first.
        QVERIFY(applied.size() == 2 || applied.wait(TestSupport::windowWaitMs));
        QCOMPARE(applied.size(), 2);
        QVERIFY(shown.isRead(30));
    }
};

QTEST_MAIN(TestOutsideChanges)
#include "tst_outsidechanges.moc"
