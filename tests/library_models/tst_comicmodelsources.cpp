// The comic model over a small library made here: what each source loads and
// in which order, and how a reload brings the shown rows up to date.

#include "comicmodellibrary.h"
#include "comicmodeltestsupport.h"
#include "modelsignallog.h"
#include "db/tst_dbhelper_fixture.h"
#include "models/comicitemaccessors.h"

#include "db/databaseconnection.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QPersistentModelIndex>
#include <QTest>

using namespace ComicModelTest;
using DBHelperTest::Library;

namespace {

// The fixture library. Folder "F": c1 (#1), c3 (#3), the placeholder "Four"
// (#4), c5 (#5) and extra.cbz (no number). Favorites: c5, c1. Reading: c3
// (opened last), c1; c5 is opened and read. Recent (one day): c5, c3. Label
// "L": c3, c1. Reading list "R": c1, the deleted comic d.cbz, "Four", c1
// again; its child list "R2": c5. Reading list "R3": c3. Smart list "Saga"
// (series saga: c1 and c3) and one whose query does not parse.
struct Fixture
{
    // Ids of the rows that buildFixture creates. They stay 0 until then, and a smart list whose
    // insert returns no value keeps 0 too.
    quint64 folder = 0;
    quint64 label = 0;
    quint64 readingList = 0;
    quint64 childList = 0;
    quint64 plainList = 0;
    quint64 smartList = 0;
    quint64 brokenSmartList = 0;
    // The comic_info id of c1, not its comic id. List entries and viewer reports refer to a comic
    // by this one.
    quint64 c1Info = 0;
};

// Fills the library in an order that matters: comics come before the lists that refer to them, and
// d.cbz is deleted only after its list entry exists. The ids returned are valid for this one
// library.
Fixture buildFixture(Library &library)
{
    Fixture f;
    QSqlDatabase &db = library.db();
    f.folder = library.addFolder(1, QStringLiteral("F"));
    const quint64 c1 = library.addComic(f.folder, "c1.cbz", 1, QStringLiteral("1"), QStringLiteral("Saga"));
    const quint64 c3 = library.addComic(f.folder, "c3.cbz", 3, QStringLiteral("3"), QStringLiteral("Saga"));
    const quint64 c5 = library.addComic(f.folder, "c5.cbz", 5, QStringLiteral("5"));
    library.addComic(f.folder, "extra.cbz", 6);
    const quint64 d = library.addComic(f.folder, "d.cbz", 7);
    // The placeholder carries number 4, so in the folder it has to sort between c3 and c5. Placing
    // it in the folder as well as in list "R" makes it show up as two kinds of row,
    // PlaceholderInFolder and PlaceholderInList.
    const quint64 four = library.addPlaceholder(QStringLiteral("Four"), QStringLiteral("k4"), QStringLiteral("4"));
    library.placeInFolder(four, f.folder);
    f.c1Info = library.comicInfoIdOf(c1);

    bool found = false;
    // The order given here, c5 before c1, is the order the favorites are expected to show. It is
    // the reverse of their numbers, so a load sorted by number would fail.
    DBHelper::insertComicsInFavorites({DBHelper::loadComic(c5, db, found), DBHelper::loadComic(c1, db, found)}, db);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Everything is first dated 30 days back (30 * 86400 = 2592000 seconds). This has to run
    // before the setInfo calls, because it would overwrite the newer dates that c3 and c5 get
    // there.
    library.exec(QStringLiteral("UPDATE comic_info SET added = %1").arg(now - 30 * 86400));
    // Sets columns of the comic_info row that belongs to a comic id. The assignments must have
    // their own markers filled in already, since a %1 or %2 left in them would take part in the
    // second substitution.
    const auto setInfo = [&](quint64 comicId, const QString &assignments) {
        library.exec(QStringLiteral("UPDATE comic_info SET %1 WHERE id = %2").arg(assignments).arg(library.comicInfoIdOf(comicId)));
    };
    // The opening times 300, 200 and 100 fix the reading order as c3, c1, c5, and read = 1 then
    // keeps c5 out. The added times, an hour and a minute back, put c3 and c5 inside a one day
    // window with c5 the newer.
    setInfo(c3, QStringLiteral("hasBeenOpened = 1, lastTimeOpened = 300, currentPage = 4, added = %1").arg(now - 3600));
    setInfo(c1, QStringLiteral("hasBeenOpened = 1, lastTimeOpened = 200, currentPage = 2"));
    setInfo(c5, QStringLiteral("hasBeenOpened = 1, read = 1, lastTimeOpened = 100, added = %1").arg(now - 60));

    f.label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::red, db);
    DBHelper::addEntries(labelEntryTable, f.label, {ComicId(c3), ComicId(c1)}, db);
    f.readingList = library.addReadingList(QStringLiteral("R"));
    f.childList = library.addReadingList(QStringLiteral("R2"), f.readingList);
    f.plainList = library.addReadingList(QStringLiteral("R3"));
    // c1 is entered twice on purpose. Its rows 0 and 3 let the tests check that two entries of one
    // comic stay distinct and that a change to the comic reaches both.
    DBHelper::addEntries(readingListEntryTable, f.readingList, {ComicId(c1), ComicId(d), PlaceholderId(four), ComicId(c1)}, db);
    DBHelper::addEntries(readingListEntryTable, f.childList, {ComicId(c5)}, db);
    DBHelper::addEntries(readingListEntryTable, f.plainList, {ComicId(c3)}, db);
    // The file of d.cbz left the library; its entry keeps what it was.
    library.exec(QStringLiteral("UPDATE reading_list_entry SET last_known_name = 'd.cbz', last_known_path = '/F/d.cbz' "
                                "WHERE comic_info_id = %1")
                         .arg(library.comicInfoIdOf(d)));
    // This must come after the update above, which finds the entry through d's comic id. The entry
    // refers to comic_info and not to comic, so it outlives the delete and shows as
    // DeletedComicInList.
    library.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(d));

    f.smartList = DBHelper::insertSmartList(QStringLiteral("Saga"), QStringLiteral("series:saga"), db).value_or(0);
    // The opening parenthesis is never closed, which is what makes this query fail to parse when
    // the list is loaded.
    f.brokenSmartList = DBHelper::insertSmartList(QStringLiteral("Broken"), QStringLiteral("(series:saga"), db).value_or(0);
    return f;
}

