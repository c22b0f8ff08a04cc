/*
 * Checks what the reading-list model does when lists, labels and folders are added, renamed,
 * edited, moved or deleted. A test fills a library database, loads a model from it, makes one
 * change at a time through the model, and then compares three things: the row signals the change
 * sent out, the rows the tree now shows, and what the database holds. Rows written to the library
 * after the load are unknown to the model, which some tests use on purpose. The last test repeats
 * the changes while the database is locked and expects tree and tables to stay as they were.
 */
#include "listlibrary.h"
#include "logcapture.h"
#include "modelsignallog.h"

#include "db/databasebusytimeout.h"
#include "models/readinglistmodel.h"
#include "util/librarypaths.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

// A model loaded from a library, watched from two sides: the tester checks that its signals and
// indexes are consistent, the log records the signals for comparison. The library has to hold its
// starting rows before this is built, since the constructor does the loading.
struct LoadedModel
{
    // The tester is attached before the set-up, so the loading is checked as well. The log is made
    // afterwards, so that a test's first take() holds the signals of its own first change and none
    // of the loading.
    explicit LoadedModel(const ListLibrary &library)
        : tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        model.setupReadingListsData(library.dataFolder());
        log = std::make_unique<ModelSignalLog>(&model);
    }
    // The type goes along with the id because each table counts its own ids: a reading list, a
    // label and a smart list may all have the id 1 in the same library. Looking the row up anew
    // also gives a current index after rows have moved, which a stored QModelIndex would not.
    QModelIndex list(quint64 id) const { return model.indexOf(ReadingListModel::ReadingListType, id); }
    QModelIndex smartList(quint64 id) const { return model.indexOf(ReadingListModel::SmartListType, id); }
    QModelIndex label(quint64 id) const { return model.indexOf(ReadingListModel::LabelType, id); }
    QModelIndex folder(ListFolderKind kind, quint64 id) const
    {
        // The two kinds of folder are stored in separate tables, so folder 1 of one kind and
        // folder 1 of the other are different rows; the kind picks the type to search for.
        return model.indexOf(kind == ListFolderKind::SmartList ? ReadingListModel::SmartListFolderType
                                                               : ReadingListModel::ReadingListFolderType,
                             id);
    }
    ListItem *item(const QModelIndex &index) const { return ReadingListModel::itemOf(index); }
    ListFolderItem *folderItem(ListFolderKind kind, quint64 id) const
    {
        // The cast is unchecked. It holds because the index was looked up by a folder type, so the
        // id has to be that of a folder the tree shows.
        return static_cast<ListFolderItem *>(item(folder(kind, id)));
    }

    // Declared before the tester and the log, which both point to it: members are built in this
    // order and destroyed in reverse, so the model outlives its two observers.
    ReadingListModel model;
    QAbstractItemModelTester tester;
    // A pointer, so that the constructor can create the log after the model is loaded.
    std::unique_ptr<ModelSignalLog> log;
};

// Every reading list of the database is in the model's map and nothing else
// is; every entry is a live item the tree shows.
bool mapMatchesDatabase(const LoadedModel &loaded, ListLibrary &library)
{
    // Both sides are compared as sequences, so the ids are sorted as numbers here and the map has
    // to hand out its keys in ascending order. The 0 put in front stands for the map's ROOT entry,
    // which has no row in the table.
    QStringList stored = library.column(QStringLiteral("SELECT id FROM reading_list ORDER BY id"));
    stored.prepend(QStringLiteral("0"));
    QStringList mapped;
    const auto &byId = loaded.model.readingListItemsById();
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        mapped << QString::number(it.key());
        // Goes from the item to its index and back. An item that the tree no longer shows would
        // not come back as itself, so an entry left over from a deleted list is found here. ROOT
        // at key 0 is left out, as it is no row of the tree.
        if (it.key() != 0 && ReadingListModel::itemOf(loaded.model.indexForItem(it.value())) != it.value())
            return false;
    }
    // The caller's QVERIFY would report no more than "false", so the two id lists are printed when
    // they differ.
    if (mapped != stored)
        qWarning("map %s, database %s", qPrintable(mapped.join(',')), qPrintable(stored.join(',')));
    return mapped == stored;
}

// The list, label, folder and placeholder tables as one line of text, so that a single comparison
// shows an unwanted write in one of them. The first letter tells the table and the columns follow
// without a gap: "r3x-01" is reading list 3, named x, with no parent, ordering 0, in folder 1.
QString storedLists(ListLibrary &library)
{
    // In SQL, joining NULL to a text gives NULL, which would lose the whole row; COALESCE writes
    // "-" in its place for the columns that may be empty. ORDER BY 1 sorts the finished texts, so
    // the tables come in the order of their letters and the id 10 would come before 2.
    return library
            .column(QStringLiteral(
                    "SELECT 'r' || id || name || COALESCE(parentId, '-') || ordering || COALESCE(folder_id, '-') FROM "
                    "reading_list UNION ALL SELECT 's' || id || name || query || COALESCE(folder_id, '-') FROM "
                    "smart_list UNION ALL SELECT 'l' || id || name || color || ordering FROM label UNION ALL SELECT "
                    "'f' || id || name || COALESCE(parent_id, '-') FROM reading_list_folder UNION ALL SELECT 'g' || "
                    "id || name || COALESCE(parent_id, '-') FROM smart_list_folder UNION ALL SELECT 'p' || id FROM "
                    "placeholder ORDER BY 1"))
            .join(QLatin1Char(';'));
}

