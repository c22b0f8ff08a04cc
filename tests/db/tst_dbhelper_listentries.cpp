/*
 * Adds, reorders and removes entries of reading lists and labels through DBHelper, then reads back
 * the rows, orderings and placeholders that remain. The table constant passed to a call decides
 * whether it works on reading lists or labels, and the items to add are named by comic, by
 * placeholder or by an existing entry. These calls run in a transaction of their own, so the
 * connection must not have one open. A removal returns the keys of the placeholders that went with
 * the entries, or no value when it failed. Cover files are deleted separately, by key.
 */
#include "tst_dbhelper_fixture.h"

#include <QFile>
#include <QTest>

using DBHelperTest::Library;

namespace {

// A library with one folder, three comics, a reading list and a label.
struct ListsFixture
{
    // Members are initialised in the order they are declared, and the later initialisers use the
    // earlier members. The library has to stay first, and folder has to stay ahead of the comics
    // that are put into it.
    Library library;
    quint64 folder = library.addFolder(1, QStringLiteral("F"));
    quint64 comicA = library.addComic(folder, QStringLiteral("a.cbz"), 1);
    quint64 comicB = library.addComic(folder, QStringLiteral("b.cbz"), 2);
    quint64 comicC = library.addComic(folder, QStringLiteral("c.cbz"), 3);
    quint64 list = library.addReadingList(QStringLiteral("List"));
    quint64 label = DBHelper::insertLabel(QStringLiteral("Label"), Tessary::red, library.db());
};

// QVERIFY needs a function that returns void. When the file cannot be opened it leaves only this
// helper, and the calling test goes on, already marked as failed.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("jpg");
}

} // namespace

class TestDBHelperListEntries : public QObject
{
    Q_OBJECT

private slots:
    void addingKeepsOrderAndDuplicatesRule();
    void addingCopiesWhatAnEntryNames();
    void reorderingTakesAnExactPermutation();
    void reorderingRefuses_data();
    void reorderingRefuses();
    void removingCleansUpUnusedPlaceholders();
    void removingAListTakesItsChildren();
    void operationsRefuseAnOpenTransaction();
    void failedCommitLeavesNoTransactionOpen();
    void placeholderCoversStayInsideTheirFolder();
};

void TestDBHelperListEntries::addingKeepsOrderAndDuplicatesRule()
{
    ListsFixture f;
    QSqlDatabase &db = f.library.db();

    // A reading list may hold the same comic more than once, so one call with comicA twice makes
    // two entries with orderings 0 and 1.
    QVERIFY(DBHelper::addEntries(readingListEntryTable, f.list, {ComicId(f.comicA), ComicId(f.comicA)}, db));
    QCOMPARE(f.library.orderingsOf(readingListEntryTable, f.list), (QList<int>{0, 1}));

    // A label holds a comic once. The repeat within this call and the one in the next call are
    // both dropped without counting as failures, which leaves the single ordering 0.
    QVERIFY(DBHelper::addEntries(labelEntryTable, f.label, {ComicId(f.comicA), ComicId(f.comicA)}, db));
    QVERIFY(DBHelper::addEntries(labelEntryTable, f.label, {ComicId(f.comicA)}, db));
    QCOMPARE(f.library.orderingsOf(labelEntryTable, f.label), (QList<int>{0}));

    // After the highest ordering, even with gaps; a comic id that no longer
    // exists adds nothing and is no failure.
    QVERIFY(f.library.exec(QStringLiteral("UPDATE reading_list_entry SET ordering = 7 WHERE ordering = 1")));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, f.list, {ComicId(9999), ComicId(f.comicB)}, db));
    // The unknown id 9999 takes up no position: after the highest ordering, 7, comicB gets 8 and
    // not 9.
    QCOMPARE(f.library.orderingsOf(readingListEntryTable, f.list), (QList<int>{0, 7, 8}));

    const quint64 placeholder = f.library.addPlaceholder(QStringLiteral("P"));
    // Labels take a placeholder only once as well. The comic already has ordering 0, the
    // placeholder gets 1, and its repeat is dropped.
    QVERIFY(DBHelper::addEntries(labelEntryTable, f.label, {PlaceholderId(placeholder), PlaceholderId(placeholder)}, db));
    QCOMPARE(f.library.orderingsOf(labelEntryTable, f.label), (QList<int>{0, 1}));
}

