/*
 * Builds trees of reading list and smart list folders, then renames, moves and removes them and
 * reads the rows back. A ListFolderId pairs a number with a kind, because the two kinds live in
 * separate tables and a number means nothing without its table. create() sets up a tree, a
 * DBHelper call changes it, folderRow() shows the result, and noTransactionLeft() checks that the
 * connection is free again. The last two tests edit smart lists and labels and write the positions
 * of sublists and favourites.
 */
#include "tst_dbhelper_fixture.h"

#include <QTest>

using DBHelperTest::Library;

namespace {

// An id without a row gives an empty optional, which is how the removal test sees that a subfolder
// is gone. Tests dereference the result directly only for folders they expect to exist.
std::optional<ListFolder> folderRow(Library &library, const ListFolderId &id)
{
    return DBHelper::loadListFolder(id, library.db());
}

// A failed insert becomes id 0 of the same kind, so trees can be built without unwrapping an
// optional at each step, and the first test checks the ids for 0. The parent is a bare number
// because it is looked up in the table of the same kind.
ListFolderId create(Library &library, ListFolderKind kind, std::optional<quint64> parent, const QString &name)
{
    return DBHelper::insertListFolder(kind, parent, name, library.db()).value_or(ListFolderId { kind, 0 });
}

// The connection is left outside any transaction.
bool noTransactionLeft(Library &library)
{
    // A transaction can begin only when none is open, since SQLite does not nest them. The
    // rollback ends the trial one at once, so the check can be made between other calls.
    return library.db().transaction() && library.db().rollback();
}

} // namespace

class TestDBHelperListFolders : public QObject
{
    Q_OBJECT

private slots:
    void creatingPlacesFoldersAfterTheirSiblings();
    void renaming();
    void movingRefusesCycles_data();
    void movingRefusesCycles();
    void movingPlacesTheFolderAfterItsNewSiblings();
    void aLoopInTheParentLinksDoesNotHangTheMove();
    void removingTakesTheSubtreeAndThePlaceholdersOnlyItUsed();
    void smartListsAndLabelsAreEdited();
    void reorderingWritesThePositions();
};

void TestDBHelperListFolders::creatingPlacesFoldersAfterTheirSiblings()
{
    Library library;
    const ListFolderId first = create(library, ListFolderKind::ReadingList, {}, QStringLiteral("One"));
    const ListFolderId second = create(library, ListFolderKind::ReadingList, {}, QStringLiteral("Two"));
    const ListFolderId smart = create(library, ListFolderKind::SmartList, {}, QStringLiteral("Smart"));
    const ListFolderId child = create(library, ListFolderKind::ReadingList, first.id, QStringLiteral("Child"));
    QVERIFY(first.id && second.id && smart.id && child.id);
    QCOMPARE(smart.kind, ListFolderKind::SmartList);
    // Orderings count from 0 among the folders of one kind under one parent. Two comes after One
    // and gets 1, while Smart starts again at 0 in its own table and Child at 0 under One.
    QCOMPARE(folderRow(library, first)->ordering, 0);
    QCOMPARE(folderRow(library, second)->ordering, 1);
    QCOMPARE(folderRow(library, smart)->ordering, 0);
    QCOMPARE(folderRow(library, child)->ordering, 0);
    QCOMPARE(folderRow(library, child)->parentId, std::optional<quint64>(first.id));
    QCOMPARE(folderRow(library, first)->parentId, std::optional<quint64>());

    QVERIFY(!DBHelper::insertListFolder(ListFolderKind::ReadingList, 999, QStringLiteral("Orphan"), library.db()));
    // A parent of the other kind's table does not count.
    QVERIFY(!DBHelper::insertListFolder(ListFolderKind::SmartList, child.id, QStringLiteral("Wrong"), library.db()));
    // The refused inserts added nothing: One, Two and Child make three rows, and Smart makes one.
    // The wrong-kind case uses child.id, the third id given out in its table, because first.id
    // could also be the number of Smart.
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM reading_list_folder")).toInt(), 3);
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM smart_list_folder")).toInt(), 1);
}

