// The statements of the library manager's models as DBHelper functions, the
// writes that report failure and roll their transaction back, and the exact
// read mark by comic_info id. Failures come from a trigger that aborts the
// statement, or from a table that is gone.

#include "tst_dbhelper_fixture.h"

#include <QTest>

using namespace DBHelperTest;

namespace {

// Gives the favourites calls the whole ComicDB they take instead of an id. The found flag is
// dropped, so pass only ids of comics that the test has just added.
ComicDB stored(quint64 comicId, const QSqlDatabase &db)
{
    bool found = false;
    return DBHelper::loadComic(comicId, db, found);
}

} // namespace

// Each slot builds its own Library. The triggers and renamed tables damage the database for good,
// and the trigger name "refuse" comes back in several slots, which one shared database would not
// accept twice.
class TestDBHelperListEdits : public QObject
{
    Q_OBJECT

private slots:
    void favorites();
    void specialLists();
    void renameAndRemoveLists();
    void libraryType();
    void orderingsRollBackWhole();
    void exactUnreadByComicInfo();
    void removalsAndFolderWritesReportFailure();
    void smartListLoadFailureIsNoList();
};

void TestDBHelperListEdits::favorites()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 b = library.addComic(1, QStringLiteral("b.cbz"), 2);
    QVERIFY(DBHelper::insertComicsInFavorites(QList<ComicDB> { stored(a, db), stored(b, db) }, db));
    QCOMPARE(DBHelper::isFavorite(a, db), std::optional<bool>(true));
    QVERIFY(DBHelper::removeComicsFromFavorites({ a }, db));
    QCOMPARE(DBHelper::isFavorite(a, db), std::optional<bool>(false));
    QCOMPARE(DBHelper::isFavorite(b, db), std::optional<bool>(true));

    // The second removal fails: the first is rolled back with it.
    QVERIFY(DBHelper::insertComicsInFavorites(QList<ComicDB> { stored(a, db) }, db));
    // The trigger names only b, which stands last in the list passed below. The removal of a can
    // therefore go through before the abort comes, and there is something to roll back.
    QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON comic_default_reading_list "
                                        "WHEN old.comic_id = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 .arg(b)));
    QVERIFY(!DBHelper::removeComicsFromFavorites({ a, b }, db));
    QCOMPARE(DBHelper::isFavorite(a, db), std::optional<bool>(true));
    QVERIFY(db.transaction()); // the connection is not left inside the failed one
    QVERIFY(db.rollback());

    // An error is no answer, not "no".
    QVERIFY(library.exec(QStringLiteral("ALTER TABLE comic_default_reading_list RENAME TO gone")));
    // The answer has three states: true, false and no value. Comparing with an empty optional
    // keeps the failed query apart from optional<bool>(false), which was the answer for a after
    // its removal.
    QCOMPARE(DBHelper::isFavorite(a, db), std::optional<bool>());
}

// A new library already holds one default list, Favorites with id 1. With the table renamed the
// query itself fails, and the result must then have no value, so a caller cannot take the failure
// for a library without default lists.
void TestDBHelperListEdits::specialLists()
{
    Library library;
    const auto lists = DBHelper::getDefaultReadingLists(library.db());
    QVERIFY(lists);
    QCOMPARE(lists->size(), 1);
    QCOMPARE(lists->first().id, quint64(1));
    QCOMPARE(lists->first().name, QStringLiteral("Favorites"));
    QVERIFY(library.exec(QStringLiteral("ALTER TABLE default_reading_list RENAME TO gone")));
    QVERIFY(!DBHelper::getDefaultReadingLists(library.db()));
}

void TestDBHelperListEdits::renameAndRemoveLists()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 list = library.addReadingList(QStringLiteral("Old"));
    QVERIFY(DBHelper::renameReadingList(list, QStringLiteral("New"), db));
    QCOMPARE(DBHelper::loadReadingListInfo(list, db)->name, QStringLiteral("New"));
    // An UPDATE that matches no row is not an SQL error. The false for id 4242 shows that a rename
    // also counts as failed when it changed nothing, and renameLabel below follows the same rule.
    QVERIFY(!DBHelper::renameReadingList(4242, QStringLiteral("None"), db));

    const quint64 label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::red, db);
    QVERIFY(DBHelper::renameLabel(label, QStringLiteral("M"), db));
    QVERIFY(!DBHelper::renameLabel(4242, QStringLiteral("M"), db));

    const auto smart = DBHelper::insertSmartList(QStringLiteral("S"), QStringLiteral("read:true"), db);
    // The insert returns an optional id. QVERIFY leaves the test when it is empty, so the
    // dereferences below run only with a value.
    QVERIFY(smart);
    QVERIFY(DBHelper::removeSmartList(*smart, db));
    QVERIFY(!DBHelper::loadSmartList(*smart, db));
    QVERIFY(!DBHelper::removeSmartList(*smart, db)); // already gone
}

