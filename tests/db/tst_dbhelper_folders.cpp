/*
 * Exercises the DBHelper functions that write, refresh, rename, move, remove and restore folder
 * rows. Each test builds its own Library, lays out a small tree with the helpers below, calls
 * DBHelper through that library's connection and reads the rows back, either with
 * DBHelper::loadFolder or with plain SQL. Folder id 1 is the root throughout, so a top-level
 * folder is one whose parentId is 1. The tests hand over no rows to one another, so they do not
 * depend on their order.
 */
#include "tst_dbhelper_fixture.h"

#include <QTest>

using DBHelperTest::hashFor;
using DBHelperTest::Library;

namespace {

// The name is cut from the path, so "/Marvel/X-Men" is stored as "X-Men". The parent id and the
// path are taken as given and not checked against each other, so the caller has to keep the two in
// step.
quint64 addFolderAt(Library &library, quint64 parentId, const QString &path,
                    Tessary::FileType type = Tessary::FileType::Comic)
{
    Folder folder;
    folder.parentId = parentId;
    folder.name = path.section(QLatin1Char('/'), -1);
    folder.path = path;
    folder.type = type;
    return DBHelper::insert(folder, library.db());
}

// Adds the comic by its bare file name, then overwrites the stored path so that it is exactly the
// text the test compares with. The path is pasted into the SQL between single quotes, so it must
// hold neither a quote nor a place marker such as %1. The tests later find the comic's hash as
// hashFor(n), so comics meant to be told apart need different n.
quint64 addComicAt(Library &library, quint64 folderId, const QString &path, int n)
{
    const quint64 comic = library.addComic(folderId, path.section(QLatin1Char('/'), -1), n);
    library.exec(QStringLiteral("UPDATE comic SET path = '%1' WHERE id = %2").arg(path).arg(comic));
    return comic;
}

// The table name goes in as text, which lets one helper serve both the folder and the comic table.
QString pathOf(Library &library, const QString &table, quint64 id)
{
    return library.scalar(QStringLiteral("SELECT path FROM %1 WHERE id = %2").arg(table).arg(id)).toString();
}

// A row that does not exist comes back as a default Folder, so a comparison fails on its values.
// Checks for presence or absence call DBHelper::loadFolder directly, because this helper hides the
// difference.
Folder stored(Library &library, quint64 id)
{
    return DBHelper::loadFolder(id, library.db()).value_or(Folder());
}

} // namespace

class TestDBHelperFolders : public QObject
{
    Q_OBJECT

private slots:
    void childInformationFollowsTheContents();
    void ancestorsAreRefreshedFromTheTopLevelFolder();
    void loopingParentLinksEndTheWalks();
    void renamingRewritesTheSubtreeOnly();
    void renamingWithAStalePathChangesNothing();
    void folderRowsAndComicRowsAreWrittenAndMoved();
    void ensuringAPathCreatesTheMissingFolders();
    void emptyFoldersAreRemovedAndRestored();
    void restoringRefusesColumnsTheTableDoesNotHave();
};

