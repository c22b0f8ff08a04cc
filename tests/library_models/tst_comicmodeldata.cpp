// The comic model's read side over rows made by hand: shape, columns, roles,
// flags, header icons, cover URLs and the per-row lists of the cover flow.

#include "comicmodeltestsupport.h"
#include "modelsignallog.h"
#include "models/comicmodelformat.h"

#include "util/librarypaths.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace ComicModelTest;

namespace {

// Exercises the reading side of ComicModel against hand-built rows, one for each kind of
// ComicItem. The helpers here build a full comic info, a full placeholder and a five-row list
// whose order matches this enum, so a row number also tells which case is under test. The
// data-driven tests name an expected value for each case, show the rows in a fresh model and read
// them back through data(), headerData() or the cover functions. Cover tests also create empty
// files in a temporary folder, because the answer can depend on whether a cover exists. Signal
// tests empty the log before the change they measure.
enum Case { Comic, ComicInList, Deleted, PlaceholderInList, PlaceholderInFolder };

// Fills in the fields the value tables check, so an empty result there comes from the model's
// rules and not from missing input.
ComicInfo richInfo(quint64 infoId)
{
    ComicInfo i = info(infoId, QStringLiteral("The Title"), QStringLiteral("7"));
    // The hash is built with the file size, 1536 bytes. The size column and role are expected to
    // give "1.50 KB" from it, as 1536 / 1024 = 1.5.
    i.hash = hashOf(int(infoId), 1536);
    i.numPages = 40;
    // Page 12 of 40 in an opened comic is started but not finished, so the read column says "no"
    // while the current page column says 12.
    i.currentPage = 12;
    i.hasBeenOpened = true;
    i.rating = 4;
    i.added = 1000;
    i.type = 2;
    i.lastTimeOpened = 2000;
    i.series = QStringLiteral("Saga");
    i.volume = QStringLiteral("V1");
    i.storyArc = QStringLiteral("Arc");
    // Stored dates put the day first: this is 12 March 2001, not 3 December. Both numbers are
    // valid months, so a swapped day and month would still parse and show up as a different date.
    i.date = QStringLiteral("12/3/2001");
    return i;
}

Placeholder richPlaceholder()
{
    // The empty title is deliberate. It leaves the title column without a value and makes the
    // title role use the series, "Saga".
    Placeholder p = placeholder(41, QString(), QStringLiteral("key"), QStringLiteral("8"));
    p.series = QStringLiteral("Saga");
    p.volume = QStringLiteral("V2");
    p.storyArc = QStringLiteral("Arc 2");
    p.date = QStringLiteral("1/2/2003");
    return p;
}

// One row of each case: the comic (id 11, info 21), the same comic in a
// reading list (entry 31 of list 5), a deleted comic (info 22) whose entry 32
// recorded "gone.cbr", a placeholder in list 5 (entry 33) and the same
// placeholder in folder 3.
QList<ComicItem> oneOfEachCase()
{
    // The plain comic and the comic in a list are built from the same record, so differences
    // between rows 0 and 1 come from the list entry alone.
    const ComicDB c = comic(11, QStringLiteral("a.cbz"), richInfo(21));
    ListEntry deletedEntry = entry(32, 5, 1);
    deletedEntry.lastKnown = ListEntry::LastKnownFile{QStringLiteral("gone.cbr"), QStringLiteral("/F/gone.cbr")};
    ComicInfo goneInfo = richInfo(22);
    // With title, series and volume all null, nothing but the recorded file name is left for the
    // title role to show. The story arc stays set, so its column still reads "Arc" for the deleted
    // comic.
    goneInfo.title = QVariant();
    goneInfo.series = QVariant();
    goneInfo.volume = QVariant();
    // Not opened, though currentPage is still 12. The current page column then shows a dash, while
    // the current page role still returns 12.
    goneInfo.hasBeenOpened = false;
    // The order must stay that of Case, because the expected lists are indexed by row and
    // flagsOfEachCase() compares row numbers with PlaceholderInList.
    return {ComicItemCase::Comic{c}, ComicItemCase::ComicInList{c, entry(31, 5, 0)},
            ComicItemCase::DeletedComicInList{goneInfo, deletedEntry},
            ComicItemCase::PlaceholderInList{richPlaceholder(), entry(33, 5, 2)},
            ComicItemCase::PlaceholderInFolder{richPlaceholder(), 3}};
}

// Some columns show this text when they have no value, where the matching role returns an invalid
// QVariant. The tables below keep the two apart.
const QString dash = QStringLiteral("-");

} // namespace

