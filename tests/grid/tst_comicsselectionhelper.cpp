/*
 * Tests the helper that keeps the comic selection of a view, and the helper that writes ratings,
 * read marks and favorites for a model row. Row builders make comics, placeholders and deleted
 * comics in memory, showItems puts them into a ComicModel, and the tests then drive the helpers
 * and compare selected rows, the revision counter and the summary map. The last test works on a
 * real library database instead, because its marks have to be found there again. Both helpers take
 * plain row numbers, so rows outside the model and calls before setModel are checked as well.
 */
#include "library_models/comicmodeltestsupport.h"
#include "library_models/folderlibrary.h"

#include "grid/tessarycomicinfohelper.h"
#include "comics_views/tessarycomicsselectionhelper.h"
#include "models/comicmodel.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace ComicModelTest;

namespace {

// Builds a comic item from its id alone, so a test can tell rows apart by id. The size goes into
// the hash and nowhere else in the row, which makes the hash the source of the size totals
// expected below. A null series keeps what info() filled in, while a blank but non-null one such
// as "  " replaces it.
ComicItem comicRow(quint64 id, const QString &series = {}, quint64 size = 1000)
{
    ComicInfo comicInfo = info(id, QStringLiteral("T%1").arg(id));
    comicInfo.hash = hashOf(int(id), size);
    if (!series.isNull())
        comicInfo.series = series;
    return ComicItemCase::Comic { comic(id, QStringLiteral("c%1.cbz").arg(id), comicInfo) };
}

// Sets the read mark and nothing else. std::get would throw if the item held another alternative,
// which cannot happen here because comicRow returns a Comic.
ComicItem readRow(quint64 id)
{
    ComicItem item = comicRow(id);
    std::get<ComicItemCase::Comic>(item).comic.info.read = true;
    return item;
}

// Makes a comic that has been opened and stands at the given page. The page matters for the
// summary: opened at 3 counts as in progress, opened at 0 still counts as unread.
ComicItem openedRow(quint64 id, int page)
{
    ComicItem item = comicRow(id);
    ComicInfo &comicInfo = std::get<ComicItemCase::Comic>(item).comic.info;
    comicInfo.hasBeenOpened = true;
    comicInfo.currentPage = page;
    return item;
}

// Takes a QVariant rather than an int so that a row can have no page count at all, which an
// invalid QVariant() expresses and 0 would not.
ComicItem pagesRow(quint64 id, const QVariant &pages)
{
    ComicItem item = comicRow(id);
    std::get<ComicItemCase::Comic>(item).comic.info.numPages = pages;
    return item;
}

// A list entry without a comic file behind it. Entry ids start at 100 here and at 200 in
// deletedRow, so both kinds can stand in one list without sharing an entry id as long as the row
// ids stay small.
ComicItem placeholderRow(quint64 id)
{
    return ComicItemCase::PlaceholderInList { placeholder(id, QStringLiteral("P%1").arg(id)), entry(100 + id) };
}

// Keeps its info and a hash with a size although the comic is gone. That lets a test prove the
// size is left out of the total, rather than merely being absent.
ComicItem deletedRow(quint64 id, quint64 size = 1000)
{
    ComicInfo comicInfo = info(id, QStringLiteral("D%1").arg(id));
    comicInfo.hash = hashOf(int(id), size);
    return ComicItemCase::DeletedComicInList { comicInfo, entry(200 + id) };
}

// Ids start at 1 while rows start at 0, so row 2 holds the comic with id 3. A count of 0 gives an
// empty list.
QList<ComicItem> plainRows(int count)
{
    QList<ComicItem> rows;
    for (int i = 1; i <= count; ++i)
        rows << comicRow(quint64(i));
    return rows;
}

// Keeps the order of the indexes as given. A comparison with a list of several rows therefore
// checks the order too.
QList<int> rowsOf(const QModelIndexList &indexes)
{
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        rows << index.row();
    return rows;
}

} // namespace