// Builds the expected rows for sources that show plain comics. Labels and reading lists give rows
// with other prefixes, such as "ComicInList:", and are written out in full instead.
QStringList comics(const QStringList &names)
{
    QStringList rows;
    for (const QString &name : names)
        rows.append(QStringLiteral("Comic:") + name);
    return rows;
}

// Runs the statements on the test's own connection, then lets it go again so
// that the model can open the library on this thread.
void edit(Library &library, const QStringList &statements)
{
    library.reopen();
    // The statements run in the given order on one connection. An insert that reads
    // last_insert_rowid() depends on both, as it needs the row of the statement just before it.
    for (const QString &statement : statements)
        QVERIFY2(library.exec(statement), qPrintable(statement));
    library.release();
}

// A subquery for the comic_info id of a file name. Qt Test calls a _data function before init()
// has built the library for its rows, so statements written there have to look ids up by name when
// they run. The comic must still be in the comic table at that moment.
const QString infoOf = QStringLiteral("(SELECT comicInfoId FROM comic WHERE fileName = '%1')");

} // namespace

// The private base provides m_library and m_fixture. Qt Test calls init() and cleanup() around
// each data row, so every row gets a newly built library and the edits of one row can't reach the
// next.
class TestComicModelSources : public QObject, private ComicModelTest::FixtureLibrary<Fixture>
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everySource_data();
    void everySource();
    void searchResultTakesItsList();
    void mergeReload_data();
    void mergeReload();
    void resettingSourcesReset_data();
    void resettingSourcesReset();
    void searchResultIgnoresReload();
    void recentRangeChange();
    void viewerReportUpdatesEveryRowOfTheComic();
    void unopenableLibraryGivesNoRows();
    void sharedNumbersReloadByOneInsert();
};

void TestComicModelSources::init()
{
    buildLibrary(buildFixture);
}

void TestComicModelSources::cleanup()
{
    dropLibrary();
}

