/*
 * Checks what a grid view reports about the place it shows and how it keeps scroll position and
 * current item when its content changes. Folder and list sources are given to a SceneGridView and
 * read back from currentLocationInfo(). For positions, currentViewState() turns a view row
 * captured from a stub scene into anchors that hold ids; restoreViewState() looks these up again
 * and sends the scene a restorePosition call. That call normally waits for a timer, so the tests
 * run settle() before they read takeSceneCalls(), which also empties its list.
 */
#include "gridviewfixture.h"

#include "grid/gridlocationinfo.h"
#include "comics_views/tessarycomicsselectionhelper.h"
#include "models/comicitemaccessors.h"
#include "models/readinglistmodel.h"
#include "util/librarypaths.h"

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The captured position the stand-in scene hands out next.
void setCapture(SceneGridView &view, int viewRow, double offset, double extent, bool header = false)
{
    // The item is part of the scene that loadStubScene() loads, so that call has to come first.
    // viewRow counts all rows of the grid, folders and spacers included. A true header outranks
    // the row: the captured anchor is then the header.
    view.item("topScrollView")
            ->setProperty("captured", QVariantMap { { "viewRow", viewRow },
                                                    { "offset", offset },
                                                    { "itemExtent", extent },
                                                    { "header", header } });
}

// Lets the restore timer fire.
void settle()
{
    // The wait runs the event loop long enough for a due timer, and the extra processEvents()
    // delivers what its handlers have posted.
    QTest::qWait(1);
    QCoreApplication::processEvents();
}

// For SpecialListType the id is one of the model's own constants, such as
// ReadingListModel::Recent; for labels and reading lists it is the id from the database.
QModelIndex listIndex(const ReadingListModel &lists, int type, qulonglong id)
{
    return lists.indexOf(type, id);
}

// Looks at the top-level rows only and returns an invalid index when none has the type, so callers
// check isValid(). It serves rows whose id the test does not have, such as lists inserted by SQL
// and separators.
QModelIndex firstOfType(const ReadingListModel &lists, int type)
{
    for (int row = 0; row < lists.rowCount(); ++row) {
        const QModelIndex index = lists.index(row, 0);
        if (index.data(ReadingListModel::TypeListsRole).toInt() == type)
            return index;
    }
    return {};
}

// These are rows of the comic model, not of the view. Behind the folders A, B and C, view row 5 is
// reported as 2.
QList<int> selectedComicRows(const GridComicsView &view)
{
    QList<int> rows;
    for (const QModelIndex &index : view.selectionHelper()->selectedRows())
        rows << index.row();
    return rows;
}

} // namespace

class TestGridLocations : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once before the first test, but init() before each test and
    // again before each of its data rows.
    void initTestCase() { useBuiltinTheme(); }
    void init();
    void libraryAndFolderLocations();
    void folderInfoMap_data();
    void folderInfoMap();
    void listLocations_data();
    void listLocations();
    void separatorLeavesTheLocation();
    void recentDaysFollowSettings();
    void labelWithoutPixmapHasNoIcon();
    void continueReadingModel();
    void captureAnchors_data();
    void captureAnchors();
    void captureCurrentItem();
    void restoreScrollAnchor_data();
    void restoreScrollAnchor();
    void restoreCurrentItem();
    void restoreTiming();
};

// Some tests store settings, such as the number of recent days or comics on a new row. Clearing
// them first keeps a result independent of the tests that ran before.
void TestGridLocations::init()
{
    gridSettings().remove(QString());
}

