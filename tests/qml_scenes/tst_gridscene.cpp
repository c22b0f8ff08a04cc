// The grid's real scene on a display: cell widths, keys, clicks, the wheel,
// the scroll position kept for history, drops, the cards' marks and mouse
// rules, the information panels, and no remote resource in a synopsis.
// Every scene warning fails the test; screenshots of the root, a folder with
// its banner and panel, list cards and the selection panel are kept, in a
// light and a dark theme.

#include "grid/gridviewfixture.h"
#include "scenefixture.h"

#include "comics_views/tessarycomicsselectionhelper.h"
#include "gui/themetestsupport.h"
#include "library_comics_views/gldriver.h"
#include "support/displaytest.h"
#include "support/windowwait.h"

#include <QBuffer>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// Walks the visual children depth first, each parent before its children, and goes on below a
// match. The root itself is not tested. A null root gives an empty list, so callers can write
// value(0) and get a null pointer for "not there" without checking the root first.
QList<QQuickItem *> findItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << findItems(child, name);
    }
    return found;
}

// The theme manager is one object for the whole process, so the theme set here stays after the
// calling test ends. That is why init() sets the light one again.
void useTheme(const QString &name)
{
    ThemeManager::instance().setTheme(themeFromJson(ThemeTestSupport::builtinThemeJson(name)));
}

// The grid fixture's library, with covers and metadata, shown in a view.
struct ShownGrid
{
    // Builds the library and both models, but does not show anything. A test can still change the
    // database between this and showFolder(), as long as it reloads the model concerned
    // afterwards.
    explicit ShownGrid(QSize size = QSize(1000, 760), const QList<std::pair<QString, QVariant>> &settings = {})
        : f(ComicChangesTest::buildFixture(library))
    {
        // The ids are kept in the order A, B, C, so subFolders.at(n) is the folder on view row n.
        // Tests rely on this to match a card with its id.
        subFolders << library.addFolder(f.folder, QStringLiteral("A")) << library.addFolder(f.folder, QStringLiteral("B"))
                   << library.addFolder(f.folder, QStringLiteral("C"));
        library.release();
        SceneFixture::decorate(library, f, subFolders);
        folders.setupModelData(library.dataFolder());
        folders.setShowRecent(true);
        comics.setupFolderModelData(f.folder, library.dataFolder());
        // Written before the view is constructed, so a view that reads its settings as it starts
        // finds them. They are not taken back here; init() clears them for the next test.
        for (const auto &[key, value] : settings)
            gridSettings().setValue(key, value);
        view = std::make_unique<SceneGridView>();
        view->setWindowTitle(QStringLiteral("Grid comics view"));
        view->resize(size);
    }
    // Gives the view its comics and its folder, then shows it and waits until it can be used. The
    // second wait runs only if the first one fails, and either is enough. A false result means
    // that the window was never exposed or that a cover kept loading, so tests check it before
    // they touch a card.
    bool showFolder()
    {
        view->setModel(&comics);
        view->setFolderSource(&folders, folders.getIndexFromFolderId(f.folder), QStringLiteral("Comics"), {});
        // On a busy machine the window manager may take its time with focus
        // and frame; what the scene needs is to be exposed.
        return (DisplayTest::showAndWait(view.get())
                || QTest::qWaitForWindowExposed(view->windowHandle(), TestSupport::windowWaitMs))
                && settle();
    }
    // The cards and covers loaded and the restore timer run.
    bool settle()
    {
        // Runs the event loop so that delegates and timers get their turn. The cover list below is
        // taken once, after this wait, so covers created later are not waited for.
        QTest::qWait(50);
        for (QQuickItem *cover : findItems(grid(), QStringLiteral("comicCover"))) {
            // Leaving the Loading state is enough: an image that failed or has no source also ends
            // the wait. A test that needs a decoded picture must check for status 1 (Ready)
            // itself. Each cover gets up to ten seconds of its own.
            if (!QTest::qWaitFor([cover] { return cover->property("status").toInt() != 2; }, 10000)) // Image.Loading
                return false;
        }
        return true;
    }
    QQuickItem *item(const char *name) const { return qobject_cast<QQuickItem *>(view->item(name)); }
    QQuickItem *grid() const { return item("grid"); }
    QQuickView *window() const { return view->scene(); }
    // The grid's delegate of that view row.
    QQuickItem *card(int viewRow) const
    {
        // A GridView creates delegates only for rows in or near its visible part. For other rows
        // itemAtIndex gives null, so a test needs a window large enough for the cards it reads.
        // The row counts folders and spacers too, so it is not the row of the comic model.
        QQuickItem *found = nullptr;
        QMetaObject::invokeMethod(grid(), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, viewRow));
        return found;
    }
    // The first match in the card, or null when the card has no such part or has not been created.
    QQuickItem *cardPart(int viewRow, const char *name) const
    {
        return findItems(card(viewRow), QString::fromLatin1(name)).value(0);
    }
    // Scene coordinates are the window's coordinates, which QTest's mouse functions take for a
    // window. The target must not be null. The point is only right until the grid scrolls or lays
    // out again, so tests work it out just before the click.
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    int currentIndex() const { return grid()->property("currentIndex").toInt(); }
    // Rows of the comic model, not of the grid: c1 is row 0 here but view row 3 when there are no
    // spacers. They are sorted because the order of selection depends on the clicks, and the tests
    // compare plain lists.
    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex &index : view->selectionHelper()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The panel is what a Loader currently holds. It is null while nothing is loaded, and it is
    // another object after the panel changes, so ask for it again each time instead of keeping the
    // pointer.
    QQuickItem *panel() const
    {
        QQuickItem *loader = findItems(item("infoContainer"), QStringLiteral("infoPanelLoader")).value(0);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    // A missing item gives a text of its own, so a failed comparison tells an absent item from an
    // empty one.
    QString panelText(const char *name) const
    {
        QQuickItem *found = findItems(panel(), QString::fromLatin1(name)).value(0);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    // One notch of a plain mouse wheel is 120; a negative delta scrolls down. There is no pixel
    // delta and no scroll phase, so it does not pass for a touchpad gesture. sendEvent delivers
    // the event before it returns, so a caller can look at the result at once.
    void wheel(QPoint at, int delta)
    {
        QWheelEvent event(at, window()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window(), &event);
    }

    // The order of these members matters. The fixture is built from the library, so the library
    // must come first. Members are destroyed in reverse, so the view goes before the two models
    // whose addresses it was given.
    DBHelperTest::Library library;
    ComicChangesTest::Fixture f;
    QList<quint64> subFolders;
    FolderModel folders;
    ComicModel comics;
    std::unique_ptr<SceneGridView> view;
};

// Folder rows 0..2 (A, B, C), then the comics c1 c3 one Five Bare.
constexpr int firstComicRow = 3;

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data supplies the
// rows of the one it is named after. Each test builds its own ShownGrid, so what carries over
// between tests is the theme and the settings, which init() resets.
class TestGridScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void calculateCellWidths();
    void keysSkipSpacersAndIgnoreModifiers();
    void clickOnEmptySpaceClearsEverything();
    void wheel();
    void captureAndRestore();
    void drops();
    void controlClick();
    void rightClick();
    void ratingMenu();
    void cardMarks();
    void coversDecodedNearTheirShownSize();
    void listCards();
    void folderWithoutComics();
    void panelTexts_data();
    void panelTexts();
    void listPanelIconAndCount_data();
    void listPanelIconAndCount();
    void synopsisImagesStayLocal();
    void screenshots_data();
    void screenshots();
};

