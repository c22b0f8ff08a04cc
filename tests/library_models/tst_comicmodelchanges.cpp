// The comic model's changes on a small library made here: what each writes
// (checked with SQL), the model signals it emits, what it returns, and that a
// write another program blocks leaves the library and the rows as they were.

#include "comicchangesfixture.h"
#include "modelsignallog.h"

#include "db/databasebusytimeout.h"
#include "models/comicitemaccessors.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace ComicChangesTest;

namespace {

// Names the setup call that fills the model. The same operation can act differently by source, for
// example by removing rows only where the affected list is the one shown.
enum class Source { Folder, Favorites, Reading, Label, ReadingList };
enum class Op {
    Read,
    Unread,
    Opened,
    Type,
    Rating,
    ResetRating,
    Number,
    DeleteMetadata,
    AddFavorites,
    RemoveFavorites,
    RemoveReading,
    RemoveFromList,
    RemovePlaceholders,
    AddToLabel,
};

// The switch has no default, so a compiler can warn when a new source is added without its setup
// call.
void setUp(ComicModel &model, Source source, const Fixture &f, const QString &path)
{
    switch (source) {
    case Source::Folder:
        return model.setupFolderModelData(f.folder, path);
    case Source::Favorites:
        return model.setupFavoritesModelData(path);
    case Source::Reading:
        return model.setupReadingModelData(path);
    case Source::Label:
        return model.setupLabelModelData(f.label, path);
    case Source::ReadingList:
        return model.setupReadingListModelData(f.readingList, path);
    }
}

// Returns a subquery in parentheses, ready to follow "id = " in the statements below. The file
// name is pasted in as it is, so it must not contain a quote.
QString comicInfo(const char *fileName)
{
    return QStringLiteral("(SELECT comicInfoId FROM comic WHERE fileName = '%1')").arg(QLatin1String(fileName));
}
// read, currentPage, hasBeenOpened, lastTimeOpened of a comic_info row.
QString stateOf(const QString &infoId)
{
    // In SQL, joining text with a null gives null, so the time goes through ifnull; otherwise a
    // comic never opened would lose the other three values too. A result reads like 0,2,1,200.
    return QStringLiteral("SELECT read || ',' || currentPage || ',' || hasBeenOpened || ',' || "
                          "ifnull(lastTimeOpened, 'null') FROM comic_info WHERE id = ") + infoId;
}
// A column name cannot be bound as a parameter and is therefore pasted in. A null is returned as
// the text null, which keeps it apart from an empty value.
QString columnOf(const char *column, const QString &infoId)
{
    return QStringLiteral("SELECT ifnull(%1, 'null') FROM comic_info WHERE id = ").arg(QLatin1String(column)) + infoId;
}
// The deleted comic is found through its list entry, since its info record is no longer reached
// through a row of the comic table.
const QString deletedInfo = QStringLiteral("(SELECT comic_info_id FROM reading_list_entry WHERE last_known_name = 'd.cbz')");
// The inner query sorts before the names are joined. Over no rows group_concat gives null, which
// ifnull turns into empty text.
const QString favorites = QStringLiteral("SELECT ifnull(group_concat(name), '') FROM (SELECT c.fileName name FROM "
                                         "comic_default_reading_list cl JOIN comic c ON c.id = cl.comic_id WHERE "
                                         "cl.default_reading_list_id = 1 ORDER BY cl.ordering)");
// Names each entry by the comic's file, else by the placeholder's title, else by the last known
// name. The table of lists is derived from the entry table by cutting the six characters of
// _entry: label_entry gives label, reading_list_entry gives reading_list.
QString entriesOf(const char *table, const char *column, const char *list)
{
    return QStringLiteral("SELECT ifnull(group_concat(name), '') FROM (SELECT ifnull(c.fileName, ifnull(p.title, "
                          "e.last_known_name)) name FROM %1 e JOIN %2 l ON l.id = e.%3 LEFT JOIN comic c ON "
                          "c.comicInfoId = e.comic_info_id LEFT JOIN placeholder p ON p.id = e.placeholder_id "
                          "WHERE l.name = '%4' ORDER BY e.ordering, e.id)")
            .arg(QLatin1String(table), QLatin1String(table).chopped(6), QLatin1String(column), QLatin1String(list));
}
const QString placeholders = QStringLiteral("SELECT group_concat(title) FROM (SELECT title FROM placeholder ORDER BY id)");
// Covers the placeholders of all folders, not just the one shown, so an empty result means that no
// folder holds one.
const QString folderPlaceholders =
        QStringLiteral("SELECT ifnull(group_concat(title), '') FROM (SELECT p.title FROM folder_placeholder fp JOIN "
                       "placeholder p ON p.id = fp.placeholder_id ORDER BY p.id)");

// Runs the operation over the rows of the shown source; the read marks for
// Read, Unread and Opened, else nothing.
QList<Tessary::TessaryComicReadStatus> run(ComicModel &model, Op op, const QList<int> &rows, const Fixture &f)
{
    // The indexes keep the order of the given rows. Numbering depends on it, and removals are
    // given unsorted rows on purpose.
    QModelIndexList indexes;
    for (int row : rows)
        indexes.append(model.index(row, 0));
    switch (op) {
    case Op::Read:
        return model.setComicsRead(indexes, Tessary::Read);
    case Op::Unread:
        return model.setComicsRead(indexes, Tessary::Unread);
    case Op::Opened:
        return model.setComicsRead(indexes, Tessary::Opened);
    case Op::Type:
        model.setComicsType(indexes, Tessary::FileType::Manga);
        break;
    case Op::Rating:
        // The rating calls take one index, so the list of rows must not be empty for them.
        model.updateRating(4, indexes.first());
        break;
    case Op::ResetRating:
        model.resetComicRating(indexes.first());
        break;
    case Op::Number:
        // The returned row id is dropped here; numberingReturnsFirstRowAndSkipsRepeats checks it.
        model.assignNumbering(indexes, 5);
        break;
    case Op::DeleteMetadata:
        model.deleteMetadataFromComics(indexes);
        break;
    case Op::AddFavorites:
        model.addComicsToFavorites(indexes);
        break;
    case Op::RemoveFavorites:
        model.deleteComicsFromFavorites(indexes);
        break;
    case Op::RemoveReading:
        model.deleteComicsFromReading(indexes);
        break;
    case Op::RemoveFromList:
        model.deleteComicsFromCurrentList(indexes);
        break;
    case Op::RemovePlaceholders:
        model.deletePlaceholders(indexes);
        break;
    case Op::AddToLabel:
        model.addComicsToLabel(indexes, f.label);
        break;
    }
    return {};
}

// Both places marked %1 take the same row: arg(3) gives "changed top 3,8-3,11 [265,266,268]". A
// change of the read mark is expected to touch these columns and roles and no wider range.
const QString readMarks = QStringLiteral("changed top %1,8-%1,11 [265,266,268]");

} // namespace