// Names a source without its id, because the ids don't exist yet when the data rows are written.
// setUp and sourceIdOf turn a value into the loader call and the id once the fixture is there.
enum class Source { Folder, Favorites, Reading, Recent, Label, ReadingList, ChildList, PlainList, SmartList, BrokenSmartList };

namespace {

void setUp(ComicModel &model, Source source, const Fixture &f, const QString &path)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // source added without its loader call.
    switch (source) {
    case Source::Folder:
        return model.setupFolderModelData(f.folder, path);
    case Source::Favorites:
        return model.setupFavoritesModelData(path);
    case Source::Reading:
        return model.setupReadingModelData(path);
    case Source::Recent:
        return model.setupRecentModelData(path);
    case Source::Label:
        return model.setupLabelModelData(f.label, path);
    case Source::ReadingList:
        return model.setupReadingListModelData(f.readingList, path);
    case Source::ChildList:
        return model.setupReadingListModelData(f.childList, path);
    case Source::PlainList:
        return model.setupReadingListModelData(f.plainList, path);
    case Source::SmartList:
        return model.setupSmartListModelData(f.smartList, path);
    case Source::BrokenSmartList:
        return model.setupSmartListModelData(f.brokenSmartList, path);
    }
}

// The source id the model should report after setUp. Favorites, reading and recent have no id of
// their own and fall through to noSourceId.
quint64 sourceIdOf(Source source, const Fixture &f)
{
    switch (source) {
    case Source::Folder:
        return f.folder;
    case Source::Label:
        return f.label;
    case Source::ReadingList:
        return f.readingList;
    case Source::ChildList:
        return f.childList;
    case Source::PlainList:
        return f.plainList;
    case Source::SmartList:
        return f.smartList;
    case Source::BrokenSmartList:
        return f.brokenSmartList;
    default:
        return ComicModel::noSourceId;
    }
}

} // namespace

// Lets Source be a column type for QTest::addColumn and QFETCH. The macro has to stand in the
// global namespace, after the enum is complete.
Q_DECLARE_METATYPE(Source)

void TestComicModelSources::everySource_data()
{
    QTest::addColumn<Source>("source");
    // The mode is held as a plain number, so renumbering the model's enum makes these rows fail
    // even where the names still match.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("reorderable");
    QTest::addColumn<QStringList>("rows");
    // The folder is ordered by issue number, with the placeholder in its place as number 4. The
    // comic without a number comes last.
    QTest::newRow("folder") << Source::Folder << 0 << false
                            << QStringList{"Comic:c1.cbz", "Comic:c3.cbz", "PlaceholderInFolder:Four", "Comic:c5.cbz",
                                           "Comic:extra.cbz"};
    QTest::newRow("favorites") << Source::Favorites << 1 << true << comics({"c5.cbz", "c1.cbz"});
    QTest::newRow("reading") << Source::Reading << 2 << false << comics({"c3.cbz", "c1.cbz"});
    // c5 was added 60 seconds ago and c3 3600 seconds ago, so the newest comes first. c1 and
    // extra.cbz are 30 days old and fall outside the window.
    QTest::newRow("recent") << Source::Recent << 3 << false << comics({"c5.cbz", "c3.cbz"});
    QTest::newRow("label") << Source::Label << 4 << true << QStringList{"ComicInList:c3.cbz", "ComicInList:c1.cbz"};
    // The four entries of "R" come first, then the one of its child list "R2". A list shown
    // together with a child can't be reordered, while the child alone and a list without children
    // can.
    QTest::newRow("reading list with a child list")
            << Source::ReadingList << 5 << false
            << QStringList{"ComicInList:c1.cbz", "DeletedComicInList:d.cbz", "PlaceholderInList:Four",
                           "ComicInList:c1.cbz", "ComicInList:c5.cbz"};
    QTest::newRow("child list alone") << Source::ChildList << 5 << true << QStringList{"ComicInList:c5.cbz"};
    QTest::newRow("reading list without child lists") << Source::PlainList << 5 << true
                                                      << QStringList{"ComicInList:c3.cbz"};
    QTest::newRow("smart list") << Source::SmartList << 7 << false << comics({"c1.cbz", "c3.cbz"});
    // A query that does not parse still counts as a load: the model resets, takes the mode and the
    // source id, and has no rows.
    QTest::newRow("smart list whose query does not parse") << Source::BrokenSmartList << 7 << false << QStringList{};
}