// Qt Test runs each private slot as a test, except initTestCase(), which runs once first, and the
// slots ending in _data, which supply the rows for the test of the same name. The test body runs
// again for each such row, so the models built in it share no state.
class TestComicModelData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shapeFollowsTheRows();
    void displayValues_data();
    void displayValues();
    void readColumnAndReadList_data();
    void readColumnAndReadList();
    void alignmentAndHeaders();
    void flagsOfEachCase();
    void roles_data();
    void roles();
    void roleNamesAreTheScenesNames();
    void fileSizes_data();
    void fileSizes();
    void publicationDates_data();
    void publicationDates();
    void headerIcons_data();
    void headerIcons();
    void rowHeaderIcon();
    void coverUrls_data();
    void coverUrls();
    void coverRevisions();
    void coverExistenceIsRemembered();
    void flowPaths();
    void grayscaleFlags();
    void recentRoles();
};

// The default locale has to be set before any data function runs, because those build their
// expected dates with QLocale() and publicationDates_data() spells out en_US results such as
// "3/12/01".
void TestComicModelData::initTestCase()
{
    // Short dates of en_US put the month first, which tells day and month apart.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestComicModelData::shapeFollowsTheRows()
{
    ComicModel model;
    // The tester listens to the model for the rest of the test and reports a broken model contract
    // as a test failure, so the changes made by showItems() are checked as well.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // An empty model has no columns either; the 21 columns appear once there is a row.
    QCOMPARE(model.columnCount(), 0);
    showItems(model, oneOfEachCase().mid(0, 1));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 21);
    // A table's cells have no children, so asking for the counts below a valid index must give 0,
    // not the size of the table again.
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    QCOMPARE(model.columnCount(model.index(0, 0)), 0);
    // Columns run from 0 to 20 and the single row is 0, so these are the first positions past each
    // edge.
    QVERIFY(!model.index(0, 21).isValid());
    QVERIFY(!model.index(1, 0).isValid());
    QVERIFY(!model.parent(model.index(0, 3)).isValid());
    showItems(model, oneOfEachCase());
    QCOMPARE(model.rowCount(), 5);
    // Rows put in by showItems() count as a search result with no source, even though some of them
    // carry a list entry, and so they can't be reordered.
    QCOMPARE(model.mode(), ComicModel::SearchResult);
    QCOMPARE(model.sourceId(), ComicModel::noSourceId);
    QVERIFY(!model.isReorderable());
}

void TestComicModelData::displayValues_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");
    // An invalid QVariant in the table means that the model must return no value at all, which is
    // not the same as an empty string.
    const QVariant nothing;
    // One line of the table: a column number and what it shows for each of the five cases. The
    // numbers are written out instead of taken from the model's enum, so moving a column there
    // makes the test fail.
    struct Column
    {
        const char *name;
        int column;
        QList<QVariant> byCase; // Comic, ComicInList, Deleted, PlaceholderInList, PlaceholderInFolder
    };
    // Made with the same locale the model formats with. The stored "12/3/2001" must be read as 12
    // March.
    const QString shortDate = QLocale().toString(QDate(2001, 3, 12), QLocale::ShortFormat);
    const QString placeholderDate = QLocale().toString(QDate(2003, 2, 1), QLocale::ShortFormat);
    // Three rules are easy to miss here. The rating column shows no text even where the rating is
    // 4, the deleted comic takes its file name and path from its list entry, and a missing value
    // is a dash in some columns but invalid in others.
    const QList<Column> columns{
            {"number", 0, {"7", "7", "7", "8", "8"}},
            {"title", 1, {"The Title", "The Title", nothing, nothing, nothing}},
            {"file name", 2, {"a.cbz", "a.cbz", "gone.cbr", dash, dash}},
            {"pages", 3, {40, 40, 40, dash, dash}},
            {"id", 4, {11u, 11u, nothing, nothing, nothing}},
            {"parent", 5, {3u, 3u, nothing, nothing, nothing}},
            {"path", 6, {"/F/a.cbz", "/F/a.cbz", "/F/gone.cbr", nothing, nothing}},
            {"hash", 7, {hashOf(21, 1536), hashOf(21, 1536), hashOf(22, 1536), nothing, nothing}},
            {"read", 8, {"no", "no", "no", nothing, nothing}},
            {"current page", 9, {12, 12, dash, dash, dash}},
            {"rating", 10, {nothing, nothing, nothing, nothing, nothing}},
            {"opened", 11, {true, true, false, nothing, nothing}},
            {"date", 12, {shortDate, shortDate, shortDate, placeholderDate, placeholderDate}},
            {"added", 13, {1000, 1000, 1000, nothing, nothing}},
            {"type", 14, {2, 2, 2, nothing, nothing}},
            {"last opened", 15, {2000, 2000, 2000, nothing, nothing}},
            {"series", 16, {"Saga", "Saga", nothing, "Saga", "Saga"}},
            {"volume", 17, {"V1", "V1", nothing, "V2", "V2"}},
            {"story arc", 18, {"Arc", "Arc", "Arc", "Arc 2", "Arc 2"}},
            {"size", 19, {"1.50 KB", "1.50 KB", "1.50 KB", dash, dash}},
            {"last", 20, {nothing, nothing, nothing, nothing, nothing}},
    };
    const char *caseNames[] = {"comic", "in list", "deleted", "placeholder in list", "placeholder in folder"};
    for (const Column &column : columns) {
        // Crosses the 21 columns with the 5 cases into 105 test rows with names such as "title,
        // deleted", so a failure tells both the column and the case.
        for (int row = 0; row < 5; ++row)
            QTest::addRow("%s, %s", column.name, caseNames[row]) << row << column.column << column.byCase.at(row);
    }
}