void TestDBHelperListFolders::renaming()
{
    Library library;
    const ListFolderId folder = create(library, ListFolderKind::SmartList, {}, QStringLiteral("Old"));
    QVERIFY(DBHelper::renameListFolder(folder, QStringLiteral("New"), library.db()));
    QCOMPARE(folderRow(library, folder)->name, QStringLiteral("New"));
    QVERIFY(!DBHelper::renameListFolder({ ListFolderKind::SmartList, 999 }, QStringLiteral("X"), library.db()));
    // The number is right but the kind is not. This test creates no reading list folder, so the
    // lookup in that table finds no row and the rename fails.
    QVERIFY(!DBHelper::renameListFolder({ ListFolderKind::ReadingList, folder.id }, QStringLiteral("X"), library.db()));
}

void TestDBHelperListFolders::movingRefusesCycles_data()
{
    QTest::addColumn<int>("target"); // 0 the folder itself, 1 its child, 2 its grandchild, 3 no such folder
    QTest::newRow("into itself") << 0;
    QTest::newRow("into its child") << 1;
    QTest::newRow("into its grandchild") << 2;
    QTest::newRow("into a missing folder") << 3;
}

void TestDBHelperListFolders::movingRefusesCycles()
{
    QFETCH(int, target);
    Library library;
    const ListFolderId folder = create(library, ListFolderKind::ReadingList, {}, QStringLiteral("Folder"));
    const ListFolderId child = create(library, ListFolderKind::ReadingList, folder.id, QStringLiteral("Child"));
    const ListFolderId grandchild = create(library, ListFolderKind::ReadingList, child.id, QStringLiteral("Grand"));
    // The order has to match the numbers in the data rows, since target is used as the index. The
    // last one, 999, is an id that no folder has.
    const quint64 targets[] = { folder.id, child.id, grandchild.id, 999 };

    QVERIFY(!DBHelper::moveListFolder(folder, targets[target], library.db()));
    // A refused move leaves the whole chain as it was. The links of child and grandchild are
    // checked too, because a move into either would close a ring that no longer hangs from the top
    // level.
    QCOMPARE(folderRow(library, folder)->parentId, std::optional<quint64>());
    QCOMPARE(folderRow(library, child)->parentId, std::optional<quint64>(folder.id));
    QCOMPARE(folderRow(library, grandchild)->parentId, std::optional<quint64>(child.id));
    QVERIFY(noTransactionLeft(library));
    // The top level is always a possible target and cannot form a cycle, so this failure can only
    // come from the missing folder itself.
    QVERIFY(!DBHelper::moveListFolder({ ListFolderKind::ReadingList, 999 }, {}, library.db()));
    QVERIFY(noTransactionLeft(library));
}

void TestDBHelperListFolders::movingPlacesTheFolderAfterItsNewSiblings()
{
    Library library;
    const ListFolderId a = create(library, ListFolderKind::ReadingList, {}, QStringLiteral("A"));
    const ListFolderId b = create(library, ListFolderKind::ReadingList, {}, QStringLiteral("B"));
    const ListFolderId inA = create(library, ListFolderKind::ReadingList, a.id, QStringLiteral("In A"));
    const ListFolderId moving = create(library, ListFolderKind::ReadingList, b.id, QStringLiteral("Moving"));

    // In A already holds ordering 0 under A, so the folder moved in gets 1 and In A keeps its
    // place.
    QVERIFY(DBHelper::moveListFolder(moving, a.id, library.db()));
    QCOMPARE(folderRow(library, moving)->parentId, std::optional<quint64>(a.id));
    QCOMPARE(folderRow(library, moving)->ordering, 1);
    QCOMPARE(folderRow(library, inA)->ordering, 0);

    QVERIFY(DBHelper::moveListFolder(moving, std::nullopt, library.db()));
    // folderRow() turns the parent into an optional, so the column is read directly to see that
    // the top level is stored as NULL and not as some number such as 0.
    QVERIFY(library.scalar(QStringLiteral("SELECT parent_id FROM reading_list_folder WHERE id = %1").arg(moving.id))
                    .isNull());
    // At the top level A has 0 and B has 1, so the folder that comes back is placed at 2.
    QCOMPARE(folderRow(library, moving)->ordering, 2);
    // Moving a folder into a sibling's subtree of its own parent is fine.
    QVERIFY(DBHelper::moveListFolder(b, inA.id, library.db()));
    QCOMPARE(folderRow(library, b)->parentId, std::optional<quint64>(inA.id));
    QVERIFY(noTransactionLeft(library));
}

