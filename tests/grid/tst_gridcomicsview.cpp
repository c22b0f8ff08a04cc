/*
 * Drives the grid view of comics, folders and list cards as its scene and the main window would,
 * and checks what comes back: signals, scene context properties, selection, stored settings and
 * library rows. The tests that need content show the fixture library through a folder model and a
 * comic model. Two kinds of row number meet here: view rows count folders and the spacer too,
 * comic rows count the comic model only. With comics starting on a new row and four columns, view
 * row 4 is comic row 0. Settings are shared by all tests and therefore cleared before each.
 */
#include "gridviewfixture.h"

#include "gui/themes/thememanager.h"
#include "grid/tessarycomicinfohelper.h"
#include "comics_views/tessarycomicsselectionhelper.h"
#include "models/comicitemaccessors.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QImage>
#include <QItemSelectionModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

namespace {

// Fetches the theme at each call, so expected colours come from the theme that initTestCase made
// current and not from fixed values.
const GridAndInfoViewTheme &gridTheme()
{
    return ThemeManager::instance().currentTheme().gridAndInfoView;
}

// Comic rows selected, in row order.
QList<int> selectedComicRows(const GridComicsView &view)
{
    QList<int> rows;
    for (const QModelIndex &index : view.selectionHelper()->selectedRows())
        rows << index.row();
    // The selection model gives its rows in no promised order, and a range may have been chosen
    // backwards, so they are sorted before tests compare them.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Rows A B C, one spacer, then c1 c3 one Five Bare.
void startComicsOnNewRow(GridComicsView &view)
{
    // The setting has to be written before updateSettings, which is when the view takes it over.
    // With four columns the three folders leave one free cell, filled by the spacer. View rows are
    // then A 0, B 1, C 2, spacer 3, c1 4, c3 5, one 6, Five 7 and Bare 8.
    gridSettings().setValue(QStringLiteral("COMICS_GRID_START_COMICS_ON_NEW_ROW"), true);
    view.updateSettings();
    view.setGridColumnCount(4);
}

// What the view answered to a call, as short texts.
struct Reactions
{
    // Connects the signals a call on the view may cause and writes each as one text, so a test can
    // compare kind, arguments and order in a single list. The lambdas hold this object while the
    // connections last as long as the view, so it must stay in place and alive while the view can
    // still emit.
    explicit Reactions(GridComicsView &view)
    {
        QObject::connect(&view, &GridComicsView::folderSelected, &view, [this](const QModelIndex &index) {
            events << QStringLiteral("folderSelected ") + index.data(FolderModel::NameRole).toString();
        });
        QObject::connect(&view, &ComicsView::selected, &view,
                         [this](unsigned row) { events << QStringLiteral("selected %1").arg(row); });
        QObject::connect(&view, &GridComicsView::listCardOpened, &view, [this](int type, qulonglong id) {
            events << QStringLiteral("listCardOpened %1 %2").arg(type).arg(id);
        });
        QObject::connect(&view, &GridComicsView::openFolderContextMenu, &view, [this](QPoint, const Folder &folder) {
            events << QStringLiteral("folderMenu ") + folder.name;
        });
        QObject::connect(&view, &ComicsView::customContextMenuViewRequested, &view,
                         [this](QPoint point) { events << QStringLiteral("viewMenu %1,%2").arg(point.x()).arg(point.y()); });
        QObject::connect(&view, &ComicsView::customFolderCoverRequested, &view, [this](qulonglong id, const QString &) {
            events << QStringLiteral("folderCover %1").arg(id);
        });
        QObject::connect(&view, &ComicsView::customComicCoverRequested, &view,
                         [this](const ComicRowId &row, const QString &) {
                             // std::get throws if the row is identified by anything but a comic
                             // id, so a cover request for a row without a comic would not pass as
                             // a normal event.
                             events << QStringLiteral("comicCover %1").arg(std::get<ComicId>(row).value);
                         });
    }
    // Returns the events since the last call and forgets them. The wait has to come before the
    // copy, since it lets the event loop deliver what the view posts with a timer; without it an
    // opened card would seem to cause nothing.
    QStringList take()
    {
        QTest::qWait(1); // the 0 ms timers of the opened cards
        const QStringList taken = events;
        events.clear();
        return taken;
    }
    QStringList events;
};

// Writes a real, readable PNG, since the drop tests need a file that counts as an image. The file
// belongs to the temporary folder and vanishes with it, so the folder has to outlive the use of
// the path.
QString writeImage(const QTemporaryDir &dir, const QString &name)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

} // namespace

// Tests with a _data partner run once for each of its rows. Each run builds its own view and,
// where needed, its own library; the settings and the current theme are what they have in common.
class TestGridComicsView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useBuiltinTheme(); }
    void init();
    void sceneAndContext();
    void coverGeometry_data();
    void coverGeometry();
    void background_data();
    void background();
    void banner_data();
    void banner();
    void focusAndActivation_data();
    void focusAndActivation();
    void listCards();
    void focusedFolderFollowsChanges();
    void marksFromTheScene();
    void nearestSelectableRow_data();
    void nearestSelectableRow();
    void rangeSelection_data();
    void rangeSelection();
    void contextMenus_data();
    void contextMenus();
    void imageDrops_data();
    void imageDrops();
    void dropChecks();
    void resortingDrops_data();
    void resortingDrops();
    void saveLayout();
    void toolBar();
    void selectionNotifications();
    void registersTheGridModelForQml();
};

// Qt Test calls this before each test function and each data row. Removing with an empty key
// clears the whole current group, so no cover size or switch stored by one run reaches the next.
// It has to happen before a view is built, because views read settings on construction.
void TestGridComicsView::init()
{
    gridSettings().remove(QString());
}