class TestComicsSelectionHelper : public QObject
{
    Q_OBJECT

private slots:
    void withoutModelEverythingIsEmpty();
    void setModelStartsAnEmptySelection();
    void outOfRangeRowsChangeNothing_data();
    void outOfRangeRowsChangeNothing();
    void selectionOrder();
    void selectAllAndDeselect();
    void selectedComicsInfo_data();
    void selectedComicsInfo();
    void coversAreThoseOfTheLowestRows();
    void comicInfoHelperIgnoresRowsOutsideTheModel();
    void comicInfoHelperWritesTheMarks();
};

// Before setModel each call has to be harmless: the selecting calls emit nothing and leave the
// revision at 0, and the queries answer with empty values, -1 or an invalid index. Setting a null
// model must not create a selection model either.
void TestComicsSelectionHelper::withoutModelEverythingIsEmpty()
{
    TessaryComicsSelectionHelper helper;
    QSignalSpy changed(&helper, &TessaryComicsSelectionHelper::selectionChanged);
    helper.selectIndex(0);
    helper.selectOnly(0);
    helper.selectAll();
    helper.clear();
    QCOMPARE(changed.size(), 0);
    QCOMPARE(helper.selectionRevision(), 0u);
    QVERIFY(!helper.isSelectedIndex(0));
    QCOMPARE(helper.numItemsSelected(), 0);
    QCOMPARE(helper.lastSelectedIndex(), -1);
    QVERIFY(!helper.currentIndex().isValid());
    QVERIFY(helper.selectedRows().isEmpty());
    QVERIFY(helper.selectedComicsInfo().isEmpty());
    helper.setModel(nullptr);
    QVERIFY(!helper.selectionModel());
}

void TestComicsSelectionHelper::setModelStartsAnEmptySelection()
{
    ComicModel model;
    showItems(model, plainRows(4));
    TessaryComicsSelectionHelper helper;
    QSignalSpy changed(&helper, &TessaryComicsSelectionHelper::selectionChanged);
    helper.setModel(&model);
    // Setting a model counts as a selection change even though nothing was selected before, so
    // views bound to the revision read the selection again.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(helper.selectionRevision(), 1u);
    helper.selectIndex(2);
    QCOMPARE(helper.selectionRevision(), 2u);
    // Watched, not compared by address: the allocator may give the new
    // selection model the old one's place.
    QPointer<QItemSelectionModel> first = helper.selectionModel();
    QVERIFY(first);

    // Setting the same model again is not a no-op: it drops the selection and deletes the old
    // selection model within the call, which is why the QPointer is null straight afterwards.
    helper.setModel(&model);
    QVERIFY(first.isNull());
    QVERIFY(helper.selectionModel());
    QCOMPARE(helper.numItemsSelected(), 0);
    QCOMPARE(helper.selectionRevision(), 3u);
    // The old selection model went with the call: its signals no longer count.
    helper.selectIndex(1);
    QCOMPARE(helper.selectionRevision(), 4u);
    // Four changes in all: two calls of setModel and two of selectIndex. A fifth would mean that
    // one action was reported twice, for instance through a connection left from the first
    // selection model.
    QCOMPARE(changed.size(), 4);
}

// The two rows are the nearest ones outside a model of four rows: -1 just before the first and 4
// just after the last, row 3. A bounds check that is off by one fails on the second.
void TestComicsSelectionHelper::outOfRangeRowsChangeNothing_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("row");
    for (const char *call : { "selectIndex", "selectOnly", "deselectIndex" }) {
        QTest::addRow("%s(-1)", call) << QString::fromLatin1(call) << -1;
        QTest::addRow("%s(rowCount)", call) << QString::fromLatin1(call) << 4;
    }
}