// Puts a small file at the path, making its folder first. The content is no real image, since the
// tests ask merely whether the file exists. A failing QVERIFY returns from this function alone:
// the test is marked as failed, but its caller goes on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("jpg");
}

} // namespace

// The tests share no data: each builds its own library and model. An expectation on the log covers
// what came since the take() before it, so a test that makes several changes takes the log after
// each one, or the signals would run together.
class TestReadingListModelChanges : public QObject
{
    Q_OBJECT

private slots:
    // The blocked writes fail the same way after 50 ms as after the
    // programs' two seconds; waiting those out row by row only costs time.
    void initTestCase() { DatabaseBusyTimeout::setForTesting(50); }
    void firstSmartListBringsSeparatorThree();
    void newListsAndFoldersAtTheirPlaces();
    void nestedListsAppendAndRenumber();
    void importedListIsShownOnce();
    void newLabelAmongItsColourInNameOrder();
    void renameTopLevelListRelocates();
    void renameNestedListOnlyRefreshes();
    void renameLabelKeepsItsRow();
    void renameFolderRelocates();
    void renameSmartListDoesNothing();
    void editSmartList();
    void deleteListCleansUpPlaceholders();
    void deleteFolderRemovesItsBranch();
    void deleteLabelAndSmartListFolder();
    void failedSmartListDeleteKeepsTheRow();
    void movesBetweenFolders();
    void refusedMoves();
    void failedWritesLeaveTreeAndDatabase_data();
    void failedWritesLeaveTreeAndDatabase();
};

// The smart-list section has a separator that exists only while the section has rows. It has to
// come with the first smart list and go with the last, in the same insert or remove as the list.
void TestReadingListModelChanges::firstSmartListBringsSeparatorThree()
{
    ListLibrary library;
    LoadedModel loaded(library);
    const QModelIndex s = loaded.model.addSmartList(QStringLiteral("s"), QStringLiteral("read:true"), QModelIndex());
    // An empty library shows five rows, 0 to 4, so the first smart list gets row 5 and its
    // separator row 6.
    QCOMPARE(s.row(), 5);
    QCOMPARE(s.data().toString(), QStringLiteral("s"));
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 5-6" }));
    QCOMPARE(loaded.model.index(6, 0).data(ReadingListModel::TypeListsRole).toInt(), int(ReadingListModel::SeparatorType));
    QCOMPARE(library.scalar(QStringLiteral("SELECT name || query FROM smart_list")).toString(), QStringLiteral("sread:true"));
    const QModelIndex t = loaded.model.addSmartList(QStringLiteral("t"), QStringLiteral("read:false"), QModelIndex());
    // The separator is there already, so t comes alone, between s in row 5 and the separator,
    // which moves from row 6 to 7.
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 6-6" }));

    loaded.model.deleteItem(s);
    // t is still in the section, so the separator stays and a single row goes.
    QCOMPARE(loaded.log->take(), QStringList({ "remove top 5-5" }));
    // The row is fetched anew: t was taken at row 6, and a plain QModelIndex does not follow when
    // the removal of s moves its row up to 5. As the last smart list it takes the separator in row
    // 6 along, hence "5-6".
    loaded.model.deleteItem(loaded.model.index(5, 0));
    QCOMPARE(loaded.log->take(), QStringList({ "remove top 5-6" }));
    Q_UNUSED(t)
    QCOMPARE(loaded.model.rowCount(), 5);
    QCOMPARE(library.count(QStringLiteral("smart_list")), 0);
}

// New rows go where their name sorts them within their section or folder, not to the end. The rows
// noted in the comments shift with each insert, so the order of the calls matters for the numbers
// expected.
void TestReadingListModelChanges::newListsAndFoldersAtTheirPlaces()
{
    ListLibrary library;
    const quint64 f = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("F"));
    const quint64 sf = library.addListFolder(ListFolderKind::SmartList, QStringLiteral("SF"));
    library.addReadingList(QStringLiteral("m"));
    LoadedModel loaded(library);
    // Rows: 5 SF, 6 separator 3, 7 F, 8 m.
    loaded.model.addReadingList(QStringLiteral("a"), QModelIndex());
    // a sorts before m, so it takes row 8 and m moves to 9.
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 8-8" }));
    loaded.model.addReadingList(QStringLiteral("x"), loaded.folder(ListFolderKind::ReadingList, f));
    QCOMPARE(loaded.log->take(), QStringList({ "insert F 0-0" }));
    // Not a reading-list folder: the top level.
    loaded.model.addReadingList(QStringLiteral("y"), loaded.folder(ListFolderKind::SmartList, sf));
    // With a in row 8 and m in row 9, y follows in row 10. The smart-list folder given as the
    // target is passed over without an error.
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 10-10" }));
    const QModelIndex q = loaded.model.addSmartList(QStringLiteral("q"), QStringLiteral("read:true"),
                                                    loaded.folder(ListFolderKind::SmartList, sf));
    QCOMPARE(loaded.log->take(), QStringList({ "insert SF 0-0" }));
    // The returned index has to point into the folder, not merely at a row with the right number.
    QCOMPARE(q.parent(), loaded.folder(ListFolderKind::SmartList, sf));
    const QModelIndex sub = loaded.model.addListFolder(ListFolderKind::ReadingList,
                                                       loaded.folder(ListFolderKind::ReadingList, f), QStringLiteral("sub"));
    QCOMPARE(loaded.log->take(), QStringList({ "insert F 0-0" }));
    QCOMPARE(sub.data().toString(), QStringLiteral("sub"));
    const QModelIndex topSmartFolder =
            loaded.model.addListFolder(ListFolderKind::SmartList, QModelIndex(), QStringLiteral("A smart"));
    // "A smart" sorts before SF and takes row 5. The separator exists already, so one row is
    // inserted, not two.
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 5-5" }));
    QCOMPARE(topSmartFolder.row(), 5);

    // The first five rows are the same in a library without labels and are skipped. Two leading
    // spaces mark a row inside a folder, and the number after # is the database id: a is shown
    // above m although it was stored later, as 2.
    QCOMPARE(dumpListRows(loaded.model).mid(5),
             QStringList({ "6 A smart #2", "6 SF #1", "  4 q #1", "3 -", "5 F #1", "  5 sub #2", "  2 x #3", "2 a #2",
                           "2 m #1", "2 y #4" }));
    // The stored side of the same tree: x is in folder 1 ("r3x-01") and q likewise
    // ("s1qread:true1"), while y, whose target was of the wrong kind, has "-" for its folder.
    QCOMPARE(storedLists(library),
             QStringLiteral("f1F-;f2sub1;g1SF-;g2A smart-;r1m-0-;r2a-0-;r3x-01;r4y-0-;s1qread:true1"));
    QVERIFY(mapMatchesDatabase(loaded, library));
    // A set-up from the database gives the same rows.
    const QStringList shown = dumpListRows(loaded.model);
    // Loads the same model a second time. Rows placed one by one have to stand where the loading
    // puts them, or the tree would rearrange itself at the next set-up.
    loaded.model.setupReadingListsData(library.dataFolder());
    QCOMPARE(dumpListRows(loaded.model), shown);
}

