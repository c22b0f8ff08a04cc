/*
 * Checks how ReadingListModel answers drags dropped on its tree: comics, which it should pass on
 * as signals without touching its own rows, and list rows, which it should move in the tree and in
 * the database together. A test builds a DropFixture, which fills a ListLibrary, loads the model
 * from it and then starts watching the model's signals. Payloads come from comicDrag, dragOf or
 * hand-made bytes and go to canDropMimeData, dropMimeData or both. Results are read from the
 * return value, the signals and the stored rows, and accepted moves are compared again after a
 * reload.
 */
#include "listlibrary.h"
#include "modelsignallog.h"

#include "gui/widgets/comicmimedata.h"
#include "models/listrowmimedata.h"
#include "models/readinglistmodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDataStream>
#include <QMimeData>
#include <QtTest>

#include <memory>

namespace {

// Rows of the fixture:
//   0 Favorites, 1 Reading, 2 Recent, 3 separator, 4 label L, 5 separator,
//   6 smart folder SF, 7 smart list s, 8 separator,
//   9 folder A (A1, then list y), 10 folder B, 11 list P (n0, n1, n2), 12 list x.
struct DropFixture
{
    // The library has to be filled before setupReadingListsData, which loads the model from its
    // data folder. Adding, removing or renaming an entry shifts the row numbers that the data
    // tables and the expected signal strings rely on.
    DropFixture()
    {
        label = library.addLabel(QStringLiteral("L"), Tessary::red);
        smartFolder = library.addListFolder(ListFolderKind::SmartList, QStringLiteral("SF"));
        smartList = library.addSmartList(QStringLiteral("s"));
        folderA = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("A"));
        folderA1 = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("A1"), folderA);
        folderB = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("B"));
        listY = library.addReadingList(QStringLiteral("y"), folderA);
        listP = library.addReadingList(QStringLiteral("P"));
        listX = library.addReadingList(QStringLiteral("x"));
        // The last argument is the position among the siblings, stored in the ordering column. It
        // equals the digit in the name, which nestedListReorder uses to work out the stored values
        // of an unchanged list.
        n0 = library.addNestedList(QStringLiteral("n0"), listP, 0);
        n1 = library.addNestedList(QStringLiteral("n1"), listP, 1);
        n2 = library.addNestedList(QStringLiteral("n2"), listP, 2);
        model.setupReadingListsData(library.dataFolder());
        // In QtTest mode the tester turns a model inconsistency, such as a badly announced row
        // move, into a failure of the running test, even where that test has no check of its own
        // for it.
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Created after the load, so the signals of setupReadingListsData are not in the log and a
        // test sees just what its own drops caused.
        log = std::make_unique<ModelSignalLog>(&model);
    }

    // "top/11/0": the row path from the top level; "" the invalid index.
    QModelIndex at(const QString &path) const
    {
        // mid(1) drops the leading "top", so "top/11/0" asks for row 11 of the root and then row 0
        // of that, which is n0. Both "top" and "" end as the invalid index; the tables use "top"
        // together with a row number and "" with row -1 for the empty area.
        QModelIndex index;
        const QStringList rows = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &row : rows.mid(1))
            index = model.index(row.toInt(), 0, index);
        return index;
    }
    // Searches the whole tree and stops at the first exact match, so names in the fixture must
    // stay unique. An unknown name gives an invalid index, because value(0) on an empty list
    // returns a default one.
    QModelIndex byName(const QString &name) const
    {
        const QModelIndexList found = model.match(model.index(0, 0), Qt::DisplayRole, name, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    }
    // Produces the payload the model itself makes for a dragged row, so the drop tests also cover
    // the encoding side. The caller owns the result.
    std::unique_ptr<QMimeData> dragOf(const QString &name) const
    {
        return std::unique_ptr<QMimeData>(model.mimeData({ byName(name) }));
    }
    // Looks P up afresh on each call, since an index kept from before a move or a reload may no
    // longer be valid.
    QStringList nestedOrder() const
    {
        QStringList names;
        const QModelIndex parent = byName(QStringLiteral("P"));
        for (int row = 0; row < model.rowCount(parent); ++row)
            names << model.index(row, 0, parent).data().toString();
        return names;
    }

    // Members are destroyed in reverse order, so the log and the tester go before the model they
    // watch, and the model goes before the library. Keep this order when adding members.
    ListLibrary library;
    ReadingListModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<ModelSignalLog> log;
    quint64 label, smartFolder, smartList, folderA, folderA1, folderB, listY, listP, listX, n0, n1, n2;
};

