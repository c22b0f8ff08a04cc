/*
 * Tests the DBHelper reads that are given a library id and open a connection of their own, and
 * compares some of them with the variants that use the caller's connection. A test fills a
 * Library, registers it under an id with install, gives up its own connection with release and
 * only then calls the functions that take an id. To use the caller's connection again it calls
 * reopen first. Results are mostly reduced to lists of names, so that content and order are
 * checked together, and connection names are counted to show that reads leave none behind.
 */
#include "tst_dbhelper_fixture.h"

#include <QTest>

using DBHelperTest::Library;

namespace {

// Keeps order and duplicates, so a comparison of the result also catches a comic listed twice.
QStringList namesOf(const QList<ComicDB> &comics)
{
    QStringList names;
    for (const ComicDB &comic : comics)
        names.append(comic.name);
    return names;
}

// Relies on connection names that begin with the path of the database file. If that naming
// changed, the count would stay 0 and the checks for 0 would no longer prove anything.
int libraryConnectionCount(const Library &library)
{
    int count = 0;
    for (const QString &name : QSqlDatabase::connectionNames())
        count += name.startsWith(QDir::cleanPath(library.dbFile())) ? 1 : 0;
    return count;
}

} // namespace

// Connection names are shared by the whole process, so a connection left behind by one slot would
// show up in a later slot that expects none.
class TestDBHelperLibrary : public QObject
{
    Q_OBJECT

private slots:
    void unknownLibraryOpensNothing();
    void readsOpenAndRemoveTheirConnection();
    void readsLeaveTheCallersConnectionAlone();
    void folderTreeComicsInWalkOrder();
    void labelComicsSkipPlaceholdersAndDeletedComics();
    void readingListsInNaturalOrder();
    void readingListFullContent();
    void favoritesAndReading();
};

// Id 7 is not installed. Reads have to answer with an empty result and writes with false, and no
// connection may be opened for either.
void TestDBHelperLibrary::unknownLibraryOpensNothing()
{
    Library library;
    library.install(1);
    library.release();
    // A library the working directory would otherwise stand in for.
    QTemporaryDir work;
    // Without a library path, a file name built from it would be relative and resolve against the
    // working directory. A real database is placed there, so a mistaken open would find folder 1
    // and break the checks below.
    QVERIFY(QDir().mkpath(work.filePath(QStringLiteral(".tessarylibrary"))));
    QVERIFY(QFile::copy(library.dbFile(), work.filePath(QStringLiteral(".tessarylibrary/library.tdb"))));
    // The working directory applies to the whole process, so it is remembered here and put back
    // after the checks, before the temporary directory goes out of scope.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));

    QVERIFY(DBHelper::getFolderSubfoldersFromLibrary(7, 1).isEmpty());
    QVERIFY(!DBHelper::getFolderInfo(7, 1));
    QVERIFY(!DBHelper::getComicInfo(7, 1));
    QVERIFY(DBHelper::getLibraryName(7).isEmpty());
    QVERIFY(DBHelper::getLabels(7).isEmpty());
    QVERIFY(DBHelper::getReadingLists(7).isEmpty());
    ComicInfo info;
    QVERIFY(!DBHelper::update(7, info));
    QVERIFY(!DBHelper::setComicAsReading(7, 1));
    // Looks at all connections, not just this library's, since a wrongly opened one would carry
    // another path in its name.
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    QVERIFY(QDir::setCurrent(previous));

    // The known library answers.
    QVERIFY(DBHelper::getFolderInfo(1, 1));
    QCOMPARE(DBHelper::getLibraryName(1), QStringLiteral("Comics"));
}