void TestDBHelperListFolders::aLoopInTheParentLinksDoesNotHangTheMove()
{
    Library library;
    const ListFolderId a = create(library, ListFolderKind::SmartList, {}, QStringLiteral("A"));
    const ListFolderId b = create(library, ListFolderKind::SmartList, a.id, QStringLiteral("B"));
    const ListFolderId other = create(library, ListFolderKind::SmartList, {}, QStringLiteral("Other"));
    // A damaged database: A and B are each other's parent.
    QVERIFY(library.exec(QStringLiteral("UPDATE smart_list_folder SET parent_id = %1 WHERE id = %2").arg(b.id).arg(a.id)));
    // Other has no parent, so A may go under it. The move also takes A out of the loop: the links
    // now run from B to A to Other.
    QVERIFY(DBHelper::moveListFolder(a, other.id, library.db()));
    // B now lies below Other by way of A, so this move would close a new loop, from Other to B to
    // A and back to Other.
    QVERIFY(!DBHelper::moveListFolder(other, b.id, library.db()));
    QVERIFY(noTransactionLeft(library));
}

void TestDBHelperListFolders::removingTakesTheSubtreeAndThePlaceholdersOnlyItUsed()
{
    Library library;
    const ListFolderId folder = create(library, ListFolderKind::ReadingList, {}, QStringLiteral("Folder"));
    const ListFolderId sub = create(library, ListFolderKind::ReadingList, folder.id, QStringLiteral("Sub"));
    const quint64 inFolder = library.addReadingList(QStringLiteral("In folder"));
    const quint64 childList = library.addReadingList(QStringLiteral("Child"), inFolder, 0);
    const quint64 inSub = library.addReadingList(QStringLiteral("In sub"));
    const quint64 outside = library.addReadingList(QStringLiteral("Outside"));
    // Only inFolder and inSub are put into folders. childList has no folder set here and hangs
    // from its parent list, so the removal has to follow the links between folders as well as
    // those between lists.
    QVERIFY(DBHelper::moveListToFolder(0, inFolder, folder.id, library.db()));
    QVERIFY(DBHelper::moveListToFolder(0, inSub, sub.id, library.db()));

    const quint64 shared = library.addPlaceholder(QStringLiteral("shared"), QStringLiteral("shared-key"));
    const quint64 onlyChild = library.addPlaceholder(QStringLiteral("child"), QStringLiteral("child-key"));
    const quint64 onlySub = library.addPlaceholder(QStringLiteral("sub"), QStringLiteral("sub-key"));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, inFolder, { PlaceholderId(shared) }, library.db()));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, childList, { PlaceholderId(onlyChild) }, library.db()));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, inSub, { PlaceholderId(onlySub) }, library.db()));
    QVERIFY(DBHelper::addEntries(readingListEntryTable, outside, { PlaceholderId(shared) }, library.db()));

    RemovalResult removed = DBHelper::removeListFolder(folder, library.db());
    QVERIFY(removed);
    // The list Outside still names shared, so its key is not among those returned. The other two
    // were named only inside the removed tree. They are sorted because their order is not part of
    // the check.
    QList<QString> keys = *removed;
    std::sort(keys.begin(), keys.end());
    QCOMPARE(keys, QList<QString>({ QStringLiteral("child-key"), QStringLiteral("sub-key") }));
    QVERIFY(DBHelper::loadPlaceholder(shared, library.db()));
    QVERIFY(!DBHelper::loadPlaceholder(onlyChild, library.db()));
    QVERIFY(!folderRow(library, sub));
    // Four lists were created and three went with the folder: inFolder, its child list and inSub.
    QCOMPARE(library.scalar(QStringLiteral("SELECT COUNT(*) FROM reading_list")).toInt(), 1);
    QVERIFY(DBHelper::loadReadingListInfo(outside, library.db()));

    // Removing a folder that no longer exists is a failure, while removing an empty one, as below,
    // succeeds with no keys. Callers have to test the result before they look at the keys.
    QVERIFY(!DBHelper::removeListFolder(folder, library.db()));
    const ListFolderId smart = create(library, ListFolderKind::SmartList, {}, QStringLiteral("Smart"));
    removed = DBHelper::removeListFolder(smart, library.db());
    QVERIFY(removed);
    QVERIFY(removed->isEmpty());
    QVERIFY(noTransactionLeft(library));
}