void TestGridScene::initTestCase()
{
    keepGlDriverLoaded();
    ThemeTestSupport::useLibraryApplicationNames();
}

// Runs before each test function and each data row. Without a usable display the test is skipped,
// not failed. The warning filter has to be set here every time, because Qt Test drops it at the
// end of a test function.
void TestGridScene::init()
{
    const QString reason = DisplayTest::unavailableReason();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    gridSettings().remove(QString());
    useTheme(QStringLiteral("light"));
    // Every message of the scene is a fault, a warning for the remote image
    // of a synopsis too.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestGridScene::calculateCellWidths()
{
    ShownGrid shown(QSize(1000, 700));
    QVERIFY(shown.showFolder());
    QQuickItem *grid = shown.grid();
    // The expected cell widths are shares of this width, so the layout must have reached it first.
    QTRY_COMPARE(grid->width(), 1000.0);
    // An untyped QML parameter is a QVariant to the meta-object system, hence the double wrapping.
    // 1000 / 185 is 5.4, so five columns fit, and sharing the width among them gives 1000 / 5 =
    // 200 for each cell.
    QMetaObject::invokeMethod(grid, "calculateCellWidths", Q_ARG(QVariant, QVariant(185)));
    QCOMPARE(grid->property("cellWidth").toInt(), 200);
    QCOMPARE(shown.view->gridModel()->columnCount(), 5);
    // Wider cells than the grid: one column as wide as the grid.
    QMetaObject::invokeMethod(grid, "calculateCellWidths", Q_ARG(QVariant, QVariant(1400)));
    // 1000 / 1400 would round down to no column at all; the least is one, which then takes the
    // whole 1000.
    QCOMPARE(shown.view->gridModel()->columnCount(), 1);
    QCOMPARE(grid->property("cellWidth").toInt(), 1000);
}

void TestGridScene::keysSkipSpacersAndIgnoreModifiers()
{
    // Four columns and comics on a new row: A B C, one spacer, the comics.
    ShownGrid shown(QSize(800, 900), { { QStringLiteral("COMICS_GRID_START_COMICS_ON_NEW_ROW"), true } });
    QVERIFY(shown.showFolder());
    QTRY_COMPARE(shown.view->gridModel()->columnCount(), 4);
    // Three folders in four columns leave one free place in their row. The spacer fills it as view
    // row 3, so c1 is on view row 4 in this test, not on firstComicRow.
    QCOMPARE(shown.view->gridModel()->spacerRowCount(), 1);
    shown.view->focusView(Qt::OtherFocusReason);
    // Activation is up to the window system and comes later, while key events need an item with
    // active focus. Without the wait below, the first key could be lost.
    shown.window()->requestActivate();
    QTRY_VERIFY(shown.grid()->hasActiveFocus());

    // The first arrow focuses the first visible card.
    QTest::keyClick(shown.window(), Qt::Key_Right);
    QCOMPARE(shown.currentIndex(), 0);
    QCOMPARE(shown.view->focusedFolderRow(), 0);
    QTest::keyClick(shown.window(), Qt::Key_Right);
    QTest::keyClick(shown.window(), Qt::Key_Right);
    QCOMPARE(shown.view->focusedFolderRow(), 2);
    // Past the last folder: the spacer is skipped.
    QTest::keyClick(shown.window(), Qt::Key_Right);
    // One press took the current index from 2 to 4, over the spacer on row 3.
    QCOMPARE(shown.currentIndex(), 4);
    // View row 4 less three folders and one spacer is comic row 0. Moving onto a comic selects it
    // and leaves no folder focused, which is the -1 below. Moving back onto C does the reverse: a
    // folder has focus and no comic is selected.
    QCOMPARE(shown.selectedRows(), QList<int> { 0 });
    QCOMPARE(shown.view->focusedFolderRow(), -1);
    QTest::keyClick(shown.window(), Qt::Key_Left);
    QCOMPARE(shown.currentIndex(), 2);
    QCOMPARE(shown.view->focusedFolderRow(), 2);
    QVERIFY(shown.selectedRows().isEmpty());
    // Down from the folders' row to the comics' row, and back up.
    QTest::keyClick(shown.window(), Qt::Key_Left);
    QTest::keyClick(shown.window(), Qt::Key_Left);
    // Two steps left from C lead to A on row 0. Down adds the four columns, 0 + 4 = 4, which is c1
    // right below it.
    QTest::keyClick(shown.window(), Qt::Key_Down);
    QCOMPARE(shown.currentIndex(), 4);
    QTest::keyClick(shown.window(), Qt::Key_Up);
    QCOMPARE(shown.currentIndex(), 0);

    // With Control or Shift an arrow does nothing.
    QTest::keyClick(shown.window(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(shown.window(), Qt::Key_Down, Qt::ShiftModifier);
    // Row 0 has a neighbour both to the right (1) and below (4), so an unchanged index shows that
    // the keys were ignored and not stopped by an edge.
    QCOMPARE(shown.currentIndex(), 0);
    QCOMPARE(shown.view->focusedFolderRow(), 0);

    // Return opens what is current.
    QSignalSpy opened(shown.view.get(), &GridComicsView::folderSelected);
    // A on row 0 is still current, so this must open A. The spy is created just before, so nothing
    // the arrows did can count.
    QTest::keyClick(shown.window(), Qt::Key_Return);
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().at(0).toModelIndex().data(FolderModel::NameRole).toString(), QStringLiteral("A"));
}

void TestGridScene::clickOnEmptySpaceClearsEverything()
{
    // All cards in one row.
    ShownGrid shown(QSize(1500, 800));
    QVERIFY(shown.showFolder());
    // This gives the click on empty space something to clear: a selected comic and a current card.
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.centreOf(shown.cardPart(firstComicRow, "comicCover")));
    QCOMPARE(shown.selectedRows(), QList<int> { 0 });
    QCOMPARE(shown.currentIndex(), firstComicRow);
    // Below the last row of cards.
    QVERIFY(shown.cardPart(firstComicRow, "realCell")->mapToScene(QPointF(0, 0)).y() < 400);
    // The check above puts the top of the cards' row higher than y 400, and the window is 800
    // high, so y 740 lies well under the cards.
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, QPoint(500, 740));
    QVERIFY(shown.selectedRows().isEmpty());
    QCOMPARE(shown.currentIndex(), -1);

    // The focus of a folder is kept apart from the selected comics, so clearing it is checked
    // separately.
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.centreOf(shown.cardPart(0, "folderCover")));
    QCOMPARE(shown.view->focusedFolderRow(), 0);
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, QPoint(500, 740));
    QCOMPARE(shown.view->focusedFolderRow(), -1);
}

