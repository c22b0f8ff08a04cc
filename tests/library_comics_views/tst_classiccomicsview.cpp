// The classic comics view on a real display over a library made by the test:
// the column layout stored or by default, the state column, the flow's covers
// and marks in step with the model's signals, flow and table following each
// other, filter mode, hiding the flow, the stored layout, view states by row
// identity, and screenshots in the light and dark themes.

#include "classiclibrary.h"
#include "gldriver.h"

#include "comics_views/classiccomicsview.h"
#include "comics_views/comicflowwidget.h"

#include "gui/flow/tessarycomicflow3d.h"
#include "gui/library_widgets/tessarytableview.h"
#include "gui_flow/flowinspector.h"
#include "gui_library_widgets/librarywidgetstestsupport.h"
#include "models/comicitemaccessors.h"
#include "support/displaytest.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QFile>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

using namespace ClassicViewTest;

namespace {

// Worked out at each call, because AppLocalDataLocation is built from the application and
// organisation names in force at that moment; a constant set before main would be built without
// them.
QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/TessaryLibrary.ini");
}

// An absent key gives an invalid QVariant, which the tests read as "the view never wrote this".
// QSettings objects on the same file share their data within a process, so a write the view has
// just made is seen here even before it reaches the disk.
QVariant storedValue(const QString &key)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    return settings.value(QStringLiteral("libraryConfig/") + key);
}

// To have any effect on a view this must run before the view's setModel, as in headerLayout. The
// key carries its group as a prefix because no group is opened on this object.
void storeValue(const QString &key, const QVariant &value)
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("libraryConfig/") + key, value);
}

// The titles of the visible columns, in the order they are shown.
QStringList visibleTitles(QHeaderView *header)
{
    QStringList titles;
    // Walks visual positions and maps each to its logical column, since a moved column keeps its
    // logical number and the model knows titles by that number only.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            titles << header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return titles;
}

// This is the order on screen, not the model's column order: Current Page stands before Pages
// here, while headerMenu lists Pages, Read, Current Page. It is what a view must show whenever no
// usable layout is stored.
const QStringList defaultTitles{ "#",    "Title", "File Name",        "Current Page", "Pages",
                                 "Size", "Read",  "Publication Date", "Rating" };

// A view with its parts found by type, as a person finds them on screen.
struct Parts
{
    // Members are initialised in the order they are declared, so flowWidget must stay declared
    // before flow, which is read through it at once.
    explicit Parts(ClassicComicsView &view)
        : table(view.findChild<TessaryTableView *>())
        , flowWidget(view.findChild<ComicFlowWidget *>())
        , flow(flowWidget->flowWindow())
        , splitter(view.findChild<QSplitter *>())
        , flowStack(view.findChild<QStackedWidget *>())
    {
        // The action is known by its untranslated text. hideFlow stays null when no action carries
        // it, which hideAndShowTheFlow checks before using it.
        for (QAction *action : view.findChildren<QAction *>()) {
            if (action->text() == QLatin1String("Hide comic flow"))
                hideFlow = action;
        }
    }
    // All of these are borrowed from the view and last only as long as it does. Nothing is owned,
    // so a temporary such as Parts(view).table may be used and dropped in one expression.
    TessaryTableView *table;
    ComicFlowWidget *flowWidget;
    TessaryComicFlow3D *flow;
    QSplitter *splitter;
    QStackedWidget *flowStack;
    QAction *hideFlow = nullptr;
};

// Shows the view over the model as a window titled "Comics".
bool showOver(ClassicComicsView &view, ComicModel &model, QSize size)
{
    // The title is also the name under which the screenshots test looks for the window in the
    // accessible tree, so the two must change together.
    view.setWindowTitle(QStringLiteral("Comics"));
    view.resize(size);
    // The model is set before the window is shown, so the first layout already has its rows and
    // columns.
    view.setModel(&model);
    return DisplayTest::showAndWait(&view);
}

// Built from the model's own rows in their order, so comparing it with the flow's paths checks
// both content and sequence.
QStringList expectedCoverPaths(const ComicModel &model)
{
    QStringList paths;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QUrl url = model.data(model.index(row, 0), ComicModel::CoverPathRole).toUrl();
        // toLocalFile gives an empty string for anything but a file URL, so a resource URL is
        // turned into Qt's resource path by hand: qrc:/a/b.png becomes :/a/b.png.
        paths << (url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile());
    }
    return paths;
}

} // namespace