// Lets the enum travel through the test data columns. The macro has to stand at global scope,
// after the enum is defined.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Op)

class TestComicModelChanges : public QObject, private ComicModelTest::FixtureLibrary<Fixture>
{
    Q_OBJECT

private slots:
    // The blocked writes fail the same way after 50 ms as after the
    // programs' two seconds; waiting those out row by row only costs time.
    void initTestCase() { DatabaseBusyTimeout::setForTesting(50); }
    void init();
    void cleanup();
    void operations_data();
    void operations();
    void blockedWrites_data();
    void blockedWrites();
    void readMarksInMemory();
    void numberingReturnsFirstRowAndSkipsRepeats();
    void coverNotifications();
    void lookups();
    void deletionTransaction();
    void deletionTransactionCommitFails();
    void deletionByIdAcrossAReload();
};

// Qt Test runs this before each test function and each data row, so an operation that writes
// starts from a fresh library and the rows do not depend on their order.
void TestComicModelChanges::init()
{
    buildLibrary(buildFixture);
}

// Runs after a failed test as well, so the next data row does not meet a leftover library.
void TestComicModelChanges::cleanup()
{
    dropLibrary();
}

void TestComicModelChanges::operations_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("signalsEmitted");
    // "statement => value" after the operation.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("rowsAfter"); // empty: unchanged
    QTest::addColumn<int>("favoritesSignals");
    QTest::addColumn<int>("emptySignals");

    // The rows the folder shows, in order. The placeholder case below takes its first three as the
    // rows expected to remain.
    const QStringList folder{"Comic:c1.cbz", "Comic:c3.cbz", "Comic:one.cbz", "PlaceholderInFolder:Five",
                             "PlaceholderInFolder:Bare"};
    // The test splits the text at the first arrow, so a statement must not contain one itself.
    const auto is = [](const QString &statement, const QString &value) { return statement + " => " + value; };

    // Only the read flag changes: the state goes from 0,2,1,200 to 1,2,1,200, so the page reached
    // and the time of the last opening survive.
    QTest::newRow("read a comic") << Source::Folder << Op::Read << QList<int>{0} << QStringList{readMarks.arg(0)}
                                  << QStringList{is(stateOf(comicInfo("c1.cbz")), "1,2,1,200")} << QStringList{} << 0 << 0;
    // Unread goes further than clearing the flag: the page returns to 1, the opened mark to 0 and
    // the time to null.
    QTest::newRow("unread a comic") << Source::Folder << Op::Unread << QList<int>{1} << QStringList{readMarks.arg(1)}
                                    << QStringList{is(stateOf(comicInfo("c3.cbz")), "0,1,0,null")} << QStringList{}
                                    << 0 << 0;
    // Writing the whole record would mark it read again at its last page.
    QTest::newRow("unread a one-page comic")
            << Source::Folder << Op::Unread << QList<int>{2} << QStringList{readMarks.arg(2)}
            << QStringList{is(stateOf(comicInfo("one.cbz")), "0,1,0,null")} << QStringList{} << 0 << 0;
    // Opened is accepted as a value but changes nothing: c1 keeps 0,2,1,200 and no signal is sent.
    QTest::newRow("opened writes nothing") << Source::Folder << Op::Opened << QList<int>{0, 1} << QStringList{}
                                           << QStringList{is(stateOf(comicInfo("c1.cbz")), "0,2,1,200")}
                                           << QStringList{} << 0 << 0;
    // A deleted comic still has its info record, so it can be marked like one that has its file.
    QTest::newRow("read a deleted comic") << Source::ReadingList << Op::Read << QList<int>{1}
                                          << QStringList{readMarks.arg(1)}
                                          << QStringList{is(stateOf(deletedInfo), "1,1,0,null")} << QStringList{} << 0
                                          << 0;
    QTest::newRow("unread a deleted comic") << Source::ReadingList << Op::Unread << QList<int>{1}
                                            << QStringList{readMarks.arg(1)}
                                            << QStringList{is(stateOf(deletedInfo), "0,1,0,null")} << QStringList{}
                                            << 0 << 0;
    // A placeholder has no reading state, so the selection comes down to nothing: no signal and no
    // write.
    QTest::newRow("read a placeholder") << Source::ReadingList << Op::Read << QList<int>{2} << QStringList{}
                                        << QStringList{} << QStringList{} << 0 << 0;
    // Rows 0 and 3 show the same comic. Marking row 3 writes one record but must refresh both
    // rows.
    QTest::newRow("read a comic listed twice")
            << Source::ReadingList << Op::Read << QList<int>{3} << QStringList{readMarks.arg(0), readMarks.arg(3)}
            << QStringList{is(stateOf(comicInfo("c1.cbz")), "1,2,1,200")} << QStringList{} << 0 << 0;
    // Row 3 is a placeholder, which has no type to set; it is skipped, and the signal covers row 0
    // alone.
    QTest::newRow("type") << Source::Folder << Op::Type << QList<int>{0, 3} << QStringList{"changed top 0,14-0,14 [273]"}
                          << QStringList{is(columnOf("type", comicInfo("c1.cbz")),
                                            QString::number(int(Tessary::FileType::Manga)))}
                          << QStringList{} << 0 << 0;
    // The rating refreshes the full row, columns 0 to 20, with no roles named. The second
    // statement makes sure that the reading state is not written along with it.
    QTest::newRow("rating") << Source::Folder << Op::Rating << QList<int>{0} << QStringList{"changed top 0,0-0,20 []"}
                            << QStringList{is(columnOf("rating", comicInfo("c1.cbz")), "4"),
                                           is(stateOf(comicInfo("c1.cbz")), "0,2,1,200")}
                            << QStringList{} << 0 << 0;
    // A reset stores 0 and not null.
    QTest::newRow("reset rating") << Source::Folder << Op::ResetRating << QList<int>{1}
                                  << QStringList{"changed top 1,0-1,20 []"}
                                  << QStringList{is(columnOf("rating", comicInfo("c3.cbz")), "0")} << QStringList{} << 0
                                  << 0;
    // Row 3 repeats the comic of row 0 and uses up no number, so the deleted comic at row 1 gets 6
    // and the placeholder at row 2 gets 7. Nine was not selected and keeps its own 9.
    QTest::newRow("numbering from 5, one comic twice")
            << Source::ReadingList << Op::Number << QList<int>{0, 3, 1, 2} << QStringList{}
            << QStringList{is(columnOf("number", comicInfo("c1.cbz")), "5"), is(columnOf("edited", comicInfo("c1.cbz")), "1"),
                           is(columnOf("number", deletedInfo), "6"),
                           is("SELECT number FROM placeholder WHERE title = 'Five'", "7"),
                           is("SELECT number FROM placeholder WHERE title = 'Nine'", "9")}
            << QStringList{} << 0 << 0;
    // Row 1 of the label is c1. The series of c3 is checked too, so that a deletion reaching
    // beyond the selection is caught.
    QTest::newRow("delete metadata") << Source::Label << Op::DeleteMetadata << QList<int>{1} << QStringList{"reset"}
                                     << QStringList{is(columnOf("number", comicInfo("c1.cbz")), "null"),
                                                    is(columnOf("series", comicInfo("c1.cbz")), "null"),
                                                    is(columnOf("series", comicInfo("c3.cbz")), "Saga")}
                                     << QStringList{} << 0 << 0;
    // The comic one.cbz goes to the end of the list and the placeholder in row 3 is left out. The
    // folder's rows stay as they are, so favoritesChanged is the one signal expected.
    QTest::newRow("add to favourites") << Source::Folder << Op::AddFavorites << QList<int>{2, 3} << QStringList{}
                                       << QStringList{is(favorites, "c3.cbz,c1.cbz,one.cbz")} << QStringList{} << 1
                                       << 0;
    QTest::newRow("remove from favourites, shown") << Source::Favorites << Op::RemoveFavorites << QList<int>{0}
                                                   << QStringList{"remove top 0-0"}
                                                   << QStringList{is(favorites, "c1.cbz")}
                                                   << QStringList{"Comic:c1.cbz"} << 1 << 0;
    // The comic leaves Favorites while a folder is shown, so no row goes, yet favoritesChanged
    // still reports the change.
    QTest::newRow("remove from favourites, not shown") << Source::Folder << Op::RemoveFavorites << QList<int>{0}
                                                       << QStringList{} << QStringList{is(favorites, "c3.cbz")}
                                                       << QStringList{} << 1 << 0;
    // Neighbouring rows are taken out as one range although they were given as 1, 0. An empty
    // rowsAfter here really means no rows, which the expected isEmpty signal tells the test.
    QTest::newRow("remove the last favourites") << Source::Favorites << Op::RemoveFavorites << QList<int>{1, 0}
                                                << QStringList{"remove top 0-1"} << QStringList{is(favorites, "")}
                                                << QStringList{} << 1 << 1;
    // The opened mark goes but the time 300 stays, whereas marking the same comic unread would
    // clear the time as well.
    QTest::newRow("remove from Reading") << Source::Reading << Op::RemoveReading << QList<int>{0}
                                         << QStringList{"remove top 0-0"}
                                         << QStringList{is(stateOf(comicInfo("c3.cbz")), "0,0,0,300")}
                                         << QStringList{"Comic:c1.cbz"} << 0 << 0;
    // Separate rows go from the highest down, so that removing one does not shift those still to
    // go. Row 5 belongs to the child list R2 and must be deleted there, while P, which holds the
    // same comics, stays whole.
    QTest::newRow("entries of a list shown with its child list")
            << Source::ReadingList << Op::RemoveFromList << QList<int>{5, 1, 3} << QStringList{"remove top 5-5", "remove top 3-3", "remove top 1-1"}
            << QStringList{is(entriesOf("reading_list_entry", "reading_list_id", "R"), "c1.cbz,Five,Nine"),
                           is(entriesOf("reading_list_entry", "reading_list_id", "R2"), ""),
                           is(entriesOf("reading_list_entry", "reading_list_id", "P"), "c1.cbz,c3.cbz,one.cbz")}
            << QStringList{"ComicInList:c1.cbz", "PlaceholderInList:Five", "PlaceholderInList:Nine"} << 0 << 0;
    QTest::newRow("every entry of a label") << Source::Label << Op::RemoveFromList << QList<int>{0, 1}
                                            << QStringList{"remove top 0-1"}
                                            << QStringList{is(entriesOf("label_entry", "label_id", "L"), "")}
                                            << QStringList{} << 0 << 1;
    // Five is still used by the folder and stays with its cover k5. Nine has no other user, so its
    // record and its cover file k9 go with the entry.
    QTest::newRow("orphan placeholders go with their covers")
            << Source::ReadingList << Op::RemoveFromList << QList<int>{2, 4} << QStringList{"remove top 4-4", "remove top 2-2"}
            << QStringList{is(placeholders, "Five,Bare"), is("cover k5", "exists"), is("cover k9", "gone")}
            << QStringList{"ComicInList:c1.cbz", "DeletedComicInList:d.cbz", "ComicInList:c1.cbz", "ComicInList:c3.cbz"}
            << 0 << 0;
    // The comic in row 0 is ignored and rows 4 and 3 become one range. Bare is used nowhere else
    // and is deleted, while Five lives on in the reading list.
    QTest::newRow("folder placeholders") << Source::Folder << Op::RemovePlaceholders << QList<int>{0, 4, 3}
                                         << QStringList{"remove top 3-4"}
                                         << QStringList{is(folderPlaceholders, ""), is(placeholders, "Five,Nine"),
                                                        is("cover k5", "exists")}
                                         << folder.mid(0, 3) << 0 << 0;
    // The comic at row 5 is already in the label and is not added again; the two placeholders are
    // appended in the order selected.
    QTest::newRow("add to a label") << Source::ReadingList << Op::AddToLabel << QList<int>{2, 4, 5} << QStringList{}
                                    << QStringList{is(entriesOf("label_entry", "label_id", "L"), "c3.cbz,c1.cbz,Five,Nine")}
                                    << QStringList{} << 0 << 0;
}