// Uses the scene the view loads by itself, not the stub, so that a renamed item or context
// property shows up here. The view has no model, which also makes it the test for calls that
// arrive too early.
void TestGridComicsView::sceneAndContext()
{
    SceneGridView view;
    // The real scene, with the items the view looks up.
    QVERIFY(view.scene()->rootObject());
    for (const char *name : { "grid", "topScrollView", "infoContainer" })
        QVERIFY2(view.item(name), name);
    // The fixed context of the scene.
    QCOMPARE(view.context("fontSpacing").toDouble(), 0.5);
    QCOMPARE(view.context("fontFamily").toString(), QApplication::font().family());
    QCOMPARE(view.context("show_marks").toBool(), true);
    QCOMPARE(view.context("showInfo").toBool(), false);
    QCOMPARE(view.context("comicsList").value<QObject *>(), view.gridModel());
    QCOMPARE(view.context("comicsSelectionHelper").value<QObject *>(), view.selectionHelper());
    QCOMPARE(view.context("dropManager").value<QObject *>(), &view);
    QVERIFY(view.context("currentComic").value<QObject *>());
    // Both names lead to the same object as long as no search filter is active; the banner test
    // shows where they part.
    QCOMPARE(view.context("currentComic"), view.context("currentComicInfo"));
    QCOMPARE(view.context("cellColor").value<QColor>(), gridTheme().cellColor);
    QCOMPARE(view.context("themeLinkColorStr").toString(), gridTheme().linkColor.name());
    QVERIFY(!view.rootContinueReadingModel()->rowCount());

    // No model yet: what needs one does nothing.
    QSignalSpy opened(&view, &ComicsView::openComic);
    // Without a model there is no comic to offer, so nothing may be emitted and the banner stays
    // hidden. Setting a null model afterwards must be accepted too.
    view.triggerOpenCurrentComic();
    view.updateCurrentComicBanner();
    QCOMPARE(opened.size(), 0);
    QVERIFY(!view.isCurrentComicBannerVisible());
    view.setModel(nullptr);
    // Nothing but the header's top margin to stand on.
    const ContentViewState state = view.currentViewState();
    QCOMPARE(state.scrollAnchor.kind, ContentViewAnchor::Header);
    QCOMPARE(state.currentItem.kind, ContentViewAnchor::None);
    view.applyPendingViewState();
    view.setShowMarks(false);
    QCOMPARE(view.context("show_marks").toBool(), false);
}

// The slider value is the cover width, and the item is as wide as the cover. It is 56 higher at
// each size: 236 + 56 = 292, 302 + 56 = 358, 472 + 56 = 528. From 156 to 312 the cover and the
// cell width double, while the cell height does not. The first and last rows are the ends of the
// slider's range.
void TestGridComicsView::coverGeometry_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<QSize>("cover");
    QTest::addColumn<QSize>("item");
    QTest::addColumn<QSize>("cell");
    QTest::newRow("156") << 156 << QSize(156, 236) << QSize(156, 292) << QSize(185, 300);
    QTest::newRow("200") << 200 << QSize(200, 302) << QSize(200, 358) << QSize(237, 370);
    QTest::newRow("312") << 312 << QSize(312, 472) << QSize(312, 528) << QSize(370, 552);
}

void TestGridComicsView::coverGeometry()
{
    QFETCH(int, slider);
    QFETCH(QSize, cover);
    QFETCH(QSize, item);
    QFETCH(QSize, cell);
    SceneGridView view;
    view.loadStubScene();
    // Drops the calls the stub recorded while it was loaded, so that the comparison below sees
    // only those caused by setCoversSize.
    view.takeSceneCalls();
    view.setCoversSize(slider);
    QCOMPARE(QSize(view.context("coverWidth").toInt(), view.context("coverHeight").toInt()), cover);
    QCOMPARE(QSize(view.context("itemWidth").toInt(), view.context("itemHeight").toInt()), item);
    QCOMPARE(QSize(view.context("cellCustomWidth").toInt(), view.context("cellCustomHeight").toInt()), cell);
    // The scene is told once, with the new cell width, to lay out its columns again. A second call
    // would mean needless layout work for each step of the slider.
    QCOMPARE(view.takeSceneCalls(), QStringList { QStringLiteral("calculateCellWidths %1").arg(cell.width()) });
    // The size is stored as soon as it is set, without waiting for saveLayout.
    QCOMPARE(gridSettings().value("COMICS_GRID_COVER_SIZES").toInt(), slider);
}

// The cover shown depends on two switches and the selection. With useSelected off, row 0 supplies
// it even if row 2 is selected; with it on, row 2 does, and row 0 steps in when nothing is
// selected. No image remains when the model is empty or the image is switched off.
void TestGridComicsView::background_data()
{
    QTest::addColumn<bool>("emptyModel");
    QTest::addColumn<bool>("useImage");
    QTest::addColumn<bool>("useSelected");
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<int>("coverRow"); // -1: no image

    QTest::newRow("empty model") << true << true << false << -1 << -1;
    QTest::newRow("image off") << false << false << false << 2 << -1;
    QTest::newRow("first cover, nothing selected") << false << true << false << -1 << 0;
    QTest::newRow("first cover whatever is selected") << false << true << false << 2 << 0;
    QTest::newRow("selected cover") << false << true << true << 2 << 2;
    QTest::newRow("selected cover, nothing selected") << false << true << true << -1 << 0;
}