void TestDBHelperLibrary::readsOpenAndRemoveTheirConnection()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    // b.cbz carries 2 and a.cbz 10. Sorting by file name, or comparing 2 and 10 as text, would put
    // a.cbz first, so the order expected below rules out both.
    library.addComic(folder, QStringLiteral("b.cbz"), 1, QStringLiteral("2"));
    const quint64 first = library.addComic(folder, QStringLiteral("a.cbz"), 2, QStringLiteral("10"));
    library.install(3);
    library.release();

    QCOMPARE(DBHelper::getFolderSubfoldersFromLibrary(3, 1).size(), 1);
    QCOMPARE(namesOf(DBHelper::getFolderComicsFromLibrary(3, folder)), (QStringList{"b.cbz", "a.cbz"}));
    QCOMPARE(namesOf(DBHelper::getFolderComicsFromLibraryAsComics(3, folder)), (QStringList{"b.cbz", "a.cbz"}));
    QCOMPARE(DBHelper::getComicInfo(3, first)->name, QStringLiteral("a.cbz"));
    QVERIFY(!DBHelper::getComicInfo(3, 999));
    QVERIFY(!DBHelper::getFolderInfo(3, 999));
    // Counted after the two failed lookups as well, because a read that finds nothing must also
    // remove its connection.
    QCOMPARE(libraryConnectionCount(library), 0);
}

// The caller holds a connection to the same file while the read opens and removes another one. The
// two need different names: QSqlDatabase::removeDatabase works by name and would otherwise take
// the caller's connection away.
void TestDBHelperLibrary::readsLeaveTheCallersConnectionAlone()
{
    Library library;
    library.install(1);
    library.release();
    library.reopen();
    QSqlDatabase &db = library.db();
    QVERIFY(db.isOpen());
    QVERIFY(DBHelper::getFolderInfo(1, 1));
    // The caller's handle on this thread still works.
    QVERIFY(db.isOpen());
    // A real query is run besides isOpen, to show that the connection can still be used. The root
    // is the only folder, hence 1.
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM folder")).toInt(), 1);
    QCOMPARE(libraryConnectionCount(library), 1);
}

// The walk is depth first: a folder's comics, then each subfolder with everything below it. Comics
// and subfolders follow their row order, not their names, so s2.cbz comes before s1.cbz and Second
// before Loop.
void TestDBHelperLibrary::folderTreeComicsInWalkOrder()
{
    Library library;
    const quint64 top = library.addFolder(1, QStringLiteral("Top"));
    const quint64 first = library.addFolder(top, QStringLiteral("First"));
    const quint64 second = library.addFolder(top, QStringLiteral("Second"));
    const quint64 deep = library.addFolder(second, QStringLiteral("Deep"));
    const quint64 other = library.addFolder(1, QStringLiteral("Other"));
    // Row ids that follow neither the tree nor the names.
    library.addComic(deep, QStringLiteral("d.cbz"), 1);
    library.addComic(second, QStringLiteral("s2.cbz"), 2);
    library.addComic(top, QStringLiteral("t.cbz"), 3);
    library.addComic(first, QStringLiteral("f.cbz"), 4);
    library.addComic(second, QStringLiteral("s1.cbz"), 5);
    library.addComic(other, QStringLiteral("o.cbz"), 6);
    library.addComic(1, QStringLiteral("r.cbz"), 7);
    // A damaged link back up the tree: Top hangs below Deep as well.
    const quint64 loop = library.addFolder(deep, QStringLiteral("Loop"));
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET parentId = %1 WHERE id = %2").arg(top).arg(loop)));
    // Closes the circle Top, Second, Deep, Top. It also detaches Top from the root, while Loop has
    // just become a child of Top.
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET parentId = %1 WHERE id = %2").arg(deep).arg(top)));
    library.addComic(loop, QStringLiteral("l.cbz"), 8);
    library.install(3);
    library.release();

    // Returns the names in the order the callback received them, with the highest number of
    // connections seen during any callback. Taking the maximum catches a second connection even if
    // it was open for just one folder.
    const auto walk = [&](quint64 folderId) {
        QStringList names;
        int connections = 0;
        DBHelper::forEachComicsOfFolderTree(3, folderId, [&](const QList<ComicDB> &comics) {
            names += namesOf(comics);
            connections = std::max(connections, libraryConnectionCount(library));
        });
        return std::make_pair(names, connections);
    };

    const auto [fromTop, connections] = walk(top);
    QCOMPARE(fromTop, (QStringList { "t.cbz", "f.cbz", "s2.cbz", "s1.cbz", "d.cbz", "l.cbz" }));
    // The test's own connection was released, so the single one seen is the walk's, kept for all
    // folders and gone once the walk has returned.
    QCOMPARE(connections, 1);
    QCOMPARE(libraryConnectionCount(library), 0);
    // The root's tree: its own comics, then its folders; Top is reachable
    // only through the loop below itself, which the root never enters.
    QCOMPARE(walk(1).first, (QStringList { "r.cbz", "o.cbz" }));
    // Deep leads on to Top through the damaged link. When Second then leads back to Deep, it has
    // already been visited and is skipped, so d.cbz appears once and the walk goes on with Loop.
    QCOMPARE(walk(deep).first, (QStringList { "d.cbz", "t.cbz", "f.cbz", "s2.cbz", "s1.cbz", "l.cbz" }));
    QVERIFY(walk(999).first.isEmpty());
}

