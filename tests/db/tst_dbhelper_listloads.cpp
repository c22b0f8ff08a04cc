/*
 * Checks in what order DBHelper's list loaders return labels, reading lists, folders and comic
 * items, and what they give for missing or empty input. Most tests fill a Library of their own
 * through its helpers or raw SQL, call a loader and compare the result with known values; where
 * order is tested, rows go in out of the expected order, so storage order alone would not pass.
 * The sort-key test needs no database: it hands items built in memory to sortComicItems. The last
 * test reloads records after their rows have changed.
 */
#include "tst_dbhelper_fixture.h"

#include <QDateTime>
#include <QTest>

using DBHelperTest::Library;

namespace {

// Builds a placeholder tied to folder 1 without storing it. It has no file name, so fileName()
// gives an empty string. An invalid QVariant, written {} by the callers, means that the value is
// absent.
ComicItem placeholderItem(const QVariant &series, const QVariant &volume, const QVariant &number)
{
    Placeholder placeholder;
    placeholder.series = series;
    placeholder.volume = volume;
    placeholder.number = number;
    return ComicItemCase::PlaceholderInFolder{placeholder, 1};
}

// Sets just the fields the sort tests need; the id keeps its default because the item is never
// stored. The name is what fileName() later returns for comparison with the expected list.
ComicItem comicItem(const QString &name, const QVariant &series, const QVariant &volume, const QVariant &number)
{
    ComicDB comic;
    comic.name = name;
    comic.path = QStringLiteral("/") + name;
    comic.info.series = series;
    comic.info.volume = volume;
    comic.info.number = number;
    return ComicItemCase::Comic{comic};
}

} // namespace

// Qt Test runs each private slot as a test, except that sortKeyOrder_data only supplies the rows
// for sortKeyOrder. The moc include at the end is needed because a Q_OBJECT class is declared in a
// .cpp file.
class TestDBHelperListLoads : public QObject
{
    Q_OBJECT

private slots:
    void labelOrder();
    void readingListsAndFolders();
    void firstCovers();
    void folderItemsMixPlaceholders();
    void recentComics();
    void sortKeyOrder_data();
    void sortKeyOrder();
    void reloadingRecords();
};

void TestDBHelperListLoads::labelOrder()
{
    Library library;
    QSqlDatabase &db = library.db();
    DBHelper::insertLabel(QStringLiteral("b"), Tessary::red, db);
    DBHelper::insertLabel(QStringLiteral("a"), Tessary::blue, db);
    DBHelper::insertLabel(QStringLiteral("a10"), Tessary::red, db);
    DBHelper::insertLabel(QStringLiteral("a9"), Tessary::red, db);
    // Colour decides first, so the blue "a" comes after every red label, even "b". Within red the
    // names sort naturally: a9 before a10, where a plain text comparison would put a10 first.
    const QStringList expected{"a9", "a10", "b", "a"};
    QStringList names;
    const QList<Label> labels = DBHelper::getLabelItems(db).value();
    for (const Label &label : labels)
        names.append(label.name);
    QCOMPARE(names, expected);

    // getLabels takes the number given to install instead of a connection, and must return the
    // same order as getLabelItems.
    library.install(1);
    library.release();
    names.clear();
    for (const Label &label : DBHelper::getLabels(1))
        names.append(label.name);
    QCOMPARE(names, expected);
}

void TestDBHelperListLoads::readingListsAndFolders()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 top = library.addReadingList(QStringLiteral("Top"));
    const quint64 child = library.addReadingList(QStringLiteral("Child"), top, 0);
    const quint64 laterTop = library.addReadingList(QStringLiteral("Later"));
    // A child whose id is lower than a top-level list's still comes after it.
    QVERIFY(library.exec(QStringLiteral("UPDATE reading_list SET parentId = %1 WHERE id = %2").arg(laterTop).arg(top)));
    // The two updates swap the roles: "Child" is now top level and "Top" hangs below "Later". Top
    // has the lowest id of the three and must still come last, so sorting by id alone would fail.
    QVERIFY(library.exec(QStringLiteral("UPDATE reading_list SET parentId = NULL WHERE id = %1").arg(child)));
    QList<quint64> ids;
    const QList<ReadingList> lists = DBHelper::getReadingListItems(db).value();
    for (const ReadingList &list : lists)
        ids.append(list.id);
    QCOMPARE(ids, (QList<quint64>{child, laterTop, top}));

    QVERIFY(library.exec(QStringLiteral("INSERT INTO smart_list_folder (name, ordering) VALUES ('S', 0)")));
    // R2 goes in first and gets id 1 but has ordering 1. Loading id 1 therefore gives R2, while
    // the full list, sorted by ordering, starts with R1.
    QVERIFY(library.exec(QStringLiteral("INSERT INTO reading_list_folder (name, ordering) VALUES ('R2', 1), ('R1', 0)")));
    // Both folder tables have a row with id 1, so an id is only unique together with its kind; the
    // kind chooses the table.
    const ListFolder smart = DBHelper::loadListFolder({ListFolderKind::SmartList, 1}, db).value();
    QCOMPARE(smart.name, QStringLiteral("S"));
    QCOMPARE(smart.id.kind, ListFolderKind::SmartList);
    QCOMPARE(DBHelper::loadListFolder({ListFolderKind::ReadingList, 1}, db)->name, QStringLiteral("R2"));
    QStringList names;
    const QList<ListFolder> folders = DBHelper::getListFolders(ListFolderKind::ReadingList, db).value();
    for (const ListFolder &folder : folders)
        names.append(folder.name);
    QCOMPARE(names, (QStringList{"R1", "R2"}));
    // A missing single list gives an empty optional, while a query that finds no lists succeeds
    // with an empty QList.
    QVERIFY(!DBHelper::loadSmartList(5, db));
    QVERIFY(DBHelper::getSmartLists(db).value().isEmpty());
}