// Lists nested in a list keep the order stored in their ordering column, not that of their names.
// The numbers run from 0 without gaps: a new one goes to the end, and a deletion closes the gap it
// leaves.
void TestReadingListModelChanges::nestedListsAppendAndRenumber()
{
    ListLibrary library;
    const quint64 p = library.addReadingList(QStringLiteral("P"));
    library.addNestedList(QStringLiteral("n0"), p, 0);
    const quint64 n1 = library.addNestedList(QStringLiteral("n1"), p, 1);
    library.addNestedList(QStringLiteral("n2"), p, 2);
    LoadedModel loaded(library);
    loaded.model.addReadingListAt(QStringLiteral("new"), loaded.list(p));
    QCOMPARE(loaded.log->take(), QStringList({ "insert P 3-3" }));
    // Parent and ordering are read as one text: with parent 1 and three lists before it, the new
    // one gives "13".
    QCOMPARE(library.scalar(QStringLiteral("SELECT parentId || ordering FROM reading_list WHERE name = 'new'")).toString(),
             QStringLiteral("%1%2").arg(p).arg(3));
    // Nothing for an index that is not a reading list.
    loaded.model.addReadingListAt(QStringLiteral("nowhere"), loaded.model.index(0, 0));
    // Row 0 is one of the special lists, so there is no reading list to nest in, and the call must
    // leave the tree alone.
    QVERIFY(loaded.log->take().isEmpty());

    loaded.model.deleteItem(loaded.list(n1));
    QCOMPARE(loaded.log->take(), QStringList({ "remove P 1-1" }));
    // Name and ordering joined: with n1 gone, n2 goes from 2 to 1 ("n21") and new from 3 to 2
    // ("new2"), while n0 stays at 0.
    QCOMPARE(library.column(QStringLiteral("SELECT name || ordering FROM reading_list WHERE parentId IS NOT NULL "
                                           "ORDER BY ordering")),
             QStringList({ "n00", "n21", "new2" }));
    QVERIFY(!loaded.model.readingListItemsById().contains(n1));
    QVERIFY(mapMatchesDatabase(loaded, library));
    // The next nested list follows the renumbered ones.
    loaded.model.addReadingListAt(QStringLiteral("last"), loaded.list(p));
    QCOMPARE(loaded.log->take(), QStringList({ "insert P 3-3" }));
    // Three lists are left, numbered 0 to 2, so the next is 3. Had the deletion not renumbered
    // them, new would still hold 3 and the two would clash.
    QCOMPARE(library.scalar(QStringLiteral("SELECT ordering FROM reading_list WHERE name = 'last'")).toInt(), 3);
}

// An imported list is in the database before the model hears of it. Here the library writes it
// after the load, and appendReadingList has to show that row without storing a second one.
void TestReadingListModelChanges::importedListIsShownOnce()
{
    ListLibrary library;
    library.addReadingList(QStringLiteral("b"));
    LoadedModel loaded(library);
    const quint64 imported = library.addReadingList(QStringLiteral("a imported"));
    const QString before = storedLists(library);
    loaded.model.appendReadingList(ReadingListId(imported), QStringLiteral("a imported"));
    // Despite its name the call does not put the list last: "a imported" sorts before b and takes
    // row 5.
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 5-5" }));
    QCOMPARE(storedLists(library), before);
    QVERIFY(mapMatchesDatabase(loaded, library));
    // Shown already, or no id (which would take the marker root's place).
    LogCapture capture;
    // The id decides, not the name: "again" is refused because the id is shown already. The call
    // after it has no id; accepted, it would be filed under key 0 and replace ROOT, which is why
    // that entry's name is checked below.
    loaded.model.appendReadingList(ReadingListId(imported), QStringLiteral("again"));
    loaded.model.appendReadingList(ReadingListId(), QStringLiteral("none"));
    QVERIFY(loaded.log->take().isEmpty());
    QCOMPARE(loaded.model.readingListItemsById().value(0)->name(), QStringLiteral("ROOT"));
    QCOMPARE(capture.linesContaining(QStringLiteral("not added again")).size(), 2);
}