// Takes a single view through the library root, F, A and then no folder at all, because the signal
// counts and the location left behind depend on what was shown before.
void TestGridLocations::libraryAndFolderLocations()
{
    GridViewFixture fixture;
    SceneGridView view;
    view.setModel(&fixture.comics);
    QSignalSpy root(&view, &GridComicsView::rootFolderChanged);
    QSignalSpy location(&view, &GridComicsView::currentLocationInfoChanged);

    const QVariantMap library { { "path", fixture.library.path() }, { "folderCount", 4 }, { "comicCount", 3 },
                                { "readComicCount", 1 } };
    // At the root the location is the caller's map plus kind and name, so its four entries become
    // six.
    view.setFolderSource(&fixture.folders, QModelIndex(), QStringLiteral("Comics"), library);
    QVERIFY(view.isRootFolder());
    QCOMPARE(root.size(), 1);
    QCOMPARE(location.size(), 1);
    QVariantMap expected = library;
    expected.insert("kind", "library");
    expected.insert("name", "Comics");
    QCOMPARE(view.currentLocationInfo(), expected);
    QCOMPARE(view.gridModel()->folderRowCount(), 1); // "F"

    view.setFolderSource(&fixture.folders, fixture.folderIndex(), QStringLiteral("Comics"), library);
    QVERIFY(!view.isRootFolder());
    QCOMPARE(root.size(), 2);
    const Folder folder = fixture.folders.getFolder(fixture.folderIndex());
    // F shows the cover file named by its firstChildHash, and the library name and map passed
    // along leave no trace in the result. The leading :: is needed because the test slot
    // folderInfoMap() hides the free function inside this class.
    QCOMPARE(view.currentLocationInfo(),
             ::folderInfoMap(folder, QUrl::fromLocalFile(coverPathForComicHash(fixture.library.dataFolder(),
                                                                             folder.firstChildHash))));
    QCOMPARE(view.currentLocationInfo().value("name").toString(), QStringLiteral("F"));
    QCOMPARE(view.gridModel()->folderRowCount(), 3);

    // A folder with a cover of its own shows that.
    const QModelIndex a = fixture.folders.getIndexFromFolderId(fixture.subFolders.at(0));
    // The image is set before A becomes the source, so it is already there when the location map
    // is filled.
    fixture.folders.updateFolderCustomImage(a, QStringLiteral("/folders/a.jpg"));
    view.setFolderSource(&fixture.folders, a, QStringLiteral("Comics"), library);
    QCOMPARE(view.currentLocationInfo().value("cover").toUrl(),
             fixture.folders.getCoverUrlPathForFolderId(fixture.subFolders.at(0)));

    // A list next: no folders, the location is the caller's to set.
    view.clearFolderSource();
    // Clearing removes the folder rows but keeps the last location, here that of A, until another
    // source or setListLocationInfo() replaces it.
    QCOMPARE(view.gridModel()->folderRowCount(), 0);
    QCOMPARE(view.currentLocationInfo().value("name").toString(), QStringLiteral("A"));
    view.setFolderSource(&fixture.folders, QModelIndex(), QStringLiteral("Comics"), library);
    // Clearing has to end the root state as well, or a list opened from the library root would
    // still count as the root folder.
    view.clearFolderSource();
    QVERIFY(!view.isRootFolder());
}

void TestGridLocations::folderInfoMap_data()
{
    // itemCount is a QVariant because it holds either a number or a text: 0 is a real count and
    // stays 0, while a negative count becomes "Unknown". Type 9 has no name of its own and falls
    // back to "Comic", the name for type 0.
    QTest::addColumn<int>("children");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("itemCount");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("comics") << 7 << 0 << QVariant(7) << "Comic";
    QTest::newRow("manga") << 0 << 1 << QVariant(0) << "Manga";
    QTest::newRow("western manga") << 1 << 2 << QVariant(1) << "Western manga";
    QTest::newRow("web comic") << 1 << 3 << QVariant(1) << "Web comic";
    QTest::newRow("yonkoma") << 1 << 4 << QVariant(1) << "Yonkoma";
    QTest::newRow("unknown type") << 1 << 9 << QVariant(1) << "Comic";
    QTest::newRow("negative count") << -1 << 0 << QVariant(QStringLiteral("Unknown")) << "Comic";
}

void TestGridLocations::folderInfoMap()
{
    QFETCH(int, children);
    QFETCH(int, type);
    QFETCH(QVariant, itemCount);
    QFETCH(QString, typeName);
    Folder folder;
    folder.id = 12;
    folder.name = QStringLiteral("Saga");
    folder.path = QStringLiteral("/Image/Saga");
    folder.numChildren = children;
    folder.type = Tessary::FileType(type);
    folder.finished = true;
    folder.completed = false;
    // Both times are above 4294967295, the largest unsigned 32-bit number, so cutting them to 32
    // bits anywhere on the way would change them.
    folder.added = 5000000000;
    folder.updated = 6000000000;
    const QUrl cover(QStringLiteral("file:///covers/saga.jpg"));
    const QVariantMap info = ::folderInfoMap(folder, cover);
    QCOMPARE(info.value("kind").toString(), QStringLiteral("folder"));
    QCOMPARE(info.value("name").toString(), folder.name);
    QCOMPARE(info.value("path").toString(), folder.path);
    QCOMPARE(info.value("cover").toUrl(), cover);
    QCOMPARE(info.value("itemCount"), itemCount);
    QCOMPARE(info.value("typeName").toString(), typeName);
    QCOMPARE(info.value("finished").toBool(), true);
    QCOMPARE(info.value("completed").toBool(), false);
    QCOMPARE(info.value("added").typeId(), QMetaType::LongLong);
    QCOMPARE(info.value("added").toLongLong(), 5000000000);
    QCOMPARE(info.value("updated").toLongLong(), 6000000000);
    // The ten keys are those compared above, so an added key fails here until the test covers it.
    QCOMPARE(info.size(), 10);
}