void TestComicModelSources::everySource()
{
    QFETCH(Source, source);
    QFETCH(int, mode);
    QFETCH(bool, reorderable);
    QFETCH(QStringList, rows);
    ComicModel model;
    // Attached before the load, so it checks the model's signals and indexes while they change.
    // The QtTest mode turns what it finds into test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelSignalLog log(&model);
    setUp(model, source, m_fixture, m_library->dataFolder());
    // One reset and nothing else: a first load is not announced row by row. take() also empties
    // the log, so a later call gives only what came after it.
    QCOMPARE(log.take(), QStringList{"reset"});
    QCOMPARE(rowsOf(model), rows);
    QCOMPARE(int(model.mode()), mode);
    QCOMPARE(model.sourceId(), sourceIdOf(source, m_fixture));
    QCOMPARE(model.isReorderable(), reorderable);
    QCOMPARE(model.databasePath(), m_library->dataFolder());
    // An empty model reports no columns at all, not 21 columns without rows.
    QCOMPARE(model.columnCount(), rows.isEmpty() ? 0 : 21);
    // Every loader removes its connection again.
    QVERIFY(!QSqlDatabase::connectionNames().contains(
            databaseConnectionName(QDir::cleanPath(m_library->dbFile()))));
    // The entries of the two lists shown together keep their own list.
    if (source == Source::ReadingList) {
        QCOMPARE(model.data(model.index(0, 0), ComicModel::ListIdRole).toULongLong(), m_fixture.readingList);
        QCOMPARE(model.data(model.index(4, 0), ComicModel::ListIdRole).toULongLong(), m_fixture.childList);
        // Rows 0 and 3 are both c1, so only the list item id tells the two entries apart.
        QVERIFY(model.data(model.index(0, 0), ComicModel::ListItemIdRole)
                != model.data(model.index(3, 0), ComicModel::ListItemIdRole));
    }
}

void TestComicModelSources::searchResultTakesItsList()
{
    ComicModel model;
    // A label is loaded first so that the model holds a source id, a path and the reorderable
    // state, all of which the search result below has to replace.
    model.setupLabelModelData(m_fixture.label, m_library->dataFolder());
    QVERIFY(model.isReorderable());
    // The list is the receiver's to free; the sanitizer build sees a leak otherwise.
    auto *result = new QList<ComicItem>(model.items());
    // The copy holds c3 and c1, and dropping the first leaves c1. Its row still reads
    // "ComicInList:", since the kind belongs to the item and not to the model's mode.
    result->removeFirst();
    // The path is taken over as given and nothing is loaded from it: the row shows although no
    // library was made there.
    model.setModelData(result, QStringLiteral("/elsewhere"));
    QCOMPARE(rowsOf(model), QStringList{"ComicInList:c1.cbz"});
    QCOMPARE(model.mode(), ComicModel::SearchResult);
    QCOMPARE(model.sourceId(), ComicModel::noSourceId);
    QVERIFY(!model.isReorderable());
    QCOMPARE(model.databasePath(), QStringLiteral("/elsewhere"));
}