void TestDBHelperListEdits::libraryType()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    library.addComic(folder, QStringLiteral("a.cbz"), 1);
    QVERIFY(DBHelper::setLibraryType(Tessary::FileType::Manga, db));
    // The type is written to both folder and comic_info. Manga is stored as 1, so a count of rows
    // with another type finds those the call missed.
    QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM folder WHERE type <> 1")).toInt(), 0);
    QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM comic_info WHERE type <> 1")).toInt(), 0);

    // The comics refuse: the folders keep the type they had.
    QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON comic_info "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // The trigger sits on comic_info alone, so the update of folder can succeed and has to be
    // undone. If that half were kept, the folders would carry the WebComic type and the count
    // below would rise above 0.
    QVERIFY(!DBHelper::setLibraryType(Tessary::FileType::WebComic, db));
    QCOMPARE(library.scalar(QStringLiteral("SELECT count(*) FROM folder WHERE type <> 1")).toInt(), 0);
}

void TestDBHelperListEdits::orderingsRollBackWhole()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 parent = library.addReadingList(QStringLiteral("P"));
    // The starting orderings 5 and 6 lie outside the positions 0 and 1 that the reorder writes, so
    // the values checked below can only come from that call.
    const quint64 first = library.addReadingList(QStringLiteral("A"), parent, 5);
    const quint64 second = library.addReadingList(QStringLiteral("B"), parent, 6);
    // The position in the list becomes the ordering: second gets 0 and first gets 1.
    QVERIFY(DBHelper::reasignOrderToSublists({ second, first }, db));
    QCOMPARE(DBHelper::loadReadingListInfo(second, db)->ordering, 0);
    QCOMPARE(DBHelper::loadReadingListInfo(first, db)->ordering, 1);

    QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF ordering ON reading_list "
                                        "WHEN old.id = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 .arg(second)));
    // Here first would go to 0 and second to 1, but the trigger refuses second. An ordering of 0
    // left on first would mean that half of the new order was kept.
    QVERIFY(!DBHelper::reasignOrderToSublists({ first, second }, db));
    // Nothing of the failed call was kept.
    QCOMPARE(DBHelper::loadReadingListInfo(first, db)->ordering, 1);

    const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 b = library.addComic(1, QStringLiteral("b.cbz"), 2);
    QVERIFY(DBHelper::insertComicsInFavorites(QList<ComicDB> { stored(a, db), stored(b, db) }, db));
    // This trigger needs a name of its own, because "refuse" still exists in the same database.
    QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER refuseFavorite BEFORE UPDATE ON comic_default_reading_list "
                                        "WHEN old.comic_id = %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                 .arg(a)));
    // In this order b would be given 0 before a is refused. The 1 expected below is the ordering b
    // got when it was added as the second favourite.
    QVERIFY(!DBHelper::reasignOrderToFavorites({ b, a }, db));
    QCOMPARE(library.scalar(QStringLiteral("SELECT ordering FROM comic_default_reading_list WHERE comic_id = %1").arg(b))
                     .toInt(),
             1);
}