namespace {

// Says which row of the list model a table row opens. The table cannot hold the index itself,
// because the model is built only in the test body.
enum class ListSource { Reading, Favorites, Recent, Label, ReadingListWithChild, PlainList, SmartList, ListFolder,
                        SmartListFolder };

} // namespace

Q_DECLARE_METATYPE(ListSource)

void TestGridLocations::listLocations_data()
{
    // labelColor is -1 and recentDays 0 for kinds that have no colour or day count. The colour key
    // is in the map even so, since a missing key would read as 0 and not as -1.
    QTest::addColumn<ListSource>("source");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("labelColor");
    QTest::addColumn<int>("recentDays");
    QTest::addColumn<int>("sublistCount");

    QTest::newRow("reading") << ListSource::Reading << "reading" << "Reading" << -1 << 0 << 0;
    QTest::newRow("favorites") << ListSource::Favorites << "favorites" << "Favorites" << -1 << 0 << 0;
    // No number of days is stored at this point, so the 1 is the default.
    QTest::newRow("recent") << ListSource::Recent << "recent" << "Recent" << -1 << 1 << 0;
    QTest::newRow("label") << ListSource::Label << "tag" << "L" << int(Tessary::red) << 0 << 0;
    QTest::newRow("reading list with a child list") << ListSource::ReadingListWithChild << "readingList" << "R" << -1
                                                    << 0 << 1;
    QTest::newRow("reading list") << ListSource::PlainList << "readingList" << "P" << -1 << 0 << 0;
    QTest::newRow("smart list") << ListSource::SmartList << "smartList" << "Unread" << -1 << 0 << 0;
    QTest::newRow("reading-list folder") << ListSource::ListFolder << "listFolder" << "Shelf" << -1 << 0 << 0;
    QTest::newRow("smart-list folder") << ListSource::SmartListFolder << "listFolder" << "Queries" << -1 << 0 << 0;
}