void TestDBHelperListEntries::addingCopiesWhatAnEntryNames()
{
    ListsFixture f;
    QSqlDatabase &db = f.library.db();
    QVERIFY(DBHelper::addEntries(readingListEntryTable, f.list, {ComicId(f.comicA)}, db));
    // The source entry is given a name of its own, which a plain copy of the row would carry over
    // into the label.
    QVERIFY(f.library.exec(QStringLiteral("UPDATE reading_list_entry SET last_known_name = 'old.cbz'")));
    const ListItemId entry = f.library.entriesOf(readingListEntryTable, f.list).first();

    // Adding by entry id follows the entry to what it names. The label's new row points at the
    // same comic_info as comicA, while last_known_name stays null because it belongs to the old
    // entry.
    QVERIFY(DBHelper::addEntries(labelEntryTable, f.label, {entry}, db));
    QCOMPARE(f.library.scalar(QStringLiteral("SELECT comic_info_id FROM label_entry")).toULongLong(),
             f.library.comicInfoIdOf(f.comicA));
    QVERIFY(f.library.scalar(QStringLiteral("SELECT last_known_name FROM label_entry")).isNull());
}

void TestDBHelperListEntries::reorderingTakesAnExactPermutation()
{
    ListsFixture f;
    QSqlDatabase &db = f.library.db();
    QVERIFY(DBHelper::addEntries(readingListEntryTable, f.list,
                                 {ComicId(f.comicA), ComicId(f.comicB), ComicId(f.comicC)}, db));
    const QList<ListItemId> e = f.library.entriesOf(readingListEntryTable, f.list);
    // The rotation moves every entry: e[2] goes from 2 to 0, e[0] from 0 to 1 and e[1] from 1 to
    // 2. The same entry ids are expected afterwards, so a reorder has to update the rows and may
    // not delete and insert them again.
    QVERIFY(DBHelper::reorderEntries(readingListEntryTable, f.list, {e[2], e[0], e[1]}, db));
    QCOMPARE(f.library.entriesOf(readingListEntryTable, f.list), (QList<ListItemId>{e[2], e[0], e[1]}));
    QCOMPARE(f.library.orderingsOf(readingListEntryTable, f.list), (QList<int>{0, 1, 2}));
}

void TestDBHelperListEntries::reorderingRefuses_data()
{
    QTest::addColumn<QString>("shape");
    QTest::newRow("one omitted") << QStringLiteral("omit");
    QTest::newRow("one repeated") << QStringLiteral("repeat");
    QTest::newRow("other kind") << QStringLiteral("kind");
    QTest::newRow("entry of another list") << QStringLiteral("foreign");
}

void TestDBHelperListEntries::reorderingRefuses()
{
    QFETCH(QString, shape);
    ListsFixture f;
    QSqlDatabase &db = f.library.db();
    const quint64 other = f.library.addReadingList(QStringLiteral("Other"));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, f.list,
                                 {ComicId(f.comicA), ComicId(f.comicB), ComicId(f.comicC)}, db));
    // The other list holds the same comic as the first entry of f.list. The foreign entry is
    // therefore wrong only because of the list it belongs to, not because of what it names.
    QVERIFY(DBHelper::addEntries(readingListEntryTable, other, {ComicId(f.comicA)}, db));
    const QList<ListItemId> e = f.library.entriesOf(readingListEntryTable, f.list);
    const ListItemId foreign = f.library.entriesOf(readingListEntryTable, other).first();

    QList<ListItemId> items;
    // Each shape breaks the permutation in one way. Only "omit" has the wrong length; the other
    // three pass three items, so comparing sizes would not catch them. "kind" even carries the
    // right number, e[1].id, but under the kind of the label table.
    if (shape == QLatin1String("omit"))
        items = {e[2], e[0]};
    else if (shape == QLatin1String("repeat"))
        items = {e[2], e[0], e[2]};
    else if (shape == QLatin1String("kind"))
        items = {e[2], e[0], ListItemId{ListItemId::labelEntry, e[1].id}};
    else
        items = {e[2], e[0], foreign};

    QVERIFY(!DBHelper::reorderEntries(readingListEntryTable, f.list, items, db));
    QCOMPARE(f.library.entriesOf(readingListEntryTable, f.list), e);
    QCOMPARE(f.library.orderingsOf(readingListEntryTable, f.list), (QList<int>{0, 1, 2}));
    // The connection is usable again: no transaction was left open.
    QVERIFY(DBHelper::reorderEntries(readingListEntryTable, f.list, {e[1], e[0], e[2]}, db));
}