// Each data row passes through the same steps: run the operation, compare signals, rows and
// returned marks, then look into the database and the cover folder.
void TestComicModelChanges::operations()
{
    QFETCH(Source, source);
    QFETCH(Op, op);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, signalsEmitted);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, rowsAfter);
    QFETCH(int, favoritesSignals);
    QFETCH(int, emptySignals);

    ComicModel model;
    setUp(model, source, m_fixture, m_library->dataFolder());
    // Taken before the operation, as the expected rows for the cases that leave them unchanged.
    const QStringList rowsBefore = rowsOf(model);
    // The tester checks the model's consistency at each signal and reports a breach as a test
    // failure. It and the spies are attached after the setup, so that loading the rows is not
    // recorded.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelSignalLog log(&model);
    QSignalSpy favoritesSpy(&model, &ComicModel::favoritesChanged);
    QSignalSpy emptySpy(&model, &ComicModel::isEmpty);

    const QList<Tessary::TessaryComicReadStatus> marks = run(model, op, rows, m_fixture);

    QCOMPARE(log.take(), signalsEmitted);
    // An empty rowsAfter has two meanings: unchanged rows, or none left when the case also expects
    // isEmpty.
    QCOMPARE(rowsOf(model), rowsAfter.isEmpty() && emptySignals == 0 ? rowsBefore : rowsAfter);
    QCOMPARE(favoritesSpy.size(), favoritesSignals);
    QCOMPARE(emptySpy.size(), emptySignals);
    // The returned marks cover the whole list and not just the selected rows, so they must equal
    // what the model reports on its own.
    if (op == Op::Read || op == Op::Unread || op == Op::Opened)
        QCOMPARE(marks, model.getReadList());

    // The values are read back from the library after the operation, so a change made only in the
    // model's rows would fail here.
    m_library->reopen();
    for (const QString &check : stored) {
        const QString statement = check.section(QStringLiteral(" => "), 0, 0);
        const QString expected = check.section(QStringLiteral(" => "), 1);
        // These entries are not SQL: the text after the six characters of "cover " is a cover key,
        // and the check looks for its file on disk.
        if (statement.startsWith(QStringLiteral("cover "))) {
            const bool exists = QFile::exists(placeholderCoverPath(m_library->dataFolder(), statement.mid(6)));
            QCOMPARE(exists ? QStringLiteral("exists") : QStringLiteral("gone"), expected);
            continue;
        }
        QCOMPARE(m_library->scalar(statement).toString(), expected);
    }
}