void TestGridScene::wheel()
{
    // The window is small on purpose, so that the grid has more content than fits and can scroll.
    ShownGrid shown(QSize(700, 500));
    QVERIFY(shown.showFolder());
    QQuickItem *grid = shown.grid();
    QTRY_VERIFY(shown.view->isCurrentComicBannerVisible());
    // Room for at least two notches of 120. Otherwise the end of the content could cut the first
    // step short and the exact comparison would fail.
    QVERIFY(grid->property("contentHeight").toReal() > grid->height() + 240);
    // The header lies above row 0 at negative coordinates, so the top of the content is originY
    // and not 0. Positions are compared with this origin.
    const qreal origin = grid->property("originY").toReal();
    QTRY_COMPARE(grid->property("contentY").toReal(), origin);

    // Over the banner's cover: the grid moves one notch.
    shown.wheel(QPoint(40, 100), -120);
    // Compared without waiting: the grid must have jumped the full 120 while the event was
    // handled, not glide there.
    QCOMPARE(grid->property("contentY").toReal(), origin + 120);
    shown.wheel(QPoint(40, 100), 120);
    QCOMPARE(grid->property("contentY").toReal(), origin);

    // Over the synopsis, which is taller than its box: the synopsis scrolls.
    QQuickItem *synopsis = findItems(grid, QStringLiteral("bannerSynopsis")).value(0);
    QVERIFY(synopsis && synopsis->isVisible());
    // A precondition: with nothing to scroll in the synopsis, the steps below would show nothing
    // about which of the two takes the wheel.
    QVERIFY(synopsis->property("contentHeight").toReal() > synopsis->height());
    shown.wheel(shown.centreOf(synopsis), -120);
    QTRY_VERIFY(synopsis->property("contentY").toReal() > 0);
    // The synopsis took the event, so the grid under the same point must not have moved as well.
    QCOMPARE(grid->property("contentY").toReal(), origin);
    // Scrolled into the middle, both edges fade.
    QTRY_VERIFY(synopsis->property("fadeTop").toBool());
    // The lower fade means there is still text below, so the one notch must not have reached the
    // end of the synopsis.
    QVERIFY(synopsis->property("fadeBottom").toBool());
}

void TestGridScene::captureAndRestore()
{
    ShownGrid shown(QSize(700, 500));
    QVERIFY(shown.showFolder());
    QQuickItem *scroller = shown.item("topScrollView");
    QQuickItem *grid = shown.grid();
    QTRY_VERIFY(shown.view->isCurrentComicBannerVisible());
    const qreal origin = grid->property("originY").toReal();
    // The header reaches from originY up to 0, where the first row of cards begins, so its height
    // is the origin with the sign turned. It must exceed 200 for the offset of 40 below to lie
    // well inside it.
    const qreal extent = -origin;
    QVERIFY(extent > 200);

    // Set directly instead of with the wheel, so the position is exact and there at once.
    grid->setProperty("contentY", origin + 40);
    QVariant captured;
    QMetaObject::invokeMethod(scroller, "capturePosition", Q_RETURN_ARG(QVariant, captured));
    QVariantMap position = captured.toMap();
    // While the header is at the top of the view, the offset counts from the start of the header.
    // The header's height is stored with it, so that a later restore can adjust to another height.
    QCOMPARE(position.value("header").toBool(), true);
    QCOMPARE(position.value("offset").toReal(), 40.0);
    QCOMPARE(position.value("itemExtent").toReal(), extent);

    // Captured while the header was half as high: the offset is scaled.
    QMetaObject::invokeMethod(scroller, "restorePosition", Q_ARG(QVariant, -1), Q_ARG(QVariant, 20),
                              Q_ARG(QVariant, extent / 2));
    // Index -1 stands for the header. An offset of 20 in a header half as high is the same share
    // as 40 in the present one: 20 * extent / (extent / 2) = 40.
    QCOMPARE(grid->property("contentY").toReal(), origin + 40);

    // Far past the end: clamped to the last page.
    const qreal cellHeight = grid->property("cellHeight").toReal();
    const int last = shown.view->gridModel()->rowCount() - 1;
    QMetaObject::invokeMethod(scroller, "restorePosition", Q_ARG(QVariant, last), Q_ARG(QVariant, 5000),
                              Q_ARG(QVariant, cellHeight));
    // The lowest position at which the view is still filled: content height less view height,
    // counted from the origin because the content begins there and not at 0.
    const qreal end = grid->property("contentHeight").toReal() - grid->height() + origin;
    QCOMPARE(grid->property("contentY").toReal(), end);

    // A row at the top: its offset inside the row.
    QMetaObject::invokeMethod(scroller, "restorePosition", Q_ARG(QVariant, firstComicRow), Q_ARG(QVariant, 7),
                              Q_ARG(QVariant, cellHeight));
    // Capturing what was just restored closes the circle. The extent passed in equals the present
    // cell height, so nothing is scaled and the offset of 7 comes back as 7.
    QMetaObject::invokeMethod(scroller, "capturePosition", Q_RETURN_ARG(QVariant, captured));
    position = captured.toMap();
    QCOMPARE(position.value("header").toBool(), false);
    QCOMPARE(position.value("offset").toReal(), 7.0);
    QCOMPARE(position.value("itemExtent").toReal(), cellHeight);
}