void TestGridLocations::listLocations()
{
    QFETCH(ListSource, source);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, labelColor);
    QFETCH(int, recentDays);
    QFETCH(int, sublistCount);
    GridViewFixture fixture;
    // The extra rows have to be in the database before ReadingListModel loads it further down. As
    // elsewhere in these tests, reopen() and release() enclose the SQL.
    fixture.library.reopen();
    fixture.library.exec(QStringLiteral("INSERT INTO smart_list (name, query, ordering) VALUES ('Unread', 'read:false', 0)"));
    fixture.library.exec(QStringLiteral("INSERT INTO %1 (parent_id, name, ordering) VALUES (NULL, 'Shelf', 0)")
                                 .arg(listFolderTableName(ListFolderKind::ReadingList)));
    fixture.library.exec(QStringLiteral("INSERT INTO %1 (parent_id, name, ordering) VALUES (NULL, 'Queries', 0)")
                                 .arg(listFolderTableName(ListFolderKind::SmartList)));
    fixture.library.release();
    ReadingListModel lists;
    lists.setupReadingListsData(fixture.library.dataFolder());

    QModelIndex index;
    switch (source) {
    case ListSource::Reading:
        index = listIndex(lists, ReadingListModel::SpecialListType, ReadingListModel::Reading);
        break;
    case ListSource::Favorites:
        index = listIndex(lists, ReadingListModel::SpecialListType, ReadingListModel::Favorites);
        break;
    case ListSource::Recent:
        index = listIndex(lists, ReadingListModel::SpecialListType, ReadingListModel::Recent);
        break;
    case ListSource::Label:
        index = listIndex(lists, ReadingListModel::LabelType, fixture.f.label);
        break;
    case ListSource::ReadingListWithChild:
        index = listIndex(lists, ReadingListModel::ReadingListType, fixture.f.readingList);
        break;
    case ListSource::PlainList:
        index = listIndex(lists, ReadingListModel::ReadingListType, fixture.f.plainList);
        break;
    case ListSource::SmartList:
        index = firstOfType(lists, ReadingListModel::SmartListType);
        break;
    case ListSource::ListFolder:
        index = firstOfType(lists, ReadingListModel::ReadingListFolderType);
        break;
    case ListSource::SmartListFolder:
        index = firstOfType(lists, ReadingListModel::SmartListFolderType);
        break;
    }
    // This covers the inserts above too: without its row, firstOfType() returns an invalid index.
    QVERIFY(index.isValid());

    SceneGridView view;
    fixture.show(view);
    QSignalSpy location(&view, &GridComicsView::currentLocationInfoChanged);
    // The spy already listens when the folder source is cleared. The single signal counted below
    // therefore belongs to setListLocationInfo(), and clearing has to stay silent.
    view.clearFolderSource();
    view.setListLocationInfo(index);
    QCOMPARE(location.size(), 1);
    const QVariantMap info = view.currentLocationInfo();
    QCOMPARE(info.value("kind").toString(), kind);
    QCOMPARE(info.value("name").toString(), name);
    // A folder of lists has no comics of its own: the rows the comic model
    // still holds are the previous source's, and no count is given.
    const bool listFolder = kind == QLatin1String("listFolder");
    QCOMPARE(info.contains("itemCount"), !listFolder);
    // The count is that of the comic model shown by the view, not one looked up for the list. It
    // is the same for each list here, whatever the list itself holds.
    if (!listFolder)
        QCOMPARE(info.value("itemCount").toInt(), fixture.comics.rowCount());
    QCOMPARE(info.value("labelColor").toInt(), labelColor);
    QCOMPARE(info.value("recentDays").toInt(), recentDays);
    QCOMPARE(info.value("sublistCount").toInt(), sublistCount);
    const QString icon = info.value("icon").toString();
    const QString prefix = QStringLiteral("data:image/png;base64,");
    // The icon is a PNG packed into a data URL. Decoding the part behind the prefix proves that it
    // is a complete image, and the message is cut to 40 characters because the encoded text is
    // long.
    QVERIFY2(icon.startsWith(prefix), qPrintable(icon.left(40)));
    QImage decoded;
    QVERIFY(decoded.loadFromData(QByteArray::fromBase64(icon.mid(prefix.size()).toLatin1()), "PNG"));
    QVERIFY(!decoded.isNull());
    // The seven keys are kind, name, itemCount, labelColor, recentDays, sublistCount and icon. A
    // folder of lists lacks itemCount, which leaves six.
    QCOMPARE(info.size(), listFolder ? 6 : 7);
}

// A separator has a valid index in the list model but is not a place to go to. The view has to
// keep the label's location and send no signal.
void TestGridLocations::separatorLeavesTheLocation()
{
    GridViewFixture fixture;
    ReadingListModel lists;
    lists.setupReadingListsData(fixture.library.dataFolder());
    const QModelIndex separator = firstOfType(lists, ReadingListModel::SeparatorType);
    QVERIFY(separator.isValid());
    SceneGridView view;
    fixture.show(view);
    view.setListLocationInfo(listIndex(lists, ReadingListModel::LabelType, fixture.f.label));
    const QVariantMap before = view.currentLocationInfo();
    QSignalSpy location(&view, &GridComicsView::currentLocationInfoChanged);
    view.setListLocationInfo(separator);
    QCOMPARE(location.size(), 0);
    QCOMPARE(view.currentLocationInfo(), before);
}

// The number of days is read from the settings when the location is set, which gives 3, and again
// in updateSettings(), which gives 9 and sends one signal.
void TestGridLocations::recentDaysFollowSettings()
{
    GridViewFixture fixture;
    ReadingListModel lists;
    lists.setupReadingListsData(fixture.library.dataFolder());
    SceneGridView view;
    fixture.show(view);
    gridSettings().setValue("NUM_DAYS_TO_CONSIDER_RECENT", 3);
    view.setListLocationInfo(listIndex(lists, ReadingListModel::SpecialListType, ReadingListModel::Recent));
    QCOMPARE(view.currentLocationInfo().value("recentDays").toInt(), 3);

    QSignalSpy location(&view, &GridComicsView::currentLocationInfoChanged);
    gridSettings().setValue("NUM_DAYS_TO_CONSIDER_RECENT", 9);
    view.updateSettings();
    QCOMPARE(location.size(), 1);
    QCOMPARE(view.currentLocationInfo().value("recentDays").toInt(), 9);

    // Other kinds carry no days and are left alone.
    view.setListLocationInfo(listIndex(lists, ReadingListModel::SpecialListType, ReadingListModel::Favorites));
    // Moving to Favorites has sent a signal of its own. It is dropped here so that only
    // updateSettings() is counted.
    location.clear();
    view.updateSettings();
    QCOMPARE(location.size(), 0);
    QCOMPARE(view.currentLocationInfo().value("recentDays").toInt(), 0);
}