void TestComicModelData::displayValues()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, expected);
    ComicModel model;
    showItems(model, oneOfEachCase());
    const QVariant value = model.data(model.index(row, column), Qt::DisplayRole);
    // Validity is compared first, because an invalid QVariant also converts to an empty string and
    // would otherwise pass for one.
    QCOMPARE(value.isValid(), expected.isValid());
    // Comparing as text lets the table use plain literals, but it doesn't check the type: a number
    // 40 and the string "40" both pass.
    if (expected.isValid())
        QCOMPARE(value.toString(), expected.toString());
    QVERIFY(!model.data(model.index(row, column), Qt::DecorationRole).isValid());
    QVERIFY(!model.data(model.index(row, column), Qt::ToolTipRole).isValid());
}

// The status is kept as a plain int and cast to the enum in the test. Expected here are 0 for a
// comic not yet opened, 2 for one that is opened but unfinished and 1 for one that is read.
void TestComicModelData::readColumnAndReadList_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<QVariant>("numPages");
    QTest::addColumn<int>("currentPage");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("status");
    QTest::newRow("new") << false << QVariant(40) << 1 << false << "no" << 0;
    QTest::newRow("opened") << false << QVariant(40) << 12 << true << "no" << 2;
    // Reaching the last page counts as read without the flag: page 40 of 40 gives "yes" and status
    // 1.
    QTest::newRow("on its last page, not marked") << false << QVariant(40) << 40 << true << "yes" << 1;
    // The flag alone is enough too, even at page 3 of 40.
    QTest::newRow("marked read") << true << QVariant(40) << 3 << true << "yes" << 1;
    // A null page count converts to 0, which equals the current page 0. That match must not count
    // as having reached the last page, so the comic stays unread. The next row checks the same for
    // a stored 0.
    QTest::newRow("page count null, page 0") << false << QVariant() << 0 << true << "no" << 2;
    QTest::newRow("page count 0, page 0") << false << QVariant(0) << 0 << false << "no" << 0;
    // A page count stored as text has to be compared as a number, so "40" matches page 40.
    QTest::newRow("page count as text") << false << QVariant(QStringLiteral("40")) << 40 << true << "yes" << 1;
}

void TestComicModelData::readColumnAndReadList()
{
    QFETCH(bool, read);
    QFETCH(QVariant, numPages);
    QFETCH(int, currentPage);
    QFETCH(bool, opened);
    QFETCH(QString, column);
    QFETCH(int, status);
    ComicInfo i = info(21);
    i.read = read;
    i.numPages = numPages;
    i.currentPage = currentPage;
    i.hasBeenOpened = opened;
    ComicModel model;
    // The same info is shown as a comic and as a deleted comic, which must agree. The placeholder
    // has no reading state of its own.
    showItems(model, {ComicItemCase::Comic{comic(11, "a.cbz", i)}, ComicItemCase::DeletedComicInList{i, entry(31)},
                      ComicItemCase::PlaceholderInFolder{placeholder(41, "P"), 3}});
    QCOMPARE(model.data(model.index(0, ComicModel::ReadColumn), Qt::DisplayRole).toString(), column);
    QCOMPARE(model.data(model.index(1, ComicModel::ReadColumn), Qt::DisplayRole).toString(), column);
    // The list has one entry for each row, in row order, and the placeholder's is Unread whatever
    // the info of the other rows says.
    const QList<Tessary::TessaryComicReadStatus> expected{Tessary::TessaryComicReadStatus(status),
                                                          Tessary::TessaryComicReadStatus(status), Tessary::Unread};
    QCOMPARE(model.getReadList(), expected);
}

void TestComicModelData::alignmentAndHeaders()
{
    ComicModel model;
    showItems(model, oneOfEachCase());
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    // An empty string stands for a column without a header, where headerData() must return an
    // invalid value and not empty text.
    const QStringList headers{"#",      "Title", "File Name",     "Pages", "",   "", "",         "", "Read", "Current Page", "Rating",
                              "",       "Publication Date",       "",      "",   "", "Series",   "Volume", "Story Arc", "Size", ""};
    for (int column = 0; column < 21; ++column) {
        // The number, pages, current page and size columns are aligned to the right. Header and
        // cells must agree, in all five cases.
        const bool isRight = column == 0 || column == 3 || column == 9 || column == 19;
        QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), isRight ? right : left);
        for (int row = 0; row < 5; ++row)
            QCOMPARE(model.data(model.index(row, column), Qt::TextAlignmentRole).toInt(), isRight ? right : left);
        const QVariant header = model.headerData(column, Qt::Horizontal, Qt::DisplayRole);
        QCOMPARE(header.isValid(), !headers.at(column).isEmpty());
        QCOMPARE(header.toString(), headers.at(column));
    }
    // Row headers carry an icon and no text, and column headers carry text and no icon.
    QVERIFY(!model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
}