// The expected signals are those of the reload after the failed write and not of the operation
// itself.
void TestComicModelChanges::blockedWrites_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("signalsEmitted");

    // A folder reloads by merging (nothing differs, so nothing is emitted);
    // Favorites, labels and reading lists reload by a reset.
    QTest::newRow("read") << Source::Folder << Op::Read << QList<int>{0, 1} << QStringList{};
    QTest::newRow("unread") << Source::ReadingList << Op::Unread << QList<int>{0, 1} << QStringList{"reset"};
    QTest::newRow("type") << Source::Folder << Op::Type << QList<int>{0} << QStringList{};
    QTest::newRow("rating") << Source::Label << Op::Rating << QList<int>{0} << QStringList{"reset"};
    QTest::newRow("numbering") << Source::ReadingList << Op::Number << QList<int>{0, 2} << QStringList{"reset"};
    QTest::newRow("delete metadata") << Source::Folder << Op::DeleteMetadata << QList<int>{0} << QStringList{};
    QTest::newRow("add to favourites") << Source::Folder << Op::AddFavorites << QList<int>{2} << QStringList{};
    QTest::newRow("remove from favourites") << Source::Favorites << Op::RemoveFavorites << QList<int>{0}
                                            << QStringList{"reset"};
    // Reading, unlike Favorites above, is expected to come back without a reset.
    QTest::newRow("remove from Reading") << Source::Reading << Op::RemoveReading << QList<int>{0} << QStringList{};
    QTest::newRow("remove label entries") << Source::Label << Op::RemoveFromList << QList<int>{0} << QStringList{"reset"};
    // Row 4 is Nine, whose removal would normally delete its cover file as well.
    QTest::newRow("remove list entries") << Source::ReadingList << Op::RemoveFromList << QList<int>{4, 5}
                                         << QStringList{"reset"};
    QTest::newRow("remove folder placeholders") << Source::Folder << Op::RemovePlaceholders << QList<int>{3}
                                                << QStringList{};
}