void TestGridLocations::labelWithoutPixmapHasNoIcon()
{
    GridViewFixture fixture;
    fixture.library.reopen();
    // The map's labelColor comes from the label's ordering column. With 99 no icon is found, but
    // the location is still set and its icon key stays in the map, only without an image.
    fixture.library.exec(QStringLiteral("UPDATE label SET ordering = 99"));
    fixture.library.release();
    ReadingListModel lists;
    lists.setupReadingListsData(fixture.library.dataFolder());
    SceneGridView view;
    fixture.show(view);
    view.setListLocationInfo(listIndex(lists, ReadingListModel::LabelType, fixture.f.label));
    QCOMPARE(view.currentLocationInfo().value("labelColor").toInt(), 99);
    QVERIFY(view.currentLocationInfo().contains("icon"));
    QCOMPARE(view.currentLocationInfo().value("icon").toString(), QString());
}

// The view owns this model. Setting another one, or nullptr, deletes the old one at once, which
// the QPointer shows by turning null, so a caller must not go on using a model that has been
// replaced.
void TestGridLocations::continueReadingModel()
{
    GridViewFixture fixture;
    SceneGridView view;
    fixture.show(view);
    QPointer<ComicModel> first = view.rootContinueReadingModel();
    QVERIFY(first);
    QSignalSpy changed(&view, &GridComicsView::rootContinueReadingModelChanged);

    auto *reading = new ComicModel;
    reading->setupReadingListModelData(fixture.f.readingList, fixture.library.dataFolder());
    view.setRootContinueReadingModel(reading);
    QCOMPARE(changed.size(), 1);
    QVERIFY(!first);
    QCOMPARE(view.rootContinueReadingModel(), reading);
    QCOMPARE(view.property("rootContinueReadingModel").value<ComicModel *>(), reading);

    // R: c1, the deleted d.cbz, "Five", c1, "Nine" (and R2's c3).
    QSignalSpy opened(&view, &ComicsView::openComic);
    QSignalSpy menu(&view, &GridComicsView::openContinueReadingComicContextMenu);
    // Rows -1 and rowCount() lie outside the model, row 1 is the deleted comic and row 2 is
    // "Five". Opening and the context menu both have to ignore all four.
    for (int row : { -1, 1, 2, reading->rowCount() }) {
        view.openContinueReadingComic(row);
        view.requestContinueReadingComicContextMenu(QPoint(1, 2), row);
    }
    QCOMPARE(opened.size(), 0);
    QCOMPARE(menu.size(), 0);
    view.openContinueReadingComic(0);
    view.requestContinueReadingComicContextMenu(QPoint(1, 2), 0);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).value<ComicDB>().id, fixture.f.c1);
    // The mode sent is Folder although the model was loaded from a reading list.
    QCOMPARE(opened.at(0).at(1).value<ComicModel::Mode>(), ComicModel::Folder);
    QCOMPARE(menu.size(), 1);
    QCOMPARE(menu.at(0).at(0).toPoint(), QPoint(1, 2));
    QCOMPARE(menu.at(0).at(1).value<ComicDB>().id, fixture.f.c1);

    QPointer<ComicModel> second = reading;
    view.setRootContinueReadingModel(nullptr);
    QVERIFY(!second);
    QVERIFY(!view.rootContinueReadingModel());
    // With no model left even row 0 is ignored, so the count stays at 1.
    view.openContinueReadingComic(0);
    QCOMPARE(opened.size(), 1);
}