void TestComicModelData::flagsOfEachCase()
{
    ComicModel model;
    showItems(model, oneOfEachCase());
    // A cell is either editable or draggable: the rating cell of a comic gives up dragging in
    // exchange for editing.
    const Qt::ItemFlags editable = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    const Qt::ItemFlags draggable = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    for (int row = 0; row < 5; ++row) {
        // Relies on the two placeholder cases being last in Case. The deleted comic comes before
        // them, so its rating can still be edited.
        const bool placeholder = row >= PlaceholderInList;
        QCOMPARE(model.flags(model.index(row, ComicModel::Rating)), placeholder ? draggable : editable);
        QCOMPARE(model.flags(model.index(row, ComicModel::Title)), draggable);
        QCOMPARE(model.flags(model.index(row, 20)), draggable);
    }
}

// Role numbers are written out, starting at 257, which is Qt::UserRole + 1. Role 269, the cover
// path, is left to the cover tests because its value depends on files and on the data folder.
void TestComicModelData::roles_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");
    const QVariant nothing;
    struct Role
    {
        const char *name;
        int role;
        QList<QVariant> byCase;
    };
    const QString shortDate = QLocale().toString(QDate(2001, 3, 12), QLocale::ShortFormat);
    const QString placeholderDate = QLocale().toString(QDate(2003, 2, 1), QLocale::ShortFormat);
    // Roles differ from the columns of the same name in several places: the deleted comic has no
    // file name here, the parent id and path roles give nothing, and missing values are invalid
    // instead of a dash. The recent range of 86400 is one day in seconds.
    const QList<Role> roles{
            {"number", 257, {"7", "7", "7", "8", "8"}},
            // The deleted comic has no title, series or volume: its last known
            // name stands in; the placeholder's series does.
            {"title", 258, {"The Title", "The Title", "gone.cbr", "Saga", "Saga"}},
            {"file name", 259, {"a.cbz", "a.cbz", nothing, nothing, nothing}},
            {"pages", 260, {40, 40, 40, nothing, nothing}},
            {"id", 261, {11u, 11u, nothing, nothing, nothing}},
            {"parent id", 262, {nothing, nothing, nothing, nothing, nothing}},
            {"path", 263, {nothing, nothing, nothing, nothing, nothing}},
            {"hash", 264, {hashOf(21, 1536), hashOf(21, 1536), hashOf(22, 1536), nothing, nothing}},
            {"read", 265, {false, false, false, false, false}},
            {"current page", 266, {12, 12, 12, nothing, nothing}},
            {"rating", 267, {4, 4, 4, nothing, nothing}},
            {"opened", 268, {true, true, false, nothing, nothing}},
            {"date", 270, {shortDate, shortDate, shortDate, placeholderDate, placeholderDate}},
            {"readable title", 271, {"#7 - The Title", "#7 - The Title", "gone.cbr", "Saga #8", "Saga #8"}},
            {"added", 272, {1000, 1000, 1000, nothing, nothing}},
            {"type", 273, {2, 2, 2, nothing, nothing}},
            {"show recent", 274, {false, false, false, false, false}},
            {"recent range", 275, {86400, 86400, 86400, 86400, 86400}},
            {"size", 276, {"1.50 KB", "1.50 KB", "1.50 KB", nothing, nothing}},
            {"series", 277, {"Saga", "Saga", nothing, "Saga", "Saga"}},
            {"volume", 278, {"V1", "V1", nothing, "V2", "V2"}},
            {"story arc", 279, {"Arc", "Arc", "Arc", "Arc 2", "Arc 2"}},
            {"kind", 280, {"Comic", "ComicInList", "DeletedComicInList", "PlaceholderInList", "PlaceholderInFolder"}},
            {"available", 281, {true, true, false, false, false}},
            {"last known name", 282, {nothing, nothing, "gone.cbr", nothing, nothing}},
            {"list item id", 283, {nothing, 31u, 32u, 33u, nothing}},
            {"list id", 284, {nothing, 5u, 5u, 5u, nothing}},
            {"past the last role", 285, {nothing, nothing, nothing, nothing, nothing}},
            {"below the first role", 256, {nothing, nothing, nothing, nothing, nothing}},
    };
    const char *caseNames[] = {"comic", "in list", "deleted", "placeholder in list", "placeholder in folder"};
    for (const Role &role : roles) {
        // The 29 roles and 5 cases make 145 test rows.
        for (int row = 0; row < 5; ++row)
            QTest::addRow("%s, %s", role.name, caseNames[row]) << row << role.role << role.byCase.at(row);
    }
}

void TestComicModelData::roles()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    ComicModel model;
    showItems(model, oneOfEachCase());
    // The roles are read from column 0, whatever field they stand for.
    const QVariant value = model.data(model.index(row, 0), role);
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(value.toString(), expected.toString());
}