// Labels are grouped by colour, in a fixed order of the colours, and sorted by name within their
// colour. The start is b and d in red in rows 4 and 5 and a in blue in row 6.
void TestReadingListModelChanges::newLabelAmongItsColourInNameOrder()
{
    ListLibrary library;
    library.addLabel(QStringLiteral("b"), Tessary::red);
    library.addLabel(QStringLiteral("d"), Tessary::red);
    library.addLabel(QStringLiteral("a"), Tessary::blue);
    LoadedModel loaded(library);
    loaded.model.createLabel(QStringLiteral("c"), Tessary::red);
    // c goes between the red b and d. The next label, the green zz, takes row 7: after the three
    // red ones in rows 4 to 6 and before the blue a, whatever its name.
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 5-5" }));
    loaded.model.createLabel(QStringLiteral("zz"), Tessary::green);
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 7-7" }));
    loaded.model.createLabel(QStringLiteral("a"), Tessary::red);
    // The same name as the blue label is no obstacle: the red a goes to the top of the red ones.
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 4-4" }));
    loaded.model.createLabel(QStringLiteral("z"), Tessary::dark);
    QCOMPARE(loaded.log->take(), QStringList({ "insert top 10-10" }));
    const QStringList shown = dumpListRows(loaded.model).mid(4, 7);
    QCOMPARE(shown, QStringList({ "1 a #6", "1 b #1", "1 c #4", "1 d #2", "1 zz #5", "1 a #3", "1 z #7" }));
    // Label 4 is c. It holds ordering 1 although it is the third red label shown, since the red a
    // came in above it later; the number alone does not give the row.
    QCOMPARE(library.scalar(QStringLiteral("SELECT color || ordering FROM label WHERE id = 4")).toString(),
             QStringLiteral("red1"));
    QCOMPARE(loaded.label(7).data(ReadingListModel::LabelColorRole).toInt(), int(Tessary::dark));
    loaded.model.setupReadingListsData(library.dataFolder());
    QCOMPARE(dumpListRows(loaded.model).mid(4, 7), shown);
}

// A top-level list is sorted by name, so a new name may give it a new row. The move is announced
// first and the changed data second, at the row the list then has.
void TestReadingListModelChanges::renameTopLevelListRelocates()
{
    ListLibrary library;
    const quint64 a = library.addReadingList(QStringLiteral("a"));
    library.addReadingList(QStringLiteral("m"));
    LoadedModel loaded(library);
    loaded.model.rename(loaded.list(a), QStringLiteral("z"));
    // Qt counts a move's target before the row is taken out: "to top 7" means behind m in row 6,
    // and once a has left row 5 the list stands in row 6. This is why the change is reported for 6
    // and not 7.
    QCOMPARE(loaded.log->take(), QStringList({ "move top 5-5 to top 7", "changed top 6,0-6,0 []" }));
    QCOMPARE(loaded.list(a).row(), 6);
    QCOMPARE(loaded.list(a).data().toString(), QStringLiteral("z"));
    QCOMPARE(library.scalar(QStringLiteral("SELECT name FROM reading_list WHERE id = %1").arg(a)).toString(),
             QStringLiteral("z"));
    // A name that keeps the row only refreshes it.
    loaded.model.rename(loaded.list(a), QStringLiteral("y"));
    QCOMPARE(loaded.log->take(), QStringList({ "changed top 6,0-6,0 []" }));
}

// The order of nested lists is their stored ordering, so z stays in row 0 before b and no move is
// sent.
void TestReadingListModelChanges::renameNestedListOnlyRefreshes()
{
    ListLibrary library;
    const quint64 p = library.addReadingList(QStringLiteral("P"));
    const quint64 a = library.addNestedList(QStringLiteral("a"), p, 0);
    library.addNestedList(QStringLiteral("b"), p, 1);
    LoadedModel loaded(library);
    loaded.model.rename(loaded.list(a), QStringLiteral("z"));
    QCOMPARE(loaded.log->take(), QStringList({ "changed P 0,0-0,0 []" }));
    QCOMPARE(loaded.list(a).row(), 0);
    QCOMPARE(library.scalar(QStringLiteral("SELECT name FROM reading_list WHERE id = %1").arg(a)).toString(),
             QStringLiteral("z"));
}

// Unlike a new label, a renamed one is not sorted in again: z stays in row 4 above b until the
// model is loaded anew.
void TestReadingListModelChanges::renameLabelKeepsItsRow()
{
    ListLibrary library;
    const quint64 a = library.addLabel(QStringLiteral("a"), Tessary::red);
    library.addLabel(QStringLiteral("b"), Tessary::red);
    LoadedModel loaded(library);
    loaded.model.rename(loaded.label(a), QStringLiteral("z"));
    QCOMPARE(loaded.log->take(), QStringList({ "changed top 4,0-4,0 []" }));
    QCOMPARE(loaded.label(a).row(), 4);
    QCOMPARE(loaded.label(a).data().toString(), QStringLiteral("z"));
    QCOMPARE(library.scalar(QStringLiteral("SELECT name FROM label WHERE id = %1").arg(a)).toString(),
             QStringLiteral("z"));
}