void TestGridLocations::captureAnchors_data()
{
    QTest::addColumn<bool>("spacers");
    QTest::addColumn<QVariantMap>("position");
    QTest::addColumn<int>("anchorKind");
    QTest::addColumn<int>("anchorIndex"); // folder A B C 0 1 2, comic row, -1
    QTest::addColumn<int>("scrollRow");

    // Builds a position as the stub scene reports it. The offset has a fraction, so rounding on
    // the way into the state would show.
    const auto at = [](int viewRow, bool header = false) {
        return QVariantMap { { "viewRow", viewRow }, { "offset", 12.5 }, { "itemExtent", 300 }, { "header", header } };
    };
    // Rows A B C c1 c3 one Five Bare; with spacers A B C S c1 …
    QTest::newRow("header at the top") << false << at(0, true) << int(ContentViewAnchor::Header) << -1 << 0;
    // scrollRow counts comics, so it stays 0 while a folder is at the top.
    QTest::newRow("a folder row") << false << at(1) << int(ContentViewAnchor::Folder) << 1 << 0;
    // View row 4 less the three folders is comic row 1, which gives both the anchor and scrollRow.
    QTest::newRow("a comic row") << false << at(4) << int(ContentViewAnchor::Comic) << 1 << 1;
    QTest::newRow("a placeholder row") << false << at(7) << int(ContentViewAnchor::Comic) << 4 << 4;
    // There is nothing to anchor to past the end, but scrollRow is still limited to the last
    // comic, row 4. For view row -1 it is 0.
    QTest::newRow("past the rows") << false << at(30) << int(ContentViewAnchor::None) << -1 << 4;
    QTest::newRow("no row") << false << at(-1) << int(ContentViewAnchor::None) << -1 << 0;
    // Three folders in 4 columns leave one spacer at view row 3, which has no id to serve as an
    // anchor. The comics start behind it, so view row 6 is comic row 6 - 3 - 1 = 2.
    QTest::newRow("the spacer") << true << at(3) << int(ContentViewAnchor::None) << -1 << 0;
    QTest::newRow("a comic after the spacer") << true << at(6) << int(ContentViewAnchor::Comic) << 2 << 2;
}

// An anchor holds an id and not a row, so it can be found again after rows have moved. scrollRow
// is kept beside it as the fallback for a comic that has gone.
void TestGridLocations::captureAnchors()
{
    QFETCH(bool, spacers);
    QFETCH(QVariantMap, position);
    QFETCH(int, anchorKind);
    QFETCH(int, anchorIndex);
    QFETCH(int, scrollRow);
    GridViewFixture fixture;
    SceneGridView view;
    view.loadStubScene();
    fixture.show(view);
    if (spacers) {
        // The stored setting takes effect through updateSettings(), and the spacer depends on the
        // column count as well, so both calls are needed before the capture.
        gridSettings().setValue("COMICS_GRID_START_COMICS_ON_NEW_ROW", true);
        view.updateSettings();
        view.setGridColumnCount(4);
        QCOMPARE(view.gridModel()->spacerRowCount(), 1);
    }
    view.item("topScrollView")->setProperty("captured", position);

    const ContentViewState state = view.currentViewState();
    QCOMPARE(int(state.scrollAnchor.kind), anchorKind);
    QCOMPARE(state.scrollRow, scrollRow);
    QCOMPARE(state.scrollOffset, 12.5);
    QCOMPARE(state.itemExtent, 300.0);
    // Nothing has been focused or selected yet, so there is no current item, whatever the scroll
    // anchor is.
    QCOMPARE(state.currentItem, ContentViewAnchor());
    if (anchorKind == ContentViewAnchor::Folder)
        QCOMPARE(state.scrollAnchor.folderId, fixture.subFolders.at(anchorIndex));
    else
        QCOMPARE(state.scrollAnchor.folderId, qulonglong(0));
    if (anchorKind == ContentViewAnchor::Comic)
        QCOMPARE(state.scrollAnchor.comicRowId, comicRowIdOf(fixture.comics.items().at(anchorIndex)));
    else
        QCOMPARE(state.scrollAnchor.comicRowId, ComicRowId());
}

void TestGridLocations::captureCurrentItem()
{
    GridViewFixture fixture;
    SceneGridView view;
    view.loadStubScene();
    fixture.show(view);
    setCapture(view, 0, 0, 0);
    // focusItem() takes a view row: 2 is folder C, and 4 is comic row 4 - 3 = 1, which is c3.
    view.focusItem(2);
    ContentViewState state = view.currentViewState();
    QCOMPARE(int(state.currentItem.kind), int(ContentViewAnchor::Folder));
    QCOMPARE(state.currentItem.folderId, fixture.subFolders.at(2));

    view.focusItem(4);
    state = view.currentViewState();
    QCOMPARE(int(state.currentItem.kind), int(ContentViewAnchor::Comic));
    QCOMPARE(state.currentItem.comicRowId, ComicRowId(ComicId(fixture.f.c3)));

    // A comic is the current item by way of the selection, so clearing the selection leaves none.
    view.selectionHelper()->clear();
    QCOMPARE(view.currentViewState().currentItem, ContentViewAnchor());

    // A focused list card is not captured.
    view.gridModel()->setListCards({ ListCard {} });
    // A focused card reports its row through focusedFolderRow() just as a folder does. The capture
    // has to tell the two apart, or the card would be stored as a folder.
    view.focusItem(0);
    QCOMPARE(view.focusedFolderRow(), 0);
    QCOMPARE(view.currentViewState().currentItem, ContentViewAnchor());
}