void TestComicModelData::roleNamesAreTheScenesNames()
{
    ComicModel model;
    const QHash<int, QByteArray> names = model.roleNames();
    // The position in this list is the role number less 257: "number" is 257, "cover_path" at
    // position 12 is 269 and "list_id" at position 27 is 284. A new role therefore has to go at
    // the end, or the later numbers shift.
    const QList<QByteArray> expected{"number",      "title",         "file_name",       "num_pages",    "id",
                                     "parent_id",   "path",          "hash",            "read_column",  "current_page",
                                     "rating",      "has_been_opened", "cover_path",    "date",         "readable_title",
                                     "added_date",  "type",          "show_recent",     "recent_range", "size",
                                     "series",      "volume",        "story_arc",       "kind",         "available",
                                     "last_known_name", "list_item_id", "list_id"};
    // Equal sizes rule out extra names, so Qt's default role names must not be in the hash either.
    QCOMPARE(names.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(257 + i), expected.at(i));
}

// Units change at multiples of 1024, so 1023 is still shown in bytes. TB is the last unit, and
// larger sizes just grow the number: 2^50 bytes are 1024.00 TB.
void TestComicModelData::fileSizes_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << quint64(0) << "0.00 B";
    QTest::newRow("bytes") << quint64(1023) << "1023.00 B";
    QTest::newRow("one and a half kilobytes") << quint64(1536) << "1.50 KB";
    QTest::newRow("a megabyte") << quint64(1048576) << "1.00 MB";
    // The cast on the first factor makes the whole product 64 bits wide; 5 * 1024 * 1024 * 1024
    // would overflow a 32-bit int.
    QTest::newRow("gigabytes") << quint64(5) * 1024 * 1024 * 1024 << "5.00 GB";
    QTest::newRow("a terabyte") << (quint64(1) << 40) << "1.00 TB";
    QTest::newRow("past the last unit") << (quint64(1) << 50) << "1024.00 TB";
}

void TestComicModelData::fileSizes()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(formatFileSize(bytes), text);
    ComicInfo i = info(21);
    // The byte count reaches the model through the hash alone, so the column and the role must
    // both work it out from there.
    i.hash = hashOf(21, bytes);
    ComicModel model;
    showItems(model, {ComicItemCase::Comic{comic(11, "a.cbz", i)}});
    QCOMPARE(model.data(model.index(0, ComicModel::Size), Qt::DisplayRole).toString(), text);
    QCOMPARE(model.data(model.index(0, 0), ComicModel::SizeRole).toString(), text);
}

// Only three non-empty numeric parts that form a real date are reformatted. Anything else is
// passed on as stored, so "31/2/2001" stays as it is instead of rolling over into March, and a
// null date stays null.
void TestComicModelData::publicationDates_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("shown");
    QTest::newRow("day, month, year") << QVariant("12/3/2001") << QVariant("3/12/01");
    QTest::newRow("two-digit fields") << QVariant("01/02/2003") << QVariant("2/1/03");
    QTest::newRow("a year alone") << QVariant("2001") << QVariant("2001");
    QTest::newRow("an empty part") << QVariant("1//2001") << QVariant("1//2001");
    QTest::newRow("four parts") << QVariant("1/2/3/2001") << QVariant("1/2/3/2001");
    QTest::newRow("an impossible date") << QVariant("31/2/2001") << QVariant("31/2/2001");
    QTest::newRow("not numbers") << QVariant("a/b/c") << QVariant("a/b/c");
    QTest::newRow("no date") << QVariant() << QVariant();
}

void TestComicModelData::publicationDates()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, shown);
    // The helper is tested directly first, then through the column and the role. If only the later
    // checks fail, the fault is in how the model uses it.
    QCOMPARE(formatPublicationDate(stored), shown);
    ComicInfo i = info(21);
    i.date = stored;
    ComicModel model;
    showItems(model, {ComicItemCase::Comic{comic(11, "a.cbz", i)}});
    QCOMPARE(model.data(model.index(0, ComicModel::PublicationDate), Qt::DisplayRole), shown);
    QCOMPARE(model.data(model.index(0, 0), ComicModel::PublicationDateRole), shown);
}