// The two formats deliberately carry different comics: the ids are 41 and 42, the rows are comic
// 41 and placeholder 7. A test can therefore tell from the announced values which format a target
// has read. Either format can be left out to test a partial payload.
std::unique_ptr<QMimeData> comicDrag(bool withIds = true, bool withRows = true)
{
    auto data = std::make_unique<QMimeData>();
    if (withIds) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_6_4);
        // A 32-bit count followed by that many 64-bit ids, the layout QDataStream uses for a QList
        // of quint64. The fixed stream version keeps the bytes independent of the Qt release the
        // test runs with.
        stream << quint32(2) << quint64(41) << quint64(42);
        data->setData(comicIdsMimeType, bytes);
    }
    if (withRows)
        comicRowsToMimeData(data.get(), { ComicId(41), PlaceholderId(7) });
    return data;
}

// Records the model's three comic signals. The lambdas hold this object's address and stay
// connected as long as the model lives, so it must not be copied or moved, and must be declared
// after the fixture and in the same scope.
struct Announced
{
    explicit Announced(ReadingListModel &model)
    {
        QObject::connect(&model, &ReadingListModel::addComicsToFavorites, &model,
                         [this](const QList<qulonglong> &ids) { favorites << ids; });
        QObject::connect(&model, &ReadingListModel::addComicsToLabel, &model,
                         [this](const QList<ComicRowId> &rows, qulonglong id) { labels << std::pair(rows, id); });
        QObject::connect(&model, &ReadingListModel::addComicsToReadingList, &model,
                         [this](const QList<ComicRowId> &rows, qulonglong id) { lists << std::pair(rows, id); });
    }
    // Counts signals, not comics: one drop of two comics adds one.
    int count() const { return int(favorites.size() + labels.size() + lists.size()); }

    QList<QList<qulonglong>> favorites;
    QList<std::pair<QList<ComicRowId>, qulonglong>> labels;
    QList<std::pair<QList<ComicRowId>, qulonglong>> lists;
};

} // namespace

// Qt Test runs a slot once for each row of the function with the same name plus _data. The tests
// build their fixture inside the slot, so a drop in one row cannot affect the next.
class TestReadingListModelDrops : public QObject
{
    Q_OBJECT

private slots:
    void comicDropTargets_data();
    void comicDropTargets();
    void comicDropsAnnounce();
    void refusedComicDrops();
    void listRowDrops_data();
    void listRowDrops();
    void nestedListReorder_data();
    void nestedListReorder();
    void failedReorderLeavesTheOrder();
    void undecodableListRows();
};

// Here row names the target itself: row 4 under "top" is label L, row 1 under "top/9" is list y,
// and row 1 under "top/11" is n1. The last top-level row is 12, so 13 has no target.
void TestReadingListModelDrops::comicDropTargets_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("favorites") << 0 << "top" << true;
    QTest::newRow("reading") << 1 << "top" << false;
    QTest::newRow("recent") << 2 << "top" << false;
    QTest::newRow("separator") << 3 << "top" << false;
    QTest::newRow("label") << 4 << "top" << true;
    QTest::newRow("smart folder") << 6 << "top" << false;
    QTest::newRow("smart list") << 7 << "top" << false;
    QTest::newRow("reading folder") << 9 << "top" << false;
    QTest::newRow("list in a folder") << 1 << "top/9" << true;
    QTest::newRow("reading list") << 11 << "top" << true;
    QTest::newRow("nested list") << 1 << "top/11" << true;
    QTest::newRow("past the last row") << 13 << "top" << false;
    // For comics, canDropMimeData is expected to want a row number. dropMimeData also takes -1
    // with the target as parent, as comicDropsAnnounce does with this same Favorites row.
    QTest::newRow("onto a row, not between") << -1 << "top/0" << false;
}