void TestGridScene::drops()
{
    ShownGrid shown(QSize(1000, 900));
    QVERIFY(shown.showFolder());
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("cover.jpg"));
    // A real picture on disk, since the drop carries a local file URL.
    QVERIFY(SceneFixture::writeCover(image, QStringLiteral("new"), Qt::red, QSize(30, 45)));
    QSignalSpy comicCovers(shown.view.get(), &ComicsView::customComicCoverRequested);
    QSignalSpy folderCovers(shown.view.get(), &ComicsView::customFolderCoverRequested);
    // Sends the three events of a real drag in order. Qt Quick finds the item under the pointer
    // from the enter and move events, so a drop alone would reach no drop area. The events keep
    // only a pointer to the mime data, which therefore lives until the last one is delivered.
    // Returns whether the drop was accepted.
    const auto drop = [&](QPoint at) {
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(image) });
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.window(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.window(), &move);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown.window(), &dropped);
        return dropped.isAccepted();
    };
    // Between two cards, outside both clickable areas.
    QQuickItem *first = shown.cardPart(firstComicRow, "realCell");
    // Three pixels past the right edge of the first comic's clickable area, at half its height.
    const QPoint between = first->mapToScene(QPointF(first->width() + 3, first->height() / 2)).toPoint();
    // The refused drop comes first, while both spies are still empty, so a request sent by mistake
    // shows in the sum below.
    QVERIFY(!drop(between));
    QCOMPARE(comicCovers.size() + folderCovers.size(), 0);
    // On a comic card and on a folder card.
    QVERIFY(drop(shown.centreOf(first)));
    QCOMPARE(comicCovers.size(), 1);
    // The request carries a plain file path, not the URL that was dropped.
    QCOMPARE(comicCovers.first().at(1).toString(), image);
    QVERIFY(drop(shown.centreOf(shown.cardPart(1, "realCell"))));
    QCOMPARE(folderCovers.size(), 1);
    // View row 1 is B, the second id in subFolders. The signal names the folder by its database id
    // and not by its row.
    QCOMPARE(folderCovers.first().at(0).toULongLong(), shown.subFolders.at(1));
}

void TestGridScene::controlClick()
{
    ShownGrid shown(QSize(1200, 900));
    QVERIFY(shown.showFolder());
    // Turns a comic row into the point to click: comic row 1 is view row 4. This holds as long as
    // there are no spacers between folders and comics.
    const auto cover = [&](int comicRow) { return shown.centreOf(shown.cardPart(firstComicRow + comicRow, "comicCover")); };
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, cover(1));
    QCOMPARE(shown.selectedRows(), QList<int> { 1 });
    // The only selected comic stays selected.
    QTest::mouseClick(shown.window(), Qt::LeftButton, Qt::ControlModifier, cover(1));
    QCOMPARE(shown.selectedRows(), QList<int> { 1 });
    // Added, then taken out again: the current row moves to the last selected.
    QTest::mouseClick(shown.window(), Qt::LeftButton, Qt::ControlModifier, cover(2));
    QCOMPARE(shown.selectedRows(), (QList<int> { 1, 2 }));
    // The card clicked last becomes the current one, here view row 5.
    QCOMPARE(shown.currentIndex(), firstComicRow + 2);
    QTest::mouseClick(shown.window(), Qt::LeftButton, Qt::ControlModifier, cover(0));
    QCOMPARE(shown.selectedRows(), (QList<int> { 0, 1, 2 }));
    QTest::mouseClick(shown.window(), Qt::LeftButton, Qt::ControlModifier, cover(0));
    QCOMPARE(shown.selectedRows(), (QList<int> { 1, 2 }));
    // The card just taken out was the current one and can no longer stay so. The helper answers
    // with a comic row, so the folder rows are added before it is compared with the grid's index.
    QCOMPARE(shown.currentIndex(), firstComicRow + shown.view->selectionHelper()->lastSelectedIndex());
    // Shift adds the range to the current card.
    QTest::mouseClick(shown.window(), Qt::LeftButton, Qt::ShiftModifier, cover(4));
    // The current card is now comic row 1 or 2. The range from either to 4, joined with the
    // selected rows 1 and 2, gives the same four rows.
    QCOMPARE(shown.selectedRows(), (QList<int> { 1, 2, 3, 4 }));
    // A plain click on one of several leaves it alone selected.
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, cover(3));
    QCOMPARE(shown.selectedRows(), QList<int> { 3 });
}

void TestGridScene::rightClick()
{
    ShownGrid shown(QSize(1200, 900));
    QVERIFY(shown.showFolder());
    const auto cover = [&](int comicRow) { return shown.centreOf(shown.cardPart(firstComicRow + comicRow, "comicCover")); };
    // The spies watch two separate signals, one for the menu of comics and one for that of a
    // folder card.
    QSignalSpy menus(shown.view.get(), &ComicsView::customContextMenuViewRequested);
    QSignalSpy folderMenus(shown.view.get(), &GridComicsView::openFolderContextMenu);
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, cover(0));
    QTest::mouseClick(shown.window(), Qt::LeftButton, Qt::ControlModifier, cover(1));
    // On a selected comic: the selection is kept.
    QTest::mouseClick(shown.window(), Qt::RightButton, {}, cover(1));
    // A right click works like a plain click only outside the selection. Otherwise a menu for
    // several comics could never be opened.
    QCOMPARE(shown.selectedRows(), (QList<int> { 0, 1 }));
    QCOMPARE(menus.size(), 1);
    // On another: it alone is selected before the menu is asked for.
    QTest::mouseClick(shown.window(), Qt::RightButton, {}, cover(2));
    QCOMPARE(shown.selectedRows(), QList<int> { 2 });
    QCOMPARE(menus.size(), 2);
    QTest::mouseClick(shown.window(), Qt::RightButton, {}, shown.centreOf(shown.cardPart(0, "folderCover")));
    QCOMPARE(folderMenus.size(), 1);
    // The second argument is the folder itself, by value, so its name can be read without the
    // model.
    QCOMPARE(folderMenus.first().at(1).value<Folder>().name, QStringLiteral("A"));
}