void TestGridComicsView::background()
{
    QFETCH(bool, emptyModel);
    QFETCH(bool, useImage);
    QFETCH(bool, useSelected);
    QFETCH(int, selectedRow);
    QFETCH(int, coverRow);
    // Written before the view is built, so both its construction and the later
    // updateBackgroundConfig find the same values.
    gridSettings().setValue("USE_BACKGROUND_IMAGE_IN_GRID_VIEW", useImage);
    gridSettings().setValue("USE_SELECTED_COMIC_COVER_AS_BACKGROUND_IMAGE_IN_GRID_VIEW", useSelected);
    gridSettings().setValue("OPACITY_BACKGROUND_IMAGE_IN_GRID_VIEW", 0.5);
    GridViewFixture fixture;
    ComicModel empty;
    SceneGridView view;
    view.setModel(emptyModel ? &empty : &fixture.comics);
    if (selectedRow >= 0)
        view.setCurrentIndex(fixture.comics.index(selectedRow, 0));
    // Asks for the background after model and selection are in place, because both take part in
    // choosing the cover.
    view.updateBackgroundConfig();

    // Without an image the blur is off with radius 0 and the plain colours apply. With one, the
    // background takes the overlay colour and the cells their own variant for use over a picture,
    // so these properties have to change together.
    if (coverRow < 0) {
        QCOMPARE(view.context("backgroundImage").toUrl(), QUrl());
        QCOMPARE(view.context("backgroundBlurVisible").toBool(), false);
        QCOMPARE(view.context("backgroundBlurRadius").toDouble(), 0.0);
        QCOMPARE(view.context("backgroundColor").value<QColor>(), gridTheme().backgroundColor);
        QCOMPARE(view.context("cellColor").value<QColor>(), gridTheme().cellColor);
    } else {
        QCOMPARE(view.context("backgroundImage").toUrl(),
                 fixture.comics.index(coverRow, 0).data(ComicModel::CoverPathRole).toUrl());
        QCOMPARE(view.context("backgroundBlurVisible").toBool(), true);
        QCOMPARE(view.context("backgroundBlurRadius").toDouble(), 75.0);
        QCOMPARE(view.context("backgroundBlurOpacity").toFloat(), 0.5f);
        QCOMPARE(view.context("backgroundColor").value<QColor>(), gridTheme().backgroundBlurOverlayColor);
        QCOMPARE(view.context("cellColor").value<QColor>(), gridTheme().cellColorWithBackground);
    }
    // The colour of selected cells is the same with and without a background image.
    QCOMPARE(view.context("cellSelectedColor").value<QColor>(), gridTheme().cellSelectedColor);
}

namespace {

// Names what the banner test prepares before it looks at the view. Folder has no case of its own
// in the switch and uses the fixture as it is; FilterMode and ListCards are set up later, since
// they need a view that already has its model.
enum class BannerSource { Folder, ReadingList, Favorites, Label, Reading, FilterMode, ListCards, AllRead, SettingOff };

} // namespace

// Lets the enum be stored in a test column. The macro has to stand at global scope, which is why
// the unnamed namespace is closed before it.
Q_DECLARE_METATYPE(BannerSource)

void TestGridComicsView::banner_data()
{
    QTest::addColumn<BannerSource>("source");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("comic"); // the comic offered, empty for none
    QTest::addColumn<int>("emissions"); // of currentComicBannerVisibleChanged

    // The spy is attached before the model is set, so the banner going from hidden to visible
    // counts as one emission.
    QTest::newRow("folder: first unread in model order") << BannerSource::Folder << true << "c1.cbz" << 1;
    QTest::newRow("reading list: a comic in a list counts") << BannerSource::ReadingList << true << "c1.cbz" << 1;
    // A comic is offered here although the banner stays hidden: which comic comes next and whether
    // the banner may show it are decided separately. As it never became visible, nothing is
    // emitted.
    QTest::newRow("favorites") << BannerSource::Favorites << false << "c3.cbz" << 0;
    QTest::newRow("label") << BannerSource::Label << false << "c3.cbz" << 0;
    QTest::newRow("reading") << BannerSource::Reading << false << "c3.cbz" << 0;
    // Two emissions: setModel shows the banner, the filter then hides it. The list cards row comes
    // to 2 in the same way.
    QTest::newRow("search filter active") << BannerSource::FilterMode << false << "c1.cbz" << 2;
    QTest::newRow("list cards") << BannerSource::ListCards << false << "c1.cbz" << 2;
    // With no unread comic left there is nothing to offer, so the name is empty and the banner
    // never appears.
    QTest::newRow("every comic read") << BannerSource::AllRead << false << "" << 0;
    QTest::newRow("continue reading switched off") << BannerSource::SettingOff << false << "c1.cbz" << 0;
}

// Prepares one source, then checks four things that have to agree: visibility, number of changes,
// the comic offered and the objects the scene sees.
void TestGridComicsView::banner()
{
    QFETCH(BannerSource, source);
    QFETCH(bool, visible);
    QFETCH(QString, comic);
    QFETCH(int, emissions);
    GridViewFixture fixture;
    SceneGridView view;
    QSignalSpy changed(&view, &GridComicsView::currentComicBannerVisibleChanged);
    ComicModel list;
    switch (source) {
    case BannerSource::ReadingList:
        list.setupReadingListModelData(fixture.f.plainList, fixture.library.dataFolder());
        break;
    case BannerSource::Favorites:
        list.setupFavoritesModelData(fixture.library.dataFolder());
        break;
    case BannerSource::Label:
        list.setupLabelModelData(fixture.f.label, fixture.library.dataFolder());
        break;
    case BannerSource::Reading:
        list.setupReadingModelData(fixture.library.dataFolder());
        break;
    case BannerSource::AllRead:
        fixture.markAllRead();
        break;
    case BannerSource::SettingOff:
        gridSettings().setValue("DISPLAY_CONTINUE_READING_IN_GRID_VIEW", false);
        break;
    default:
        break;
    }
    // Only the cases that fill the list give it rows, so a row count above 0 tells which model to
    // show. If such a setup gave no rows, the fixture's folder would be shown instead and the
    // comparison with "c3.cbz" would fail.
    const bool ownModel = list.rowCount() > 0;
    view.setModel(ownModel ? &list : &fixture.comics);
    if (source == BannerSource::FilterMode)
        view.setFilterMode(true);
    if (source == BannerSource::ListCards) {
        view.gridModel()->setListCards({ ListCard {} });
        // The cards are put into the grid model directly, past the view, so the view has to be
        // asked to decide about its banner again.
        view.updateCurrentComicBanner();
    }

    QCOMPARE(view.isCurrentComicBannerVisible(), visible);
    QCOMPARE(changed.size(), emissions);
    QCOMPARE(view.currentComic().name, comic);
    auto *offered = view.context("currentComicInfo").value<QObject *>();
    QVERIFY(offered);
    // Compares the scene's object with the view's own comic by id. This also holds when every
    // comic is read and the view's comic is an empty one.
    QCOMPARE(offered->property("id").toULongLong(), view.currentComic().info.id);
    // During a search the scene gets no currentComic, which takes the banner away, while
    // currentComicInfo keeps the comic for other uses.
    QCOMPARE(view.context("currentComic").value<QObject *>(),
             source == BannerSource::FilterMode ? nullptr : offered);

    QSignalSpy opened(&view, &ComicsView::openComic);
    // Opening does not depend on the banner being visible: each data row gets one signal, with an
    // empty comic when every one is read. Only without any model does the call stay silent, as
    // sceneAndContext shows.
    view.triggerOpenCurrentComic();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).value<ComicDB>().name, comic);

    // Leaving the filter shows the banner again where it belongs.
    if (source == BannerSource::FilterMode) {
        view.setFilterMode(false);
        QVERIFY(view.isCurrentComicBannerVisible());
        QCOMPARE(view.context("currentComic").value<QObject *>(), view.context("currentComicInfo").value<QObject *>());
    }
}