void TestComicsSelectionHelper::outOfRangeRowsChangeNothing()
{
    QFETCH(QString, call);
    QFETCH(int, row);
    ComicModel model;
    showItems(model, plainRows(4));
    TessaryComicsSelectionHelper helper;
    helper.setModel(&model);
    helper.selectIndex(1);
    // Taken after row 1 is selected, so the test compares against a selection that an out-of-range
    // call could damage, not against an empty one.
    const qulonglong revision = helper.selectionRevision();
    QSignalSpy changed(&helper, &TessaryComicsSelectionHelper::selectionChanged);

    // Calls by name, which lets one test body serve three methods. The call returns false if the
    // method is not invokable or takes other arguments, so a renamed method fails here instead of
    // passing unnoticed.
    QVERIFY(QMetaObject::invokeMethod(&helper, call.toLatin1().constData(), Q_ARG(int, row)));
    QCOMPARE(helper.selectionRevision(), revision);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(rowsOf(helper.selectedRows()), QList<int> { 1 });
    QVERIFY(!helper.isSelectedIndex(row));
}

// Separates two notions that are easily mixed up. After selecting 5 and then 2, lastSelectedIndex
// is the latest choice, 2, whereas currentIndex stays on the row chosen first, 5. selectOnly
// replaces the whole selection and makes its row the current one.
void TestComicsSelectionHelper::selectionOrder()
{
    ComicModel model;
    showItems(model, plainRows(8));
    TessaryComicsSelectionHelper helper;
    helper.setModel(&model);

    helper.selectIndex(5);
    helper.selectIndex(2);
    QCOMPARE(helper.lastSelectedIndex(), 2);
    QCOMPARE(helper.currentIndex().row(), 5);
    QCOMPARE(helper.numItemsSelected(), 2);

    helper.clear();
    helper.selectIndex(1);
    helper.selectIndex(2);
    helper.selectOnly(3);
    QCOMPARE(rowsOf(helper.selectedRows()), QList<int> { 3 });
    QCOMPARE(helper.currentIndex().row(), 3);
    QVERIFY(helper.isSelectedIndex(3));
    QVERIFY(!helper.isSelectedIndex(1));
}

void TestComicsSelectionHelper::selectAllAndDeselect()
{
    ComicModel model;
    TessaryComicsSelectionHelper helper;
    helper.setModel(&model);
    // The model has no rows yet, so selectAll has nothing to select and must not raise the
    // revision.
    const qulonglong revision = helper.selectionRevision();
    helper.selectAll();
    QCOMPARE(helper.selectionRevision(), revision);

    showItems(model, plainRows(6));
    helper.setModel(&model);
    helper.selectAll();
    QCOMPARE(helper.numItemsSelected(), 6);
    // Deselects both ends of one continuous selection of six rows, which leaves rows 1 to 4. Row 4
    // is checked because it lies right beside a removed one.
    helper.deselectIndex(0);
    helper.deselectIndex(5);
    QCOMPARE(helper.numItemsSelected(), 4);
    QVERIFY(!helper.isSelectedIndex(0));
    QVERIFY(helper.isSelectedIndex(4));
    helper.clear();
    QCOMPARE(helper.numItemsSelected(), 0);
    QVERIFY(!helper.currentIndex().isValid());
}