void TestGridScene::ratingMenu()
{
    ShownGrid shown(QSize(1200, 900));
    QVERIFY(shown.showFolder());
    QQuickItem *star = shown.cardPart(firstComicRow, "ratingStar");
    QVERIFY(star);
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.centreOf(star));
    // The click on the star also selects its comic, besides opening the menu.
    QCOMPARE(shown.selectedRows(), QList<int> { 0 });
    // The menu is a property of the card's delegate. Its entries are not among the card's visual
    // children, so the search for "rate4" below starts at the menu's own content item.
    QObject *menu = findItems(shown.card(firstComicRow), QStringLiteral("realCell")).isEmpty()
            ? nullptr : shown.card(firstComicRow)->property("ratingMenu").value<QObject *>();
    QVERIFY(menu);
    // A popup counts as opened only once its opening transition has ended; a click before that
    // could miss the entry.
    QTRY_VERIFY(menu->property("opened").toBool());
    QQuickItem *four = nullptr;
    // The assignment is inside the condition on purpose: the search is repeated until the entry
    // exists, and the pointer is then kept for the click.
    QTRY_VERIFY((four = findItems(menu->property("contentItem").value<QQuickItem *>(), QStringLiteral("rate4")).value(0)));
    QTRY_VERIFY(four->isVisible() && four->width() > 0);
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.centreOf(four));
    // The rating has to reach the model first, and then the text of the card that shows it.
    QTRY_COMPARE(shown.comics.index(0, 0).data(ComicModel::RatingRole).toInt(), 4);
    QTRY_COMPARE(shown.cardPart(firstComicRow, "cardRating")->property("text").toString(), QStringLiteral("4"));
}

void TestGridScene::cardMarks()
{
    ShownGrid shown(QSize(1200, 900));
    QVERIFY(shown.showFolder());
    // c1 and c3 opened, one read, Five and Bare placeholders (no file).
    const auto mark = [&](int comicRow) {
        // Gives the file name of the icon, or an empty string when the mark is hidden, so one
        // comparison covers both which mark is shown and whether there is one.
        QQuickItem *readMark = shown.cardPart(firstComicRow + comicRow, "readMark");
        return readMark->isVisible() ? readMark->property("source").toUrl().fileName() : QString();
    };
    QCOMPARE(mark(0), QStringLiteral("reading.svg"));
    QCOMPARE(mark(2), QStringLiteral("tick.svg"));
    QCOMPARE(mark(3), QString());
    QCOMPARE(shown.cardPart(firstComicRow + 2, "cardPages")->property("text").toString(), QStringLiteral("1/1"));
    QCOMPARE(shown.cardPart(firstComicRow + 3, "cardNumber")->property("text").toString(), QStringLiteral("<b>#</b>5"));
    // c3 has a rating of 3. c1 has none, and its card shows a dash instead of a zero.
    QCOMPARE(shown.cardPart(firstComicRow + 1, "cardRating")->property("text").toString(), QStringLiteral("3"));
    QCOMPARE(shown.cardPart(firstComicRow, "cardRating")->property("text").toString(), QStringLiteral("-"));

    // A missing file is grey; without a cover it gets the unavailable art.
    QQuickItem *five = shown.cardPart(firstComicRow + 3, "comicCover");
    QQuickItem *bare = shown.cardPart(firstComicRow + 4, "comicCover");
    // The grey look is a layer effect on the cover, so the layer is enabled just for comics whose
    // file is missing. Layer is a grouped property and is read as an object of its own.
    QVERIFY(five->property("layer").value<QObject *>()->property("enabled").toBool());
    QVERIFY(!shown.cardPart(firstComicRow, "comicCover")->property("layer").value<QObject *>()->property("enabled").toBool());
    // Five has no file but still has a stored cover, so it keeps that one, greyed, and does not
    // get the replacement picture.
    QCOMPARE(five->property("source").toUrl().fileName(), QStringLiteral("k5.jpg"));
    QTRY_COMPARE(bare->property("source").toUrl(), QUrl(QStringLiteral("qrc:/images/unavailableCover.svg")));
    // Status 1 is Ready. It is checked here because settle() also accepts an image that failed to
    // load.
    QTRY_COMPARE(bare->property("status").toInt(), 1);

    // The new dot: A was updated today though added long ago.
    QVERIFY(shown.cardPart(0, "newDot")->isVisible());
    QVERIFY(!shown.cardPart(1, "newDot")->isVisible());

    // Marks hidden: no tick, no reading mark.
    shown.view->setShowMarks(false);
    // Only the first check waits. Both marks depend on the same switch, so the second must have
    // changed with it.
    QTRY_COMPARE(mark(2), QString());
    QCOMPARE(mark(0), QString());
}

void TestGridScene::coversDecodedNearTheirShownSize()
{
    ShownGrid shown(QSize(1200, 900));
    // The cover size slider lives in the toolbar, which the view lays out
    // among its children: it goes before the view does.
    QToolBar toolBar;
    shown.view->setToolBar(&toolBar);
    QVERIFY(shown.showFolder());
    // Item sizes are in logical pixels, decoded pictures in device pixels. On a display with ratio
    // 2, a cover shown 100 wide needs 200 decoded pixels to look sharp.
    const qreal ratio = shown.window()->devicePixelRatio();
    QQuickItem *cover = shown.cardPart(firstComicRow, "comicCover");
    const auto decoded = [cover] { return cover->property("sourceSize").toSize(); };
    // Never smaller than shown, and not the file's 300 x 450 at the smallest size.
    QTRY_COMPARE(cover->property("status").toInt(), 1);
    QVERIFY(cover->implicitWidth() >= cover->width() * ratio);
    QVERIFY(cover->implicitHeight() >= cover->height() * ratio);
    // The file is 450 high, so a smaller decoded height shows that the picture was reduced while
    // loading and not kept in full size.
    QVERIFY2(cover->implicitHeight() < 450, qPrintable(QString::number(cover->implicitHeight())));

    // Larger covers: the decode size steps up past the shown size and stays
    // there for nearby sizes, so the cover is not reloaded at each step.
    shown.view->coverSizeSlider()->setValue(200);
    QTRY_COMPARE(cover->width(), 200.0);
    // The decode size chosen for a width of 200. It serves as the reference for the next, slightly
    // larger width.
    const QSize stepped = decoded();
    QVERIFY(stepped.width() >= 200 * ratio);
    QVERIFY(stepped.height() >= cover->height() * ratio);
    QTRY_COMPARE(cover->property("status").toInt(), 1);
    // Created only after the cover is Ready again, so the reload caused by the step to 200 is not
    // counted. The signal is given in its string form, which needs no declaration of the image
    // class here.
    QSignalSpy reloads(cover, SIGNAL(statusChanged(QQuickImageBase::Status)));
    shown.view->coverSizeSlider()->setValue(205);
    QTRY_COMPARE(cover->width(), 205.0);
    QCOMPARE(decoded(), stepped);
    // A reload would pass through Loading and change the status, so no change means the picture
    // was kept.
    QCOMPARE(reloads.size(), 0);
    QCOMPARE(cover->property("status").toInt(), 1);
}