// View rows are those of startComicsOnNewRow, so 3 is the spacer and 9 the first row past the end.
// The rows fix three rules: focusing a folder clears the comic selection, focusing a comic selects
// it alone, and activating leaves both focus and selection as they were.
void TestGridComicsView::focusAndActivation_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("viewRow");
    QTest::addColumn<QStringList>("reactions");
    QTest::addColumn<int>("focusedFolderRow");
    QTest::addColumn<QList<int>>("selectedComics");

    // Before each call comic row 1 (c3) is selected.
    const QList<int> before { 1 };
    QTest::newRow("focus a folder") << "focusItem" << 1 << QStringList {} << 1 << QList<int> {};
    QTest::newRow("focus the spacer") << "focusItem" << 3 << QStringList {} << -1 << before;
    // View row 4 is comic row 0 and view row 8 is comic row 4, the first and last comic. A mistake
    // in the offset of three folders and a spacer shows at one of them.
    QTest::newRow("focus the first comic") << "focusItem" << 4 << QStringList {} << -1 << QList<int> { 0 };
    QTest::newRow("focus the last comic") << "focusItem" << 8 << QStringList {} << -1 << QList<int> { 4 };
    QTest::newRow("focus past the end") << "focusItem" << 9 << QStringList {} << -1 << before;
    QTest::newRow("focus a negative row") << "focusItem" << -1 << QStringList {} << -1 << before;
    QTest::newRow("activate a folder") << "activateItem" << 2 << QStringList { "folderSelected C" } << -1 << before;
    QTest::newRow("activate the spacer") << "activateItem" << 3 << QStringList {} << -1 << before;
    // The signal carries the comic row, 1, and not the view row 5 that was activated.
    QTest::newRow("activate a comic") << "activateItem" << 5 << QStringList { "selected 1" } << -1 << before;
    QTest::newRow("activate past the end") << "activateItem" << 9 << QStringList {} << -1 << before;
    QTest::newRow("activate a negative row") << "activateItem" << -2 << QStringList {} << -1 << before;
    QTest::newRow("open a folder") << "openFolder" << 0 << QStringList { "folderSelected A" } << -1 << before;
    QTest::newRow("open a comic as a folder") << "openFolder" << 4 << QStringList {} << -1 << before;
    // The grid shows folders and comics, so row 0 is folder A and no list card; the call has to
    // check what the row is before it acts.
    QTest::newRow("open a list card outside list cards") << "openListCard" << 0 << QStringList {} << -1 << before;
}

void TestGridComicsView::focusAndActivation()
{
    QFETCH(QString, call);
    QFETCH(int, viewRow);
    QFETCH(QStringList, reactions);
    QFETCH(int, focusedFolderRow);
    QFETCH(QList<int>, selectedComics);
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    startComicsOnNewRow(view);
    QCOMPARE(view.gridModel()->rowCount(), 9);
    // selectIndex takes a comic row, so this selects c3. It runs before the recorder and the spy
    // are created, which keeps its own signals out of the results.
    view.selectIndex(1);
    Reactions reacted(view);
    QSignalSpy focusChanged(&view, &GridComicsView::focusedFolderChanged);

    // Called by name as the scene's script does, so the test also fails when a method can no
    // longer be invoked from there.
    QVERIFY(QMetaObject::invokeMethod(&view, call.toLatin1().constData(), Q_ARG(int, viewRow)));
    QCOMPARE(reacted.take(), reactions);
    QCOMPARE(view.focusedFolderRow(), focusedFolderRow);
    QCOMPARE(selectedComicRows(view), selectedComics);
    // The signal marks a real change of focus. Calls that focus no folder start from no focus and
    // end with none, so they emit nothing.
    QCOMPARE(focusChanged.size(), focusedFolderRow >= 0 ? 1 : 0);
    // View row 1 is the only folder focused by the data, hence the fixed name B and the second
    // sub-folder.
    if (focusedFolderRow >= 0) {
        const QVariantMap info = view.focusedFolderInfo();
        QCOMPARE(info.value("kind").toString(), QStringLiteral("folder"));
        QCOMPARE(info.value("name").toString(), QStringLiteral("B"));
        QCOMPARE(info.value("cover").toUrl(), fixture.folders.getIndexFromFolderId(fixture.subFolders.at(1))
                                                      .data(FolderModel::CoverPathRole)
                                                      .toUrl());
        // A comic chosen after the folder takes the focus away from it.
        view.focusItem(4);
        QCOMPARE(view.focusedFolderRow(), -1);
        QVERIFY(view.focusedFolderInfo().isEmpty());
        QCOMPARE(focusChanged.size(), 2);
    }
}