// The suffix is matched without regard to case. EPUB files share the icon of cbz, while zip, rar,
// 7z and tar have icons apart from those of their comic counterparts. An unknown or missing suffix
// gives an empty path.
void TestComicModelData::headerIcons_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("icon");
    QTest::newRow("cbr") << "a.cbr" << ":/images/comicRar.png";
    QTest::newRow("CBR") << "a.CBR" << ":/images/comicRar.png";
    QTest::newRow("cbz") << "a.cbz" << ":/images/comicZip.png";
    QTest::newRow("Cbz") << "a.Cbz" << ":/images/comicZip.png";
    QTest::newRow("epub") << "a.epub" << ":/images/comicZip.png";
    QTest::newRow("EPUB") << "a.EPUB" << ":/images/comicZip.png";
    QTest::newRow("pdf") << "a.pdf" << ":/images/pdf.png";
    QTest::newRow("PDF") << "a.PDF" << ":/images/pdf.png";
    QTest::newRow("tar") << "a.tar" << ":/images/tar.png";
    QTest::newRow("zip") << "a.zip" << ":/images/zip.png";
    QTest::newRow("ZIP") << "a.ZIP" << ":/images/zip.png";
    QTest::newRow("rar") << "a.rar" << ":/images/rar.png";
    QTest::newRow("7z") << "a.7z" << ":/images/7z.png";
    QTest::newRow("7Z") << "a.7Z" << ":/images/7z.png";
    QTest::newRow("cb7") << "a.cb7" << ":/images/comic7z.png";
    QTest::newRow("CB7") << "a.CB7" << ":/images/comic7z.png";
    QTest::newRow("cbt") << "a.cbt" << ":/images/comicTar.png";
    QTest::newRow("CBT") << "a.CBT" << ":/images/comicTar.png";
    QTest::newRow("other kind") << "a.arj" << "";
    QTest::newRow("no suffix") << "comic" << "";
    QTest::newRow("no name") << "" << "";
}

void TestComicModelData::headerIcons()
{
    QFETCH(QString, fileName);
    QFETCH(QString, icon);
    QCOMPARE(comicFileIconPath(fileName), icon);
    // The icon must also exist in the resources built into the test, since a misspelt path would
    // otherwise just give a blank icon.
    if (!icon.isEmpty())
        QVERIFY2(QFile::exists(icon), qPrintable(icon));
}

void TestComicModelData::rowHeaderIcon()
{
    ComicModel model;
    QList<ComicItem> items = oneOfEachCase();
    // Becomes row 5, after the five standard cases, and adds an upper-case suffix to the check
    // through the model.
    items.append(ComicItemCase::Comic{comic(12, "b.PDF", info(23))});
    showItems(model, items);
    // QIcon has no equality operator, so two icons are compared by the pixels they draw at 32 by
    // 32.
    const auto pixelsOf = [](const QIcon &icon) { return icon.pixmap(32, 32).toImage(); };
    const QVariant comicIcon = model.headerData(0, Qt::Vertical, Qt::DecorationRole);
    QVERIFY(comicIcon.canConvert<QIcon>());
    QCOMPARE(pixelsOf(comicIcon.value<QIcon>()), pixelsOf(QIcon(":/images/comicZip.png")));
    // The deleted comic goes by its last known name.
    QCOMPARE(pixelsOf(model.headerData(2, Qt::Vertical, Qt::DecorationRole).value<QIcon>()),
             pixelsOf(QIcon(":/images/comicRar.png")));
    QCOMPARE(pixelsOf(model.headerData(5, Qt::Vertical, Qt::DecorationRole).value<QIcon>()),
             pixelsOf(QIcon(":/images/pdf.png")));
    // Shows that the comparison can tell icons apart. If both images came out blank, the checks
    // above would pass without proving anything.
    QVERIFY(pixelsOf(QIcon(":/images/pdf.png")) != pixelsOf(QIcon(":/images/comicZip.png")));
    // A placeholder has no file and so no icon. Row 6 is the first past the end of the six rows,
    // and -1 lies before the first.
    QVERIFY(!model.headerData(3, Qt::Vertical, Qt::DecorationRole).isValid());
    QVERIFY(!model.headerData(6, Qt::Vertical, Qt::DecorationRole).isValid());
    QVERIFY(!model.headerData(-1, Qt::Vertical, Qt::DecorationRole).isValid());
}

// A file in the list is created under the data folder before the model is asked. Deleted comics
// and placeholders fall back to the unavailable picture when no cover file is found, while a comic
// that still exists keeps the address of its own cover.
void TestComicModelData::coverUrls_data()
{
    QTest::addColumn<ComicItem>("item");
    QTest::addColumn<QStringList>("files"); // under the covers folder
    QTest::addColumn<QString>("url"); // "file:" URLs relative to the data folder
    const QString unavailable = QStringLiteral("qrc:/images/unavailableCover.png");
    const ComicInfo i = info(21);
    const QString cover = QStringLiteral("covers/") + i.hash + QStringLiteral(".jpg");
    QTest::newRow("placeholder with key and file")
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, "P", QStringLiteral("k1")), 3})
            << QStringList{"covers/placeholders/k1.jpg"} << "file:covers/placeholders/k1.jpg";
    QTest::newRow("placeholder with key, no file")
            << ComicItem(ComicItemCase::PlaceholderInList{placeholder(41, "P", QStringLiteral("k1")), entry(31)})
            << QStringList{} << unavailable;
    // With an empty key the path would come out as "covers/placeholders/.jpg". That file is
    // created here to show that a missing key is refused before any file is looked for.
    QTest::newRow("placeholder without key")
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, "P"), 3})
            << QStringList{"covers/placeholders/.jpg"} << unavailable;
    // From covers/placeholders, the key "../../outside" leads to outside.jpg in the data folder
    // itself. The file exists, so the fallback shows that the key is rejected for leaving the
    // placeholders folder and not because nothing was found.
    QTest::newRow("placeholder key naming a file elsewhere")
            << ComicItem(ComicItemCase::PlaceholderInFolder{placeholder(41, "P", QStringLiteral("../../outside")), 3})
            << QStringList{"outside.jpg"} << unavailable;
    QTest::newRow("deleted comic with its cover") << ComicItem(ComicItemCase::DeletedComicInList{i, entry(31)})
                                                  << QStringList{cover} << QStringLiteral("file:") + cover;
    QTest::newRow("deleted comic without its cover")
            << ComicItem(ComicItemCase::DeletedComicInList{i, entry(31)}) << QStringList{} << unavailable;
    QTest::newRow("comic with its cover") << ComicItem(ComicItemCase::Comic{comic(11, "a.cbz", i)})
                                          << QStringList{cover} << QStringLiteral("file:") + cover;
    QTest::newRow("comic whose cover is missing keeps its file")
            << ComicItem(ComicItemCase::ComicInList{comic(11, "a.cbz", i), entry(31)}) << QStringList{}
            << QStringLiteral("file:") + cover;
}