// The refresh counts direct comics and direct subfolders together and takes the first child's hash
// from a comic if there is one, otherwise from the subfolders. Run without an id it covers the
// whole library; run with a folder id it covers the tree below that folder.
void TestDBHelperFolders::childInformationFollowsTheContents()
{
    Library library;
    const quint64 mixed = addFolderAt(library, 1, QStringLiteral("/Mixed"));
    addComicAt(library, mixed, QStringLiteral("/Mixed/b.cbz"), 2);
    addComicAt(library, mixed, QStringLiteral("/Mixed/a.cbz"), 1);
    addFolderAt(library, mixed, QStringLiteral("/Mixed/Sub"));

    // No comics: the first subfolder in natural order (Vol 2) is empty, Vol 10 has one.
    const quint64 onlyFolders = addFolderAt(library, 1, QStringLiteral("/Only folders"));
    const quint64 vol10 = addFolderAt(library, onlyFolders, QStringLiteral("/Only folders/Vol 10"));
    addFolderAt(library, onlyFolders, QStringLiteral("/Only folders/Vol 2"));
    addComicAt(library, vol10, QStringLiteral("/Only folders/Vol 10/x.cbz"), 3);

    const quint64 empty = addFolderAt(library, 1, QStringLiteral("/Empty"));
    // Planted wrong values: without them the zero and the empty hash checked below could simply be
    // what a new row holds, and would not prove a reset.
    library.exec(QStringLiteral("UPDATE folder SET numChildren = 7, firstChildHash = 'stale' WHERE id = %1").arg(empty));

    DBHelper::updateChildrenInfo(library.db());

    // Two comics and one subfolder make 3. The hash is that of a.cbz, which was added second, so
    // the first child is chosen by name and not by row order.
    QCOMPARE(stored(library, mixed).numChildren, 3);
    QCOMPARE(stored(library, mixed).firstChildHash, hashFor(1));
    QCOMPARE(stored(library, onlyFolders).numChildren, 2);
    QCOMPARE(stored(library, onlyFolders).firstChildHash, hashFor(3));
    QCOMPARE(stored(library, vol10).numChildren, 1);
    QCOMPARE(stored(library, empty).numChildren, 0);
    QCOMPARE(stored(library, empty).firstChildHash, QString());
    // The root's own row is left alone.
    QVERIFY(library.scalar(QStringLiteral("SELECT numChildren FROM folder WHERE id = 1")).isNull());

    // After the contents change, one subtree refresh brings it back in step
    // and returns the folder as stored.
    library.exec(QStringLiteral("DELETE FROM comic WHERE parentId = %1").arg(mixed));
    const Folder refreshed = DBHelper::updateChildrenInfo(mixed, library.db());
    // With both comics gone only Sub is left, and as it holds no comic there is no hash to take
    // over.
    QCOMPARE(refreshed.numChildren, 1);
    QCOMPARE(refreshed.firstChildHash, QString());
    QCOMPARE(refreshed, stored(library, mixed));
    const Folder missing = DBHelper::updateChildrenInfo(999, library.db());
    // An id without a row yields a Folder that carries the requested id and a count of 0.
    QCOMPARE(missing.id, 999u);
    QCOMPARE(missing.numChildren, 0);
}

// From the given folder the walk climbs to its top-level ancestor, then refreshes the tree from
// there downwards. That is why a call for Bottom also corrects Top and Middle.
void TestDBHelperFolders::ancestorsAreRefreshedFromTheTopLevelFolder()
{
    Library library;
    const quint64 top = addFolderAt(library, 1, QStringLiteral("/Top"));
    const quint64 middle = addFolderAt(library, top, QStringLiteral("/Top/Middle"));
    const quint64 bottom = addFolderAt(library, middle, QStringLiteral("/Top/Middle/Bottom"));
    addComicAt(library, bottom, QStringLiteral("/Top/Middle/Bottom/a.cbz"), 1);
    const quint64 sibling = addFolderAt(library, 1, QStringLiteral("/Sibling"));
    addComicAt(library, sibling, QStringLiteral("/Sibling/s.cbz"), 2);

    DBHelper::updateParentsChildrenInfo(stored(library, top), library.db());
    // Top holds Middle, yet its count still reads 0: for a folder that is already top-level there
    // is no ancestor to refresh, and its own row is not touched.
    QCOMPARE(stored(library, top).numChildren, 0);

    DBHelper::updateParentsChildrenInfo(stored(library, bottom), library.db());
    // Each of the three has exactly one child: Middle, Bottom and a.cbz. The comic's hash has to
    // rise through two folders without comics to reach Top.
    for (const quint64 id : { top, middle, bottom }) {
        QCOMPARE(stored(library, id).numChildren, 1);
        QCOMPARE(stored(library, id).firstChildHash, hashFor(1));
    }
    // Sibling holds a comic but is still uncounted, which shows that the refresh stays within
    // Bottom's own top-level tree.
    QCOMPARE(stored(library, sibling).numChildren, 0);
}

// With the changed link the parents run A, C, B, A and never reach the root. Both the climb and
// the descent have to notice a folder they have already visited; otherwise this test would not
// return.
void TestDBHelperFolders::loopingParentLinksEndTheWalks()
{
    Library library;
    const quint64 a = addFolderAt(library, 1, QStringLiteral("/A"));
    const quint64 b = addFolderAt(library, a, QStringLiteral("/A/B"));
    const quint64 c = addFolderAt(library, b, QStringLiteral("/A/B/C"));
    addComicAt(library, c, QStringLiteral("/A/B/C/c.cbz"), 1);
    // A damaged database: A hangs below its own grandchild.
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET parentId = %1 WHERE id = %2").arg(c).arg(a)));

    DBHelper::updateParentsChildrenInfo(stored(library, b), library.db());
    const Folder refreshed = DBHelper::updateChildrenInfo(a, library.db());
    QCOMPARE(refreshed.numChildren, 1);
    // C counts its comic and also A, which now names C as its parent, so 1 + 1 = 2. The comic
    // still supplies the hash.
    QCOMPARE(stored(library, c).numChildren, 2);
    QCOMPARE(stored(library, c).firstChildHash, hashFor(1));
}