// Cards of lists take the place of folders and comics in the grid. A card can be focused by row
// like a folder, but has no folder info and no comic behind it. The two cards have different types
// and ids, so the signal shows which one was opened.
void TestGridComicsView::listCards()
{
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    ListCard smart;
    smart.kind = ListCard::SmartList;
    smart.listType = 4;
    smart.id = 9;
    ListCard folder;
    folder.listType = 5;
    folder.id = 3;
    view.gridModel()->setListCards({ folder, smart });
    Reactions reacted(view);
    QSignalSpy focusChanged(&view, &GridComicsView::focusedFolderChanged);

    view.selectIndex(2);
    view.focusItem(1);
    QCOMPARE(view.focusedFolderRow(), 1);
    // The focus lies on a card, not on a folder, so the panel gets an empty map although the
    // focused row is 1. Focusing it also cleared the comic selected just before.
    QVERIFY(view.focusedFolderInfo().isEmpty());
    QVERIFY(!view.hasComicSelection());
    QCOMPARE(focusChanged.size(), 1);
    // Activating and opening a card both end in listCardOpened. Row 2 lies past the two cards and
    // openFolder(0) meets a card instead of a folder, so two of the four calls leave no event.
    view.activateItem(1);
    view.openListCard(0);
    view.openListCard(2);
    view.openFolder(0);
    QCOMPARE(reacted.take(), (QStringList { "listCardOpened 4 9", "listCardOpened 5 3" }));
    // The comic model is not shown: no comic is taken for a card.
    view.selectComicRange(0, 1);
    QVERIFY(!view.hasComicSelection());
    view.clearFolderFocus();
    QCOMPARE(view.focusedFolderRow(), -1);
    QCOMPARE(focusChanged.size(), 2);
    // Clearing a focus that is already gone emits nothing, so the count stays at 2.
    view.clearFolderFocus();
    QCOMPARE(focusChanged.size(), 2);
}

// The focus has to follow the folder rather than a bare row number, through changes of its data
// and through resets of the grid model.
void TestGridComicsView::focusedFolderFollowsChanges()
{
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    view.focusItem(1);
    QCOMPARE(view.focusedFolderInfo().value("finished").toBool(), false);
    QSignalSpy focusChanged(&view, &GridComicsView::focusedFolderChanged);

    // Its marks change: the panel's map follows.
    fixture.folders.updateFolderFinishedStatus({ fixture.folders.getIndexFromFolderId(fixture.subFolders.at(1)) },
                                               true);
    // The signal comes although row 1 stays focused: it also says that the folder's info is new,
    // and a panel bound to it would keep the old mark otherwise.
    QCOMPARE(focusChanged.size(), 1);
    QCOMPARE(view.focusedFolderInfo().value("finished").toBool(), true);
    QCOMPARE(view.focusedFolderRow(), 1);

    // A reset keeps the folder while it is shown, and drops it once hidden.
    gridSettings().setValue("COMICS_GRID_START_COMICS_ON_NEW_ROW", true);
    // Builds the rows again with comics on a new row. Spacers come after the folders, so B is
    // still at row 1 and keeps the focus.
    view.updateSettings();
    QCOMPARE(view.focusedFolderRow(), 1);
    QCOMPARE(view.focusedFolderInfo().value("name").toString(), QStringLiteral("B"));
    gridSettings().setValue("COMICS_GRID_MIX_FOLDERS_AND_COMICS", false);
    view.updateSettings();
    // With folders no longer mixed in, B has no row any more. Keeping row 1 would now point at a
    // comic, so the focus is dropped and the info emptied.
    QCOMPARE(view.gridModel()->folderRowCount(), 0);
    QCOMPARE(view.focusedFolderRow(), -1);
    QVERIFY(view.focusedFolderInfo().isEmpty());
}

// Checks that marks set in the scene reach the library and that marks changed in the model come
// back to the scene.
void TestGridComicsView::marksFromTheScene()
{
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    // The row is a comic row: 1 is c3, even though the grid shows folder B at view row 1.
    view.rate(1, 5);
    // The fixture has let go of its own database connection, so it is opened again for the query
    // and released before the models go on working with the file.
    fixture.library.reopen();
    QCOMPARE(fixture.library
                     .scalar(QStringLiteral("SELECT rating FROM comic_info WHERE id = %1")
                                     .arg(fixture.library.comicInfoIdOf(fixture.f.c3)))
                     .toInt(),
             5);
    fixture.library.release();

    // The shown comic's favourite mark comes again when it changes.
    view.showInfoAction()->setChecked(true);
    // The panel has to be shown first, as the scene's comic follows the current one while the
    // panel is visible. c1 starts as a favorite, so removing it gives a visible change from true
    // to false.
    view.setCurrentIndex(fixture.comics.index(0, 0));
    QCOMPARE(view.context("comic").value<QObject *>()->property("isFavorite").toBool(), true);
    fixture.comics.deleteComicsFromFavorites({ fixture.comics.index(0, 0) });
    // The property is fetched from the context again rather than kept from before, since the view
    // may hand the scene another object when the comic changes.
    QCOMPARE(view.context("comic").value<QObject *>()->property("isFavorite").toBool(), false);

    QSignalSpy library(&view, &GridComicsView::openLibraryFolderRequested);
    view.requestOpenLibraryFolder();
    QCOMPARE(library.size(), 1);
}

// A spacer cannot hold the focus, so keyboard movement has to jump off it in the direction it
// came. From row 3, back leads to folder C at 2 and forward to c1 at 4; without a direction
// forward wins. Other rows are kept whatever the direction.
void TestGridComicsView::nearestSelectableRow_data()
{
    QTest::addColumn<int>("viewRow");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("expected");
    QTest::newRow("spacer going back: the last folder") << 3 << -1 << 2;
    QTest::newRow("spacer going on: the first comic") << 3 << 1 << 4;
    QTest::newRow("spacer, no direction: the first comic") << 3 << 0 << 4;
    QTest::newRow("a folder stays") << 2 << 1 << 2;
    QTest::newRow("a comic stays") << 4 << -1 << 4;
}

void TestGridComicsView::nearestSelectableRow()
{
    QFETCH(int, viewRow);
    QFETCH(int, direction);
    QFETCH(int, expected);
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    startComicsOnNewRow(view);
    QCOMPARE(view.nearestSelectableRow(viewRow, direction), expected);
    // Turns a comic row into a view row: 3 folders and 1 spacer come before comic 0, which gives
    // 4. A row of -1 stays -1 and is not shifted to 3, which would be the spacer.
    QCOMPARE(view.viewRowForComicRow(0), 4);
    QCOMPARE(view.viewRowForComicRow(-1), -1);
}