void TestComicModelSources::mergeReload_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QStringList>("statements");
    // Signals are written as the log prints them. "insert top 1-1" gives the first and last row,
    // and "changed top 1,0-1,0 []" gives row and column of both corners, then the roles. In Qt an
    // empty role list means that all roles may have changed.
    QTest::addColumn<QStringList>("expectedSignals");
    QTest::addColumn<QStringList>("rows");
    const QString folderOfF = QStringLiteral("(SELECT id FROM folder WHERE name = 'F')");
    // The added time for c2. It is later than that of c5, which lies a minute before its fixture
    // is built, so the recent list shows c2 first.
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
    // Two statements that belong together: the comic row takes the id of the comic_info row
    // inserted just before it. Anything put between them must not insert a row.
    const QStringList addC2{
            QStringLiteral("INSERT INTO comic_info (hash, number, numPages, added) VALUES ('%1', '2', 20, %2)")
                    .arg(DBHelperTest::hashFor(2), now),
            QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (%1, last_insert_rowid(), "
                           "'c2.cbz', '/F/c2.cbz')")
                    .arg(folderOfF)};
    const QStringList folderRows{"Comic:c1.cbz", "Comic:c3.cbz", "PlaceholderInFolder:Four", "Comic:c5.cbz",
                                 "Comic:extra.cbz"};

    // Reloading an unchanged library must be silent, so that views keep their state.
    QTest::newRow("folder: nothing changed") << Source::Folder << QStringList{} << QStringList{} << folderRows;
    // Number 2 sorts between c1 and c3, so one row is inserted at 1 and the others are left alone.
    QTest::newRow("folder: comic added in the middle")
            << Source::Folder << addC2 << QStringList{"insert top 1-1"}
            << QStringList{"Comic:c1.cbz", "Comic:c2.cbz", "Comic:c3.cbz", "PlaceholderInFolder:Four", "Comic:c5.cbz",
                           "Comic:extra.cbz"};
    QTest::newRow("folder: a field changed")
            << Source::Folder << QStringList{QStringLiteral("UPDATE comic_info SET rating = 5 WHERE id = ") + infoOf.arg("c3.cbz")}
            << QStringList{"changed top 1,0-1,0 []"} << folderRows;
    // The row is matched by what it stands for and not by its title, so a new title is a change of
    // row 2 and not a removal with an insertion.
    QTest::newRow("folder: a placeholder retitled")
            << Source::Folder << QStringList{QStringLiteral("UPDATE placeholder SET title = 'Four!'")}
            << QStringList{"changed top 2,0-2,0 []"}
            << QStringList{"Comic:c1.cbz", "Comic:c3.cbz", "PlaceholderInFolder:Four!", "Comic:c5.cbz", "Comic:extra.cbz"};
    QTest::newRow("folder: comic removed from the middle")
            << Source::Folder << QStringList{QStringLiteral("DELETE FROM comic WHERE fileName = 'c3.cbz'")}
            << QStringList{"remove top 1-1"}
            << QStringList{"Comic:c1.cbz", "PlaceholderInFolder:Four", "Comic:c5.cbz", "Comic:extra.cbz"};
    // Removals come before insertions, and positions count the rows as they are at that moment.
    // Without c1 the list starts with c3, and c2 then goes in at 0.
    QTest::newRow("folder: one removed and one added")
            << Source::Folder
            << QStringList{QStringLiteral("DELETE FROM comic WHERE fileName = 'c1.cbz'")} + addC2
            << QStringList{"remove top 0-0", "insert top 0-0"}
            << QStringList{"Comic:c2.cbz", "Comic:c3.cbz", "PlaceholderInFolder:Four", "Comic:c5.cbz", "Comic:extra.cbz"};
    // The rows leave from the last to the first, which keeps the positions of those still to go
    // valid. The placeholder is not in the comic table, so it needs its own delete.
    QTest::newRow("folder: every comic gone")
            << Source::Folder
            << QStringList{QStringLiteral("DELETE FROM comic WHERE parentId = ") + folderOfF,
                           QStringLiteral("DELETE FROM folder_placeholder")}
            << QStringList{"remove top 4-4", "remove top 3-3", "remove top 2-2", "remove top 1-1", "remove top 0-0"} << QStringList{};
    QTest::newRow("reading: a comic finished")
            << Source::Reading << QStringList{QStringLiteral("UPDATE comic_info SET read = 1 WHERE id = ") + infoOf.arg("c3.cbz")}
            << QStringList{"remove top 0-0"} << comics({"c1.cbz"});
    // Time 250 lies between c3 at 300 and c1 at 200, so the comic enters at row 1.
    QTest::newRow("reading: a comic opened")
            << Source::Reading
            << QStringList{QStringLiteral("UPDATE comic_info SET hasBeenOpened = 1, lastTimeOpened = 250 WHERE id = ")
                           + infoOf.arg("extra.cbz")}
            << QStringList{"insert top 1-1"} << comics({"c3.cbz", "extra.cbz", "c1.cbz"});
    // The page changes but lastTimeOpened does not, so c1 keeps its place and only reports a
    // change.
    QTest::newRow("reading: a page turned")
            << Source::Reading
            << QStringList{QStringLiteral("UPDATE comic_info SET currentPage = 9 WHERE id = ") + infoOf.arg("c1.cbz")}
            << QStringList{"changed top 1,0-1,0 []"} << comics({"c3.cbz", "c1.cbz"});
    QTest::newRow("reading: nothing changed") << Source::Reading << QStringList{} << QStringList{}
                                              << comics({"c3.cbz", "c1.cbz"});
    QTest::newRow("recent: comic added") << Source::Recent << addC2 << QStringList{"insert top 0-0"}
                                         << comics({"c2.cbz", "c5.cbz", "c3.cbz"});
    // The series is written in lower case here and as "Saga" in the fixture, and the query matches
    // both. c5 has the highest number of the three and comes last.
    QTest::newRow("smart list: a comic joins")
            << Source::SmartList
            << QStringList{QStringLiteral("UPDATE comic_info SET series = 'saga' WHERE id = ") + infoOf.arg("c5.cbz")}
            << QStringList{"insert top 2-2"} << comics({"c1.cbz", "c3.cbz", "c5.cbz"});
    QTest::newRow("smart list: a comic leaves")
            << Source::SmartList
            << QStringList{QStringLiteral("UPDATE comic_info SET series = NULL WHERE id = ") + infoOf.arg("c1.cbz")}
            << QStringList{"remove top 0-0"} << comics({"c3.cbz"});
    QTest::newRow("smart list: nothing changed") << Source::SmartList << QStringList{} << QStringList{}
                                                 << comics({"c1.cbz", "c3.cbz"});
}