// Folders are sorted by name on the top level and inside another folder alike.
void TestReadingListModelChanges::renameFolderRelocates()
{
    ListLibrary library;
    const quint64 a = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("A"));
    library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("B"));
    const quint64 inner = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("inner"), a);
    library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("j"), a);
    LoadedModel loaded(library);
    loaded.model.rename(loaded.folder(ListFolderKind::ReadingList, a), QStringLiteral("C"));
    QCOMPARE(loaded.log->take(), QStringList({ "move top 5-5 to top 7", "changed top 6,0-6,0 []" }));
    loaded.model.rename(loaded.folder(ListFolderKind::ReadingList, inner), QStringLiteral("k"));
    // The log names the parent as it is called at that moment, so the folder renamed just before
    // appears as C. k goes behind j: target 2 counted before the move, row 1 after it.
    QCOMPARE(loaded.log->take(), QStringList({ "move C 0-0 to C 2", "changed C 1,0-1,0 []" }));
    QCOMPARE(library.column(QStringLiteral("SELECT name FROM reading_list_folder ORDER BY id")),
             QStringList({ "C", "B", "k", "j" }));
}

// rename() leaves smart lists and the special lists alone; a smart list gets its name through
// editSmartList, together with its query.
void TestReadingListModelChanges::renameSmartListDoesNothing()
{
    ListLibrary library;
    const quint64 s = library.addSmartList(QStringLiteral("s"));
    LoadedModel loaded(library);
    loaded.model.rename(loaded.smartList(s), QStringLiteral("renamed"));
    loaded.model.rename(loaded.model.index(0, 0), QStringLiteral("renamed")); // a special list
    QVERIFY(loaded.log->take().isEmpty());
    QCOMPARE(library.scalar(QStringLiteral("SELECT name FROM smart_list")).toString(), QStringLiteral("s"));
    QCOMPARE(loaded.model.index(0, 0).data().toString(), QStringLiteral("Favorites"));
}

void TestReadingListModelChanges::editSmartList()
{
    ListLibrary library;
    const quint64 a = library.addSmartList(QStringLiteral("a"));
    const quint64 m = library.addSmartList(QStringLiteral("m"));
    const quint64 label = library.addLabel(QStringLiteral("L"), Tessary::red);
    LoadedModel loaded(library);
    QVERIFY(loaded.model.editSmartList(loaded.smartList(a), QStringLiteral("z"), QStringLiteral("rating:5")));
    // The label takes row 4 and the separator after it row 5, so a and m stand in rows 6 and 7. As
    // z, a goes behind m: target 8 before the move, row 7 after it.
    QCOMPARE(loaded.log->take(), QStringList({ "move top 6-6 to top 8", "changed top 7,0-7,0 []" }));
    QCOMPARE(library.scalar(QStringLiteral("SELECT name || ' ' || query FROM smart_list WHERE id = %1").arg(a)).toString(),
             QStringLiteral("z rating:5"));
    // The item in memory has to carry the new query too, as the tree goes on using it without
    // another load.
    QCOMPARE(static_cast<SmartListItem *>(loaded.item(loaded.smartList(a)))->query, QStringLiteral("rating:5"));

    QVERIFY(!loaded.model.editSmartList(loaded.label(label), QStringLiteral("x"), QStringLiteral("read:true")));
    // Gone from the database behind the model's back: nothing changes.
    QVERIFY(library.exec(QStringLiteral("DELETE FROM smart_list WHERE id = %1").arg(m)));
    LogCapture capture;
    // An UPDATE that finds no row is no error in SQL, so the model has to notice that nothing was
    // changed. The name "0" would sort before z; a model that took the write for done would move
    // the row and show up in the log.
    QVERIFY(!loaded.model.editSmartList(loaded.smartList(m), QStringLiteral("0"), QStringLiteral("read:true")));
    QVERIFY(loaded.log->take().isEmpty());
    QCOMPARE(loaded.smartList(m).data().toString(), QStringLiteral("m"));
    QCOMPARE(capture.linesContaining(QStringLiteral("Unable to update a smart list:")).size(), 1);
}

// Deleting a list takes the lists nested in it at every depth, here L, N and D. A placeholder goes
// with its cover file once no entry uses it: "only" was used by D alone, while "shared" is still
// in a label and has to stay.
void TestReadingListModelChanges::deleteListCleansUpPlaceholders()
{
    ListLibrary library;
    const quint64 list = library.addReadingList(QStringLiteral("L"));
    const quint64 nested = library.addNestedList(QStringLiteral("N"), list, 0);
    const quint64 deeper = library.addNestedList(QStringLiteral("D"), nested, 0);
    const quint64 label = library.addLabel(QStringLiteral("keeps"), Tessary::red);
    const quint64 onlyNested = library.addPlaceholder(QStringLiteral("only"));
    const quint64 shared = library.addPlaceholder(QStringLiteral("shared"));
    library.addPlaceholderEntry(QStringLiteral("reading_list_entry"), deeper, onlyNested);
    library.addPlaceholderEntry(QStringLiteral("reading_list_entry"), nested, shared);
    library.addPlaceholderEntry(QStringLiteral("label_entry"), label, shared);
    const QString onlyCover = placeholderCoverPath(library.dataFolder(), QStringLiteral("only"));
    const QString sharedCover = placeholderCoverPath(library.dataFolder(), QStringLiteral("shared"));
    touch(onlyCover);
    touch(sharedCover);
    library.addReadingList(QStringLiteral("other"));
    LoadedModel loaded(library);

    loaded.model.deleteItem(loaded.list(list));
    // One removal for the whole branch: the nested rows go with their parent and are not announced
    // one by one. Row 6 follows the label in row 4 and its separator.
    QCOMPARE(loaded.log->take(), QStringList({ "remove top 6-6" }));
    QCOMPARE(library.column(QStringLiteral("SELECT name FROM reading_list")), QStringList({ "other" }));
    QCOMPARE(library.column(QStringLiteral("SELECT id FROM placeholder")), QStringList({ QString::number(shared) }));
    QVERIFY(!QFile::exists(onlyCover));
    QVERIFY(QFile::exists(sharedCover));
    QVERIFY(mapMatchesDatabase(loaded, library));
    // The nested lists have entries of their own in the map, which must go as well; left behind,
    // they would point to deleted items.
    QVERIFY(!loaded.model.readingListItemsById().contains(nested));
    QVERIFY(!loaded.model.readingListItemsById().contains(deeper));
}