void TestComicModelData::coverUrls()
{
    QFETCH(ComicItem, item);
    QFETCH(QStringList, files);
    QFETCH(QString, url);
    QTemporaryDir dir;
    const QString dataFolder = dir.filePath(QStringLiteral("lib/.tessarylibrary"));
    QDir().mkpath(dataFolder + QStringLiteral("/covers/placeholders"));
    for (const QString &file : files) {
        // Opening for writing creates an empty file, which is enough, because only its existence
        // matters and the picture is not decoded.
        QFile f(QDir(dataFolder).filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    ComicModel model;
    showItems(model, {item}, dataFolder);
    // The temporary folder isn't known when the table is built, so the five characters of "file:"
    // are cut off here and the rest is resolved against the data folder.
    const QString expected = url.startsWith(QLatin1String("file:"))
            ? QUrl::fromLocalFile(QDir(dataFolder).filePath(url.mid(5))).toString()
            : url;
    QCOMPARE(model.data(model.index(0, 0), ComicModel::CoverPathRole).toUrl().toString(), expected);
}

void TestComicModelData::coverRevisions()
{
    // Nothing needs to exist at this path, because an available comic gets its cover address
    // without a check for the file.
    const QString dataFolder = QStringLiteral("/library/.tessarylibrary");
    ComicModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const ComicInfo i = info(21);
    const ComicDB c = comic(11, "a.cbz", i);
    // Rows 0 and 2 share info 21 and row 1 has info 22, so one notification must reach two rows
    // that don't touch and leave the one between them alone.
    showItems(model, {ComicItemCase::Comic{c}, ComicItemCase::Comic{comic(12, "b.cbz", info(22))},
                      ComicItemCase::ComicInList{c, entry(31)}},
              dataFolder);
    const QString plain = QUrl::fromLocalFile(coverPathForComicHash(dataFolder, i.hash)).toString();
    QCOMPARE(model.getCoverUrlPathForComicHash(i.hash).toString(), plain);
    QCOMPARE(model.data(model.index(0, 0), ComicModel::CoverPathRole).toUrl().toString(), plain);

    // Attached after the rows are shown, so the log holds only what the notifications cause.
    ModelSignalLog log(&model);
    model.notifyCoverChange({ComicInfoId(21)});
    // The revision changes the URL while the file path stays the same, so a view that caches
    // pictures by URL loads the cover again.
    QCOMPARE(model.data(model.index(0, 0), ComicModel::CoverPathRole).toUrl().toString(), plain + "?revision=1");
    // One signal for each row, since a single range from 0 to 2 would take in row 1. Each covers
    // all 21 columns but names only role 269, the cover path.
    QCOMPARE(log.take(), (QStringList{"changed top 0,0-0,20 [269]", "changed top 2,0-2,20 [269]"}));
    model.notifyCoverChange({ComicInfoId(21)});
    // The count goes up with each notification and belongs to the info, so both rows that show it
    // move to 2 together.
    QCOMPARE(model.data(model.index(0, 0), ComicModel::CoverPathRole).toUrl().toString(), plain + "?revision=2");
    QCOMPARE(model.data(model.index(2, 0), ComicModel::CoverPathRole).toUrl().toString(), plain + "?revision=2");
    QVERIFY(!model.data(model.index(1, 0), ComicModel::CoverPathRole).toUrl().hasQuery());
    // The plain address of the hash carries no revision.
    QCOMPARE(model.getCoverUrlPathForComicHash(i.hash).toString(), plain);
}

void TestComicModelData::coverExistenceIsRemembered()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("covers")));
    const ComicInfo i = info(21);
    ComicModel model;
    // A deleted comic is used because its address depends on the file being there, which makes the
    // remembered answer visible.
    showItems(model, {ComicItemCase::DeletedComicInList{i, entry(31)}}, dir.path());
    const QString unavailable = QStringLiteral("qrc:/images/unavailableCover.png");
    // This first read is what makes the model remember that the cover is missing; it has to come
    // before the file is created.
    QCOMPARE(model.data(model.index(0, 0), ComicModel::CoverPathRole).toUrl().toString(), unavailable);
    const QString coverFile = coverPathForComicHash(dir.path(), i.hash);
    QFile file(coverFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The file exists by now, but the remembered answer still holds, for the direct question as
    // well as for the role.
    QVERIFY(model.isCoverFileAvailable(coverFile) == false);
    QCOMPARE(model.data(model.index(0, 0), ComicModel::CoverPathRole).toUrl().toString(), unavailable);
    // A cover notification forgets what was known.
    model.notifyCoverChange({ComicInfoId(21)});
    // After the notification the file is looked up again and found, and the address carries
    // revision 1 as well.
    QUrl revised = QUrl::fromLocalFile(coverFile);
    revised.setQuery(QStringLiteral("revision=1"));
    QCOMPARE(model.data(model.index(0, 0), ComicModel::CoverPathRole).toUrl(), revised);
}