// A folder belongs to the subtree only if its path continues with a slash after the old one.
// "/Marvel/X-Men" is rewritten, while "/Marvelous" merely begins with the same letters and must
// keep its path, as must the comic in it.
void TestDBHelperFolders::renamingRewritesTheSubtreeOnly()
{
    Library library;
    const quint64 marvel = addFolderAt(library, 1, QStringLiteral("/Marvel"));
    const quint64 xmen = addFolderAt(library, marvel, QStringLiteral("/Marvel/X-Men"));
    const quint64 inXmen = addComicAt(library, xmen, QStringLiteral("/Marvel/X-Men/1.cbz"), 1);
    const quint64 direct = addComicAt(library, marvel, QStringLiteral("/Marvel/a.cbz"), 2);
    const quint64 marvelous = addFolderAt(library, 1, QStringLiteral("/Marvelous"));
    const quint64 inMarvelous = addComicAt(library, marvelous, QStringLiteral("/Marvelous/m.cbz"), 3);

    // Starts out filled, so that the isEmpty check below proves a successful rename clears the
    // text.
    QString error = QStringLiteral("left over");
    // The rename changes rows in both the folder and the comic table. The transaction belongs to
    // the caller, who begins and commits it, so all of the new paths take effect together.
    QVERIFY(library.db().transaction());
    QVERIFY(DBHelper::renameFolder(marvel, QStringLiteral("Marvel Comics"), QStringLiteral("/Marvel"),
                                   QStringLiteral("/Marvel Comics"), library.db(), &error));
    QVERIFY(library.db().commit());
    QVERIFY(error.isEmpty());

    QCOMPARE(stored(library, marvel).name, QStringLiteral("Marvel Comics"));
    QCOMPARE(pathOf(library, QStringLiteral("folder"), marvel), QStringLiteral("/Marvel Comics"));
    QCOMPARE(pathOf(library, QStringLiteral("folder"), xmen), QStringLiteral("/Marvel Comics/X-Men"));
    QCOMPARE(pathOf(library, QStringLiteral("comic"), inXmen), QStringLiteral("/Marvel Comics/X-Men/1.cbz"));
    QCOMPARE(pathOf(library, QStringLiteral("comic"), direct), QStringLiteral("/Marvel Comics/a.cbz"));
    QCOMPARE(pathOf(library, QStringLiteral("folder"), marvelous), QStringLiteral("/Marvelous"));
    QCOMPARE(pathOf(library, QStringLiteral("comic"), inMarvelous), QStringLiteral("/Marvelous/m.cbz"));
}

// The id and the old path must both match the stored row. The first call has the right id with a
// wrong path, the second a right path with an unknown id, and each is refused. The second also
// shows that the error argument may be left out.
void TestDBHelperFolders::renamingWithAStalePathChangesNothing()
{
    Library library;
    const quint64 marvel = addFolderAt(library, 1, QStringLiteral("/Marvel"));
    QString error;
    QVERIFY(!DBHelper::renameFolder(marvel, QStringLiteral("DC"), QStringLiteral("/Elsewhere"), QStringLiteral("/DC"),
                                    library.db(), &error));
    QCOMPARE(error, QStringLiteral("The folder entry could not be found in the library database."));
    QVERIFY(!DBHelper::renameFolder(999, QStringLiteral("DC"), QStringLiteral("/Marvel"), QStringLiteral("/DC"),
                                    library.db()));
    // Name and path are both read back, since a rename that stopped halfway could have changed
    // just one of them.
    QCOMPARE(stored(library, marvel).name, QStringLiteral("Marvel"));
    QCOMPARE(stored(library, marvel).path, QStringLiteral("/Marvel"));
}