void TestComicModelSources::mergeReload()
{
    QFETCH(Source, source);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, expectedSignals);
    QFETCH(QStringList, rows);
    ComicModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    setUp(model, source, m_fixture, m_library->dataFolder());
    const int modeBefore = model.mode();
    const quint64 sourceBefore = model.sourceId();

    // Each row's persistent index and the row it stood for.
    QList<QPersistentModelIndex> persistent;
    QList<ComicRowId> rowIds;
    for (int row = 0; row < model.rowCount(); ++row) {
        // Column 1 is used instead of 0, so that the check below also notices a persistent index
        // that lost its column.
        persistent.append(QPersistentModelIndex(model.index(row, 1)));
        rowIds.append(comicRowIdOf(model.items().at(row)));
    }

    edit(*m_library, statements);
    // Created after the first load and the edit, so it holds the signals of the reload alone.
    ModelSignalLog log(&model);
    model.reload();
    QCOMPARE(log.take(), expectedSignals);
    QCOMPARE(rowsOf(model), rows);
    QCOMPARE(model.columnCount(), rows.isEmpty() ? 0 : 21);
    QCOMPARE(int(model.mode()), modeBefore);
    QCOMPARE(model.sourceId(), sourceBefore);

    // Rows that stayed are still where their persistent indexes say, and
    // those of rows that left are gone.
    for (int i = 0; i < persistent.size(); ++i) {
        const QPersistentModelIndex &index = persistent.at(i);
        // Looks for the row's identity among the items shown now. This tells rows that stayed from
        // rows that left without relying on the expected rows of the data table.
        bool stillShown = false;
        for (const ComicItem &item : model.items())
            stillShown = stillShown || comicRowIdOf(item) == rowIds.at(i);
        QCOMPARE(index.isValid(), stillShown);
        if (stillShown) {
            // For the comic added in the middle, the index of c3 moves from row 1 to row 2, and
            // item 2 must then be c3.
            QCOMPARE(comicRowIdOf(model.items().at(index.row())), rowIds.at(i));
            QCOMPARE(index.column(), 1);
        }
    }
}