// Each row names only the keys it is about; selectedComicsInfo compares just those. The column
// hasSeriesName stands apart because the key seriesName is expected to be missing, not empty,
// unless exactly one series remains.
void TestComicsSelectionHelper::selectedComicsInfo_data()
{
    QTest::addColumn<QList<ComicItem>>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<bool>("hasSeriesName");

    // Each comic falls into one group: row 0 is read, row 1 in progress, row 2 unread and row 3
    // missing, which adds up to the count of 4. The placeholder adds neither size nor pages and no
    // unknown page count. The size comes from three files of 1000 bytes: 3000 / 1024 is 2.93 kB.
    QTest::newRow("read, opened at 3, opened at 0, placeholder")
            << QList<ComicItem> { readRow(1), openedRow(2, 3), openedRow(3, 0), placeholderRow(4) }
            << QList<int> { 0, 1, 2, 3 }
            << QVariantMap { { "count", 4 },          { "readCount", 1 },        { "inProgressCount", 1 },
                             { "unreadCount", 1 },    { "pageCount", 120 },      { "unknownPageCount", 0 },
                             { "missingCount", 1 },   { "size", "2.93 kB" },     { "seriesCount", 0 } }
            << false;
    // Names are compared without surrounding spaces, so "Saga" and " Saga" are one series and its
    // name can be given.
    QTest::newRow("series differing by a leading space")
            << QList<ComicItem> { comicRow(1, QStringLiteral("Saga")), comicRow(2, QStringLiteral(" Saga")) }
            << QList<int> { 0, 1 } << QVariantMap { { "seriesCount", 1 }, { "seriesName", "Saga" } } << true;
    QTest::newRow("a third series")
            << QList<ComicItem> { comicRow(1, QStringLiteral("Saga")), comicRow(2, QStringLiteral(" Saga")),
                                  comicRow(3, QStringLiteral("Other")) }
            << QList<int> { 0, 1, 2 } << QVariantMap { { "seriesCount", 2 } } << false;
    // A series of spaces only is left out of the count, which leaves "Saga" as the single series.
    QTest::newRow("blank series are no series")
            << QList<ComicItem> { comicRow(1, QStringLiteral("  ")), comicRow(2, QStringLiteral("Saga")) }
            << QList<int> { 0, 1 } << QVariantMap { { "seriesCount", 1 }, { "seriesName", "Saga" } } << true;
    // 1536 * 1024 bytes are exactly 1.50 MB, so adding the 999999 bytes of the deleted comic would
    // show. That comic counts as missing and as unread at once. The rows are selected as 1, 0, yet
    // the grey flags come in row order: false for row 0, true for row 1.
    QTest::newRow("a deleted comic is missing, adds no size, grey cover")
            << QList<ComicItem> { comicRow(1, {}, 1536 * 1024), deletedRow(2, 999999) } << QList<int> { 1, 0 }
            << QVariantMap { { "count", 2 },
                             { "missingCount", 1 },
                             { "size", "1.50 MB" },
                             { "unreadCount", 2 },
                             { "coversGrayscale", QVariantList { false, true } } }
            << false;
    // A missing page count and a count of 0 are both unknown. Neither adds to the sum, so
    // pageCount is the 12 of the last comic.
    QTest::newRow("unknown page counts")
            << QList<ComicItem> { pagesRow(1, QVariant()), pagesRow(2, 0), pagesRow(3, 12) } << QList<int> { 0, 1, 2 }
            << QVariantMap { { "pageCount", 12 }, { "unknownPageCount", 2 } } << false;
    QTest::newRow("only the selected rows count")
            << QList<ComicItem> { readRow(1), readRow(2), comicRow(3) } << QList<int> { 2 }
            << QVariantMap { { "count", 1 }, { "readCount", 0 }, { "unreadCount", 1 }, { "size", "1,000 bytes" } }
            << false;
}

void TestComicsSelectionHelper::selectedComicsInfo()
{
    QFETCH(QList<ComicItem>, rows);
    QFETCH(QList<int>, selected);
    QFETCH(QVariantMap, expected);
    QFETCH(bool, hasSeriesName);
    ComicModel model;
    showItems(model, rows);
    TessaryComicsSelectionHelper helper;
    helper.setModel(&model);
    for (int row : std::as_const(selected))
        helper.selectIndex(row);

    const QVariantMap info = helper.selectedComicsInfo();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(info.contains(it.key()), qPrintable(it.key()));
        // Compared as text, so that an int expected here matches whatever number type the helper
        // stores. The text of a list does not show its elements, hence the second comparison for
        // lists.
        QCOMPARE(info.value(it.key()).toString(), it.value().toString());
        if (it.value().typeId() == QMetaType::QVariantList)
            QCOMPARE(info.value(it.key()).toList(), it.value().toList());
    }
    QCOMPARE(info.contains(QStringLiteral("seriesName")), hasSeriesName);
    // These keys must be present whatever is selected, so that a reader of the map never meets an
    // undefined value. seriesName is the exception checked above.
    const QStringList keys { "count",     "readCount", "inProgressCount", "unreadCount",     "pageCount", "unknownPageCount",
                             "size",      "seriesCount", "covers",        "coversGrayscale", "missingCount" };
    for (const QString &key : keys)
        QVERIFY2(info.contains(key), qPrintable(key));
}