// The branch mixes both ways of containing: folder F holds folder G, G holds a list, and that list
// holds a nested one with a placeholder. The deletion has to follow them all and spare "other"
// beside the folder.
void TestReadingListModelChanges::deleteFolderRemovesItsBranch()
{
    ListLibrary library;
    const quint64 f = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("F"));
    const quint64 g = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("G"), f);
    const quint64 inG = library.addReadingList(QStringLiteral("g"), g);
    const quint64 nestedInG = library.addNestedList(QStringLiteral("gn"), inG, 0);
    library.addReadingList(QStringLiteral("f"), f);
    const quint64 placeholder = library.addPlaceholder(QStringLiteral("branch"));
    library.addPlaceholderEntry(QStringLiteral("reading_list_entry"), nestedInG, placeholder);
    library.addReadingList(QStringLiteral("other"));
    LoadedModel loaded(library);
    loaded.model.deleteItem(loaded.folder(ListFolderKind::ReadingList, f));
    QCOMPARE(loaded.log->take(), QStringList({ "remove top 5-5" }));
    QCOMPARE(dumpListRows(loaded.model).mid(5), QStringList({ "2 other #4" }));
    QCOMPARE(library.count(QStringLiteral("reading_list_folder")), 0);
    QCOMPARE(library.column(QStringLiteral("SELECT name FROM reading_list")), QStringList({ "other" }));
    QCOMPARE(library.count(QStringLiteral("placeholder")), 0);
    QVERIFY(mapMatchesDatabase(loaded, library));
}

void TestReadingListModelChanges::deleteLabelAndSmartListFolder()
{
    ListLibrary library;
    library.addLabel(QStringLiteral("a"), Tessary::red);
    const quint64 b = library.addLabel(QStringLiteral("b"), Tessary::red);
    const quint64 sf = library.addListFolder(ListFolderKind::SmartList, QStringLiteral("SF"));
    library.addSmartList(QStringLiteral("inside"), sf);
    LoadedModel loaded(library);
    loaded.model.deleteItem(loaded.label(b));
    // With a left in row 4, the separator after the labels moves up to row 5 and SF to row 6,
    // which gives the rows 6 and 7 expected for the next removal.
    QCOMPARE(loaded.log->take(), QStringList({ "remove top 5-5" }));
    QCOMPARE(library.column(QStringLiteral("SELECT name FROM label")), QStringList({ "a" }));
    // The only row of the smart-list section takes separator 3 along.
    loaded.model.deleteItem(loaded.folder(ListFolderKind::SmartList, sf));
    QCOMPARE(loaded.log->take(), QStringList({ "remove top 6-7" }));
    QCOMPARE(library.count(QStringLiteral("smart_list")), 0);
    QCOMPARE(library.count(QStringLiteral("smart_list_folder")), 0);
    QCOMPARE(loaded.model.rowCount(), 6);
}

// The row is gone from the table while the tree still shows it. A DELETE that finds nothing
// succeeds in SQL, yet the model has to treat it as a failure, log it and leave its row in place.
void TestReadingListModelChanges::failedSmartListDeleteKeepsTheRow()
{
    ListLibrary library;
    const quint64 s = library.addSmartList(QStringLiteral("s"));
    LoadedModel loaded(library);
    QVERIFY(library.exec(QStringLiteral("DELETE FROM smart_list")));
    LogCapture capture;
    loaded.model.deleteItem(loaded.smartList(s));
    QVERIFY(loaded.log->take().isEmpty());
    QVERIFY(loaded.smartList(s).isValid());
    QCOMPARE(capture.linesContaining(QStringLiteral("Unable to remove a smart list:")).size(), 1);
}