void TestReadingListModelDrops::comicDropTargets()
{
    QFETCH(int, row);
    QFETCH(QString, parent);
    QFETCH(bool, accepted);
    DropFixture fixture;
    const std::unique_ptr<QMimeData> data = comicDrag();
    QCOMPARE(fixture.model.canDropMimeData(data.get(), Qt::CopyAction, row, 0, fixture.at(parent)), accepted);
    // Without the comic ids no row takes the drop.
    const std::unique_ptr<QMimeData> rowsOnly = comicDrag(false, true);
    QVERIFY(!fixture.model.canDropMimeData(rowsOnly.get(), Qt::CopyAction, row, 0, fixture.at(parent)));
}

// Uses both ways to address a target: row -1 with the target as parent, and a row number under the
// target's parent. Both must reach the same kind of signal.
void TestReadingListModelDrops::comicDropsAnnounce()
{
    DropFixture fixture;
    Announced announced(fixture.model);
    const std::unique_ptr<QMimeData> data = comicDrag();
    const QList<ComicRowId> rows({ ComicId(41), PlaceholderId(7) });

    QVERIFY(fixture.model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, fixture.at(QStringLiteral("top/0"))));
    // Favorites receives the plain ids, hence 41 and 42. The label and the lists below receive the
    // rows instead, where placeholder 7 stands in place of 42.
    QVERIFY(announced.favorites == QList<QList<qulonglong>>({ { 41, 42 } }));
    QVERIFY(fixture.model.dropMimeData(data.get(), Qt::CopyAction, 4, 0, QModelIndex()));
    QCOMPARE(announced.labels.size(), 1);
    QVERIFY(announced.labels.at(0).first == rows);
    QCOMPARE(announced.labels.at(0).second, qulonglong(fixture.label));
    QVERIFY(fixture.model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, fixture.byName(QStringLiteral("n1"))));
    QVERIFY(fixture.model.dropMimeData(data.get(), Qt::CopyAction, 1, 0, fixture.at(QStringLiteral("top/9"))));
    QCOMPARE(announced.lists.size(), 2);
    QVERIFY(announced.lists.at(0).first == rows);
    QCOMPARE(announced.lists.at(0).second, qulonglong(fixture.n1));
    QCOMPARE(announced.lists.at(1).second, qulonglong(fixture.listY));
    // One signal for Favorites, one for the label and two for the lists: four drops, four signals,
    // so no drop was announced twice or to a second target.
    QCOMPARE(announced.count(), 4);
    // Comic drops are only announced; the model's own rows must not move or change.
    QVERIFY(fixture.log->take().isEmpty());
}

void TestReadingListModelDrops::refusedComicDrops()
{
    DropFixture fixture;
    Announced announced(fixture.model);
    const std::unique_ptr<QMimeData> data = comicDrag();
    // The path doubles as the failure message, which shows which target wrongly took the drop.
    for (const char *refused : { "top/1", "top/2", "top/3", "top/7", "top/9", "top/6" })
        QVERIFY2(!fixture.model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, fixture.at(QLatin1String(refused))),
                 refused);
    QVERIFY(!fixture.model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    QVERIFY(!fixture.model.dropMimeData(data.get(), Qt::CopyAction, 40, 0, QModelIndex()));
    // Undecodable: truncated ids, or rows missing where rows are needed.
    QMimeData truncated;
    // The count promises two ids, sixteen bytes, but only four follow. Favorites would accept the
    // ids in full, so the refusal can come only from the decoding.
    truncated.setData(comicIdsMimeType, QByteArray::fromHex("00000002" "00000000"));
    QVERIFY(!fixture.model.dropMimeData(&truncated, Qt::CopyAction, -1, -1, fixture.at(QStringLiteral("top/0"))));
    const std::unique_ptr<QMimeData> idsOnly = comicDrag(true, false);
    QVERIFY(!fixture.model.dropMimeData(idsOnly.get(), Qt::CopyAction, -1, -1, fixture.at(QStringLiteral("top/4"))));
    QVERIFY(!fixture.model.dropMimeData(idsOnly.get(), Qt::CopyAction, -1, -1, fixture.at(QStringLiteral("top/11"))));
    QMimeData text;
    text.setText(QStringLiteral("41"));
    QVERIFY(!fixture.model.canDropMimeData(&text, Qt::CopyAction, 0, 0, QModelIndex()));
    QVERIFY(!fixture.model.dropMimeData(&text, Qt::CopyAction, 0, 0, QModelIndex()));
    // A null payload has to be answered with false, not dereferenced.
    QVERIFY(!fixture.model.canDropMimeData(nullptr, Qt::CopyAction, 0, 0, QModelIndex()));
    QCOMPARE(announced.count(), 0);
}