// From and to are view rows, the expected ones are comic rows. The range 0 to 5 covers A, B, C,
// the spacer, c1 and c3, so comics 0 and 1 remain. The range 6 to 40 is cut at view row 8 and
// gives comics 2 to 4. Either end may be the larger.
void TestGridComicsView::rangeSelection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("selected");
    QTest::newRow("folder to comic: the comics only") << 0 << 5 << QList<int> { 0, 1 };
    QTest::newRow("backwards") << 5 << 0 << QList<int> { 0, 1 };
    QTest::newRow("from the spacer") << 3 << 4 << QList<int> { 0 };
    QTest::newRow("comic to past the end: up to the model's end") << 6 << 40 << QList<int> { 2, 3, 4 };
    QTest::newRow("folders and spacer only") << 0 << 3 << QList<int> {};
    QTest::newRow("one comic") << 7 << 7 << QList<int> { 3 };
}

void TestGridComicsView::rangeSelection()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, selected);
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    startComicsOnNewRow(view);
    // Focuses folder B first, so that the test sees the range take the focus away even when it
    // holds no comic, as from 0 to 3.
    view.focusItem(1);
    QSignalSpy selectionChanged(&view, &ComicsView::comicSelectionChanged);
    view.selectComicRange(from, to);
    QCOMPARE(selectedComicRows(view), selected);
    QCOMPARE(view.focusedFolderRow(), -1);
    // One change for the whole range.
    QCOMPARE(selectionChanged.size(), selected.isEmpty() ? 0 : 1);
    QCOMPARE(view.selectedComicCount(), int(selected.size()));
    QCOMPARE(view.hasComicSelection(), !selected.isEmpty());

    // Adds to what is selected.
    view.selectComicRange(8, 8);
    QCOMPARE(selectedComicRows(view).last(), 4);
}

// Folder cards get a menu of their own, while the spacer, comics, empty space and rows past the
// end share the view's menu. A list card gets none. With two list cards shown, row 2 is already
// past the end and counts as empty space.
void TestGridComicsView::contextMenus_data()
{
    QTest::addColumn<bool>("cards");
    QTest::addColumn<int>("viewRow");
    QTest::addColumn<QStringList>("reactions");
    QTest::newRow("folder card") << false << 1 << QStringList { "folderMenu B" };
    QTest::newRow("spacer") << false << 3 << QStringList { "viewMenu 5,6" };
    QTest::newRow("comic card") << false << 4 << QStringList { "viewMenu 5,6" };
    QTest::newRow("empty space") << false << -1 << QStringList { "viewMenu 5,6" };
    QTest::newRow("past the end") << false << 20 << QStringList { "viewMenu 5,6" };
    QTest::newRow("list card") << true << 0 << QStringList {};
    QTest::newRow("past the list cards") << true << 2 << QStringList { "viewMenu 5,6" };
}

void TestGridComicsView::contextMenus()
{
    QFETCH(bool, cards);
    QFETCH(int, viewRow);
    QFETCH(QStringList, reactions);
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    startComicsOnNewRow(view);
    if (cards)
        view.gridModel()->setListCards({ ListCard {}, ListCard {} });
    Reactions reacted(view);
    // The point 5,6 has two different parts, so swapped coordinates would show in the event text,
    // which the view has to pass on unchanged.
    view.requestItemContextMenu(QPoint(5, 6), viewRow);
    QCOMPARE(reacted.take(), reactions);
}

// A cover can be dropped on a folder or a comic, and only as a single image. View row 2 is folder
// C and view row 5 is comic c3; the spacer, list cards and rows outside the grid take nothing.
void TestGridComicsView::imageDrops_data()
{
    QTest::addColumn<bool>("cards");
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("viewRow");
    QTest::addColumn<QString>("reaction"); // "folder N", "comic N" or empty

    QTest::newRow("image on a folder card") << false << 1 << 2 << "folder C";
    QTest::newRow("image on a comic") << false << 1 << 5 << "comic c3";
    QTest::newRow("image on the spacer") << false << 1 << 3 << "";
    QTest::newRow("image past the end") << false << 1 << 9 << "";
    QTest::newRow("image on a negative row") << false << 1 << -1 << "";
    QTest::newRow("image on a list card") << true << 1 << 0 << "";
    QTest::newRow("two images on a comic") << false << 2 << 5 << "";
}

void TestGridComicsView::imageDrops()
{
    QFETCH(bool, cards);
    QFETCH(int, images);
    QFETCH(int, viewRow);
    QFETCH(QString, reaction);
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    startComicsOnNewRow(view);
    if (cards)
        view.gridModel()->setListCards({ ListCard {} });
    QTemporaryDir dir;
    QList<QUrl> urls;
    for (int i = 0; i < images; ++i)
        urls << QUrl::fromLocalFile(writeImage(dir, QStringLiteral("cover%1.png").arg(i)));
    // The scene asks this while the images are still being dragged. The answer depends on the
    // files alone, so a single image is accepted even when the row below would refuse it.
    QCOMPARE(view.canDropImage(urls), images == 1);

    QSignalSpy folderCover(&view, &ComicsView::customFolderCoverRequested);
    QSignalSpy comicCover(&view, &ComicsView::customComicCoverRequested);
    // Sent also when canDropImage said no, because the drop itself has to check number and row
    // again; two images on c3 must change nothing.
    view.droppedImageAt(urls, viewRow);
    if (reaction.startsWith(QLatin1String("folder"))) {
        QCOMPARE(folderCover.size(), 1);
        // The folder is named by its library id, not by its row, so the request stays right if the
        // rows change before the cover is made. The comic request below does the same with a
        // ComicRowId.
        QCOMPARE(folderCover.at(0).at(0).toULongLong(), fixture.subFolders.at(2));
        QCOMPARE(folderCover.at(0).at(1).toString(), urls.first().toLocalFile());
    } else {
        QCOMPARE(folderCover.size(), 0);
    }
    if (reaction.startsWith(QLatin1String("comic"))) {
        QCOMPARE(comicCover.size(), 1);
        QCOMPARE(comicCover.at(0).at(0).value<ComicRowId>(), ComicRowId(ComicId(fixture.f.c3)));
        QCOMPARE(comicCover.at(0).at(1).toString(), urls.first().toLocalFile());
    } else {
        QCOMPARE(comicCover.size(), 0);
    }
}