// Moves go into a folder, between folders of the same kind and back to the top level, and each is
// sorted in by name at its target. The row numbers in the expectations follow from the moves
// before them.
void TestReadingListModelChanges::movesBetweenFolders()
{
    ListLibrary library;
    const quint64 a = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("A"));
    const quint64 b = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("B"));
    const quint64 x = library.addReadingList(QStringLiteral("x"));
    const quint64 sf = library.addListFolder(ListFolderKind::SmartList, QStringLiteral("SF"));
    const quint64 s = library.addSmartList(QStringLiteral("s"));
    LoadedModel loaded(library);
    // Rows: 5 SF, 6 s, 7 separator 3, 8 A, 9 B, 10 x.
    ListFolderItem *folderB = loaded.folderItem(ListFolderKind::ReadingList, b);
    QVERIFY(loaded.model.canMoveToFolder(loaded.list(x), loaded.folder(ListFolderKind::ReadingList, b)));
    QVERIFY(loaded.model.moveItem(loaded.item(loaded.list(x)), folderB));
    // x is reported at row 0 of B, then refreshed there. A follows into the same folder and sorts
    // before x, so it takes row 0 and x becomes row 1, from where it is moved back later.
    QCOMPARE(loaded.log->take(), QStringList({ "move top 10-10 to B 0", "changed B 0,0-0,0 []" }));
    QVERIFY(loaded.model.moveItem(loaded.item(loaded.folder(ListFolderKind::ReadingList, a)), folderB));
    QCOMPARE(loaded.log->take(), QStringList({ "move top 8-8 to B 0", "changed B 0,0-0,0 []" }));
    QVERIFY(loaded.model.moveItem(loaded.item(loaded.smartList(s)), loaded.folderItem(ListFolderKind::SmartList, sf)));
    QCOMPARE(loaded.log->take(), QStringList({ "move top 6-6 to SF 0", "changed SF 0,0-0,0 []" }));
    // Read from the text: folder A has parent 2, list x is in folder 2, and the smart list, with
    // the library's default query, is in smart-list folder 1.
    QCOMPARE(storedLists(library), QStringLiteral("f1A2;f2B-;g1SF-;r1x-02;s1sread:false1"));
    // And back to the top level.
    QVERIFY(loaded.model.canMoveToFolder(loaded.list(x), QModelIndex()));
    QVERIFY(loaded.model.moveItem(loaded.item(loaded.list(x)),
                                  loaded.model.folderItemFor(ListFolderKind::ReadingList, QModelIndex())));
    // The top level has shrunk to SF, the separator and B in rows 5 to 7, as the rest is inside
    // folders by now, so x goes to the end in row 8.
    QCOMPARE(loaded.log->take(), QStringList({ "move B 1-1 to top 8", "changed top 8,0-8,0 []" }));
    QCOMPARE(library.scalar(QStringLiteral("SELECT folder_id IS NULL FROM reading_list")).toInt(), 1);
    const QStringList shown = dumpListRows(loaded.model);
    loaded.model.setupReadingListsData(library.dataFolder());
    QCOMPARE(dumpListRows(loaded.model), shown);
}

// canMoveToFolder answers for an index before a move, moveItem does the move for an item. Both
// have to refuse by themselves, so the cases are put to each of them.
void TestReadingListModelChanges::refusedMoves()
{
    ListLibrary library;
    const quint64 a = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("A"));
    const quint64 a1 = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("A1"), a);
    const quint64 x = library.addReadingList(QStringLiteral("x"));
    const quint64 nested = library.addNestedList(QStringLiteral("n"), x, 0);
    const quint64 sf = library.addListFolder(ListFolderKind::SmartList, QStringLiteral("SF"));
    const quint64 s = library.addSmartList(QStringLiteral("s"));
    const quint64 label = library.addLabel(QStringLiteral("L"), Tessary::red);
    LoadedModel loaded(library);
    const QString before = storedLists(library);
    const QModelIndex folderA = loaded.folder(ListFolderKind::ReadingList, a);
    const QModelIndex folderA1 = loaded.folder(ListFolderKind::ReadingList, a1);
    const QModelIndex smartFolder = loaded.folder(ListFolderKind::SmartList, sf);
    // An invalid index stands for the top level; folderItemFor turns it into the item moveItem
    // needs, since moveItem refuses a null target rather than taking it for the top level.
    ListFolderItem *readingRoot = loaded.model.folderItemFor(ListFolderKind::ReadingList, QModelIndex());

    // A folder put into itself or into one of its own subfolders would cut its branch off from the
    // top level.
    QVERIFY(!loaded.model.canMoveToFolder(folderA, folderA)); // onto itself
    QVERIFY(!loaded.model.canMoveToFolder(folderA, folderA1)); // below itself
    QVERIFY(!loaded.model.canMoveToFolder(loaded.smartList(s), folderA)); // another kind
    QVERIFY(!loaded.model.canMoveToFolder(loaded.list(x), smartFolder));
    QVERIFY(!loaded.model.canMoveToFolder(loaded.list(x), QModelIndex())); // where it is
    QVERIFY(!loaded.model.canMoveToFolder(folderA1, folderA));
    QVERIFY(!loaded.model.canMoveToFolder(loaded.list(nested), folderA)); // nested lists go into no folder
    QVERIFY(!loaded.model.canMoveToFolder(loaded.label(label), QModelIndex()));
    QVERIFY(!loaded.model.canMoveToFolder(loaded.list(x), loaded.label(label)));
    // Two moves that are allowed, to show that the same rows are not refused whatever the target.
    // Asking changes nothing, which the comparison with the stored lists at the end confirms.
    QVERIFY(loaded.model.canMoveToFolder(folderA1, QModelIndex()));
    QVERIFY(loaded.model.canMoveToFolder(loaded.smartList(s), smartFolder));

    QVERIFY(!loaded.model.moveItem(loaded.item(folderA), loaded.folderItem(ListFolderKind::ReadingList, a)));
    QVERIFY(!loaded.model.moveItem(loaded.item(folderA), loaded.folderItem(ListFolderKind::ReadingList, a1)));
    QVERIFY(!loaded.model.moveItem(loaded.item(loaded.smartList(s)), loaded.folderItem(ListFolderKind::ReadingList, a)));
    // The list is at the top level already. This counts as refused, not as a move that succeeds
    // without effect.
    QVERIFY(!loaded.model.moveItem(loaded.item(loaded.list(x)), readingRoot));
    QVERIFY(!loaded.model.moveItem(loaded.item(loaded.list(nested)), loaded.folderItem(ListFolderKind::ReadingList, a)));
    QVERIFY(!loaded.model.moveItem(loaded.item(loaded.list(x)), nullptr));
    QVERIFY(loaded.log->take().isEmpty());
    QCOMPARE(storedLists(library), before);
}