// The moves use the numbering of beginMoveRows: source parent, first and last row, then the
// destination parent and the row there before the move. "move top 12-12 to B 0" takes x out of row
// 12 and puts it first in B; a change of that same row follows.
void TestReadingListModelDrops::listRowDrops_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("moves"); // empty: refused
    QTest::newRow("folder onto itself") << "A" << -1 << "top/9" << QStringList();
    // A1 lies inside A, so accepting this would make the folder its own ancestor.
    QTest::newRow("folder onto its subfolder") << "A" << -1 << "top/9/0" << QStringList();
    QTest::newRow("folder between its own rows") << "A" << 1 << "top/9" << QStringList();
    QTest::newRow("smart list onto a reading-list folder") << "s" << -1 << "top/10" << QStringList();
    QTest::newRow("reading list onto a smart-list folder") << "x" << -1 << "top/6" << QStringList();
    // The empty area means the top level, where x already is. A drop that would change nothing is
    // refused.
    QTest::newRow("list onto the empty area where it is") << "x" << -1 << "" << QStringList();
    QTest::newRow("list between label rows") << "x" << 5 << "top" << QStringList();
    QTest::newRow("list onto a label") << "x" << -1 << "top/4" << QStringList();
    QTest::newRow("list onto a folder") << "x" << -1 << "top/10"
                                        << QStringList({ "move top 12-12 to B 0", "changed B 0,0-0,0 []" });
    // Row 2 of A is past its end: the row above the line (list y) decides.
    QTest::newRow("list below the last row of a folder")
            << "x" << 2 << "top/9" << QStringList({ "move top 12-12 to A 1", "changed A 1,0-1,0 []" });
    // A list cannot hold x here, so the folder of the target list is used. x lands at row 1, after
    // subfolder A1 and before y, although it was dropped on y: the drop picks the folder, not the
    // place within it.
    QTest::newRow("list onto a list of a folder")
            << "x" << -1 << "top/9/1" << QStringList({ "move top 12-12 to A 1", "changed A 1,0-1,0 []" });
    QTest::newRow("folder onto the empty area")
            << "A1" << -1 << "" << QStringList({ "move A 0-0 to top 10", "changed top 10,0-10,0 []" });
    // The line is above x, at row 12, yet y is expected at 13, after x. Again the drop position
    // decides only the parent.
    QTest::newRow("list between top-level rows")
            << "y" << 12 << "top" << QStringList({ "move A 1-1 to top 13", "changed top 13,0-13,0 []" });
    QTest::newRow("smart list onto a smart-list folder")
            << "s" << -1 << "top/6" << QStringList({ "move top 7-7 to SF 0", "changed SF 0,0-0,0 []" });
}