namespace {

// What happens between taking the state and restoring it. ForgetAnchor alters the state itself,
// while the renaming, deleting and emptying steps alter what the view shows.
enum class AfterCapture { Nothing, RenameFolder, DeleteComic, ForgetAnchor, EmptyComics, EmptyGrid };

} // namespace

Q_DECLARE_METATYPE(AfterCapture)

void TestGridLocations::restoreScrollAnchor_data()
{
    // The expected call lists view row, offset and item extent. Row -1 stands for the header and
    // is also sent when the grid has no rows.
    QTest::addColumn<int>("capturedRow");
    QTest::addColumn<bool>("header");
    QTest::addColumn<AfterCapture>("after");
    QTest::addColumn<QString>("restore");

    QTest::newRow("folder anchor") << 1 << false << AfterCapture::Nothing << "restorePosition 1 12 300";
    // B becomes Z and moves behind C, from row 1 to row 2. The anchor holds the folder's id and
    // follows it there.
    QTest::newRow("folder anchor after its folder was renamed")
            << 1 << false << AfterCapture::RenameFolder << "restorePosition 2 12 300";
    QTest::newRow("comic anchor") << 5 << false << AfterCapture::Nothing << "restorePosition 5 12 300";
    // "one" (comic row 2) goes: "Five" is at row 2 now.
    QTest::newRow("deleted comic: the comic now at its row")
            << 5 << false << AfterCapture::DeleteComic << "restorePosition 5 12 300";
    // The changed id matches no comic and scrollRow 40 is too large, so it is limited to the last
    // comic, row 4, which is view row 3 + 4 = 7.
    QTest::newRow("vanished comic past the end: the last comic")
            << 7 << false << AfterCapture::ForgetAnchor << "restorePosition 7 12 300";
    // There is no comic to fall back on, but A, B and C are still shown, so the position goes to
    // view row 0.
    QTest::newRow("vanished comic, no comics left: the first row")
            << 5 << false << AfterCapture::EmptyComics << "restorePosition 0 12 300";
    QTest::newRow("header") << 0 << true << AfterCapture::RenameFolder << "restorePosition -1 12 300";
    QTest::newRow("empty grid") << 5 << false << AfterCapture::EmptyGrid << "restorePosition -1 12 300";
}

void TestGridLocations::restoreScrollAnchor()
{
    QFETCH(int, capturedRow);
    QFETCH(bool, header);
    QFETCH(AfterCapture, after);
    QFETCH(QString, restore);
    GridViewFixture fixture;
    SceneGridView view;
    view.loadStubScene();
    fixture.show(view);
    // Lets a scene call still waiting from show() go out before the position is captured.
    settle();
    setCapture(view, capturedRow, 12, 300, header);
    ContentViewState state = view.currentViewState();

    ComicModel empty;
    switch (after) {
    case AfterCapture::Nothing:
        break;
    case AfterCapture::RenameFolder:
        QVERIFY(fixture.folders.renameFolder(fixture.folders.getIndexFromFolderId(fixture.subFolders.at(1)),
                                             QStringLiteral("Z"), nullptr));
        QCOMPARE(view.gridModel()->index(2).data(GridContentModel::TitleRole).toString(), QStringLiteral("Z"));
        break;
    case AfterCapture::DeleteComic:
        fixture.library.reopen();
        QVERIFY(fixture.library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(fixture.f.one)));
        fixture.library.release();
        fixture.comics.reload();
        QCOMPARE(fixture.comics.rowCount(), 4);
        break;
    case AfterCapture::ForgetAnchor:
        state.scrollAnchor.comicRowId = ComicId(999999);
        state.scrollRow = 40;
        break;
    case AfterCapture::EmptyComics:
        view.setModel(&empty);
        // The folder source is set again after the empty comic model, which leaves a grid that has
        // folder rows and no comics.
        view.setFolderSource(&fixture.folders, fixture.folderIndex(), QStringLiteral("Comics"), {});
        break;
    case AfterCapture::EmptyGrid:
        view.setModel(&empty);
        view.clearFolderSource();
        QCOMPARE(view.gridModel()->rowCount(), 0);
        break;
    }
    // A new model asks for a scroll to the top by itself. That call is sent and thrown away here,
    // so that only the restore is compared below.
    settle();
    view.takeSceneCalls();
    view.restoreViewState(state);
    // The restore must not reach the scene from inside restoreViewState(); it goes out when the
    // timer fires.
    QCOMPARE(view.takeSceneCalls(), QStringList {});
    settle();
    QCOMPARE(view.takeSceneCalls(), QStringList { restore });
}