void TestGridScene::listCards()
{
    ShownGrid shown(QSize(1000, 700));
    QVERIFY(shown.showFolder());
    // The three cards cover the three ways to draw one: with a cover, with an icon in place of a
    // missing cover, and as a stack for a folder of lists.
    ListCard withCover { ListCard::ReadingList, 2, 10, QStringLiteral("With cover"),
                         QUrl::fromLocalFile(coverPathForComicHash(shown.library.dataFolder(), DBHelperTest::hashFor(3))),
                         QUrl(QStringLiteral("qrc:/images/lists/list.svg")) };
    ListCard withoutCover { ListCard::SmartList, 4, 11, QStringLiteral("Smart"), QUrl(),
                            QUrl(QStringLiteral("qrc:/images/lists/smart_list.svg")) };
    ListCard folder { ListCard::Folder, 5, 12, QStringLiteral("Folder of lists"), QUrl(), QUrl() };
    shown.view->gridModel()->setListCards({ withCover, withoutCover, folder });
    // The list cards take the place of the folder and comic rows, so the count drops from eight to
    // three. The wait for the last card after it makes sure that its parts can be read.
    QTRY_COMPARE(shown.grid()->property("count").toInt(), 3);
    QTRY_VERIFY(shown.card(2));
    QVERIFY(shown.cardPart(0, "listCover")->isVisible());
    QVERIFY(!shown.cardPart(0, "listIconPlaceholder")->isVisible());
    QVERIFY(shown.cardPart(1, "listIconPlaceholder")->isVisible());
    QCOMPARE(shown.cardPart(1, "listIcon")->property("source").toUrl(), withoutCover.iconUrl);
    QVERIFY(shown.cardPart(2, "listFolderStack")->isVisible());
    QVERIFY(!shown.cardPart(2, "listCover")->isVisible());

    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.centreOf(shown.cardPart(1, "realCell")));
    // List cards share the focused row with folder cards, so the same getter answers for both.
    QCOMPARE(shown.view->focusedFolderRow(), 1);
    QVERIFY(shown.card(1)->property("selected").toBool());
    QVERIFY(!shown.card(0)->property("selected").toBool());
    QSignalSpy opened(shown.view.get(), &GridComicsView::listCardOpened);
    QTest::mouseDClick(shown.window(), Qt::LeftButton, {}, shown.centreOf(shown.cardPart(2, "realCell")));
    QTRY_COMPARE(opened.size(), 1);
    // 12 is the third value given to the folder card above, so the signal names the card by it and
    // not by its row, which is 2.
    QCOMPARE(opened.first().at(1).toULongLong(), 12ull);
}

void TestGridScene::folderWithoutComics()
{
    ShownGrid shown(QSize(1200, 900), { { QStringLiteral("COMICS_GRID_SHOW_INFO"), true } });
    // C holds no comic at all, here or below: it has no first-child hash.
    shown.library.reopen();
    // Written after the models were filled, so the database is opened again for it and the folder
    // model loaded once more below. This must come before showFolder(), which takes its index from
    // that model.
    QVERIFY(shown.library.exec(
            QStringLiteral("UPDATE folder SET firstChildHash = '' WHERE id = %1").arg(shown.subFolders.at(2))));
    shown.library.release();
    shown.folders.setupModelData(shown.library.dataFolder());
    // No file to open (failOnWarning catches a "Cannot open"): the card and
    // its panel show the placeholder stack without a front cover.
    QVERIFY(shown.showFolder());
    QQuickItem *empty = shown.cardPart(2, "folderCover");
    QCOMPARE(empty->property("coverSource").toUrl(), QUrl());
    QVERIFY(!findItems(empty, QStringLiteral("frontCover")).value(0)->isVisible());
    QVERIFY(findItems(empty, QStringLiteral("middlePlaceholder")).value(0)->isVisible());
    // The opposite case: A has comics and does show a front cover, so the cover is not simply
    // hidden on every card.
    QVERIFY(findItems(shown.cardPart(0, "folderCover"), QStringLiteral("frontCover")).value(0)->isVisible());

    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.centreOf(shown.cardPart(2, "realCell")));
    QTRY_COMPARE(shown.view->focusedFolderRow(), 2);
    // The panel appears some time after the click and may still be null while this is retried,
    // hence the empty name in its place.
    QTRY_COMPARE(shown.panel() ? shown.panel()->objectName() : QString(), QStringLiteral("folderInfoView"));
    QCOMPARE(shown.panelText("folderName"), QStringLiteral("C"));
    QQuickItem *panelCover = findItems(shown.panel(), QStringLiteral("folderPanelCover")).value(0);
    QCOMPARE(panelCover->property("coverSource").toUrl(), QUrl());
    QVERIFY(!findItems(panelCover, QStringLiteral("frontCover")).value(0)->isVisible());
    QQuickItem *ring = findItems(empty, QStringLiteral("selectionRing")).value(0);
    // The ring fades in; waiting for full opacity keeps a half-drawn ring out of the screenshot.
    QTRY_COMPARE(ring->opacity(), 1.0);
    QVERIFY(shown.settle());
    QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("grid_folder_without_comics")).isEmpty());
}