void TestComicModelSources::resettingSourcesReset_data()
{
    // Sources whose reload is a full reset instead of a merge. The same edit is made for all of
    // them, whether it touches their rows or not.
    QTest::addColumn<Source>("source");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    // The edit gives c3 the ordering 9, which puts it behind the two favorites already there.
    QTest::newRow("favorites") << Source::Favorites << comics({"c5.cbz", "c1.cbz"})
                               << comics({"c5.cbz", "c1.cbz", "c3.cbz"});
    // The edit does not touch the label, yet a reset is still expected. The reset depends on the
    // source and not on whether rows changed.
    QTest::newRow("label") << Source::Label << QStringList{"ComicInList:c3.cbz", "ComicInList:c1.cbz"}
                           << QStringList{"ComicInList:c3.cbz", "ComicInList:c1.cbz"};
    QTest::newRow("reading list") << Source::PlainList << QStringList{"ComicInList:c3.cbz"}
                                  << QStringList{"ComicInList:c3.cbz", "ComicInList:c1.cbz"};
}

void TestComicModelSources::resettingSourcesReset()
{
    QFETCH(Source, source);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    ComicModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    setUp(model, source, m_fixture, m_library->dataFolder());
    QCOMPARE(rowsOf(model), before);
    // Adds c3 to the favorites and c1 to "R3". Ids can be used directly here because init() has
    // built the fixture by now.
    edit(*m_library,
         {QStringLiteral("INSERT INTO comic_default_reading_list (comic_id, default_reading_list_id, ordering) "
                         "SELECT id, 1, 9 FROM comic WHERE fileName = 'c3.cbz'"),
          QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) VALUES (%1, 1, %2)")
                  .arg(m_fixture.plainList)
                  .arg(m_fixture.c1Info)});
    ModelSignalLog log(&model);
    model.reload();
    QCOMPARE(log.take(), QStringList{"reset"});
    QCOMPARE(rowsOf(model), after);
}

void TestComicModelSources::searchResultIgnoresReload()
{
    ComicModel model;
    model.setupFolderModelData(m_fixture.folder, m_library->dataFolder());
    // Shows c1 and c3 of the folder as a search result, the one case here in which reload() has
    // nothing to load again.
    showItems(model, model.items().mid(0, 2), m_library->dataFolder());
    const QVariant title = model.data(model.index(1, ComicModel::Title), Qt::DisplayRole);
    // Either statement would be visible after a real load: the first would take row 0 away and the
    // second would change the title of row 1.
    edit(*m_library, {QStringLiteral("DELETE FROM comic WHERE fileName = 'c1.cbz'"),
                      QStringLiteral("UPDATE comic_info SET title = 'Changed'")});
    ModelSignalLog log(&model);
    model.reload();
    QCOMPARE(log.take(), QStringList());
    QCOMPARE(rowsOf(model), comics({"c1.cbz", "c3.cbz"}));
    QCOMPARE(model.data(model.index(1, ComicModel::Title), Qt::DisplayRole), title);
    // Guards the comparison above, which would prove nothing if the title had been "Changed" from
    // the start.
    QVERIFY(title != QVariant(QStringLiteral("Changed")));
}

void TestComicModelSources::recentRangeChange()
{
    ComicModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupFolderModelData(m_fixture.folder, m_library->dataFolder());
    ModelSignalLog log(&model);
    // A new range alone loads nothing. It announces one role on column 0 for all five rows, and
    // the folder keeps its rows.
    model.setRecentRange(60);
    QCOMPARE(log.take(), QStringList{"changed top 0,0-4,0 [275]"});
    QCOMPARE(model.rowCount(), 5);

    // The recent list shown: the caller reloads after the change, which
    // merges in the comics of the wider window.
    model.setRecentRange(1);
    model.setupRecentModelData(m_library->dataFolder());
    QCOMPARE(rowsOf(model), comics({"c5.cbz", "c3.cbz"}));
    // Throws away the signals of the range change and the load, so that the next comparison sees
    // the second range change alone.
    log.take();
    model.setRecentRange(60);
    QCOMPARE(log.take(), QStringList{"changed top 0,0-1,0 [275]"});
    // c1 and extra.cbz are 30 days old, inside 60 days but not inside one. They are older than c5
    // and c3, so they go in at rows 2 and 3.
    model.reload();
    QCOMPARE(log.take(), (QStringList{"insert top 2-2", "insert top 3-3"}));
    QCOMPARE(rowsOf(model).size(), 4); // c1 and extra.cbz, added at the same time, in either order
}