void TestDBHelperListEntries::removingCleansUpUnusedPlaceholders()
{
    ListsFixture f;
    QSqlDatabase &db = f.library.db();
    // Four placeholders with different ties: lonely will be named by the label alone, shared by a
    // reading list as well, placed also sits in a folder, and bare is like lonely but has no key.
    const quint64 lonely = f.library.addPlaceholder(QStringLiteral("Lonely"), QStringLiteral("lonelykey"));
    const quint64 shared = f.library.addPlaceholder(QStringLiteral("Shared"), QStringLiteral("sharedkey"));
    const quint64 placed = f.library.addPlaceholder(QStringLiteral("Placed"), QStringLiteral("placedkey"));
    const quint64 bare = f.library.addPlaceholder(QStringLiteral("Bare"));
    f.library.placeInFolder(placed, f.folder);

    QVERIFY(DBHelper::addEntries(labelEntryTable, f.label,
                                 {PlaceholderId(lonely), PlaceholderId(shared), PlaceholderId(placed),
                                  PlaceholderId(bare), ComicId(f.comicA)},
                                 db));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, f.list, {PlaceholderId(shared)}, db));
    const QList<ListItemId> entries = f.library.entriesOf(labelEntryTable, f.label);
    QCOMPARE(entries.size(), 5);

    // With the label's entries gone, nothing refers to lonely and bare any more, and both rows are
    // deleted. The reading list keeps shared and the folder keeps placed. Only lonelykey is
    // returned, because bare has no key to report.
    const RemovalResult removed = removeEntries(labelEntryTable, f.label, entries, db);
    QVERIFY(removed);
    QCOMPARE(QStringList(*removed), QStringList{QStringLiteral("lonelykey")});
    QCOMPARE(f.library.scalar(QStringLiteral("SELECT COUNT(*) FROM label_entry")).toInt(), 0);
    // The subquery sorts by id before group_concat joins the titles, because the aggregate alone
    // promises no order and the comparison is with one fixed string.
    QCOMPARE(f.library.scalar(QStringLiteral("SELECT group_concat(title) FROM (SELECT title FROM placeholder ORDER BY "
                                             "id)"))
                     .toString(),
             QStringLiteral("Shared,Placed"));

    // A kind that does not match the table changes nothing.
    const QList<ListItemId> listEntries = f.library.entriesOf(readingListEntryTable, f.list);
    // The number is that of a real entry in this list, so only the kind can be the reason for the
    // refusal.
    QVERIFY(!removeEntries(readingListEntryTable, f.list, {ListItemId{ListItemId::labelEntry, listEntries[0].id}}, db));
    QCOMPARE(f.library.entriesOf(readingListEntryTable, f.list), listEntries);

    // The last entry naming it takes the placeholder with it; removing the
    // label itself takes nothing more.
    const RemovalResult last = removeEntries(readingListEntryTable, f.list, listEntries, db);
    QVERIFY(last);
    QCOMPARE(QStringList(*last), QStringList{QStringLiteral("sharedkey")});
    const RemovalResult label = DBHelper::removeLabelFromDB(f.label, db);
    QVERIFY(label);
    // An empty list of keys is a success in which no placeholder with a key was deleted. A failure
    // has no value at all, so the result is checked before its content.
    QVERIFY(label->isEmpty());
    QCOMPARE(f.library.scalar(QStringLiteral("SELECT COUNT(*) FROM label")).toInt(), 0);
}

void TestDBHelperListEntries::removingAListTakesItsChildren()
{
    ListsFixture f;
    QSqlDatabase &db = f.library.db();
    const quint64 child = f.library.addReadingList(QStringLiteral("Child"), f.list, 0);
    const quint64 grandchild = f.library.addReadingList(QStringLiteral("Grandchild"), child, 0);
    const quint64 own = f.library.addPlaceholder(QStringLiteral("Own"), QStringLiteral("ownkey"));
    const quint64 deep = f.library.addPlaceholder(QStringLiteral("Deep"), QStringLiteral("deepkey"));
    const quint64 kept = f.library.addPlaceholder(QStringLiteral("Kept"), QStringLiteral("keptkey"));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, f.list, {PlaceholderId(own), ComicId(f.comicA)}, db));
    // The entries sit two levels below the removed list, and the list in between has none. The
    // removal has to go on through an empty list to reach them.
    QVERIFY(DBHelper::addEntries(readingListEntryTable, grandchild, {PlaceholderId(deep), PlaceholderId(kept)}, db));
    QVERIFY(DBHelper::addEntries(labelEntryTable, f.label, {PlaceholderId(kept)}, db));

    const RemovalResult removed = DBHelper::removeListFromDB(f.list, db);
    QVERIFY(removed);
    QStringList keys = *removed;
    // The keys are gathered from several lists, and their order is not part of what is checked, so
    // they are sorted before the comparison.
    keys.sort();
    QCOMPARE(keys, (QStringList{QStringLiteral("deepkey"), QStringLiteral("ownkey")}));
    QCOMPARE(f.library.scalar(QStringLiteral("SELECT COUNT(*) FROM reading_list")).toInt(), 0);
    QCOMPARE(f.library.scalar(QStringLiteral("SELECT COUNT(*) FROM reading_list_entry")).toInt(), 0);
    // The one placeholder left is Kept: its reading list entry went with the grandchild, but the
    // label still names it.
    QCOMPARE(f.library.scalar(QStringLiteral("SELECT COUNT(*) FROM placeholder")).toInt(), 1);
}