// While another connection holds the database, an operation must leave the tables, the rows and
// the cover files alone, and must not announce a change of favourites or an empty list.
void TestComicModelChanges::blockedWrites()
{
    QFETCH(Source, source);
    QFETCH(Op, op);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, signalsEmitted);

    ComicModel model;
    setUp(model, source, m_fixture, m_library->dataFolder());
    const QList<ComicItem> itemsBefore = model.items();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelSignalLog log(&model);
    QSignalSpy favoritesSpy(&model, &ComicModel::favoritesChanged);
    QSignalSpy emptySpy(&model, &ComicModel::isEmpty);

    WriteBlocker blocker(m_library->dbFile());
    // Without the lock the write would go through, and the checks below would say nothing about a
    // blocked one.
    QVERIFY(blocker.isHolding());
    // The tables are read through the blocker's own connection, both here and after the operation,
    // so the lock can stay in place for the comparison.
    const QStringList storedBefore = dumpTables(blocker.db());
    run(model, op, rows, m_fixture);

    QCOMPARE(dumpTables(blocker.db()), storedBefore);
    QCOMPARE(log.take(), signalsEmitted);
    // Whole items are compared and not just their names, so a mark or rating left changed in
    // memory is noticed.
    QVERIFY(model.items() == itemsBefore);
    QCOMPARE(favoritesSpy.size(), 0);
    QCOMPARE(emptySpy.size(), 0);
    // A file is not covered by a database rollback, so it is checked on its own: k9 may go only
    // after its record has gone.
    QVERIFY(QFile::exists(placeholderCoverPath(m_library->dataFolder(), QStringLiteral("k9"))));
}