void TestReadingListModelDrops::listRowDrops()
{
    QFETCH(QString, dragged);
    QFETCH(int, row);
    QFETCH(QString, parent);
    QFETCH(QStringList, moves);
    DropFixture fixture;
    const std::unique_ptr<QMimeData> data = fixture.dragOf(dragged);
    QVERIFY(data);
    const QModelIndex parentIndex = fixture.at(parent);
    // One text for the parent folder of the lists, smart lists and folders. COALESCE is needed
    // because joining a NULL folder would make the whole entry NULL and hide the id; the prefixes
    // s and f keep equal ids of different tables apart.
    const QString databaseBefore = fixture.library.column(QStringLiteral(
            "SELECT id || COALESCE(folder_id, '-') FROM reading_list UNION ALL SELECT 's' || id || COALESCE(folder_id, "
            "'-') FROM smart_list UNION ALL SELECT 'f' || id || COALESCE(parent_id, '-') FROM reading_list_folder"))
                                           .join(QLatin1Char(';'));
    // Both calls must agree, so that a drop the view offers is not refused later, and the other
    // way round. The canDropMimeData call comes first because the drop changes the tree.
    QCOMPARE(fixture.model.canDropMimeData(data.get(), Qt::CopyAction, row, 0, parentIndex), !moves.isEmpty());
    QCOMPARE(fixture.model.dropMimeData(data.get(), Qt::CopyAction, row, 0, parentIndex), !moves.isEmpty());
    QCOMPARE(fixture.log->take(), moves);
    const QString databaseAfter = fixture.library.column(QStringLiteral(
            "SELECT id || COALESCE(folder_id, '-') FROM reading_list UNION ALL SELECT 's' || id || COALESCE(folder_id, "
            "'-') FROM smart_list UNION ALL SELECT 'f' || id || COALESCE(parent_id, '-') FROM reading_list_folder"))
                                          .join(QLatin1Char(';'));
    // Guards both directions: a refused drop must leave the stored parents as they were, and an
    // accepted one must reach the database, not just the tree.
    QCOMPARE(databaseAfter == databaseBefore, moves.isEmpty());
    if (!moves.isEmpty()) {
        // What the tree shows is what the database holds.
        const QStringList shown = dumpListRows(fixture.model);
        fixture.model.setupReadingListsData(fixture.library.dataFolder());
        QCOMPARE(dumpListRows(fixture.model), shown);
    }
}

// Destinations are row numbers before the move. Dropping on a sibling above inserts in front of
// it, so n1 on n0 goes to 0; dropping on one below inserts behind it, so n0 on n2 goes to 3, which
// is row 2 once n0 has left its old place.
void TestReadingListModelDrops::nestedListReorder_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("move"); // empty: refused
    QTest::addColumn<QStringList>("order");
    const QStringList unchanged({ "n0", "n1", "n2" });
    QTest::newRow("onto the sibling above") << "n1" << -1 << "top/11/0" << "move P 1-1 to P 0"
                                            << QStringList({ "n1", "n0", "n2" });
    QTest::newRow("onto the sibling below") << "n0" << -1 << "top/11/2" << "move P 0-0 to P 3"
                                            << QStringList({ "n1", "n2", "n0" });
    QTest::newRow("between rows") << "n2" << 1 << "top/11" << "move P 2-2 to P 1" << QStringList({ "n0", "n2", "n1" });
    QTest::newRow("below the last row") << "n0" << 3 << "top/11" << "move P 0-0 to P 3"
                                        << QStringList({ "n1", "n2", "n0" });
    QTest::newRow("onto itself") << "n0" << -1 << "top/11/0" << QString() << unchanged;
    // A nested list can be reordered within its parent but not leave it, so this row and the three
    // after it are refused.
    QTest::newRow("onto a list of another parent") << "n0" << -1 << "top/12" << QString() << unchanged;
    QTest::newRow("onto its parent") << "n0" << -1 << "top/11" << QString() << unchanged;
    QTest::newRow("onto a folder") << "n0" << -1 << "top/10" << QString() << unchanged;
    QTest::newRow("onto the empty area") << "n0" << -1 << "" << QString() << unchanged;
}