void TestDBHelperFolders::folderRowsAndComicRowsAreWrittenAndMoved()
{
    Library library;
    const quint64 from = addFolderAt(library, 1, QStringLiteral("/From"));
    const quint64 to = addFolderAt(library, 1, QStringLiteral("/To"));
    const quint64 comic = addComicAt(library, from, QStringLiteral("/From/a.cbz"), 1);

    Folder folder = stored(library, to);
    // The two flags get opposite values, so that writing one into the other's column would show in
    // the comparison.
    folder.finished = true;
    folder.completed = false;
    folder.customImage = QStringLiteral("custom.jpg");
    folder.type = Tessary::FileType::Manga;
    folder.updated = 77;
    DBHelper::update(folder, library.db());
    QCOMPARE(stored(library, to), folder);

    // Parent, name and path are written in one call; they describe the same place and must not
    // drift apart. An id without a comic row gives false, as the call for 999 shows.
    QVERIFY(DBHelper::moveComicRow(comic, to, QStringLiteral("b.cbz"), QStringLiteral("/To/b.cbz"), library.db()));
    bool found = false;
    const ComicDB moved = DBHelper::loadComic(comic, library.db(), found);
    QVERIFY(found);
    QCOMPARE(moved.parentId, to);
    QCOMPARE(moved.name, QStringLiteral("b.cbz"));
    QCOMPARE(moved.path, QStringLiteral("/To/b.cbz"));
    QVERIFY(!DBHelper::moveComicRow(999, to, QStringLiteral("c.cbz"), QStringLiteral("/To/c.cbz"), library.db()));

    // The comic is older (500) than both folders (900). After the move it lies in To, which takes
    // over 500, while From is empty, has nothing to take a value from and keeps 900.
    library.exec(QStringLiteral("UPDATE comic_info SET added = 500"));
    library.exec(QStringLiteral("UPDATE folder SET added = 900 WHERE id IN (%1, %2)").arg(from).arg(to));
    DBHelper::syncFolderAddedFromContents({ from, to }, library.db());
    QCOMPARE(stored(library, to).added, 500);
    QCOMPARE(stored(library, from).added, 900);
}

// The path is walked name by name from the root. Existing folders are reused, and missing ones are
// created below the last one found and listed parent first.
void TestDBHelperFolders::ensuringAPathCreatesTheMissingFolders()
{
    Library library;
    const quint64 a = addFolderAt(library, 1, QStringLiteral("/A"), Tessary::FileType::Manga);
    QList<quint64> created;
    // Doubled and trailing slashes produce no folder, so the names are A, B and C. A exists, which
    // leaves two to create, and the returned id is that of the last, C.
    const quint64 deepest = DBHelper::ensureFolderPath(QStringLiteral("/A//B/C/"), library.db(), &created);
    QCOMPARE(created.size(), 2);
    QCOMPARE(deepest, created.last());
    const Folder b = stored(library, created.first());
    QCOMPARE(b.parentId, a);
    QCOMPARE(b.name, QStringLiteral("B"));
    QCOMPARE(b.path, QStringLiteral("/A/B"));
    // Taken over from /A, since a folder added without a given type would be a Comic one here.
    QCOMPARE(b.type, Tessary::FileType::Manga);
    QVERIFY(b.completed);
    QVERIFY(!b.finished);
    QCOMPARE(stored(library, deepest).path, QStringLiteral("/A/B/C"));
    QCOMPARE(stored(library, deepest).parentId, created.first());

    created.clear();
    // The same path without its leading slash finds the same folder. The list was cleared first,
    // so its being empty speaks for this call alone.
    QCOMPARE(DBHelper::ensureFolderPath(QStringLiteral("A/B/C"), library.db(), &created), deepest);
    QVERIFY(created.isEmpty());
    // A path without any name in it stands for the root itself.
    QCOMPARE(DBHelper::ensureFolderPath(QStringLiteral("//"), library.db()), 1u);
}