void TestGridLocations::restoreCurrentItem()
{
    GridViewFixture fixture;
    SceneGridView view;
    view.loadStubScene();
    fixture.show(view);
    setCapture(view, 0, 0, 0);

    // A comic is selected before B gets the focus, so folderState also shows that the focused
    // folder wins over an earlier selection.
    view.selectIndex(3);
    view.focusItem(1);
    const ContentViewState folderState = view.currentViewState();
    view.focusItem(5);
    const ContentViewState comicState = view.currentViewState();

    // A new model clears the focus and the selection; the state brings the
    // folder back as focused, with no comic selected.
    view.setModel(&fixture.comics);
    // Selects a comic after the model change, so that restoring the folder has a selection to
    // remove.
    view.selectIndex(0);
    QCOMPARE(view.focusedFolderRow(), -1);
    view.restoreViewState(folderState);
    settle();
    QCOMPARE(view.focusedFolderRow(), 1);
    QCOMPARE(view.focusedFolderInfo().value("name").toString(), QStringLiteral("B"));
    QVERIFY(!view.hasComicSelection());

    view.restoreViewState(comicState);
    settle();
    QCOMPARE(view.focusedFolderRow(), -1);
    // The comic was focused at view row 5, which is comic row 5 - 3 = 2. Restoring it also takes
    // the focus away from folder B.
    QCOMPARE(selectedComicRows(view), QList<int> { 2 });

    // An item that is gone is ignored.
    ContentViewState gone = comicState;
    // The current item has no fallback to a neighbour, unlike the scroll anchor: with an unknown
    // id both the focus and the selection stay empty.
    gone.currentItem.comicRowId = ComicId(999999);
    view.setModel(&fixture.comics);
    view.restoreViewState(gone);
    settle();
    QVERIFY(!view.hasComicSelection());
    QCOMPARE(view.focusedFolderRow(), -1);
}

// Scroll requests are held back until the timer fires, and then a single call goes to the scene.
// The steps below pin which request that is.
void TestGridLocations::restoreTiming()
{
    GridViewFixture fixture;
    SceneGridView view;
    view.loadStubScene();
    fixture.show(view);
    view.takeSceneCalls();
    // A new model without a state goes back to the top, once, later.
    view.setModel(&fixture.comics);
    QCOMPARE(view.takeSceneCalls(), QStringList {});
    settle();
    QCOMPARE(view.takeSceneCalls(), QStringList { "scrollToOrigin" });

    // The later of two states wins; a model set before the timer fires
    // drops a state given before it.
    ContentViewState first;
    // With a header anchor both states restore to row -1 and differ only in the offset, which
    // tells in the call which of them was sent.
    first.scrollAnchor.kind = ContentViewAnchor::Header;
    first.scrollOffset = 1;
    ContentViewState second = first;
    second.scrollOffset = 2;
    view.restoreViewState(first);
    view.restoreViewState(second);
    settle();
    QCOMPARE(view.takeSceneCalls(), QStringList { "restorePosition -1 2 0" });
    view.restoreViewState(first);
    // Because a new model discards a waiting state, a caller has to set the model first and
    // restore the state afterwards.
    view.setModel(&fixture.comics);
    settle();
    QCOMPARE(view.takeSceneCalls(), QStringList { "scrollToOrigin" });

    // The scene's first update while the state waits applies it at once, so
    // the old position is never painted; the timer has nothing left to do.
    view.restoreViewState(second);
    // sendEvent() delivers the event before it returns, so the restore has to be in the list on
    // the next line, without any help from the timer. The settle() after it shows that it is not
    // sent twice.
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(view.scene(), &update);
    QCOMPARE(view.takeSceneCalls(), QStringList { "restorePosition -1 2 0" });
    settle();
    QCOMPARE(view.takeSceneCalls(), QStringList {});
}

QTEST_MAIN(TestGridLocations)
#include "tst_gridlocations.moc"