void TestDBHelperListLoads::firstCovers()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 a = library.addComic(1, QStringLiteral("a"), 1);
    const quint64 b = library.addComic(1, QStringLiteral("b"), 2);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"));
    const quint64 own = library.addReadingList(QStringLiteral("Own"));
    const quint64 viaChildren = library.addReadingList(QStringLiteral("Via children"));
    const quint64 later = library.addReadingList(QStringLiteral("Later"), viaChildren, 1);
    const quint64 earlier = library.addReadingList(QStringLiteral("Earlier"), viaChildren, 0);
    const quint64 empty = library.addReadingList(QStringLiteral("Empty"));
    // The placeholder in first position has no cover and must be skipped. The next entry is b, so
    // the cover is hash 2; choosing the lowest comic id would wrongly give a and hash 1.
    QVERIFY(DBHelper::addEntries(readingListEntryTable, own, {PlaceholderId(placeholder), ComicId(b), ComicId(a)}, db));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, later, {ComicId(a)}, db));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, earlier, {ComicId(b)}, db));

    const auto covers = DBHelper::getReadingListsFirstCovers({own, viaChildren, empty}, db);
    QVERIFY(covers);
    QCOMPARE(covers->value(own), DBHelperTest::hashFor(2));
    // This list has no entries of its own and borrows from its children by their ordering, not
    // their ids. "Earlier" was created second but has ordering 0, so its comic b supplies hash 2.
    QCOMPARE(covers->value(viaChildren), DBHelperTest::hashFor(2));
    // A list without a cover is left out of the map rather than stored with an empty hash.
    QVERIFY(!covers->contains(empty));
    const auto none = DBHelper::getReadingListsFirstCovers({}, db);
    QVERIFY(none && none->isEmpty());
}

void TestDBHelperListLoads::folderItemsMixPlaceholders()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    library.addComic(folder, QStringLiteral("three.cbz"), 1, QStringLiteral("3"));
    library.addComic(folder, QStringLiteral("one.cbz"), 2, QStringLiteral("1"));
    library.addComic(folder, QStringLiteral("b.cbz"), 3);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("Missing"));
    const quint64 numbered = library.addPlaceholder(QStringLiteral("Two"), std::nullopt, QStringLiteral("2"));
    library.placeInFolder(placeholder, folder);
    library.placeInFolder(numbered, folder);

    // Comics and placeholders are merged into one order: numbers 1, 2 and 3 first, then the
    // numberless items. Among those, the placeholder has no file name and so precedes b.cbz.
    const QList<ComicItem> items = DBHelper::getFolderItems(folder, library.db());
    QCOMPARE(items.size(), 5);
    QCOMPARE(items.at(0).fileName(), QStringLiteral("one.cbz"));
    QVERIFY(std::holds_alternative<ComicItemCase::PlaceholderInFolder>(items.at(1)));
    QCOMPARE(items.at(1).metadata().title.toString(), QStringLiteral("Two"));
    QCOMPARE(items.at(2).fileName(), QStringLiteral("three.cbz"));
    QCOMPARE(std::get<ComicItemCase::PlaceholderInFolder>(items.at(3)).folderId, folder);
    QCOMPARE(items.at(4).fileName(), QStringLiteral("b.cbz"));
    QCOMPARE(DBHelper::getFolderPlaceholders(folder, library.db())->size(), 2);
}

void TestDBHelperListLoads::recentComics()
{
    Library library;
    const quint64 recent = library.addComic(1, QStringLiteral("recent"), 1);
    const quint64 newest = library.addComic(1, QStringLiteral("newest"), 2);
    const quint64 old = library.addComic(1, QStringLiteral("old"), 3);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // QVERIFY normally leaves the enclosing function with a plain return, so this lambda must
    // return void. A failure in it ends the lambda, not the test method.
    const auto setAdded = [&](quint64 comic, qint64 added) {
        QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET added = %1 WHERE id = %2")
                                     .arg(added)
                                     .arg(library.comicInfoIdOf(comic))));
    };
    // With a window of 7 days, 6 days ago is inside and 8 days ago is outside. Whole days of
    // margin keep the few moments between taking the time and running the query from mattering.
    setAdded(recent, now - 6 * 86400);
    setAdded(newest, now - 60);
    setAdded(old, now - 8 * 86400);
    QStringList names;
    for (const ComicItem &item : DBHelper::getRecentComics(7, library.db()))
        names.append(item.fileName());
    // The newest comes first, although "recent" was stored before it.
    QCOMPARE(names, (QStringList{"newest", "recent"}));
}