// Rows 2 to 6 are selected in mixed order and ending with 3. Three covers come back, those of rows
// 2, 3 and 4, so the choice depends on the row and not on when it was selected. The grey flags are
// cut to the same three, one for each cover.
void TestComicsSelectionHelper::coversAreThoseOfTheLowestRows()
{
    ComicModel model;
    showItems(model, plainRows(7), QStringLiteral("/library/.tessarylibrary"));
    TessaryComicsSelectionHelper helper;
    helper.setModel(&model);
    for (int row : { 6, 4, 2, 5, 3 })
        helper.selectIndex(row);
    const QVariantMap info = helper.selectedComicsInfo();
    QCOMPARE(info.value("count").toInt(), 5);
    const QVariantList covers = info.value("covers").toList();
    QCOMPARE(covers.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(covers.at(i).toUrl(), model.index(2 + i, 0).data(ComicModel::CoverPathRole).toUrl());
    QCOMPARE(info.value("coversGrayscale").toList(), (QVariantList { false, false, false }));
}

void TestComicsSelectionHelper::comicInfoHelperIgnoresRowsOutsideTheModel()
{
    // Without a model, and with rows outside it, nothing reaches the model
    // (which would read past its rows); no database is involved.
    TessaryComicInfoHelper helper;
    helper.rate(0, 3);
    helper.setRead(0, true);
    helper.addToFavorites(0);
    helper.removeFromFavorites(0);

    ComicModel model;
    showItems(model, plainRows(2));
    helper.setModel(&model);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy favorites(&model, &ComicModel::favoritesChanged);
    // With two rows in the model, 2 is the first row past the end and -1 the one before the start.
    for (int row : { -1, 2 }) {
        helper.rate(row, 3);
        helper.setRead(row, true);
        helper.addToFavorites(row);
        helper.removeFromFavorites(row);
    }
    QCOMPARE(changed.size(), 0);
    QCOMPARE(favorites.size(), 0);
}

// Checks each mark where it is stored as well as in the model. Working on row 1 rather than row 0
// shows that the row reaches the right comic.
void TestComicsSelectionHelper::comicInfoHelperWritesTheMarks()
{
    FolderLibrary library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    library.addComic(folder, QStringLiteral("a.cbz"), 1);
    const quint64 second = library.addComic(folder, QStringLiteral("b.cbz"), 2);
    ComicModel model;
    model.setupFolderModelData(folder, library.dataFolder());
    QCOMPARE(model.rowCount(), 2);
    TessaryComicInfoHelper helper;
    helper.setModel(&model);

    helper.rate(1, 4);
    helper.setRead(1, true);
    // The first arg fills the lowest numbered marker, %1, with the comic id and leaves %2. The
    // string then serves as a template: each later arg puts a column name such as "rating" there.
    // The inner query is needed because the marks belong to the comic info, whose id may differ
    // from the comic's.
    const QString infoOfSecond =
            QStringLiteral("SELECT %2 FROM comic_info WHERE id = (SELECT comicInfoId FROM comic WHERE id = %1)")
                    .arg(second);
    QCOMPARE(library.scalar(infoOfSecond.arg(QStringLiteral("rating"))).toInt(), 4);
    QCOMPARE(library.scalar(infoOfSecond.arg(QStringLiteral("read"))).toBool(), true);
    QCOMPARE(model.index(1, 0).data(ComicModel::ReadColumnRole).toBool(), true);
    helper.setRead(1, false);
    QCOMPARE(library.scalar(infoOfSecond.arg(QStringLiteral("read"))).toBool(), false);

    QSignalSpy favorites(&model, &ComicModel::favoritesChanged);
    helper.addToFavorites(1);
    QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM comic_default_reading_list WHERE comic_id = %1")
                                    .arg(second))
                     .toInt(),
             1);
    helper.removeFromFavorites(1);
    QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM comic_default_reading_list")).toInt(), 0);
    // One signal for adding and one for removing.
    QCOMPARE(favorites.size(), 2);
}

// The class with Q_OBJECT is defined in this source file, so its meta-object code has to be
// included below; without it the program does not link.
QTEST_MAIN(TestComicsSelectionHelper)
#include "tst_comicsselectionhelper.moc"