// The rows are updated in memory without a reload, so they must end up equal to what a later
// reload reads from the library.
void TestComicModelChanges::readMarksInMemory()
{
    ComicModel model;
    model.setupReadingListModelData(m_fixture.readingList, m_library->dataFolder());
    model.setComicsRead({model.index(1, 0)}, Tessary::Read);
    QCOMPARE(model.data(model.index(1, 0), ComicModel::ReadColumnRole), QVariant(true));
    const auto marks = model.setComicsRead({model.index(0, 0), model.index(1, 0)}, Tessary::Unread);
    // The list has an entry for each row of the model; the first two belong to the rows just
    // marked.
    QCOMPARE(marks.mid(0, 2), (QList<Tessary::TessaryComicReadStatus>{Tessary::Unread, Tessary::Unread}));
    // The in-memory rows are what a reload reads.
    const auto stateOfRow = [&model](int row) {
        // Null for a placeholder, so the lambda may be called only for rows with an info record:
        // 0, 1 and 3 here.
        const ComicInfo *info = comicItemInfoOf(model.items().at(row));
        return QStringLiteral("%1,%2,%3,%4")
                .arg(info->read)
                .arg(info->currentPage)
                .arg(info->hasBeenOpened)
                .arg(info->lastTimeOpened.isNull());
    };
    // Row 3 was not selected but shows the comic of row 0, so it has to follow. Each text reads as
    // unread, page 1, not opened, no time.
    const QStringList shown{stateOfRow(0), stateOfRow(1), stateOfRow(3)};
    QCOMPARE(shown, (QStringList{"0,1,0,1", "0,1,0,1", "0,1,0,1"}));
    model.reload();
    QCOMPARE((QStringList{stateOfRow(0), stateOfRow(1), stateOfRow(3)}), shown);
}