void TestGridScene::panelTexts_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QVariantMap>("input");
    QTest::addColumn<QString>("itemName");
    QTest::addColumn<QString>("text");
    // The argument for days is 0 in the rows that only look at the count, and the other way round
    // the count is a fixed 3.
    const auto list = [](int items, int days) {
        return QVariantMap { { "kind", "recent" }, { "name", "Recent" }, { "itemCount", items }, { "recentDays", days } };
    };
    // The selection has two comics in each row, so an unknown count of 2 means that no page count
    // is known, and 1 means that the sum covers only the other comic.
    const auto selection = [](int pages, int unknown) {
        return QVariantMap { { "count", 2 }, { "pageCount", pages }, { "unknownPageCount", unknown } };
    };
    // One and zero are the edges of the plural: only 1 takes the singular, 0 is "0 comics". The
    // same goes for the days, where 1 is written without a number.
    QTest::newRow("one comic") << "ListInfoView" << list(1, 0) << "listItemCount" << "1 comic";
    QTest::newRow("no comics") << "ListInfoView" << list(0, 0) << "listItemCount" << "0 comics";
    QTest::newRow("last day") << "ListInfoView" << list(3, 1) << "listRecentDays" << "Last day";
    QTest::newRow("last days") << "ListInfoView" << list(3, 7) << "listRecentDays" << "Last 7 days";
    // With nothing known the panel says so in words instead of showing a sum of 0. With a part
    // known it gives that sum and adds how many are missing from it.
    QTest::newRow("pages unknown") << "SelectedComicsInfoView" << selection(0, 2) << "selectionPages" << "Unknown";
    QTest::newRow("pages partly unknown") << "SelectedComicsInfoView" << selection(40, 1) << "selectionPages"
                                          << "40 (1 unknown)";
    QTest::newRow("pages known") << "SelectedComicsInfoView" << selection(40, 0) << "selectionPages" << "40";
    QTest::newRow("heading") << "SelectedComicsInfoView" << selection(40, 0) << "selectionHeading"
                             << "2 comics selected";
}

void TestGridScene::panelTexts()
{
    QFETCH(QString, component);
    QFETCH(QVariantMap, input);
    QFETCH(QString, itemName);
    QFETCH(QString, text);
    ShownGrid shown(QSize(1000, 700));
    QVERIFY(shown.showFolder());
    // The panel as the scene makes it, in the scene's own context.
    QQmlComponent made(shown.window()->engine(), QUrl(QStringLiteral("qrc:/qml/%1.qml").arg(component)));
    // The input goes in as an initial property, so it is there before the first bindings run. The
    // two panels name that property differently. The caller owns the created object; being
    // declared after the grid, it is deleted before the engine it belongs to.
    std::unique_ptr<QObject> panel(made.createWithInitialProperties(
            { { component == QLatin1String("ListInfoView") ? "listInfo" : "selectionInfo", input }, { "width", 350 } },
            shown.window()->rootContext()));
    QVERIFY2(panel, qPrintable(made.errorString()));
    QQuickItem *found = findItems(qobject_cast<QQuickItem *>(panel.get()), itemName).value(0);
    QVERIFY(found);
    QVERIFY(found->isVisible());
    QCOMPARE(found->property("text").toString(), text);
}

void TestGridScene::listPanelIconAndCount_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("itemCount");
    QTest::addColumn<bool>("countShown");
    // The counts 2 and 0 both have to be shown: an empty label still states its count, so zero
    // must not be taken for "no count".
    QTest::newRow("reading list") << "readingList" << QVariant(2) << true;
    QTest::newRow("label") << "tag" << QVariant(0) << true;
    // Its comics are its lists': the comic model's rows are another source's.
    QTest::newRow("folder of lists") << "listFolder" << QVariant() << false;
}

// The icon comes as a data: URL, which the scene's network manager loads
// (it contacts nothing); a folder of lists shows no comic count.
void TestGridScene::listPanelIconAndCount()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, itemCount);
    QFETCH(bool, countShown);
    // The picture is made here and encoded into memory, so the test needs no file and knows the
    // exact size to expect.
    QImage square(32, 32, QImage::Format_ARGB32);
    square.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(square.save(&buffer, "PNG"));
    QVariantMap info { { "kind", kind },
                       { "name", "Arcs" },
                       { "icon", QString(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())) } };
    // An invalid variant means the key is left out altogether, which is not the same as a count of
    // 0.
    if (itemCount.isValid())
        info.insert("itemCount", itemCount);

    ShownGrid shown(QSize(1000, 700));
    QVERIFY(shown.showFolder());
    QQmlComponent made(shown.window()->engine(), QUrl(QStringLiteral("qrc:/qml/ListInfoView.qml")));
    std::unique_ptr<QObject> panel(
            made.createWithInitialProperties({ { "listInfo", info }, { "width", 350 } }, shown.window()->rootContext()));
    QVERIFY2(panel, qPrintable(made.errorString()));
    auto *root = qobject_cast<QQuickItem *>(panel.get());
    QQuickItem *icon = findItems(root, QStringLiteral("listIcon")).value(0);
    QVERIFY(icon);
    QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
    // The size of the picture made above, which shows that these bytes were decoded and not some
    // other icon.
    QCOMPARE(icon->property("sourceSize").toSize(), QSize(32, 32));
    QQuickItem *count = findItems(root, QStringLiteral("listItemCount")).value(0);
    QVERIFY(count);
    // The item exists in each case; for a folder of lists it is only hidden, so its text is not
    // compared.
    QCOMPARE(count->isVisible(), countShown);
    if (countShown)
        QCOMPARE(count->property("text").toString(),
                 itemCount.toInt() == 1 ? QStringLiteral("1 comic") : QStringLiteral("%1 comics").arg(itemCount.toInt()));
}