// The label gets a placeholder, a comic that is deleted later, and two files with the same hash.
// The plain comic list returns just what can be opened, while the item list keeps a place for the
// others.
void TestDBHelperLibrary::labelComicsSkipPlaceholdersAndDeletedComics()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 kept = library.addComic(folder, QStringLiteral("kept.cbz"), 1);
    const quint64 gone = library.addComic(folder, QStringLiteral("gone.cbz"), 2);
    // A second file with the same hash shares the comic_info row.
    ComicDB twin = DBHelper::loadComicByHash(QStringLiteral("twin.cbz"), QStringLiteral("/twin.cbz"),
                                             DBHelperTest::hashFor(1), db);
    twin.parentId = folder;
    QVERIFY(DBHelper::insert(twin, db, false) != 0);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("P"));
    const quint64 label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::blue, db);
    QVERIFY(DBHelper::addEntries(labelEntryTable, label,
                                 {PlaceholderId(placeholder), ComicId(gone), ComicId(kept), ComicId(twin.id)}, db));
    // Deletes the comic row after its entry was made, which leaves an entry without a file behind
    // it.
    QVERIFY(library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(gone)));
    library.install(1);
    library.release();

    const QList<ComicDB> comics = DBHelper::getLabelComics(1, label);
    QCOMPARE(namesOf(comics), QStringList{QStringLiteral("kept.cbz")});
    QCOMPARE(comics.first().id, kept);

    // The item list shows all three kinds, the deleted comic under its last known name.
    library.reopen();
    const QList<ComicItem> items = DBHelper::getLabelItemsContent(label, library.db());
    // Four entries were passed but three items appear: kept.cbz and its twin share one comic_info
    // row and count as one. The items keep the order in which the entries were added.
    QCOMPARE(items.size(), 3);
    QVERIFY(std::holds_alternative<ComicItemCase::PlaceholderInList>(items.at(0)));
    QVERIFY(std::holds_alternative<ComicItemCase::DeletedComicInList>(items.at(1)));
    QCOMPARE(items.at(1).fileName(), QStringLiteral("gone.cbz"));
    QVERIFY(std::holds_alternative<ComicItemCase::ComicInList>(items.at(2)));
    QCOMPARE(items.at(2).comicRecord()->id, kept);
}

// Numbers are compared by value and case is ignored; plain text order would put "Issue 10" before
// "issue 2". "A child" would sort first of all, so its absence shows that only top-level lists are
// returned.
void TestDBHelperLibrary::readingListsInNaturalOrder()
{
    Library library;
    library.addReadingList(QStringLiteral("Issue 10"));
    library.addReadingList(QStringLiteral("issue 2"));
    const quint64 parent = library.addReadingList(QStringLiteral("Issue 1"));
    library.addReadingList(QStringLiteral("A child"), parent, 0);
    library.install(1);
    library.release();
    QStringList names;
    for (const ReadingList &list : DBHelper::getReadingLists(1))
        names.append(list.name);
    QCOMPARE(names, (QStringList{"Issue 1", "issue 2", "Issue 10"}));
}