// Removal takes the paths in the order given and judges each folder as it is at that moment.
// Removed rows are recorded as maps from column name to value, ids included, which is what
// restoreFolderRows needs to put them back unchanged.
void TestDBHelperFolders::emptyFoldersAreRemovedAndRestored()
{
    Library library;
    const quint64 a = addFolderAt(library, 1, QStringLiteral("/A"));
    const quint64 b = addFolderAt(library, a, QStringLiteral("/A/B"));
    const Folder savedA = stored(library, a);
    const Folder savedB = stored(library, b);

    QList<QVariantMap> deleted;
    // /A comes first and still holds /A/B, so it is kept; then /A/B goes. One row is recorded.
    DBHelper::removeEmptyFolderPaths({ QStringLiteral("/A"), QStringLiteral("/A/B") }, library.db(), &deleted);
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first().value(QStringLiteral("path")).toString(), QStringLiteral("/A/B"));
    QVERIFY(DBHelper::restoreFolderRows(deleted, library.db()));
    deleted.clear();

    // With the child first, /A is empty by the time it is reached, so both go. The root is listed
    // too but is never removed.
    DBHelper::removeEmptyFolderPaths({ QStringLiteral("/A/B"), QStringLiteral("/A"), QStringLiteral("/") }, library.db(),
                                     &deleted);
    QCOMPARE(deleted.size(), 2);
    QVERIFY(!DBHelper::loadFolder(a, library.db()));
    QVERIFY(DBHelper::loadFolder(1, library.db()));

    // Deepest first as removed: the restore must still put /A back before /A/B,
    // which the folder's foreign key demands.
    QVERIFY(DBHelper::restoreFolderRows(deleted, library.db()));
    QCOMPARE(stored(library, a), savedA);
    QCOMPARE(stored(library, b), savedB);
    // A row whose id exists already stays as it is.
    QVariantMap changed = deleted.first();
    // The first recorded row is /A/B, the first one removed, so it is b's name that has to stay
    // "B".
    changed.insert(QStringLiteral("name"), QStringLiteral("Other"));
    QVERIFY(DBHelper::restoreFolderRows({ changed }, library.db()));
    QCOMPARE(stored(library, b).name, QStringLiteral("B"));

    const quint64 withComic = addFolderAt(library, 1, QStringLiteral("/Full"));
    addComicAt(library, withComic, QStringLiteral("/Full/a.cbz"), 1);
    // Folders that are not empty are kept without a failure.
    QVERIFY(DBHelper::removeEmptyFolderRows({ withComic, a, b, 1 }, library.db()));
    QVERIFY(DBHelper::loadFolder(withComic, library.db()));
    QVERIFY(DBHelper::loadFolder(a, library.db()));
    QVERIFY(!DBHelper::loadFolder(b, library.db()));
    QVERIFY(DBHelper::loadFolder(1, library.db()));
}

// The keys of a recorded row become column names in the statement, so a row with a key that is not
// a column of the table has to be refused. Refusing one row makes the result false but does not
// keep the others from being restored.
void TestDBHelperFolders::restoringRefusesColumnsTheTableDoesNotHave()
{
    Library library;
    const quint64 a = addFolderAt(library, 1, QStringLiteral("/A"));
    QList<QVariantMap> deleted;
    DBHelper::removeEmptyFolderPaths({ QStringLiteral("/A") }, library.db(), &deleted);
    QCOMPARE(deleted.size(), 1);

    // The run record on disk was tampered with: a key made to run as SQL. It
    // sorts first among the keys and comments out the rest of the statement.
    QVariantMap hostile;
    hostile.insert(QStringLiteral("id"), 50);
    hostile.insert(QStringLiteral("parentId"), 1);
    hostile.insert(QStringLiteral("name"), QStringLiteral("X"));
    hostile.insert(QStringLiteral("path"), QStringLiteral("/X"));
    hostile.insert(QStringLiteral("added, name, parentId, path, id) SELECT 0, 'Injected', :parentId, :path || 'x', "
                                  ":id + 10 --"),
                   1);
    QVariantMap noId = deleted.first();
    noId.insert(QStringLiteral("id"), 0);
    addComicAt(library, 1, QStringLiteral("/keep.cbz"), 1);

    QVERIFY(!DBHelper::restoreFolderRows({ hostile, noId, deleted.first() }, library.db()));
    // 50 is the id given in the refused row, and 60 is what the SELECT inside its key would
    // produce, 50 + 10. Neither may exist afterwards.
    QVERIFY(!DBHelper::loadFolder(50, library.db()));
    QVERIFY(!DBHelper::loadFolder(60, library.db()));
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt(), 1);
    // The intact row came last in the list and is back despite the refusal before it.
    QCOMPARE(stored(library, a).path, QStringLiteral("/A"));
}

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDBHelperFolders)
#include "tst_dbhelper_folders.moc"