// Separates the questions asked while dragging from the drop itself. Comic files are taken by
// copying only, images one at a time, and rows of the view only where an order can be stored.
void TestGridComicsView::dropChecks()
{
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    QTemporaryDir dir;
    const QUrl comicFile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Issue.CBZ")));
    // Opening for writing is enough to create an empty file, and the temporary QFile closes it at
    // once. The file's name is thus all that can mark it as a comic, and the upper-case ending
    // shows that case does not matter.
    QFile(comicFile.toLocalFile()).open(QIODevice::WriteOnly);
    const QUrl textFile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt")));
    QFile(textFile.toLocalFile()).open(QIODevice::WriteOnly);
    const QUrl folder = QUrl::fromLocalFile(dir.path());

    QVERIFY(view.canDropUrls({ comicFile }, Qt::CopyAction));
    QVERIFY(!view.canDropUrls({ comicFile }, Qt::MoveAction));
    QVERIFY(!view.canDropUrls({ textFile }, Qt::CopyAction));
    // A single acceptable entry is enough for the whole drop: the folder makes up for the text
    // file, which is refused when it comes alone.
    QVERIFY(view.canDropUrls({ textFile, folder }, Qt::CopyAction));
    QVERIFY(!view.canDropUrls({}, Qt::CopyAction));
    QVERIFY(!view.canDropImage({ textFile }));

    // Resorting only where the source keeps an order of its own.
    const QString idsFormat = QStringLiteral("application/tessarylibrary-comics-ids");
    // The fixture shows a folder, where comics have no order of their own, so the format is
    // refused. The same format is accepted once a reading list is the model, also beside a foreign
    // one. Its name is compared with regard to case.
    QVERIFY(!view.canDropFormats({ idsFormat }));
    ComicModel list;
    list.setupReadingListModelData(fixture.f.plainList, fixture.library.dataFolder());
    view.setModel(&list);
    QVERIFY(view.canDropFormats({ QStringLiteral("text/plain"), idsFormat }));
    QVERIFY(!view.canDropFormats({ QStringLiteral("Application/Tessarylibrary-Comics-Ids") }));

    QSignalSpy copied(&view, &ComicsView::copyComicsToCurrentFolder);
    // A move is ignored completely instead of being treated as a copy. The copy then leaves out
    // the text file, so one signal carries a list with a single comic, whose path comes first in
    // the pair.
    view.droppedFiles({ comicFile, textFile }, Qt::MoveAction);
    QCOMPARE(copied.size(), 0);
    view.droppedFiles({ comicFile, textFile }, Qt::CopyAction);
    QCOMPARE(copied.size(), 1);
    const auto files = copied.at(0).at(0).value<QList<std::pair<QString, QString>>>();
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.first().first, comicFile.toLocalFile());
}

// The list starts as c1, c3, one. Moving row 2 to -4 puts "one" in front, since an index below 0
// means the start, and moving row 0 to 30 puts c1 at the end. At index 0 the dragged comic takes
// the place of the first one, which moves down.
void TestGridComicsView::resortingDrops_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("before the first comic") << QList<int> { 2 } << -4 << QStringList { "one.cbz", "c1.cbz", "c3.cbz" };
    QTest::newRow("at the first comic") << QList<int> { 1 } << 0 << QStringList { "c3.cbz", "c1.cbz", "one.cbz" };
    QTest::newRow("past the last comic") << QList<int> { 0 } << 30 << QStringList { "c3.cbz", "one.cbz", "c1.cbz" };
}

// Shows the folder first and then the reading list in the same view, so the drop also proves that
// no offset of the former folders is left in the row.
void TestGridComicsView::resortingDrops()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, index);
    QFETCH(QStringList, order);
    GridViewFixture fixture;
    ComicModel list;
    list.setupReadingListModelData(fixture.f.plainList, fixture.library.dataFolder());
    SceneGridView view;
    fixture.show(view);
    view.setModel(&list);
    // A list shows no folders.
    QCOMPARE(view.gridModel()->folderRowCount(), 0);
    for (int row : std::as_const(selected))
        view.selectIndex(row);
    // The text given with the drop plays no part in the result; the rows to move are taken from
    // the selection made just before.
    view.droppedComicsForResortingAt(QStringLiteral("ignored"), index);
    QStringList names;
    for (const ComicItem &item : list.items())
        names << item.fileName();
    QCOMPARE(names, order);
}

// Runs two views one after the other. The first is destroyed at the end of its block, so what the
// second shows on start can only come from the stored settings.
void TestGridComicsView::saveLayout()
{
    {
        SceneGridView view;
        view.showInfoAction()->setChecked(true);
        view.saveLayout();
        QCOMPARE(gridSettings().value("COMICS_GRID_SHOW_INFO").toBool(), true);
        // The panel's width as the scene laid it out at first.
        QCOMPARE(gridSettings().value("COMICS_GRID_INFO_WIDTH").toInt(), 350);
        // This view never got a tool bar, so its cover size was not chosen by anyone and
        // saveLayout leaves the key out instead of storing a default.
        QVERIFY(!gridSettings().contains("COMICS_GRID_COVER_SIZES"));
        QCOMPARE(view.context("showInfo").toBool(), true);
    }
    SceneGridView view;
    QCOMPARE(view.showInfoAction()->isChecked(), true);
    QCOMPARE(view.context("showInfo").toBool(), true);
    view.loadStubScene();
    QToolBar toolBar;
    view.setToolBar(&toolBar);
    // The tool bar has to be set before this, and moving the slider then gives saveLayout a size
    // to store.
    view.coverSizeSlider()->setValue(250);
    view.showInfoAction()->setChecked(false);
    view.saveLayout();
    QCOMPARE(gridSettings().value("COMICS_GRID_COVER_SIZES").toInt(), 250);
    QCOMPARE(gridSettings().value("COMICS_GRID_SHOW_INFO").toBool(), false);
    // Another width than the 350 before, because the stub scene is loaded now. The value is
    // therefore read from the scene when saving and not carried over from the settings.
    QCOMPARE(gridSettings().value("COMICS_GRID_INFO_WIDTH").toInt(), 420);
}