// One library is built for the whole run and shared by the tests, so a test that adds or removes
// comics puts the rows back for those after it. The library's own connection stays released
// between such edits: a test calls reopen, writes, and calls release before a model loads again.
// Settings are not shared, as init deletes their file.
class TestClassicComicsView : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBHelperTest::Library> library;
    // The ids handed out by buildLibrary. The list counts from 0 and the comics from 1, so
    // comics.at(3) is Saga #4.
    Fixture fixture;

    QString dataFolder() const { return library->dataFolder(); }

    // A view over the model, shown; null when the window did not come up.
    std::unique_ptr<ClassicComicsView> shownView(ComicModel &model, QSize size = QSize(1000, 700))
    {
        // The view only refers to the model, so callers declare the model first and it is
        // destroyed last. A view that did not come up is destroyed on return.
        auto view = std::make_unique<ClassicComicsView>();
        if (!showOver(*view, model, size))
            return nullptr;
        return view;
    }

    // The folder "Saga" in a shown view, with the view's parts.
    struct ShownSaga
    {
        // The order of these members matters twice: parts looks inside view and so must come after
        // it, and view is destroyed before the model it shows. The tests also unpack them by
        // position, as in auto &[model, view, parts].
        ComicModel model;
        ClassicComicsView view;
        Parts parts { view };
    };

    // Null when the window did not come up.
    std::unique_ptr<ShownSaga> showSaga(QSize size = QSize(1000, 700))
    {
        // Held on the heap because a QObject can be neither copied nor moved, and because parts
        // keeps pointers into this very view.
        auto saga = std::make_unique<ShownSaga>();
        saga->model.setupFolderModelData(fixture.saga, dataFolder());
        if (!showOver(saga->view, saga->model, size))
            return nullptr;
        return saga;
    }