void TestDBHelperListEntries::operationsRefuseAnOpenTransaction()
{
    ListsFixture f;
    QSqlDatabase &db = f.library.db();
    const quint64 placeholder = f.library.addPlaceholder(QStringLiteral("P"), QStringLiteral("key"));
    QVERIFY(DBHelper::addEntries(labelEntryTable, f.label, {PlaceholderId(placeholder)}, db));
    const QList<ListItemId> entries = f.library.entriesOf(labelEntryTable, f.label);

    // SQLite does not nest transactions. Working inside this one would leave the calls unable to
    // commit or roll back their own part without ending the caller's transaction too, so they have
    // to refuse.
    QVERIFY(db.transaction());
    QVERIFY(!removeEntries(labelEntryTable, f.label, entries, db));
    QVERIFY(!DBHelper::addEntries(labelEntryTable, f.label, {ComicId(f.comicA)}, db));
    QVERIFY(!DBHelper::reorderEntries(labelEntryTable, f.label, entries, db));
    // The rollback succeeds only while the transaction begun above is still open, so this line
    // also shows that none of the refused calls ended it.
    QVERIFY(db.rollback());
    QCOMPARE(f.library.entriesOf(labelEntryTable, f.label), entries);
    QCOMPARE(f.library.scalar(QStringLiteral("SELECT COUNT(*) FROM placeholder")).toInt(), 1);
}

void TestDBHelperListEntries::failedCommitLeavesNoTransactionOpen()
{
    ListsFixture f;
    f.library.release();
    const QString readerName = QStringLiteral("reader");
    const QString writerName = QStringLiteral("writer");
    {
        // A reader holding its read lock keeps the writer's commit from
        // getting the database; the writer gives up after a millisecond.
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), readerName);
        reader.setDatabaseName(f.library.dbFile());
        QVERIFY(reader.open());
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), writerName);
        // Connection options take effect only when they are set before open(). Without the short
        // timeout each blocked commit would wait much longer before it gave up.
        writer.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
        writer.setDatabaseName(f.library.dbFile());
        QVERIFY(writer.open());

        QSqlQuery begin(reader);
        QVERIFY(begin.exec(QStringLiteral("BEGIN")));
        QSqlQuery read(reader);
        // A plain BEGIN takes no lock in SQLite. The read lock comes with the first SELECT and
        // lasts until the transaction ends, so this query is what blocks the writer.
        QVERIFY(read.exec(QStringLiteral("SELECT COUNT(*) FROM label")) && read.next());

        QVERIFY(!DBHelper::addEntries(labelEntryTable, f.label, {ComicId(f.comicA)}, writer));
        QVERIFY(!DBHelper::insertComicsInFavorites({ComicDB()}, writer));

        // The query is finished before the COMMIT, because a SELECT that is still active can hold
        // on to the read lock and would keep the writer blocked.
        read.finish();
        QVERIFY(begin.exec(QStringLiteral("COMMIT")));

        // The failed commits were rolled back, so the next transaction can begin.
        QVERIFY(DBHelper::addEntries(labelEntryTable, f.label, {ComicId(f.comicA)}, writer));
        QSqlQuery count(writer);
        QVERIFY(count.exec(QStringLiteral("SELECT COUNT(*) FROM label_entry")) && count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }
    // The connections are removed outside the block, after the QSqlDatabase and QSqlQuery objects
    // that use them are gone. Qt warns that a connection is still in use if such objects are
    // alive.
    QSqlDatabase::removeDatabase(readerName);
    QSqlDatabase::removeDatabase(writerName);
}

void TestDBHelperListEntries::placeholderCoversStayInsideTheirFolder()
{
    Library library;
    const QString covers = library.dataFolder() + QStringLiteral("/covers/placeholders");
    // mkpath creates the missing parents too, so the covers folder above this one exists when
    // victim.jpg is written into it.
    QVERIFY(QDir().mkpath(covers));
    touch(covers + QStringLiteral("/gone.jpg"));
    // A file beside the covers folder that a crafted key would reach.
    touch(library.dataFolder() + QStringLiteral("/covers/victim.jpg"));

    // Placed under the placeholders folder with .jpg added, "../victim" would resolve to
    // covers/victim.jpg, so that key has to be passed over. The key "absent" has no file, which
    // must not disturb the rest.
    DBHelper::removePlaceholderCovers(library.dataFolder(),
                                      {QStringLiteral("gone"), QStringLiteral("../victim"), QStringLiteral("absent")});
    QVERIFY(!QFile::exists(covers + QStringLiteral("/gone.jpg")));
    QVERIFY(QFile::exists(library.dataFolder() + QStringLiteral("/covers/victim.jpg")));
}

QTEST_GUILESS_MAIN(TestDBHelperListEntries)
#include "tst_dbhelper_listentries.moc"