void TestReadingListModelDrops::nestedListReorder()
{
    QFETCH(QString, dragged);
    QFETCH(int, row);
    QFETCH(QString, parent);
    QFETCH(QString, move);
    QFETCH(QStringList, order);
    DropFixture fixture;
    const std::unique_ptr<QMimeData> data = fixture.dragOf(dragged);
    const QModelIndex parentIndex = fixture.at(parent);
    QCOMPARE(fixture.model.canDropMimeData(data.get(), Qt::CopyAction, row, 0, parentIndex), !move.isEmpty());
    QCOMPARE(fixture.model.dropMimeData(data.get(), Qt::CopyAction, row, 0, parentIndex), !move.isEmpty());
    // A reorder is expected to log one move and nothing else, unlike a move between folders, which
    // also logs a change.
    QCOMPARE(fixture.log->take(), move.isEmpty() ? QStringList() : QStringList({ move }));
    QCOMPARE(fixture.nestedOrder(), order);
    // Builds name plus ordering as the database should return it. An accepted move renumbers from
    // 0, so n1, n0, n2 becomes n10, n01, n22; a refused one keeps the numbers from the fixture,
    // which are the digits in the names.
    QStringList stored;
    for (int i = 0; i < order.size(); ++i)
        stored << order.at(i) + QString::number(move.isEmpty() ? order.at(i).mid(1).toInt() : i);
    QCOMPARE(fixture.library.column(QStringLiteral(
                     "SELECT name || ordering FROM reading_list WHERE parentId IS NOT NULL ORDER BY ordering")),
             stored);
    fixture.model.setupReadingListsData(fixture.library.dataFolder());
    QCOMPARE(fixture.nestedOrder(), order);
}

// Both drops here would succeed on a writable database: the same kinds of drop are accepted in the
// two table tests. The refusals therefore come from the failing write.
void TestReadingListModelDrops::failedReorderLeavesTheOrder()
{
    DropFixture fixture;
    const std::unique_ptr<QMimeData> data = fixture.dragOf(QStringLiteral("n2"));
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so the
    // model cannot store its change while this transaction is open.
    QVERIFY(fixture.library.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QVERIFY(!fixture.model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, fixture.byName(QStringLiteral("n0"))));
    const std::unique_ptr<QMimeData> folderDrag = fixture.dragOf(QStringLiteral("x"));
    QVERIFY(!fixture.model.dropMimeData(folderDrag.get(), Qt::CopyAction, -1, -1, fixture.at(QStringLiteral("top/10"))));
    QVERIFY(fixture.library.exec(QStringLiteral("ROLLBACK")));
    // An empty log means the model announced no move before the write had succeeded; otherwise
    // views would show an order the database does not have.
    QVERIFY(fixture.log->take().isEmpty());
    QCOMPARE(fixture.nestedOrder(), QStringList({ "n0", "n1", "n2" }));
    QCOMPARE(fixture.library.column(QStringLiteral(
                     "SELECT name || ordering FROM reading_list WHERE parentId IS NOT NULL ORDER BY ordering")),
             QStringList({ "n00", "n11", "n22" }));
    QVERIFY(fixture.byName(QStringLiteral("x")).parent() == QModelIndex());
}

void TestReadingListModelDrops::undecodableListRows()
{
    DropFixture fixture;
    // B accepts an ordinary reading list, as listRowDrops shows with x, so each refusal below is
    // due to the payload and not to the target.
    const QModelIndex folderB = fixture.at(QStringLiteral("top/10"));
    QMimeData truncated;
    truncated.setData(listRowMimeType, QByteArray::fromHex("00000002" "000000"));
    QVERIFY(!fixture.model.canDropMimeData(&truncated, Qt::CopyAction, -1, -1, folderB));
    QVERIFY(!fixture.model.dropMimeData(&truncated, Qt::CopyAction, -1, -1, folderB));
    // A row that is not in the model, and one that cannot be dragged anywhere.
    for (const ListRow &row : { ListRow { ReadingListModel::ReadingListType, 999 },
                                ListRow { ReadingListModel::SpecialListType, 1 } }) {
        // These payloads are well formed, so decoding gives no reason to refuse them; the model
        // has to judge the row they name.
        const std::unique_ptr<QMimeData> data(listRowToMimeData(row));
        QVERIFY(!fixture.model.canDropMimeData(data.get(), Qt::CopyAction, -1, -1, folderB));
        QVERIFY(!fixture.model.dropMimeData(data.get(), Qt::CopyAction, -1, -1, folderB));
    }
    QVERIFY(fixture.log->take().isEmpty());
}

// The test class is defined in this source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestReadingListModelDrops)
#include "tst_readinglistmodel_drops.moc"