private slots:
    void initTestCase()
    {
        LibraryWidgetsTest::startThemedTest();
        keepGlDriverLoaded();
        // Many tests count on exactly 12 comics in Saga and among the favourites: rows 0 to 11,
        // and 12 as the first row past the end.
        library = std::make_unique<DBHelperTest::Library>();
        fixture = buildLibrary(*library, 12);
    }

    // Qt Test calls this before every test function and also before every data row, so a layout
    // stored by one row of headerLayout cannot reach the next. Removing a file that is not there
    // merely returns false.
    void init() { QFile::remove(settingsFile()); }

    void cleanupTestCase() { library.reset(); }

    void headerLayout_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("titles");
        // The first three rows must end in the same default layout, whether the key is absent,
        // holds a real state for another number of columns, or holds bytes that are no state at
        // all. Only the fourth may change what is shown.
        QTest::newRow("nothing stored") << "none" << defaultTitles;
        QTest::newRow("stored for five columns") << "five" << defaultTitles;
        QTest::newRow("not a header state") << "junk" << defaultTitles;
        QTest::newRow("stored by the view") << "own" << QStringList({ "Title", "#", "Series", "Rating" });
    }

    void headerLayout()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, titles);
        if (stored == QLatin1String("five")) {
            // A genuine saveState from a header with five sections, one of them hidden. It is well
            // formed, so only its section count tells that it does not belong to this table.
            QStandardItemModel five(1, 5);
            QHeaderView header(Qt::Horizontal);
            header.setModel(&five);
            header.hideSection(1);
            storeValue(QStringLiteral("COMICS_VIEW_HEADERS_9.16.3"), header.saveState());
        } else if (stored == QLatin1String("junk")) {
            storeValue(QStringLiteral("COMICS_VIEW_HEADERS_9.16.3"), QByteArray("not a header"));
        } else if (stored == QLatin1String("own")) {
            // A first view writes the layout through the same code a user's change would use. It
            // lives in this branch only, so it is gone before the second view below reads the
            // settings.
            ComicModel model;
            model.setupFolderModelData(fixture.saga, dataFolder());
            ClassicComicsView view;
            view.setModel(&model);
            QHeaderView *header = Parts(view).table->horizontalHeader();
            for (int section = 0; section < header->count(); ++section)
                header->setSectionHidden(section, section != 0 && section != 1 && section != 10 && section != 16);
            // Column 20 holds visual place 0. Moving column 1 to place 1 puts Title ahead of "#",
            // which slides to place 2; moving column 16 to place 3 puts Series ahead of Rating,
            // column 10. The result is Title, #, Series, Rating.
            header->moveSection(header->visualIndex(1), 1);
            header->moveSection(header->visualIndex(16), 3);
            view.saveTableHeadersStatus();
        }

        // A fresh model and view, so the layout checked below can come only from the settings file
        // or the defaults, not from a header changed above.
        ComicModel model;
        model.setupFolderModelData(fixture.saga, dataFolder());
        ClassicComicsView view;
        view.setModel(&model);
        QHeaderView *header = Parts(view).table->horizontalHeader();
        QCOMPARE(visibleTitles(header), titles);
        // Column 20 stands first (hidden for a folder of comics only).
        QCOMPARE(header->logicalIndex(0), 20);
        // A saved header state carries these two flags as well, and a plain QHeaderView has both
        // off. Checking them for each row shows that the state from the five-column header left
        // nothing behind.
        QVERIFY(header->stretchLastSection());
        QVERIFY(header->sectionsMovable());
    }

    // The layout set up by setModel is not written back as the user's.
    void setModelWritesNoHeaderState()
    {
        ComicModel model;
        model.setupFolderModelData(fixture.saga, dataFolder());
        ClassicComicsView view;
        view.setModel(&model);
        // init has removed the file, so a valid value here could only have been written by
        // setModel itself.
        QVERIFY(!storedValue(QStringLiteral("COMICS_VIEW_HEADERS_9.16.3")).isValid());
        // A user's resize is.
        Parts(view).table->horizontalHeader()->resizeSection(1, 222);
        // No event loop runs between the resize and this check, so the view has to store the
        // layout while it handles the resize signal.
        QVERIFY(storedValue(QStringLiteral("COMICS_VIEW_HEADERS_9.16.3")).isValid());
    }

    void emptyModelWritesNoHeaderState()
    {
        ComicModel model;
        model.setupFolderModelData(fixture.empty, dataFolder());
        QCOMPARE(model.rowCount(), 0);
        ClassicComicsView view;
        view.setModel(&model);
        // Both saves are asked for outright. With no rows the header has no sections, and a state
        // stored from it would hold no columns for the next view; the splitter has no such
        // condition and is saved as usual.
        view.saveTableHeadersStatus();
        view.saveLayout();
        QVERIFY(!storedValue(QStringLiteral("COMICS_VIEW_HEADERS_9.16.3")).isValid());
        QVERIFY(storedValue(QStringLiteral("COMICS_VIEW_FLOW_SPLITTER_STATUS")).isValid());
    }

    void stateColumn_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("sections");
        QTest::addColumn<bool>("shown");
        // An empty model gives the header no sections at all. With rows there are 21, numbered 0
        // to 20, and the state column is the last of them by number though the first on screen.
        QTest::newRow("empty model") << "empty" << 0 << false;
        QTest::newRow("deleted comic and placeholder") << "mixed" << 21 << true;
        QTest::newRow("plain comics") << "plain" << 21 << false;
    }

    void stateColumn()
    {
        QFETCH(QString, source);
        QFETCH(int, sections);
        QFETCH(bool, shown);
        ComicModel model;
        if (source == QLatin1String("empty"))
            model.setupFolderModelData(fixture.empty, dataFolder());
        else
            model.setupReadingListModelData(source == QLatin1String("mixed") ? fixture.mixed : fixture.plain,
                                            dataFolder());
        ClassicComicsView view;
        view.setModel(&model);
        QHeaderView *header = Parts(view).table->horizontalHeader();
        QCOMPARE(header->count(), sections);
        // setModel has set the column up already, so this second call also checks that repeating
        // the work changes nothing, and that it copes with a header without sections.
        view.updateStateColumn();
        // Section 20 does not exist in this case, so none of the questions below can be asked.
        if (sections == 0)
            return;
        QCOMPARE(header->visualIndex(20), 0);
        QCOMPARE(header->isSectionHidden(20), !shown);
        QCOMPARE(header->sectionResizeMode(20), QHeaderView::Fixed);
        // The width is compared only when the column is shown, since a hidden section reports size
        // 0.
        if (shown)
            QCOMPARE(header->sectionSize(20), 20);
        // Moving it away puts it back in front.
        header->moveSection(0, 4);
        // The view undoes the move while the move signal is still being handled; no event loop
        // turn is needed, unlike the hiding tested in stateColumnFollowsTheRows.
        QCOMPARE(header->visualIndex(20), 0);
    }

    // Row changes arrive in bursts; the state column follows once per turn.
    void stateColumnFollowsTheRows()
    {
        ComicModel model;
        model.setupReadingListModelData(fixture.mixed, dataFolder());
        ClassicComicsView view;
        view.setModel(&model);
        QHeaderView *header = Parts(view).table->horizontalHeader();
        QVERIFY(!header->isSectionHidden(20));
        // Rows 1 and 2 are the deleted comic and the placeholder, so the one row left is an
        // ordinary comic and the column has nothing to show. Nothing puts them back here; the
        // tests further down do not load this list.
        model.deleteComicsFromCurrentList({ model.index(1, 0), model.index(2, 0) });
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!header->isSectionHidden(20)); // not before the event loop runs
        QTRY_VERIFY(header->isSectionHidden(20));
    }

    // A folder shown empty that gets its first comic by a reload: the model
    // announces rows but no columns, and the table must still show them.
    void firstRowsOfAnEmptyFolder()
    {
        ComicModel model;
        model.setupFolderModelData(fixture.empty, dataFolder());
        ClassicComicsView view;
        view.setModel(&model);
        // The comic is written behind the model's back while the view shows the empty folder, and
        // the connection is released again before reload reads the library.
        library->reopen();
        const quint64 added = library->addComic(fixture.empty, QStringLiteral("New.cbz"), 77);
        library->release();
        // The folder is empty again for the next tests, whatever happens here.
        const auto emptyAgain = qScopeGuard([&] {
            library->reopen();
            library->exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(added));
            library->release();
        });
        model.reload();
        QCOMPARE(model.rowCount(), 1);
        QHeaderView *header = Parts(view).table->horizontalHeader();
        // The header had no sections when setModel ran, so the default layout could not be applied
        // then. It has to be applied when the first rows arrive, which the titles below confirm.
        QCOMPARE(header->count(), ComicModel::columnTotal);
        QCOMPARE(visibleTitles(header), defaultTitles);
        QCOMPARE(FlowInspector::paths(*Parts(view).flow), expectedCoverPaths(model));
    }

    // The same with a reset: from a source without rows to one with rows.
    void resetFromAnEmptySource()
    {
        ComicModel model;
        model.setupFolderModelData(fixture.empty, dataFolder());
        ClassicComicsView view;
        view.setModel(&model);
        // setModel is deliberately not called again: the view has only the model's reset signal to
        // go by.
        model.setupFolderModelData(fixture.saga, dataFolder());
        QHeaderView *header = Parts(view).table->horizontalHeader();
        QCOMPARE(header->count(), ComicModel::columnTotal);
        QCOMPARE(visibleTitles(header), defaultTitles);
        // A reset between two sources with rows keeps what the user made of it.
        header->hideSection(1);
        // Here both sources have rows and the sections stay in place, so applying the defaults
        // again would bring back the Title column the user has just hidden.
        model.setupReadingListModelData(fixture.plain, dataFolder());
        QVERIFY(header->isSectionHidden(1));
    }

    void flowFollowsTheModel()
    {
        // The reason is empty when a display can be used. Tests that need a shown window or live
        // covers begin this way, while those that only read paths, signals or the header run
        // without one.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        ComicModel model;
        model.setupFavoritesModelData(dataFolder());
        QCOMPARE(model.rowCount(), 12);
        auto view = shownView(model);
        QVERIFY(view);
        Parts parts(*view);
        QCOMPARE(FlowInspector::paths(*parts.flow), expectedCoverPaths(model));
        QCOMPARE(FlowInspector::marks(*parts.flow), model.getReadList());
        // The paths are there as soon as setModel returns, but the slides follow later, so only
        // this check waits for them.
        QTRY_COMPARE(FlowInspector::slides(*parts.flow).size(), 12);

        // Rows 3 to 5 go in one signal: exactly their covers go.
        QStringList expected = FlowInspector::paths(*parts.flow);
        // Takes three entries from place 3, that is rows 3, 4 and 5, leaving 9 of 12. The spy
        // confirms that the model reports them as one range, so the flow has to handle a removal
        // of several rows.
        expected.remove(3, 3);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.deleteComicsFromFavorites({ model.index(3, 0), model.index(4, 0), model.index(5, 0) });
        QCOMPARE(removed.size(), 1);
        QCOMPARE(FlowInspector::paths(*parts.flow), expected);
        QCOMPARE(FlowInspector::slides(*parts.flow).size(), 9);

        // The read role alone replaces the marks.
        parts.flowWidget->setCenterIndexWithoutAnimation(6);
        // Taken after the centre has moved. No event loop runs between this copy and the
        // comparison, so no cover can finish loading meanwhile and any difference would come from
        // the read change.
        QList<bool> loadedBefore = FlowInspector::loaded(*parts.flow);
        model.setComicsRead({ model.index(0, 0), model.index(1, 0) }, Tessary::Read);
        QCOMPARE(FlowInspector::marks(*parts.flow), model.getReadList());
        QCOMPARE(FlowInspector::marks(*parts.flow).first(), Tessary::Read);
        QCOMPARE(FlowInspector::loaded(*parts.flow), loadedBefore);
        QCOMPARE(parts.flowWidget->centerIndex(), 6);

        // The cover role reloads the covers of those rows and keeps the
        // centre, which taking out a cover before it would move.
        QTRY_VERIFY(FlowInspector::loaded(*parts.flow).at(5) && FlowInspector::loaded(*parts.flow).at(6));
        const ComicInfo *info = comicItemInfoOf(model.items().at(5));
        model.notifyCoverChange({ ComicInfoId(info->id) });
        QCOMPARE(parts.flowWidget->centerIndex(), 6);
        // Row 5 drops its cover at once and gets it back later, which the last wait of this block
        // checks. Row 6 was not named in the change and keeps its own.
        QVERIFY(!FlowInspector::loaded(*parts.flow).at(5));
        QVERIFY(FlowInspector::loaded(*parts.flow).at(6));
        QCOMPARE(FlowInspector::paths(*parts.flow), expectedCoverPaths(model));
        QCOMPARE(FlowInspector::marks(*parts.flow), model.getReadList());
        QTRY_VERIFY(FlowInspector::loaded(*parts.flow).at(5));

        // An empty roles list changes nothing.
        loadedBefore = FlowInspector::loaded(*parts.flow);
        // Qt's convention is that an empty roles list means any role may have changed. The view
        // does not act on it, so the nine covers are not loaded again.
        emit model.dataChanged(model.index(0, 0), model.index(8, 0), {});
        QCOMPARE(FlowInspector::loaded(*parts.flow), loadedBefore);

        // The favourites come back (at the end); a new setModel shows them.
        library->reopen();
        QList<ComicDB> back;
        // These are the comics removed above, because the favourites began in folder order and so
        // row i was comics.at(i).
        for (int i : { 3, 4, 5 }) {
            bool found = false;
            back << DBHelper::loadComic(fixture.comics.at(i), library->db(), found);
        }
        // From here on the favourites are no longer in folder order: Saga #4 to #6 stand last.
        // Later tests therefore take the ids of rows from the model and not from the fixture.
        DBHelper::insertComicsInFavorites(back, library->db());
        library->release();
        model.setupFavoritesModelData(dataFolder()); // a reset: setModel again, as the views manager does
        view->setModel(&model);
        QCOMPARE(FlowInspector::paths(*parts.flow), expectedCoverPaths(model));
    }

    void insertsReachTheFlow()
    {
        ComicModel model;
        model.setupFolderModelData(fixture.saga, dataFolder());
        ClassicComicsView view;
        view.setModel(&model);
        library->reopen();
        // One comic sorts before the twelve and one after them, so the reload yields two separate
        // ranges and two insert signals. A flow that merely appended new covers would fail the
        // comparison of paths.
        const quint64 first = library->addComic(fixture.saga, QStringLiteral("Saga 000.cbz"), 500, QStringLiteral("0"),
                                                QStringLiteral("Saga"));
        const quint64 last = library->addComic(fixture.saga, QStringLiteral("Saga 099.cbz"), 501, QStringLiteral("99"),
                                               QStringLiteral("Saga"));
        library->release();
        // A failing QCOMPARE returns from the test at once, so the clean-up sits in a guard. Left
        // behind, the two comics would make 14 rows where later tests expect 12.
        const auto removeThem = qScopeGuard([&] {
            library->reopen();
            library->exec(QStringLiteral("DELETE FROM comic WHERE id IN (%1, %2)").arg(first).arg(last));
            library->release();
        });
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.reload();
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(model.rowCount(), 14);
        const TessaryComicFlow3D &flow = *Parts(view).flow;
        QCOMPARE(FlowInspector::paths(flow), expectedCoverPaths(model));
        QCOMPARE(FlowInspector::grayscale(flow), model.getGrayscaleFlags());
    }

    void flowAndTableFollowEachOther()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        const auto saga = showSaga();
        QVERIFY(saga);
        auto &[model, view, parts] = *saga;
        QTRY_COMPARE(FlowInspector::slides(*parts.flow).size(), 12);
        QSignalSpy selected(&view, &ComicsView::selected);
        QSignalSpy selection(&view, &ComicsView::comicSelectionChanged);

        // The signals are emitted by hand to stand in for the user's moves in either widget, so
        // each direction is tested alone.
        emit parts.flowWidget->centerIndexChanged(7);
        // The current cell lands in column 2 whatever the flow reports, since a cover has a row
        // but no column.
        QCOMPARE(parts.table->currentIndex(), model.index(7, 2));
        QVERIFY(selection.size() > 0);

        emit parts.table->clicked(model.index(4, 1));
        QCOMPARE(parts.flowWidget->centerIndex(), 4);
        emit parts.table->doubleClicked(model.index(5, 1));
        // Still one: the single click on row 4 only moved the flow, and the double click alone
        // reported a row as selected.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().at(0).toUInt(), 5u);

        emit model.newSelectedIndex(model.index(9, 0));
        QCOMPARE(parts.table->currentIndex().row(), 9);
        QCOMPARE(parts.flowWidget->centerIndex(), 9);
        view.scrollTo(model.index(2, 0), QAbstractItemView::EnsureVisible);
        QCOMPARE(parts.flowWidget->centerIndex(), 2);

        // The flow's own selection is passed on under the same signal as the table's double click,
        // with the row number as its argument.
        emit parts.flowWidget->selected(3);
        QCOMPARE(selected.size(), 2);
        QCOMPARE(selected.last().at(0).toUInt(), 3u);
    }

    void coverRequests()
    {
        ComicModel model;
        model.setupFolderModelData(fixture.saga, dataFolder());
        ClassicComicsView view;
        view.setModel(&model);
        Parts parts(view);
        QSignalSpy requested(&view, &ComicsView::customComicCoverRequested);
        emit parts.table->customCoverDropped(QStringLiteral("/tmp/a.png"), model.index(2, 0));
        emit parts.flowWidget->customCoverDropped(QStringLiteral("/tmp/b.png"), 5);
        // Saga has rows 0 to 11, so 12 is one past the end. This drop, the one on -1 and the one
        // on an invalid index are ignored, which leaves two requests out of five.
        emit parts.flowWidget->customCoverDropped(QStringLiteral("/tmp/c.png"), 12);
        emit parts.flowWidget->customCoverDropped(QStringLiteral("/tmp/c.png"), -1);
        emit parts.table->customCoverDropped(QStringLiteral("/tmp/d.png"), QModelIndex());
        QCOMPARE(requested.size(), 2);
        // The request names the comic by its row id and not by its row number, so it still means
        // the same comic if the rows change before it is handled.
        QCOMPARE(requested.at(0).at(0).value<ComicRowId>(), comicRowIdOf(model.items().at(2)));
        QCOMPARE(requested.at(0).at(1).toString(), QStringLiteral("/tmp/a.png"));
        QCOMPARE(requested.at(1).at(0).value<ComicRowId>(), comicRowIdOf(model.items().at(5)));
    }

    void filterModeKeepsTheFirstSplitterState()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        const auto saga = showSaga();
        QVERIFY(saga);
        auto &[model, view, parts] = *saga;
        parts.splitter->setSizes({ 420, 280 });
        // Read back rather than assumed, because the splitter fits the requested sizes to the room
        // it really has.
        const QList<int> before = parts.splitter->sizes();

        view.setFilterMode(true);
        QCOMPARE(parts.flowStack->currentIndex(), 1);
        QVERIFY(FlowInspector::paths(*parts.flow).isEmpty());
        QVERIFY(parts.splitter->sizes().at(0) < before.at(0));
        // Turning the mode on twice must not replace the remembered splitter state with the
        // narrowed one. Saving while it is on must write nothing either, or the search layout
        // would become the stored one.
        view.setFilterMode(true);
        view.saveSplitterStatus();
        QVERIFY(!storedValue(QStringLiteral("COMICS_VIEW_FLOW_SPLITTER_STATUS")).isValid());

        view.setFilterMode(false);
        QCOMPARE(parts.flowStack->currentIndex(), 0);
        // The sizes return to those from before the first of the two calls, and from here saving
        // writes the real state again.
        QCOMPARE(parts.splitter->sizes(), before);
        view.saveSplitterStatus();
        QCOMPARE(storedValue(QStringLiteral("COMICS_VIEW_FLOW_SPLITTER_STATUS")).toByteArray(),
                 parts.splitter->saveState());
    }

    void hideAndShowTheFlow()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        const auto saga = showSaga();
        QVERIFY(saga);
        auto &[model, view, parts] = *saga;
        QVERIFY(parts.hideFlow);
        QVERIFY(parts.hideFlow->isCheckable());
        QCOMPARE(parts.hideFlow->data().toString(), QStringLiteral("HIDE_COMIC_VIEW_ACTION_TL"));
        // A third for the flow on purpose: were the old sizes simply restored later, the flow
        // would come back at half the height the test expects.
        parts.splitter->setSizes({ 200, 400 });
        const QList<int> start = parts.splitter->sizes();
        const int total = start.at(0) + start.at(1);

        parts.hideFlow->setChecked(true);
        QCOMPARE(parts.splitter->sizes(), QList<int>({ 0, total }));
        parts.hideFlow->setChecked(false);
        const QList<int> shown = parts.splitter->sizes();
        QCOMPARE(shown.at(0) + shown.at(1), total);
        // Showing the flow gives it two thirds of the total, whatever it had before: 400 of 600,
        // for instance. One pixel either way is allowed for rounding.
        QVERIFY2(qAbs(shown.at(0) - total * 2 / 3) <= 1, qPrintable(QString::number(shown.at(0))));
    }

    // One entry per titled column, in column order, checked when shown;
    // toggling one shows or hides its column and keeps the layout.
    void headerMenu()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        const auto saga = showSaga();
        QVERIFY(saga);
        QHeaderView *header = saga->parts.table->horizontalHeader();
        QStringList entries;
        QStringList checked;
        // The menu holds up the emit below until it closes, so the test must act from inside the
        // menu's event loop, through a timer set beforehand. If no menu is open by then, the lists
        // stay empty and the comparisons fail.
        QTimer::singleShot(200, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                entries << action->text();
                if (action->isChecked())
                    checked << action->text();
                // Toggled after its check mark was recorded, so Series is missing from the checked
                // list although its column is visible afterwards.
                if (action->text() == QLatin1String("Series"))
                    action->toggle();
            }
            menu->close();
        });
        emit header->customContextMenuRequested(QPoint(20, 5));
        QCOMPARE(entries, QStringList({ "#", "Title", "File Name", "Pages", "Read", "Current Page", "Rating",
                                        "Publication Date", "Series", "Volume", "Story Arc", "Size" }));
        QCOMPARE(checked, QStringList({ "#", "Title", "File Name", "Pages", "Read", "Current Page", "Rating",
                                        "Publication Date", "Size" }));
        QVERIFY(!header->isSectionHidden(ComicModel::Series));
        QVERIFY(storedValue(QStringLiteral("COMICS_VIEW_HEADERS_9.16.3")).isValid());
    }

    void toolBarActions()
    {
        ClassicComicsView view;
        QToolBar toolBar;
        toolBar.addAction(QStringLiteral("Open"));
        view.setToolBar(&toolBar);
        // The second call must not add the view's actions again. The bar holds Open, a separator
        // and the hide action, which makes 3, where adding twice would give 5.
        view.setToolBar(&toolBar);
        QCOMPARE(toolBar.actions().size(), 3);
        QVERIFY(toolBar.actions().at(1)->isSeparator());
        QCOMPARE(toolBar.actions().at(2)->text(), QStringLiteral("Hide comic flow"));
        QCOMPARE(toolBar.parentWidget(), Parts(view).table->parentWidget());
        view.removeToolBarActions();
        // Only the separator and the view's own action go; Open, put there by the caller, stays.
        QCOMPARE(toolBar.actions().size(), 1);
        // setToolBar made the bar a child inside the view, while it is really a local object of
        // this test. Clearing the parent gives it back to this scope.
        toolBar.setParent(nullptr);
    }

    void contextMenuPoints()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        const auto saga = showSaga();
        QVERIFY(saga);
        auto &[model, view, parts] = *saga;
        QSignalSpy items(&view, &ComicsView::customContextMenuItemRequested);
        QSignalSpy background(&view, &ComicsView::customContextMenuViewRequested);
        emit parts.table->customContextMenuRequested(QPoint(5, 6));
        emit parts.flowWidget->customContextMenuRequested(QPoint(7, 8));
        // The table reports viewport points, below its header.
        QCOMPARE(items.first().at(0).toPoint(), parts.table->viewport()->mapTo(&view, QPoint(5, 6)));
        // Mapping the same point from the table itself, and not from its viewport, would land
        // higher by the height of the header and open the menu on the wrong spot.
        QVERIFY(items.first().at(0).toPoint().y() > parts.table->mapTo(&view, QPoint(5, 6)).y());
        QCOMPARE(background.first().at(0).toPoint(), parts.flowWidget->mapTo(&view, QPoint(7, 8)));
    }

    void fullScreenAndBack()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        const auto saga = showSaga();
        QVERIFY(saga);
        auto &[model, view, parts] = *saga;
        // A child of a window that was never shown counts as not visible, so this test needs the
        // window really on screen.
        view.toFullScreen();
        QVERIFY(!parts.table->isVisible());
        QVERIFY(parts.flowWidget->isVisible());
        view.toNormal();
        QVERIFY(parts.table->isVisible());
        QVERIFY(parts.flowWidget->isVisible());
    }

    void viewStateByRowIdentity_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("topRow");
        QTest::addColumn<int>("currentRow");
        QTest::newRow("same rows") << "none" << 6 << 8;
        // Rows 6 and 8 are saved as top and current. With the first two gone they become 6 - 2 = 4
        // and 8 - 2 = 6, found again by their ids.
        QTest::newRow("rows before moved away") << "drop first two" << 4 << 6;
        // With row 6 itself gone there is no id to find, so the saved row number is used and the
        // former row 7 is on top. The current comic is still found, one row higher at 7.
        QTest::newRow("anchor gone: the clamped scroll row") << "drop anchor" << 6 << 7;
        // A top row of -1 stands for "scrolled to the very end", since the exact row there depends
        // on the height of the table.
        QTest::newRow("anchor gone, scroll row past the end") << "drop anchor, far row" << -1 << 7;
    }

    void viewStateByRowIdentity()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, change);
        QFETCH(int, topRow);
        QFETCH(int, currentRow);

        ComicModel model;
        model.setupFavoritesModelData(dataFolder());
        auto view = shownView(model, QSize(900, 420));
        QVERIFY(view);
        Parts parts(*view);
        // The table has to be so low that the rows below the wanted top row fill it. Otherwise the
        // scroll bar reaches its end first and row 6 could not stand at the top.
        parts.splitter->setSizes({ 280, 130 });
        parts.table->scrollTo(model.index(6, 0), QAbstractItemView::PositionAtTop);
        parts.table->setCurrentIndex(model.index(8, 1));
        QCOMPARE(parts.table->indexAt(QPoint(0, 0)).row(), 6);
        // The state holds the position twice, as the identity of the comic on top and as its plain
        // row number. The second is the fallback for when that comic is gone.
        ContentViewState state = view->currentViewState();
        QCOMPARE(state.scrollAnchor.kind, ContentViewAnchor::Comic);
        QCOMPARE(state.scrollAnchor.comicRowId, comicRowIdOf(model.items().at(6)));
        QCOMPARE(state.scrollRow, 6);
        QCOMPARE(state.itemExtent, double(parts.table->rowHeight(6)));
        QCOMPARE(state.currentItem.comicRowId, comicRowIdOf(model.items().at(8)));

        QModelIndexList gone;
        if (change == QLatin1String("drop first two"))
            gone = { model.index(0, 0), model.index(1, 0) };
        else if (change.startsWith(QLatin1String("drop anchor")))
            gone = { model.index(6, 0) };
        // Changed after the capture to imitate a list that has since become much shorter. Row 99
        // of 11 has to be brought down to the last row.
        if (change.endsWith(QLatin1String("far row")))
            state.scrollRow = 99;
        // The ids are collected before the deletion, because afterwards the same row numbers
        // belong to other comics.
        const QList<ComicRowId> goneIds = [&] {
            QList<ComicRowId> ids;
            for (const QModelIndex &index : gone)
                ids << comicRowIdOf(model.items().at(index.row()));
            return ids;
        }();
        if (!gone.isEmpty())
            model.deleteComicsFromFavorites(gone);
        // Away and back: a fresh load of the source, as going back does.
        model.setupFavoritesModelData(dataFolder());
        view->setModel(&model);
        // Comes after setModel, since restoring needs the rows of the new load;
        // restoreWithoutRowsDoesNothing covers the case without them.
        view->restoreViewState(state);

        const QScrollBar *bar = parts.table->verticalScrollBar();
        if (topRow < 0)
            QCOMPARE(bar->value(), bar->maximum());
        else
            QCOMPARE(parts.table->indexAt(QPoint(0, 0)).row(), topRow);
        QCOMPARE(parts.table->currentIndex().row(), currentRow);
        // The flow is centred on the restored current comic as well, so both halves of the view
        // agree.
        QCOMPARE(parts.flowWidget->centerIndex(), currentRow);

        // Put the favourites back for the next rows.
        if (!gone.isEmpty()) {
            library->reopen();
            QList<ComicDB> comics;
            for (const ComicRowId &id : goneIds) {
                bool found = false;
                comics << DBHelper::loadComic(std::get<ComicId>(id).value, library->db(), found);
            }
            // They join at the end of the favourites, so the next data row meets another order.
            // That does no harm, as its expectations are counted in rows and its ids come from the
            // model.
            DBHelper::insertComicsInFavorites(comics, library->db());
            library->release();
        }
    }

    void restoreWithoutRowsDoesNothing()
    {
        ComicModel model;
        model.setupFolderModelData(fixture.empty, dataFolder());
        ClassicComicsView view;
        // Restoring is tried once before any model is set and once over a model without rows.
        // Neither may fail or leave anything behind, so the state read at the end equals a default
        // one.
        view.restoreViewState(ContentViewState());
        view.setModel(&model);
        ContentViewState state;
        state.scrollRow = 3;
        view.restoreViewState(state);
        QCOMPARE(view.currentViewState(), ContentViewState());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("themeName");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void screenshots()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        // The theme is switched before the view is built, so the view is created under it.
        const Theme theme = LibraryWidgetsTest::useBuiltinTheme(themeName);

        const auto saga = showSaga(QSize(1100, 760));
        QVERIFY(saga);
        auto &[model, view, parts] = *saga;
        // The comics tool bar as the main window styles it.
        QToolBar toolBar;
        toolBar.setStyleSheet(theme.comicsViewToolbar.toolbarStyleSheet);
        toolBar.addAction(theme.comicsViewToolbar.openInTessaryIcon, QStringLiteral("Open"));
        view.setToolBar(&toolBar);
        QTRY_COMPARE(FlowInspector::slides(*parts.flow).size(), 12);
        view.setCurrentIndex(model.index(5, 0));
        parts.table->selectRow(5);
        // Places 2 to 8 are the centre at 5 and three covers on each side of it. They load in the
        // background, hence the longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(FlowInspector::loaded(*parts.flow).mid(2, 7) == QList<bool>(7, true), 10000);
        QTest::qWait(1500); // the move settles
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("classic_view_") + themeName).isEmpty());

        view.setFilterMode(true);
        QTest::qWait(300);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("classic_view_searching_") + themeName).isEmpty());
        // The flow comes back before the accessible tree is read, so the tree describes the normal
        // view.
        view.setFilterMode(false);

        QString error;
        const QList<DisplayTest::AccessibleNode> tree = DisplayTest::accessibleTree(QStringLiteral("Comics"), &error);
        QVERIFY2(!tree.isEmpty(), qPrintable(error));
        QStringList names;
        for (const DisplayTest::AccessibleNode &node : tree)
            names << node.name;
        QVERIFY2(names.contains(QStringLiteral("Comics")), qPrintable(names.join(QLatin1Char(','))));
        toolBar.setParent(nullptr);
        // The theme is shared by the whole process, so light is set again to leave things as the
        // test found them.
        LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
    }
};

// The class has Q_OBJECT but is declared in a .cpp file, so moc's output for it has to be included
// below, after the full class definition.
QTEST_MAIN(TestClassicComicsView)
#include "tst_classiccomicsview.moc"