// The cover flow gets file paths instead of URLs, one for each row and in row order, so the
// fallback is the ":/" resource path and not the "qrc:/" address used by the role.
void TestComicModelData::flowPaths()
{
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("lib"));
    const QString covers = libraryCoversFolderPath(library);
    QDir().mkpath(covers + QStringLiteral("/placeholders"));
    const ComicInfo present = info(21);
    const ComicInfo missing = info(22);
    // Only info 21 and key "k1" get a file. The other rows test what is returned when a cover is
    // missing.
    for (const QString &file : {covers + "/" + present.hash + ".jpg", covers + "/placeholders/k1.jpg"}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    ComicModel model;
    showItems(model,
              {ComicItemCase::Comic{comic(11, "a.cbz", missing)}, ComicItemCase::DeletedComicInList{present, entry(31)},
               ComicItemCase::DeletedComicInList{missing, entry(32)},
               ComicItemCase::PlaceholderInList{placeholder(41, "P", QStringLiteral("k1")), entry(33)},
               ComicItemCase::PlaceholderInFolder{placeholder(42, "Q", QStringLiteral("k2")), 3},
               ComicItemCase::PlaceholderInFolder{placeholder(43, "R"), 3}},
              libraryDataFolderPath(library));
    const QString unavailable = QStringLiteral(":/images/unavailableCover.png");
    // Row 0 keeps its own path though the file is missing, because the comic still exists. Row 2
    // has the same hash but is deleted and falls back, as do the placeholder whose key "k2" has no
    // file and the one without a key.
    QCOMPARE(model.getCoverPaths(library),
             (QStringList{covers + "/" + missing.hash + ".jpg", covers + "/" + present.hash + ".jpg", unavailable,
                          covers + "/placeholders/k1.jpg", unavailable, unavailable}));
    QVERIFY(QFile::exists(unavailable));
}

void TestComicModelData::grayscaleFlags()
{
    ComicModel model;
    showItems(model, oneOfEachCase());
    // The opposite of the "available" role: rows without a comic file, deleted or placeholder, are
    // drawn in gray.
    QCOMPARE(model.getGrayscaleFlags(), (QList<bool>{false, false, true, true, true}));
}

void TestComicModelData::recentRoles()
{
    ComicModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ModelSignalLog log(&model);
    // Nothing to announce in an empty model.
    model.setShowRecent(true);
    model.setRecentRange(3);
    QCOMPARE(log.take(), QStringList());
    showItems(model, oneOfEachCase());
    // Drops what showItems() itself caused, so that the next take() sees only the setters.
    log.take();
    // Both values were already set while the model was empty and outlive the change of rows.
    // Setting them again changes nothing, so no signal is sent.
    model.setShowRecent(true);
    model.setRecentRange(3);
    QCOMPARE(log.take(), QStringList());
    model.setShowRecent(false);
    // The setting applies to the whole model, so one signal spans rows 0 to 4. It covers column 0
    // only and names just the role that changed.
    QCOMPARE(log.take(), QStringList{"changed top 0,0-4,0 [274]"});
    model.setRecentRange(7);
    QCOMPARE(log.take(), QStringList{"changed top 0,0-4,0 [275]"});
    // The range is set in days and read in seconds: 7 * 86400 = 604800.
    QCOMPARE(model.data(model.index(4, 0), ComicModel::RecentRangeRole).toLongLong(), 7 * 86400);
    QCOMPARE(model.data(model.index(4, 0), ComicModel::ShowRecentRole).toBool(), false);
}

// Supplies main() with an application object, which the icon tests need for their pixmaps. The moc
// file is included below because the class with Q_OBJECT is declared in a source file and not in a
// header.
QTEST_MAIN(TestComicModelData)
#include "tst_comicmodeldata.moc"