void TestGridScene::synopsisImagesStayLocal()
{
    // Declared before the grid and so destroyed after it: it counts for as long as the scene could
    // still load something.
    SceneFixture::ConnectionCounter listener;
    ShownGrid shown(QSize(1200, 800), { { QStringLiteral("COMICS_GRID_SHOW_INFO"), true } });
    // The comic model was filled in the constructor, before this synopsis was written, so it is
    // reloaded below, before the view shows it.
    shown.library.reopen();
    SceneFixture::setMetadata(shown.library, shown.f.c1,
                              { { MetadataField::Synopsis, QStringLiteral("<p>Look: %1</p>").arg(listener.imageTag()) } });
    shown.library.release();
    shown.comics.reload();
    QVERIFY(shown.showFolder());
    // In the banner, and in the panel of the selected comic.
    QTRY_VERIFY(shown.view->isCurrentComicBannerVisible());
    QQuickItem *bannerText = findItems(shown.grid(), QStringLiteral("bannerSynopsisText")).value(0);
    // The address of the listener must still be in the text. If the image tag had been removed,
    // the lack of connections at the end would prove nothing.
    QVERIFY(bannerText && bannerText->property("text").toString().contains(QStringLiteral("127.0.0.1")));
    QTest::mouseClick(shown.window(), Qt::LeftButton, {}, shown.centreOf(shown.cardPart(firstComicRow, "comicCover")));
    QTRY_COMPARE(shown.panel() ? shown.panel()->objectName() : QString(), QStringLiteral("comicInfoView"));
    QTRY_VERIFY(shown.panelText("infoSynopsis").contains(QStringLiteral("127.0.0.1")));
    // The engine answers the image itself, with a picture that decodes:
    // no connection, and no warning (failOnWarning) for it.
    QTRY_VERIFY_WITH_TIMEOUT(SceneFixture::showsImageTagPicture(bannerText), 20000);
    // The panel has a text item of its own and loads the picture separately from the banner, so it
    // is waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(
            SceneFixture::showsImageTagPicture(findItems(shown.panel(), QStringLiteral("infoSynopsis")).value(0)),
            20000);
    // Checked last, after both places have shown their picture, so an attempt to connect would
    // have been made by now.
    QCOMPARE(listener.connections, 0);
}

void TestGridScene::screenshots_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("what");
    // Two themes times four scenes give eight rows, with names such as "light root".
    for (const char *theme : { "light", "dark" }) {
        for (const char *what : { "root", "folder", "selection", "list_cards" })
            QTest::addRow("%s %s", theme, what) << QString::fromLatin1(theme) << QString::fromLatin1(what);
    }
}

void TestGridScene::screenshots()
{
    QFETCH(QString, theme);
    QFETCH(QString, what);
    // Set before the view is built, so that the scene starts in this theme and does not have to
    // switch.
    useTheme(theme);
    ShownGrid shown(QSize(1400, 900), { { QStringLiteral("COMICS_GRID_SHOW_INFO"), true } });
    shown.view->setModel(&shown.comics);
    if (what == QLatin1String("root")) {
        shown.library.install(1);
        auto *reading = new ComicModel;
        reading->setupFolderModelData(shown.f.folder, shown.library.dataFolder());
        shown.view->setRootContinueReadingModel(reading);
        // An invalid index stands for the root of the library. The totals match the fixture: the
        // main folder with A, B and C makes 4 folders, and of its 5 comics one is read.
        shown.view->setFolderSource(&shown.folders, QModelIndex(), QStringLiteral("Comics"),
                                    { { "path", shown.library.path() }, { "folderCount", 4 }, { "comicCount", 5 },
                                      { "readComicCount", 1 } });
    } else {
        shown.view->setFolderSource(&shown.folders, shown.folders.getIndexFromFolderId(shown.f.folder),
                                    QStringLiteral("Comics"), {});
    }
    // The same wait as in showFolder(), which is not used here because it would set the folder
    // source itself and undo the choice made above.
    QVERIFY(DisplayTest::showAndWait(shown.view.get())
            || QTest::qWaitForWindowExposed(shown.view->windowHandle(), TestSupport::windowWaitMs));
    QVERIFY(shown.settle());
    if (what == QLatin1String("selection")) {
        // Rows 0, 1 and 3 leave a gap, so the picture shows an unselected card between selected
        // ones. More than one selected comic brings up the panel for a selection instead of the
        // one for a single comic.
        shown.view->selectionHelper()->selectIndex(0);
        shown.view->selectionHelper()->selectIndex(1);
        shown.view->selectionHelper()->selectIndex(3);
        QTRY_COMPARE(shown.panel()->objectName(), QStringLiteral("selectedComicsInfoView"));
    } else if (what == QLatin1String("folder")) {
        QTest::mouseClick(shown.window(), Qt::LeftButton, {},
                          shown.centreOf(shown.cardPart(firstComicRow, "comicCover")));
        QTRY_COMPARE(shown.panel()->objectName(), QStringLiteral("comicInfoView"));
    } else if (what == QLatin1String("list_cards")) {
        const QUrl cover = QUrl::fromLocalFile(coverPathForComicHash(shown.library.dataFolder(), DBHelperTest::hashFor(1)));
        // The theme's recoloured icons, as the navigation controller gives them.
        const EmptyContainerTheme &icons = ThemeManager::instance().currentTheme().emptyContainer;
        shown.view->gridModel()->setListCards(
                { { ListCard::ReadingList, 2, 10, QStringLiteral("Summer reading"), cover,
                    icons.emptyReadingListImageUrl },
                  { ListCard::ReadingList, 2, 13, QStringLiteral("Empty list"), QUrl(),
                    icons.emptyReadingListImageUrl },
                  { ListCard::SmartList, 4, 11, QStringLiteral("Unread sagas"), QUrl(),
                    icons.smartListCardImageUrl },
                  { ListCard::Folder, 5, 12, QStringLiteral("Crossovers"), QUrl(), QUrl() } });
        QTest::mouseClick(shown.window(), Qt::LeftButton, {}, QPoint(100, 120));
        // Row 3 is the last of the four cards, so once it exists the new cards have replaced the
        // old ones.
        QTRY_VERIFY(shown.card(3));
    } else {
        // At the root nothing is clicked, so it is enough that a panel has been loaded.
        QTRY_VERIFY(shown.panel());
    }
    // Needed a second time, because the click or the new cards may have started covers that the
    // first call did not see.
    QVERIFY(shown.settle());
    // settle() only watches covers. Anything else that is still moving gets this short pause
    // before the picture is taken.
    QTest::qWait(300);
    // The scene comes before the theme in the name, as in grid_root_light, so the two themes of a
    // scene stand next to each other. An empty result counts as a failure to save.
    QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("grid_%1_%2").arg(what, theme)).isEmpty());
}

// Supplies main() with the application object and runs the class. The moc include after it is
// needed because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestGridScene)
#include "tst_gridscene.moc"