// The view adds its actions to a tool bar owned by the window, next to actions already there, and
// has to take away exactly its own later.
void TestGridComicsView::toolBar()
{
    gridSettings().setValue("COMICS_GRID_COVER_SIZES", 180);
    SceneGridView view;
    QToolBar toolBar;
    toolBar.addAction(QStringLiteral("Open"));
    view.setToolBar(&toolBar);
    // The same tool bar is set twice on purpose. The second call must not add the actions again:
    // five remain, namely "Open", a separator, the info switch, a separator and the slider.
    view.setToolBar(&toolBar);
    QList<QAction *> actions = toolBar.actions();
    QCOMPARE(actions.size(), 5);
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2), view.showInfoAction());
    QCOMPARE(actions.at(2)->text(), QStringLiteral("Show info"));
    QVERIFY(actions.at(2)->isCheckable());
    QVERIFY(actions.at(3)->isSeparator());
    QVERIFY(qobject_cast<QWidgetAction *>(actions.at(4)));
    QCOMPARE(view.layout()->indexOf(&toolBar), 1);
    QCOMPARE(view.coverSizeSlider()->minimum(), 156);
    QCOMPARE(view.coverSizeSlider()->maximum(), 312);
    // The slider starts at the stored 180, which lies within 156 to 312, and the covers use the
    // same width without the slider being moved.
    QCOMPARE(view.coverSizeSlider()->value(), 180);
    QCOMPARE(view.context("coverWidth").toInt(), 180);
    QCOMPARE(view.coverSizeSlider()->parentWidget()->width(), 200);

    view.showInfoAction()->setChecked(true);
    QCOMPARE(view.context("showInfo").toBool(), true);

    view.toFullScreen();
    // Asks isHidden and not isVisible: the window is never shown in this test, so isVisible would
    // be false in both states and prove nothing.
    QVERIFY(toolBar.isHidden());
    view.toNormal();
    QVERIFY(!toolBar.isHidden());

    // Both separators have to go along with the two controls, which leaves the window's own action
    // as the only one.
    view.removeToolBarActions();
    actions = toolBar.actions();
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first()->text(), QStringLiteral("Open"));
}

// Three signals tell different listeners about the selection, and each has to come once for one
// change. The test goes on with changes in the comics themselves, then with the panel, and ends
// with a new model.
void TestGridComicsView::selectionNotifications()
{
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    QSignalSpy state(&view, &GridComicsView::comicSelectionStateChanged);
    QSignalSpy info(&view, &GridComicsView::selectedComicsInfoChanged);
    QSignalSpy changed(&view, &ComicsView::comicSelectionChanged);
    view.selectIndex(0);
    QCOMPARE(state.size(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    QCOMPARE(info.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(view.selectedComicsInfo().value("count").toInt(), 1);

    // Rows of a multiple selection changing tell the summary; others do not.
    view.selectIndex(2);
    // Rows 0 and 2 are selected now. Clearing the spy leaves out the signal from selecting row 2,
    // so the next counts belong to the marks alone: a change in row 1 lies outside the selection
    // and gives none, one in row 2 gives one.
    info.clear();
    fixture.comics.setComicsRead({ fixture.comics.index(1, 0) }, Tessary::Read);
    QCOMPARE(info.size(), 0);
    fixture.comics.setComicsRead({ fixture.comics.index(2, 0) }, Tessary::Unread);
    QCOMPARE(info.size(), 1);

    // The information panel follows the current comic while it is shown.
    view.showInfoAction()->setChecked(true);
    // Making row 0 current fills the panel, and marking that comic read must update it without a
    // new selection. The object is fetched again after the change, as the view may have replaced
    // it.
    view.setCurrentIndex(fixture.comics.index(0, 0));
    QCOMPARE(view.context("comic_info_index").toInt(), 0);
    auto *shown = view.context("comic").value<QObject *>();
    QCOMPARE(shown->property("read").toBool(), false);
    fixture.comics.setComicsRead({ fixture.comics.index(0, 0) }, Tessary::Read);
    shown = view.context("comic").value<QObject *>();
    QCOMPARE(shown->property("read").toBool(), true);

    view.selectAll();
    QCOMPARE(view.selectedComicCount(), fixture.comics.rowCount());
    // Setting the model that is already shown still starts afresh: the selection is emptied, the
    // panel's row returns to -1 and the scene is given the view's info helper again.
    view.setModel(&fixture.comics);
    QCOMPARE(view.selectedComicCount(), 0);
    QCOMPARE(view.context("comic_info_index").toInt(), -1);
    QCOMPARE(view.context("comicInfoHelper").value<QObject *>(), view.comicInfoHelper());
}

// Scene code uses the names of the grid model's item kinds, so the type has to be registered with
// the engine under this module and version, though only the view may create one.
void TestGridComicsView::registersTheGridModelForQml()
{
    SceneGridView view;
    QQmlComponent component(view.scene()->engine());
    component.setData("import QtQuick\nimport com.tessary.GridContentModel 1.0\n"
                      "Item { property int kind: GridContentModel.SpacerItem }",
                      QUrl());
    // The created object belongs to the caller, hence the unique_ptr. If creation fails it is
    // null, and the error text of the component becomes the test's message.
    std::unique_ptr<QObject> item(component.create());
    QVERIFY2(item, qPrintable(component.errorString()));
    // Checks the number behind the name, since scene code may compare it with the kind a row
    // reports.
    QCOMPARE(item->property("kind").toInt(), 2);

    QQmlComponent creating(view.scene()->engine());
    creating.setData("import QtQuick\nimport com.tessary.GridContentModel 1.0\nGridContentModel {}", QUrl());
    // Creating the type in a scene has to fail, and with the message given at registration.
    // Checking the text tells this refusal apart from a failed import or a syntax error, which
    // would also return null.
    QVERIFY(!creating.create());
    QVERIFY2(creating.errorString().contains(QStringLiteral("GridContentModel is provided by GridComicsView")),
             qPrintable(creating.errorString()));
}

QTEST_MAIN(TestGridComicsView)
#include "tst_gridcomicsview.moc"