void TestComicModelSources::viewerReportUpdatesEveryRowOfTheComic()
{
    ComicModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupReadingListModelData(m_fixture.readingList, m_library->dataFolder());
    // A copy, so the changes below stay out of the model until the report is handed over.
    ComicDB reported = *model.items().at(0).comicRecord();
    QCOMPARE(reported.info.id, m_fixture.c1Info);
    reported.info.read = true;
    reported.info.currentPage = 20;
    reported.info.hasBeenOpened = false; // the report opens it whatever it says
    reported.info.rating = 5; // not part of the reading state
    ModelSignalLog log(&model);
    // This overload finds rows by info.id and takes the reading state from the report, without
    // reading the library again.
    model.reload(reported);
    // Rows 0 and 3 are the two entries of c1 and are announced one by one. The other three rows
    // stay silent.
    QCOMPARE(log.take(), (QStringList{"changed top 0,8-0,11 [265,266,268]", "changed top 3,8-3,11 [265,266,268]"}));
    for (int row : {0, 3}) {
        QCOMPARE(model.data(model.index(row, 0), ComicModel::ReadColumnRole).toBool(), true);
        QCOMPARE(model.data(model.index(row, 0), ComicModel::CurrentPageRole).toInt(), 20);
        QCOMPARE(model.data(model.index(row, 0), ComicModel::HasBeenOpenedRole).toBool(), true);
        // The report said 5, but the rating the row was loaded with stays.
        QCOMPARE(model.data(model.index(row, 0), ComicModel::RatingRole).toInt(), 0);
    }
    QCOMPARE(model.data(model.index(4, 0), ComicModel::ReadColumnRole).toBool(), true); // c5 was read already
    QCOMPARE(model.data(model.index(4, 0), ComicModel::CurrentPageRole).toInt(), 1);
    // Nothing was written.
    m_library->reopen();
    // The row shows the comic as read while the library still says 0, so the update lives in the
    // model's memory only.
    QCOMPARE(m_library->scalar(QStringLiteral("SELECT read FROM comic_info WHERE id = %1").arg(m_fixture.c1Info)).toInt(), 0);
    m_library->release();
    // A comic no row shows changes nothing.
    reported.info.id = 999;
    model.reload(reported);
    QCOMPARE(log.take(), QStringList());
}

void TestComicModelSources::unopenableLibraryGivesNoRows()
{
    ComicModel model;
    // Loads five rows first, so that the failed load is seen to clear them and not just to leave
    // an empty model empty.
    model.setupFolderModelData(m_fixture.folder, m_library->dataFolder());
    QCOMPARE(model.rowCount(), 5);
    model.setupFolderModelData(m_fixture.folder, m_library->dataFolder() + QStringLiteral("/missing"));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    // An id no smart list has. As with the broken query there are no rows, but the mode is still
    // the one asked for.
    model.setupSmartListModelData(m_fixture.smartList + 100, m_library->dataFolder());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.mode(), ComicModel::SmartList);
}

void TestComicModelSources::sharedNumbersReloadByOneInsert()
{
    // Specials all numbered 0: the two loads must agree on their order, or
    // the merge takes rows out and puts them back.
    Library library;
    // Uses a library of its own, next to the one from init(), because it needs many comics that
    // share a number.
    const quint64 folder = library.addFolder(1, QStringLiteral("Specials"));
    // 7 and 40 have no common factor, so (i * 7) % 40 gives each of s0 to s39 once, in mixed
    // order: s0, s7, s14, and for i = 6, s2. Insertion order and name order therefore differ.
    for (int i = 0; i < 40; ++i)
        library.addComic(folder, QStringLiteral("s%1.cbz").arg((i * 7) % 40), i + 1, QStringLiteral("0"));
    library.release();
    ComicModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupFolderModelData(folder, library.dataFolder());
    library.reopen();
    library.addComic(folder, QStringLiteral("new.cbz"), 99, QStringLiteral("0"));
    library.release();
    ModelSignalLog log(&model);
    model.reload();
    // One insertion at the end shows that the 40 rows came back in the same order. "new.cbz" would
    // sort before "s0.cbz" by name, so names do not settle the ties.
    QCOMPARE(log.take(), QStringList{"insert top 40-40"});
}

QTEST_MAIN(TestComicModelSources)
#include "tst_comicmodelsources.moc"