// Row 3 comes first in the selection and row 0 repeats its comic, so c1 gets 5 and the deleted
// comic gets 6.
void TestComicModelChanges::numberingReturnsFirstRowAndSkipsRepeats()
{
    ComicModel model;
    model.setupReadingListModelData(m_fixture.readingList, m_library->dataFolder());
    ModelSignalLog log(&model);
    const ComicRowId first = model.assignNumbering({model.index(3, 0), model.index(0, 0), model.index(1, 0)}, 5);
    // The returned id is that of the list entry, so it leads back to row 3 and not to row 0, which
    // shows the same comic.
    QCOMPARE(first, comicRowIdOf(model.items().at(3)));
    QCOMPARE(log.take(), QStringList{});
    m_library->reopen();
    QCOMPARE(m_library->scalar(columnOf("number", comicInfo("c1.cbz"))).toString(), QStringLiteral("5"));
    QCOMPARE(m_library->scalar(columnOf("number", deletedInfo)).toString(), QStringLiteral("6"));
}

void TestComicModelChanges::coverNotifications()
{
    ComicModel model;
    model.setupReadingListModelData(m_fixture.readingList, m_library->dataFolder());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelSignalLog log(&model);
    // Covers of comics are reported by the id of the info record, which both rows of c1 share;
    // each notice therefore refreshes rows 0 and 3.
    const ComicInfoId c1Info(comicItemInfoOf(model.items().at(0))->id);

    model.notifyCoverChange({c1Info});
    model.notifyCoverChange({c1Info});
    QCOMPARE(log.take(), (QStringList{"changed top 0,0-0,20 [269]", "changed top 3,0-3,20 [269]",
                                      "changed top 0,0-0,20 [269]", "changed top 3,0-3,20 [269]"}));
    // Two notices have raised the revision to 2. The address changes with each notice even though
    // the cover file keeps its name.
    QVERIFY(model.data(model.index(0, 0), ComicModel::CoverPathRole).toUrl().query() == QStringLiteral("revision=2"));

    model.notifyPlaceholderCoverChange({});
    QCOMPARE(log.take(), QStringList{});
    const QString nineBefore = model.data(model.index(4, 0), ComicModel::CoverPathRole).toString();
    QVERIFY(nineBefore.contains(QStringLiteral("k9")));
    // Nine loses its key and Five takes it over. The signals come in row order, 2 before 4,
    // although Nine was named first.
    model.notifyPlaceholderCoverChange({{PlaceholderId(m_fixture.nine), std::nullopt},
                                        {PlaceholderId(m_fixture.five), QStringLiteral("k9")}});
    QCOMPARE(log.take(), (QStringList{"changed top 2,0-2,20 [269]", "changed top 4,0-4,20 [269]"}));
    // Without a key the row falls back to the image for a missing cover.
    QCOMPARE(model.data(model.index(4, 0), ComicModel::CoverPathRole).toString(),
             QStringLiteral("qrc:/images/unavailableCover.png"));
    QVERIFY(model.data(model.index(2, 0), ComicModel::CoverPathRole).toString().contains(QStringLiteral("k9")));
}

void TestComicModelChanges::lookups()
{
    ComicModel model;
    model.setupReadingListModelData(m_fixture.readingList, m_library->dataFolder());
    const ComicRowId c1Second = comicRowIdOf(model.items().at(3));
    QCOMPARE(model.indexForRowId(c1Second), model.index(3, 0));
    // The comic is shown, but in a list its rows are identified by their entries, so a bare comic
    // id finds no row.
    QVERIFY(!model.indexForRowId(ComicId(m_fixture.c1)).isValid());
    // The result has one index for each id, in the same order. An unknown id leaves an invalid
    // index in its place, so callers can pair both lists by position.
    QCOMPARE(model.indexesForRowIds({c1Second, PlaceholderId(99), comicRowIdOf(model.items().at(0))}),
             (QModelIndexList{model.index(3, 0), QModelIndex(), model.index(0, 0)}));
    // For a comic shown twice the first row is returned, row 0 for c1.
    QCOMPARE(model.indexesForComicIds({m_fixture.c3, m_fixture.c1, 999}),
             (QModelIndexList{model.index(5, 0), model.index(0, 0), QModelIndex()}));

    QCOMPARE(model.getComic(model.index(0, 0))->name, QStringLiteral("c1.cbz"));
    QVERIFY(!model.getComic(model.index(1, 0)));
    QVERIFY(!model.getComic(model.index(2, 0)));
    // Deleted comics and placeholders are left out, so this result may be shorter than the
    // selection and cannot be paired with it.
    QCOMPARE(model.getComics({model.index(5, 0), model.index(1, 0), model.index(2, 0)}).size(), 1);
    QCOMPARE(model.listEntryForIndex(model.index(2, 0))->listId, m_fixture.readingList);
    // Row 5 is shown with the parent list but belongs to the child list, and its entry says so.
    // Removing it has to use this id.
    QCOMPARE(model.listEntryForIndex(model.index(5, 0))->listId, m_fixture.childList);
    QVERIFY(!model.listEntryForIndex(QModelIndex()));
    QVERIFY(model.isFavorite(model.index(0, 0)));
    QVERIFY(!model.isFavorite(model.index(1, 0)));

    model.setupFolderModelData(m_fixture.folder, m_library->dataFolder());
    QVERIFY(!model.isFavorite(model.index(2, 0)));
    QVERIFY(!model.listEntryForIndex(model.index(0, 0)));
    QVERIFY(!model.listEntryForIndex(model.index(3, 0)));
}