void TestDBHelperLibrary::readingListFullContent()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    QList<quint64> comics;
    for (int i = 0; i < 5; ++i)
        comics.append(library.addComic(folder, QStringLiteral("c%1.cbz").arg(i), i + 1));
    const quint64 list = library.addReadingList(QStringLiteral("List"));
    const quint64 second = library.addReadingList(QStringLiteral("Second"), list, 1);
    const quint64 first = library.addReadingList(QStringLiteral("First"), list, 0);
    const quint64 grandchild = library.addReadingList(QStringLiteral("Grandchild"), first, 0);
    QVERIFY(DBHelper::addEntries(readingListEntryTable, list, {ComicId(comics[0])}, db));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, second, {ComicId(comics[1])}, db));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, first, {ComicId(comics[2]), ComicId(comics[3])}, db));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, grandchild, {ComicId(comics[4])}, db));
    library.install(1);
    library.release();

    QCOMPARE(namesOf(DBHelper::getReadingListFullContent(1, list, nullptr)),
             (QStringList{"c0.cbz", "c2.cbz", "c3.cbz", "c1.cbz"}));
    // The entries run parallel to the comics: the entry at an index tells which list the comic at
    // that index came from. Index 3 is c1.cbz, hence second. A null pointer, as in the call above,
    // skips them.
    QList<ListEntry> entries;
    const QList<ComicDB> withEntries = DBHelper::getReadingListFullContent(1, list, &entries);
    QCOMPARE(entries.size(), withEntries.size());
    QCOMPARE(entries.at(0).listId, list);
    QCOMPARE(entries.at(1).listId, first);
    QCOMPARE(entries.at(3).listId, second);

    library.reopen();
    bool hasChildLists = false;
    const QList<ComicItem> items = DBHelper::getReadingListItemsContent(list, library.db(), &hasChildLists);
    QVERIFY(hasChildLists);
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.last().fileName(), QStringLiteral("c1.cbz"));
    // The flag is still true from the call before, so reading false afterwards proves that the
    // function writes it in both cases.
    DBHelper::getReadingListItemsContent(grandchild, library.db(), &hasChildLists);
    QVERIFY(!hasChildLists);
}

void TestDBHelperLibrary::favoritesAndReading()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    QList<ComicDB> comics;
    for (int i = 0; i < 4; ++i) {
        bool found = false;
        comics.append(DBHelper::loadComic(library.addComic(folder, QStringLiteral("c%1").arg(i), i + 1), db, found));
    }
    QVERIFY(DBHelper::insertComicsInFavorites({comics[2], comics[0]}, db));
    // Already a favourite: keeps its place; the next one still moves on.
    QVERIFY(DBHelper::insertComicsInFavorites({comics[2], comics[1]}, db));
    QCOMPARE(library.scalar(QStringLiteral("SELECT ordering FROM comic_default_reading_list WHERE comic_id = %1")
                                    .arg(comics[1].id))
                     .toInt(),
             3);
    // Gives each comic a different time that grows with its id, so c3 is the latest and c0 the
    // earliest.
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET hasBeenOpened = 1, lastTimeOpened = id * 10")));
    // c3 was opened last but is marked as read, so it must be missing from the reading list, which
    // runs from latest to earliest: c2, c1, c0.
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET read = 1 WHERE id = %1").arg(comics[3].info.id)));
    library.install(1);
    library.release();

    QCOMPARE(namesOf(DBHelper::getFavorites(1)), (QStringList{"c2", "c0", "c1"}));
    QCOMPARE(namesOf(DBHelper::getReading(1)), (QStringList{"c2", "c1", "c0"}));

    // The same lists as comic items on the caller's connection.
    library.reopen();
    // An item of another kind replaces the whole result with one telling entry, so the comparison
    // fails and shows why.
    const auto itemNames = [](const QList<ComicItem> &items) {
        QStringList names;
        for (const ComicItem &item : items) {
            if (!std::holds_alternative<ComicItemCase::Comic>(item))
                return QStringList{QStringLiteral("not a comic")};
            names.append(item.fileName());
        }
        return names;
    };
    QCOMPARE(itemNames(DBHelper::getFavoritesItems(library.db())), (QStringList{"c2", "c0", "c1"}));
    QCOMPARE(itemNames(DBHelper::getReadingItems(library.db())), (QStringList{"c2", "c1", "c0"}));
}

QTEST_GUILESS_MAIN(TestDBHelperLibrary)
#include "tst_dbhelper_library.moc"