void TestDBHelperListLoads::sortKeyOrder_data()
{
    QTest::addColumn<QList<ComicItem>>("items");
    QTest::addColumn<QStringList>("expected"); // file names; placeholders are ""
    QTest::newRow("series first") << QList<ComicItem>{comicItem("x", {}, {}, {}), comicItem("y", "Saga", {}, {})}
                                  << QStringList{"y", "x"};
    QTest::newRow("no volume before a volume")
            << QList<ComicItem>{comicItem("v2", "Saga", "2", {}), comicItem("v0", "Saga", {}, {})}
            << QStringList{"v0", "v2"};
    // Text comparison would put "10" before "2"; the numbers are compared by value, and the item
    // without one goes last even though it was first in the input.
    QTest::newRow("numbers naturally, numberless last")
            << QList<ComicItem>{comicItem("none", "S", {}, {}), comicItem("ten", "S", {}, "10"),
                                comicItem("two", "S", {}, "2")}
            << QStringList{"two", "ten", "none"};
    // Series and number tie here, so the file name decides, and an empty name sorts before "a".
    QTest::newRow("placeholder without file name first")
            << QList<ComicItem>{comicItem("a", "S", {}, "1"), placeholderItem("S", {}, "1")} << QStringList{"", "a"};
    // Compared as raw text, the leading space would put " saga " first. Once trimmed and
    // case-folded, both series are equal and number 1 goes before number 2.
    QTest::newRow("series trimmed and case-free")
            << QList<ComicItem>{comicItem("b", " saga ", {}, "2"), comicItem("a", "Saga", {}, "1")}
            << QStringList{"a", "b"};
    QTest::newRow("equal keys keep their order")
            << QList<ComicItem>{comicItem("same", "S", {}, "1"), comicItem("same", "S", {}, "1")}
            << QStringList{"same", "same"};
}

void TestDBHelperListLoads::sortKeyOrder()
{
    QFETCH(QList<ComicItem>, items);
    QFETCH(QStringList, expected);
    QStringList names;
    for (const ComicItem &item : sortComicItems(items))
        names.append(item.fileName());
    QCOMPARE(names, expected);
}

void TestDBHelperListLoads::reloadingRecords()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 comicId = library.addComic(1, QStringLiteral("a.cbz"), 1);
    bool found = false;
    const ComicDB comic = DBHelper::loadComic(comicId, db, found);
    QVERIFY(DBHelper::setComicRead(comicId, true, db));
    // The comic was loaded before it was marked read, so the read flag checked below must come
    // from the database and not from the record passed in.
    const auto fresh = DBHelper::reloadComicRecord(ComicRecordCase::Comic{comic}, db);
    QVERIFY(fresh);
    QVERIFY(std::get<ComicRecordCase::Comic>(*fresh).comic.info.read);

    // The file was replaced by another: the comic row points to other information.
    const quint64 other = library.comicInfoIdOf(library.addComic(1, QStringLiteral("b.cbz"), 2));
    QVERIFY(library.exec(QStringLiteral("UPDATE comic SET comicInfoId = %1 WHERE id = %2").arg(other).arg(comicId)));
    // The record still holds the old information id while the row now names another. Reloading
    // must give nothing rather than silently return a different comic's data under the same comic
    // id.
    QVERIFY(!DBHelper::reloadComicRecord(ComicRecordCase::Comic{comic}, db));

    // No comic row points to this information any more, yet the information row itself still
    // exists, so the record can be reloaded. The last known name and path are carried over from
    // the record passed in.
    const auto deleted = DBHelper::reloadComicRecord(
            ComicRecordCase::DeletedComic{comic.info, std::make_pair(QStringLiteral("a.cbz"), QStringLiteral("/a"))}, db);
    QVERIFY(deleted);
    QCOMPARE(std::get<ComicRecordCase::DeletedComic>(*deleted).lastKnown->first, QStringLiteral("a.cbz"));

    Placeholder placeholder;
    placeholder.id = library.addPlaceholder(QStringLiteral("P"));
    QVERIFY(DBHelper::reloadComicRecord(ComicRecordCase::Placeholder{placeholder}, db));
    // Only one placeholder was stored, so the next id has no row and the reload must come back
    // empty.
    placeholder.id += 1;
    QVERIFY(!DBHelper::reloadComicRecord(ComicRecordCase::Placeholder{placeholder}, db));
}

QTEST_GUILESS_MAIN(TestDBHelperListLoads)
#include "tst_dbhelper_listloads.moc"