void TestDBHelperListFolders::smartListsAndLabelsAreEdited()
{
    Library library;
    const std::optional<quint64> smart =
        DBHelper::insertSmartList(QStringLiteral("Old"), QStringLiteral("read:true"), library.db());
    QVERIFY(smart);
    // One call replaces both the name and the query, so both are changed here and read back from
    // the stored row.
    QVERIFY(DBHelper::updateSmartList(*smart, QStringLiteral("New"), QStringLiteral("read:false"), library.db()));
    const std::optional<SmartList> loaded = DBHelper::loadSmartList(*smart, library.db());
    QCOMPARE(loaded->name, QStringLiteral("New"));
    QCOMPARE(loaded->query, QStringLiteral("read:false"));
    QVERIFY(!DBHelper::updateSmartList(999, QStringLiteral("X"), QStringLiteral("Y"), library.db()));

    const quint64 label = DBHelper::insertLabel(QStringLiteral("Old"), Tessary::green, library.db());
    DBHelper::renameLabel(label, QStringLiteral("Renamed"), library.db());
    QCOMPARE(library.scalar(QStringLiteral("SELECT name FROM label WHERE id = %1").arg(label)).toString(),
             QStringLiteral("Renamed"));
}

void TestDBHelperListFolders::reorderingWritesThePositions()
{
    Library library;
    const quint64 parent = library.addReadingList(QStringLiteral("Parent"));
    const quint64 first = library.addReadingList(QStringLiteral("First"), parent, 0);
    const quint64 second = library.addReadingList(QStringLiteral("Second"), parent, 1);
    const quint64 third = library.addReadingList(QStringLiteral("Third"), parent, 2);
    // Every sublist changes its position: third goes from 2 to 0, first from 0 to 1 and second
    // from 1 to 2.
    DBHelper::reasignOrderToSublists({ third, first, second }, library.db());
    const auto listOrdering = [&](quint64 id) {
        return library.scalar(QStringLiteral("SELECT ordering FROM reading_list WHERE id = %1").arg(id)).toInt();
    };
    QCOMPARE(listOrdering(third), 0);
    QCOMPARE(listOrdering(first), 1);
    QCOMPARE(listOrdering(second), 2);

    const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), 1);
    const quint64 b = library.addComic(1, QStringLiteral("b.cbz"), 2);
    const quint64 notFavourite = library.addComic(1, QStringLiteral("c.cbz"), 3);
    bool found = false;
    QVERIFY(DBHelper::insertComicsInFavorites({ DBHelper::loadComic(a, library.db(), found),
                                                DBHelper::loadComic(b, library.db(), found) },
                                              library.db()));
    // An id that is not a favourite uses up its position but gets no row. With it in the middle, b
    // is given 0 and a is given 2, and 1 stays free. The reorder must not turn the comic into a
    // favourite.
    DBHelper::reasignOrderToFavorites({ b, notFavourite, a }, library.db());
    // This returns the variant and not an int, because toInt() gives 0 for a missing row as well,
    // which is also a real position. Only isValid() tells the two apart.
    const auto favouriteOrdering = [&](quint64 id) {
        return library.scalar(QStringLiteral("SELECT ordering FROM comic_default_reading_list WHERE comic_id = %1")
                                      .arg(id));
    };
    QCOMPARE(favouriteOrdering(b).toInt(), 0);
    QCOMPARE(favouriteOrdering(a).toInt(), 2);
    QVERIFY(!favouriteOrdering(notFavourite).isValid());
    QVERIFY(noTransactionLeft(library));

    // Inside someone else's transaction nothing is written, and that
    // transaction is not committed by the reorder.
    QVERIFY(library.db().transaction());
    // This change belongs to the outer transaction and shows later whether the reorder committed
    // it.
    library.exec(QStringLiteral("UPDATE reading_list SET name = 'Uncommitted' WHERE id = %1").arg(parent));
    DBHelper::reasignOrderToSublists({ first, second, third }, library.db());
    // If the reorder had committed, the rollback would have nothing to undo: the name would stay
    // 'Uncommitted', and third, last in the refused order, would have 2 in place of its 0.
    QVERIFY(library.db().rollback());
    QCOMPARE(listOrdering(third), 0);
    QCOMPARE(library.scalar(QStringLiteral("SELECT name FROM reading_list WHERE id = %1").arg(parent)).toString(),
             QStringLiteral("Parent"));
}

QTEST_GUILESS_MAIN(TestDBHelperListFolders)
#include "tst_dbhelper_listfolders.moc"