// Each text is both the name of the test row and the value the test reads. A new one needs a
// branch with exactly the same text in the chain below, or its run makes no change at all.
void TestReadingListModelChanges::failedWritesLeaveTreeAndDatabase_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change : { "add reading list", "add reading list in folder", "add nested list",
                                "add smart list", "add list folder", "create label", "rename list",
                                "rename nested list", "rename label", "rename folder", "edit smart list",
                                "delete list", "delete nested list", "delete label", "delete smart list",
                                "delete folder", "move list", "move folder" })
        QTest::newRow(change) << QString::fromLatin1(change);
}

// A change has to reach the database before the tree: when the write fails, no signal may go out,
// not even one that is taken back afterwards, and no row, item or map entry may differ. Each kind
// of change gets a fresh library, so one failure cannot hide another.
void TestReadingListModelChanges::failedWritesLeaveTreeAndDatabase()
{
    QFETCH(QString, change);
    ListLibrary library;
    const quint64 f = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("F"));
    const quint64 g = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("G"));
    const quint64 list = library.addReadingList(QStringLiteral("list"));
    const quint64 nested = library.addNestedList(QStringLiteral("nested"), list, 0);
    // A second nested list, so that deleting the first one also has a neighbour to renumber;
    // neither half of that change may remain.
    library.addNestedList(QStringLiteral("second"), list, 1);
    const quint64 s = library.addSmartList(QStringLiteral("smart"));
    const quint64 label = library.addLabel(QStringLiteral("label"), Tessary::red);
    LoadedModel loaded(library);
    // Tree and tables are recorded before the lock is taken. Indexes and items may be fetched at
    // this point too, since a refused change must leave them valid.
    const QStringList treeBefore = dumpListRows(loaded.model);
    const QString databaseBefore = storedLists(library);
    const QModelIndex folderF = loaded.folder(ListFolderKind::ReadingList, f);
    ListFolderItem *folderG = loaded.folderItem(ListFolderKind::ReadingList, g);

    // Another program's write transaction holds the database past the busy time-out.
    QVERIFY(library.exec(QStringLiteral("BEGIN IMMEDIATE")));
    // The library's connection holds SQLite's write lock, so the model's writes wait for the 50 ms
    // set in initTestCase and then fail. Calls that return an index or a bool must report the
    // failure; the others are judged by the checks after the chain. QVERIFY expands to a single
    // statement and so fits between if and else without braces.
    if (change == QLatin1String("add reading list"))
        loaded.model.addReadingList(QStringLiteral("new"), QModelIndex());
    else if (change == QLatin1String("add reading list in folder"))
        loaded.model.addReadingList(QStringLiteral("new"), folderF);
    else if (change == QLatin1String("add nested list"))
        loaded.model.addReadingListAt(QStringLiteral("new"), loaded.list(list));
    else if (change == QLatin1String("add smart list"))
        QVERIFY(!loaded.model.addSmartList(QStringLiteral("new"), QStringLiteral("read:true"), QModelIndex()).isValid());
    else if (change == QLatin1String("add list folder"))
        QVERIFY(!loaded.model.addListFolder(ListFolderKind::ReadingList, folderF, QStringLiteral("new")).isValid());
    else if (change == QLatin1String("create label"))
        loaded.model.createLabel(QStringLiteral("new"), Tessary::red);
    else if (change == QLatin1String("rename list"))
        loaded.model.rename(loaded.list(list), QStringLiteral("z"));
    else if (change == QLatin1String("rename nested list"))
        loaded.model.rename(loaded.list(nested), QStringLiteral("z"));
    else if (change == QLatin1String("rename label"))
        loaded.model.rename(loaded.label(label), QStringLiteral("z"));
    else if (change == QLatin1String("rename folder"))
        loaded.model.rename(folderF, QStringLiteral("z"));
    else if (change == QLatin1String("edit smart list"))
        QVERIFY(!loaded.model.editSmartList(loaded.smartList(s), QStringLiteral("z"), QStringLiteral("read:true")));
    else if (change == QLatin1String("delete list"))
        loaded.model.deleteItem(loaded.list(list));
    else if (change == QLatin1String("delete nested list"))
        loaded.model.deleteItem(loaded.list(nested));
    else if (change == QLatin1String("delete label"))
        loaded.model.deleteItem(loaded.label(label));
    else if (change == QLatin1String("delete smart list"))
        loaded.model.deleteItem(loaded.smartList(s));
    else if (change == QLatin1String("delete folder"))
        loaded.model.deleteItem(folderF);
    else if (change == QLatin1String("move list"))
        QVERIFY(!loaded.model.moveItem(loaded.item(loaded.list(list)), folderG));
    else if (change == QLatin1String("move folder"))
        QVERIFY(!loaded.model.moveItem(loaded.item(folderF), folderG));
    // Gives up the lock. The transaction wrote nothing itself, so a difference found below comes
    // from the model.
    QVERIFY(library.exec(QStringLiteral("ROLLBACK")));

    QVERIFY(loaded.log->take().isEmpty());
    QCOMPARE(dumpListRows(loaded.model), treeBefore);
    QCOMPARE(storedLists(library), databaseBefore);
    // A failed insert yields no id. An add that filed its new list regardless would put it under
    // key 0, in the place of ROOT.
    QCOMPARE(loaded.model.readingListItemsById().value(0)->name(), QStringLiteral("ROOT"));
    QVERIFY(mapMatchesDatabase(loaded, library));
}

// The class with Q_OBJECT is declared in a .cpp file, so moc's output for it has to be included
// here, after the class, for the test to link.
QTEST_MAIN(TestReadingListModelChanges)
#include "tst_readinglistmodel_changes.moc"