void TestDBHelperListEdits::exactUnreadByComicInfo()
{
    Library library;
    QSqlDatabase &db = library.db();
    // A one-page comic read to its page: unread must stay unread.
    const quint64 comic = library.addComic(1, QStringLiteral("one.cbz"), 1, {}, {}, 1);
    const quint64 info = library.comicInfoIdOf(comic);
    // Each column gets a value that marking as unread has to change. The 7 only needs to be
    // non-null, so that the isNull() check below proves the column was cleared.
    QVERIFY(library.exec(QStringLiteral("UPDATE comic_info SET read = 1, hasBeenOpened = 1, lastTimeOpened = 7 "
                                        "WHERE id = %1").arg(info)));
    // Its comic row goes; the comic_info row stays, named by list entries.
    QVERIFY(library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(comic)));
    // By comic id the write reaches nothing any more.
    QVERIFY(DBHelper::setComicRead(comic, false, db));
    // The call by comic id returned true although it matched no row, so its result does not tell
    // whether anything was marked. The column itself has to be read, and it still holds 1.
    QCOMPARE(library.scalar(QStringLiteral("SELECT read FROM comic_info WHERE id = %1").arg(info)).toInt(), 1);

    // Marking as unread clears more than the flag: hasBeenOpened becomes false and lastTimeOpened
    // null, with the page at 1. On a one-page comic page 1 is also the last page, so read must be
    // stored as given and not worked out from the page.
    QVERIFY(DBHelper::setComicInfoRead(info, false, db));
    const std::optional<ComicInfo> info2 = DBHelper::loadComicInfo(info, db);
    QVERIFY(info2);
    QCOMPARE(info2->read, false);
    QCOMPARE(info2->currentPage, 1);
    QCOMPARE(info2->hasBeenOpened, false);
    QVERIFY(info2->lastTimeOpened.isNull());
    QVERIFY(DBHelper::setComicInfoRead(info, true, db));
    QCOMPARE(DBHelper::loadComicInfo(info, db)->read, true);
    // Unlike the write by comic id, this one treats an id without a row as a failure.
    QVERIFY(!DBHelper::setComicInfoRead(4242, false, db));
}

void TestDBHelperListEdits::removalsAndFolderWritesReportFailure()
{
    Library library;
    QSqlDatabase &db = library.db();
    const quint64 folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 comic = library.addComic(folder, QStringLiteral("a.cbz"), 1);
    // One trigger is set for each of the three writes. The same calls are made again once the
    // triggers are dropped, and their success then shows that the failures came from the refused
    // statements and not from wrong ids or values.
    QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER keepComics BEFORE DELETE ON comic "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER keepFolders BEFORE DELETE ON folder "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER fixedFolders BEFORE UPDATE ON folder "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    QVERIFY(!DBHelper::removeComic(comic, db));
    QVERIFY(!DBHelper::removeFolder(folder, db));
    // The folder can be loaded and dereferenced here because its removal was just refused. The
    // changed copy is kept and used for both the failing and the succeeding update.
    Folder renamed = *DBHelper::loadFolder(folder, db);
    renamed.name = QStringLiteral("G");
    QVERIFY(!DBHelper::update(renamed, db));
    QVERIFY(library.exec(QStringLiteral("DROP TRIGGER keepComics")));
    QVERIFY(library.exec(QStringLiteral("DROP TRIGGER keepFolders")));
    QVERIFY(library.exec(QStringLiteral("DROP TRIGGER fixedFolders")));
    QVERIFY(DBHelper::update(renamed, db));
    QVERIFY(DBHelper::removeComic(comic, db));
    QVERIFY(DBHelper::removeFolder(folder, db));
}

void TestDBHelperListEdits::smartListLoadFailureIsNoList()
{
    Library library;
    QSqlDatabase &db = library.db();
    library.addComic(1, QStringLiteral("a.cbz"), 1);
    const auto all = DBHelper::insertSmartList(QStringLiteral("All"), QStringLiteral("read:false"), db);
    // The query text is stored without being parsed: "((" gets an id just as a valid query does,
    // and the problem only matters when the items are asked for.
    const auto broken = DBHelper::insertSmartList(QStringLiteral("Broken"), QStringLiteral("(("), db);
    QVERIFY(all && broken);
    QCOMPARE(DBHelper::getSmartListItems(*all, db)->size(), 1);
    // A query that cannot be parsed gives a list without items, and the result still has a value.
    // The comparison is with an optional that holds an empty list, so a result without a value
    // would fail here. That outcome is kept for failing SQL, as tested next.
    QCOMPARE(DBHelper::getSmartListItems(*broken, db), std::optional<QList<ComicItem>>(QList<ComicItem>()));
    // The statement fails: no list, not an empty one.
    QVERIFY(library.exec(QStringLiteral("ALTER TABLE comic_info RENAME TO gone")));
    QVERIFY(!DBHelper::getSmartListItems(*all, db));
}

QTEST_GUILESS_MAIN(TestDBHelperListEdits)
#include "tst_dbhelper_listedits.moc"