// Rows are removed between startTransaction and finishTransaction, and the transaction has a
// connection name only in between.
void TestComicModelChanges::deletionTransaction()
{
    ComicModel model;
    model.setupFolderModelData(m_fixture.folder, m_library->dataFolder());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelSignalLog log(&model);
    QSignalSpy emptySpy(&model, &ComicModel::isEmpty);
    model.startTransaction();
    QVERIFY(!model.transactionConnectionName().isEmpty());
    model.remove(4); // a placeholder: nothing
    // The higher row goes first, so that row 0 still means c1 when its turn comes.
    model.remove(2);
    model.remove(0);
    model.finishTransaction();
    QVERIFY(model.transactionConnectionName().isEmpty());
    QCOMPARE(log.take(), (QStringList{"remove top 2-2", "remove top 0-0"}));
    QCOMPARE(rowsOf(model), (QStringList{"Comic:c3.cbz", "PlaceholderInFolder:Five", "PlaceholderInFolder:Bare"}));
    QCOMPARE(emptySpy.size(), 0);
    m_library->reopen();
    QCOMPARE(m_library->scalar("SELECT group_concat(fileName) FROM comic").toString(), QStringLiteral("c3.cbz"));
    m_library->release();

    // With c1 deleted above, c3 is the one favourite left, so removing row 0 empties the list and
    // isEmpty is sent once.
    model.setupFavoritesModelData(m_library->dataFolder());
    model.startTransaction();
    model.remove(0);
    model.finishTransaction();
    QCOMPARE(emptySpy.size(), 1);
    QCOMPARE(model.rowCount(), 0);
}

// When the commit fails, the rows already taken out of the model have to come back, as their
// comics are still stored.
void TestComicModelChanges::deletionTransactionCommitFails()
{
    ComicModel model;
    model.setupFolderModelData(m_fixture.folder, m_library->dataFolder());
    const QStringList rowsBefore = rowsOf(model);
    model.startTransaction();
    model.remove(0);
    {
        // A reader holding its shared lock keeps the commit from writing.
        WriteBlocker blocker(m_library->dbFile(), WriteBlocker::Reading);
        QVERIFY(blocker.isHolding());
        // Row 0 is gone by now, so row 1 is one.cbz. Both removals still wait for the commit.
        model.remove(1);
        model.finishTransaction();
    }
    // The block above has ended and with it the reader's lock, so the library can be checked
    // undisturbed.
    m_library->reopen();
    QCOMPARE(m_library->scalar("SELECT count(*) FROM comic").toInt(), 3);
    m_library->release();
    QCOMPARE(rowsOf(model), rowsBefore);
}

// Deletions reported by comic id: the record goes inside the transaction even
// when the model meanwhile shows another source (whose reload opens and
// closes connections of its own), and the rows only when asked.
void TestComicModelChanges::deletionByIdAcrossAReload()
{
    ComicModel model;
    model.setupFolderModelData(m_fixture.folder, m_library->dataFolder());
    model.startTransaction();
    model.removeComic(m_fixture.c1, true);
    // The row disappears at once, before the transaction is finished.
    QCOMPARE(rowsOf(model).first(), QStringLiteral("Comic:c3.cbz"));
    model.setupFavoritesModelData(m_library->dataFolder());
    const QStringList favorites = rowsOf(model);
    QVERIFY(favorites.contains(QStringLiteral("Comic:c3.cbz")));
    // With false the record is deleted but the row stays, so Favorites still shows c3 afterwards.
    model.removeComic(m_fixture.c3, false);
    QCOMPARE(rowsOf(model), favorites);
    model.finishTransaction();
    m_library->reopen();
    // Both deletions took effect, the one made before the change of source and the one made after
    // it.
    QCOMPARE(m_library->scalar("SELECT group_concat(fileName) FROM (SELECT fileName FROM comic ORDER BY fileName)")
                     .toString(),
             QStringLiteral("one.cbz"));
    m_library->release();
}

QTEST_MAIN(TestComicModelChanges)
#include "tst_comicmodelchanges.moc"
