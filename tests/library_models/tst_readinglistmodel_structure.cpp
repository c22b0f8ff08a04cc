/*
 * Loads a ReadingListModel from small databases and compares the resulting tree, row by row, with
 * the layout the reading list sidebar shows. Most tests fill a ListLibrary, construct a
 * LoadedModel on its data folder, then compare dumped rows, roles or indexes; the item classes are
 * also tested on their own, without a database. Library rows have to be written before the
 * LoadedModel exists, because its constructor does the loading. The theme held by ThemeManager is
 * shared by the whole process, so it is reset before each test.
 */
#include "listlibrary.h"
#include "logcapture.h"

#include "gui/themes/thememanager.h"
#include "models/listrowmimedata.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMimeData>
#include <QPixmap>
#include <QtTest>

#include <memory>

namespace {

// Each call makes an icon with its own cacheKey, and copies of a QIcon keep that key. The icon
// tests can therefore tell which theme icon an item returned without comparing pixels.
QIcon solidIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A model that is already set up from a library and watched by a tester. It is kept as one object
// so that the tester stays attached for as long as a test uses the model.
struct LoadedModel
{
    explicit LoadedModel(const ListLibrary &library)
        : tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        // The tester is already attached here, so the signals sent during the set-up are checked
        // too, and a broken rule fails the running test.
        model.setupReadingListsData(library.dataFolder());
    }
    // Walks only the children of the invalid root index, so rows inside folders or under other
    // lists are left out.
    QList<int> topLevelTypes() const
    {
        QList<int> types;
        for (int row = 0; row < model.rowCount(); ++row)
            types << model.index(row, 0).data(ReadingListModel::TypeListsRole).toInt();
        return types;
    }

    // Has to stay declared before the tester: members are initialised in this order and destroyed
    // in reverse, so the tester never outlives the model it points at.
    ReadingListModel model;
    QAbstractItemModelTester tester;
};

} // namespace

// Qt Test runs every private slot as a test, except init and the slots ending in _data, which
// supply the rows for the slot of the same name.
class TestReadingListModelStructure : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function, and again for each data row.
    void init();
    void beforeTheFirstSetUp();
    void rowLayout_data();
    void rowLayout();
    void specialListsAndLabelOrder();
    void listWhoseFolderIsGoneShowsAtTheTop();
    void foldersNestAndSortNaturally();
    void nestedListsKeepTheirOrdering();
    void defectiveDatabaseLoads();
    void folderItemPositions();
    void nestedOrderingInsertion();
    void itemIcons();
    void rolesAndFlags_data();
    void rolesAndFlags();
    void headerData();
    void listRowDragBytes();
    void indexOfIsDepthFirst();
    void coordinatorQueries();
    void proxyShowsTheRowsAsTheyAre();
};

void TestReadingListModelStructure::init()
{
    // itemIcons installs a theme of its own; without this reset its icons would carry over into
    // the tests that run after it.
    ThemeManager::instance().setTheme(Theme());
}

// A model that was never set up has to behave as an empty one: queries return invalid results and
// changes are ignored.
void TestReadingListModelStructure::beforeTheFirstSetUp()
{
    ReadingListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    // After a set-up the same call returns "ROOT", as the headerData test checks, so an invalid
    // header marks a model without data.
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.indexOf(ReadingListModel::SpecialListType, 1).isValid());
    // Nothing to change before a library is set up: no crash, no row.
    model.createLabel(QStringLiteral("x"), Tessary::red);
    model.addReadingList(QStringLiteral("x"), QModelIndex());
    model.appendReadingList(ReadingListId(4), QStringLiteral("x"));
    // addSmartList reports its result through the returned index, so an invalid index is how a
    // caller learns that nothing was added.
    QVERIFY(!model.addSmartList(QStringLiteral("x"), QStringLiteral("read:true"), QModelIndex()).isValid());
    QCOMPARE(model.rowCount(), 0);
}

// Each case gives the number of rows per section and the expected types from top to bottom.
void TestReadingListModelStructure::rowLayout_data()
{
    QTest::addColumn<int>("labelCount");
    QTest::addColumn<int>("smartFolders");
    QTest::addColumn<int>("smartLists");
    QTest::addColumn<int>("readingFolders");
    QTest::addColumn<int>("readingLists");
    // The numbers are TypeListsRole values: 0 special list, 1 label, 2 reading list, 3 separator,
    // 4 smart list, 5 reading list folder, 6 smart list folder.
    QTest::addColumn<QList<int>>("types");
    // S = 3 in every case: Favorites, Reading, Recent.
    QTest::newRow("empty library") << 0 << 0 << 0 << 0 << 0 << QList<int>({ 0, 0, 0, 3, 3 });
    // A single smart list adds two rows, itself and a separator after it. Without smart rows that
    // third separator is absent, so two separators never follow the empty smart section.
    QTest::newRow("one smart list") << 0 << 0 << 1 << 0 << 0 << QList<int>({ 0, 0, 0, 3, 3, 4, 3 });
    QTest::newRow("one reading list") << 0 << 0 << 0 << 0 << 1 << QList<int>({ 0, 0, 0, 3, 3, 2 });
    QTest::newRow("labels only") << 2 << 0 << 0 << 0 << 0 << QList<int>({ 0, 0, 0, 3, 1, 1, 3 });
    QTest::newRow("smart folder only") << 0 << 1 << 0 << 0 << 0 << QList<int>({ 0, 0, 0, 3, 3, 6, 3 });
    // Here 3 special lists, a separator, 1 label, a separator, 1 smart folder, 2 smart lists, a
    // separator, 1 folder and 2 lists make 13 rows. Within a section the folders come before the
    // lists.
    QTest::newRow("every section") << 1 << 1 << 2 << 1 << 2
                                   << QList<int>({ 0, 0, 0, 3, 1, 3, 6, 4, 4, 3, 5, 2, 2 });
}

void TestReadingListModelStructure::rowLayout()
{
    QFETCH(int, labelCount);
    QFETCH(int, smartFolders);
    QFETCH(int, smartLists);
    QFETCH(int, readingFolders);
    QFETCH(int, readingLists);
    QFETCH(QList<int>, types);
    ListLibrary library;
    for (int i = 0; i < labelCount; ++i)
        library.addLabel(QStringLiteral("label %1").arg(i), Tessary::green);
    for (int i = 0; i < smartFolders; ++i)
        library.addListFolder(ListFolderKind::SmartList, QStringLiteral("smart folder %1").arg(i));
    for (int i = 0; i < smartLists; ++i)
        library.addSmartList(QStringLiteral("smart %1").arg(i));
    for (int i = 0; i < readingFolders; ++i)
        library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("folder %1").arg(i));
    for (int i = 0; i < readingLists; ++i)
        library.addReadingList(QStringLiteral("list %1").arg(i));
    LoadedModel loaded(library);
    QCOMPARE(loaded.topLevelTypes(), types);
    // Smart folders and smart lists share one section, so either kind alone is enough to bring in
    // its closing separator.
    const int m = smartFolders + smartLists;
    // Two separators are always there and the third depends on m. With every section filled this
    // gives 3 + 1 + 3 + 1 + 2 + 2 + 1 = 13.
    QCOMPARE(loaded.model.rowCount(), 3 + labelCount + m + readingFolders + readingLists + 2 + (m > 0 ? 1 : 0));
}

// Labels sort by colour first and by name within a colour. The ids follow the order of insertion,
// so the "#" numbers in the dump show that the rows were really reordered.
void TestReadingListModelStructure::specialListsAndLabelOrder()
{
    ListLibrary library;
    library.addLabel(QStringLiteral("b"), Tessary::blue);
    library.addLabel(QStringLiteral("z"), Tessary::red);
    library.addLabel(QStringLiteral("a10"), Tessary::red);
    library.addLabel(QStringLiteral("a9"), Tessary::red);
    LoadedModel loaded(library);
    // Blue "b" was inserted first but comes after all the red labels. Among those, natural order
    // puts a9 before a10, where a plain string comparison would reverse them. The nine rows are 3
    // special lists, a separator, 4 labels and a separator.
    QCOMPARE(dumpListRows(loaded.model).mid(0, 9),
             QStringList({ "0 Favorites #1", "0 Reading #0", "0 Recent #2", "3 -", "1 a9 #4", "1 a10 #3", "1 z #2",
                           "1 b #1", "3 -" }));
}

// A list that refers to a folder which does not exist must stay reachable, so it is shown at the
// top level of its own section instead of being dropped.
void TestReadingListModelStructure::listWhoseFolderIsGoneShowsAtTheTop()
{
    ListLibrary library;
    const quint64 folder = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("F"));
    library.addReadingList(QStringLiteral("inside"), folder);
    // With foreign keys enforced, SQLite would refuse the next two inserts, because folders 999
    // and 998 do not exist.
    QVERIFY(library.exec(QStringLiteral("PRAGMA foreign_keys = OFF")));
    library.addReadingList(QStringLiteral("adrift"), 999);
    library.addSmartList(QStringLiteral("smart adrift"), 998);
    LoadedModel loaded(library);
    // Skipping 5 rows passes the 3 special lists and the 2 separators around the empty label
    // section. In the dump, two spaces of indent stand for one level of nesting.
    QCOMPARE(dumpListRows(loaded.model).mid(5),
             QStringList({ "4 smart adrift #1", "3 -", "5 F #1", "  2 inside #1", "2 adrift #2" }));
}

// Names are compared without regard to case and with digits read as numbers, at every level, and
// folders stay ahead of lists whatever their names.
void TestReadingListModelStructure::foldersNestAndSortNaturally()
{
    ListLibrary library;
    const quint64 b10 = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("b10"));
    library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("b9"));
    library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("B1"));
    const quint64 inner = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("inner"), b10);
    library.addReadingList(QStringLiteral("list 10"), b10);
    library.addReadingList(QStringLiteral("List 2"), b10);
    library.addReadingList(QStringLiteral("deep"), inner);
    library.addReadingList(QStringLiteral("A top"));
    LoadedModel loaded(library);
    // B1, b9, b10 shows both rules at once. "A top" comes last although its name sorts first,
    // because it is a list among folders; "inner" precedes "List 2" for the same reason.
    QCOMPARE(dumpListRows(loaded.model).mid(5),
             QStringList({ "5 B1 #3", "5 b9 #2", "5 b10 #1", "  5 inner #4", "    2 deep #3", "  2 List 2 #2",
                           "  2 list 10 #1", "2 A top #4" }));
}

// Lists nested under another list follow their stored ordering value and not their name.
void TestReadingListModelStructure::nestedListsKeepTheirOrdering()
{
    ListLibrary library;
    const quint64 parent = library.addReadingList(QStringLiteral("P"));
    library.addNestedList(QStringLiteral("a"), parent, 2);
    library.addNestedList(QStringLiteral("z"), parent, 0);
    library.addNestedList(QStringLiteral("m"), parent, 1);
    LoadedModel loaded(library);
    // The orderings 0, 1, 2 belong to z, m, a, which is neither the alphabetical order nor the
    // order of insertion shown by the ids 3, 4, 2.
    QCOMPARE(dumpListRows(loaded.model).mid(5),
             QStringList({ "2 P #1", "  2 z #3", "  2 m #4", "  2 a #2" }));
}

// Broken parent links must not stop the load or make it run forever. Lists without a reachable
// parent are left out and logged, while looping folders are still shown.
void TestReadingListModelStructure::defectiveDatabaseLoads()
{
    ListLibrary library;
    QVERIFY(library.exec(QStringLiteral("PRAGMA foreign_keys = OFF")));
    // Favorites comes from this table, so its row is missing below, while Reading and Recent are
    // still there.
    QVERIFY(library.exec(QStringLiteral("DELETE FROM default_reading_list")));
    // A nested list whose parent has the larger id, one whose parent is gone,
    // and two folders whose parent links loop.
    library.insert(QStringLiteral("INSERT INTO reading_list (id, name, parentId, ordering) VALUES (5, 'child', 9, 0)"));
    library.insert(QStringLiteral("INSERT INTO reading_list (id, name, ordering) VALUES (9, 'parent', 0)"));
    library.insert(QStringLiteral("INSERT INTO reading_list (id, name, parentId, ordering) VALUES (6, 'orphan', 77, 0)"));
    library.insert(QStringLiteral("INSERT INTO reading_list (id, name, parentId, ordering) VALUES (7, 'under orphan', 6, 0)"));
    library.insert(QStringLiteral("INSERT INTO reading_list_folder (id, parent_id, name) VALUES (1, 2, 'loop a')"));
    library.insert(QStringLiteral("INSERT INTO reading_list_folder (id, parent_id, name) VALUES (2, 1, 'loop b')"));
    // Has to exist before the model is loaded, since the messages checked below are logged during
    // the set-up.
    LogCapture capture;
    LoadedModel loaded(library);
    // List 5 ends up under 9 although its parent has the higher id, so parents need not be read
    // first. The folder loop is cut at one link: "loop b" becomes a top row and keeps "loop a" as
    // its child.
    QCOMPARE(dumpListRows(loaded.model),
             QStringList({ "0 Reading #0", "0 Recent #2", "3 -", "3 -", "5 loop b #2", "  5 loop a #1",
                           "2 parent #9", "  2 child #5" }));
    // Two messages, one for list 6 with the missing parent 77 and one for list 7, whose parent 6
    // was itself left out.
    QCOMPARE(capture.linesContaining(QStringLiteral("parent list does not exist")).size(), 2);
    QCOMPARE(capture.linesContaining(QStringLiteral("parent folders loop")).size(), 1);
    // Skipped lists must also stay out of the id map, or a lookup would return an item that has no
    // row in the tree.
    QVERIFY(!loaded.model.readingListItemsById().contains(6));
    QVERIFY(!loaded.model.readingListItemsById().contains(7));
    // A set-up again frees the first tree (the sanitizer run watches it).
    loaded.model.setupReadingListsData(library.dataFolder());
    // Two special lists, two separators, "loop b" and "parent" are the six top rows; a second
    // set-up replaces them and does not append.
    QCOMPARE(loaded.model.rowCount(), 6);
}

// A folder numbers its children with all folders first, then all lists, each group sorted by name.
// The insert positions use that same combined numbering.
void TestReadingListModelStructure::folderItemPositions()
{
    ListFolderItem folder(ListFolderKind::ReadingList);
    for (const char *name : { "B", "D" }) {
        ListFolder row;
        row.name = QLatin1String(name);
        folder.insertFolder(new ListFolderItem(row));
    }
    ReadingListItem *c = nullptr;
    for (const char *name : { "c", "a" }) {
        ReadingList row;
        row.name = QLatin1String(name);
        auto *list = new ReadingListItem(row, nullptr);
        folder.insertList(list);
        if (row.name == QLatin1String("c"))
            c = list;
    }
    // The children are now B, D, a, c at rows 0 to 3, although c was inserted before a.
    QCOMPARE(folder.childAt(2)->name(), QStringLiteral("a"));
    QCOMPARE(folder.indexOf(c), 3);
    // "b" falls between a at row 2 and c at row 3, so it would take row 3. A folder named "C"
    // falls between B and D and takes row 1.
    QCOMPARE(folder.listInsertPosition(QStringLiteral("b")), 3);
    QCOMPARE(folder.folderInsertPosition(QStringLiteral("C")), 1);
    // Leaving the list out gives the row it would take among the others.
    QCOMPARE(folder.listInsertPosition(QStringLiteral("0"), c), 2);
    // With c left out only B, D and a remain, so "z" goes to row 3; counting c would give 4. A
    // rename needs this form, since the item being moved must not count itself.
    QCOMPARE(folder.listInsertPosition(QStringLiteral("z"), c), 3);
    // Leaving out D, the child at row 1, leaves only B among the folders, so "Z" gets row 1, still
    // ahead of the lists.
    QCOMPARE(folder.folderInsertPosition(QStringLiteral("Z"), folder.childAt(1)), 1);
    QCOMPARE(folder.childFolders.at(0)->parentFolder, &folder);
    folder.removeChild(c);
    QCOMPARE(folder.indexOf(c), -1);
    QCOMPARE(folder.childCount(), 3);
    // removeChild detaches the item without deleting it, so whoever removed it has to free it.
    delete c;
}

// appendChild does not simply add at the end: it puts the child at its sorted place, by ordering
// under a real list and by name under the marker root.
void TestReadingListModelStructure::nestedOrderingInsertion()
{
    ReadingList parentRow;
    // The id must not be 0, because a parent with id 0 counts as the marker root and would sort
    // its children by name.
    parentRow.id = 1;
    ReadingListItem parent(parentRow, nullptr);
    QList<ReadingListItem *> children;
    // The last child has ordering 2 and arrives after 3, so it has to be inserted in the middle.
    for (const int ordering : { 0, 1, 3, 2 }) {
        ReadingList row;
        row.id = 10 + ordering;
        row.ordering = ordering;
        row.name = QStringLiteral("o%1").arg(ordering);
        children << new ReadingListItem(row, nullptr);
        parent.appendChild(children.last());
    }
    QStringList names;
    for (const ReadingListItem *child : std::as_const(parent.childLists))
        names << child->name();
    QCOMPARE(names, QStringList({ "o0", "o1", "o2", "o3" }));
    // The child with ordering 2 was appended fourth but reports row 2, so row() gives the sorted
    // place.
    QCOMPARE(children.last()->row(), 2);
    QCOMPARE(children.last()->parentItem, &parent);

    // Under the marker root (id 0) the order is by name.
    ReadingListItem marker(ReadingList(), nullptr);
    for (ReadingListItem *child : { children.at(2), children.at(0), children.at(3) })
        marker.appendChild(child);
    QCOMPARE(marker.childLists, QList<ReadingListItem *>({ children.at(0), children.at(3), children.at(2) }));
    // The children are freed while parent and marker still hold pointers to them, so the
    // destructor of ReadingListItem must not touch childLists.
    qDeleteAll(children); // nested lists are not owned by their parent
}

// Items take their icon from the current theme. An id or colour without an icon gives a null icon
// and one log message.
void TestReadingListModelStructure::itemIcons()
{
    Theme theme;
    theme.readingListIcons.readingListIcon = solidIcon(Qt::red);
    theme.readingListIcons.favoritesIcon = solidIcon(Qt::green);
    theme.readingListIcons.currentlyReadingIcon = solidIcon(Qt::blue);
    theme.readingListIcons.listIcon = solidIcon(Qt::cyan);
    theme.readingListIcons.smartListIcon = solidIcon(Qt::magenta);
    theme.readingListIcons.labelIcons.insert(QStringLiteral("red"), solidIcon(Qt::darkRed));
    theme.navigationTree.folderIcon = solidIcon(Qt::yellow);
    ThemeManager::instance().setTheme(theme);

    QCOMPARE(SpecialListItem(0, QString()).icon().cacheKey(), theme.readingListIcons.readingListIcon.cacheKey());
    QCOMPARE(SpecialListItem(1, QString()).icon().cacheKey(), theme.readingListIcons.favoritesIcon.cacheKey());
    QCOMPARE(SpecialListItem(2, QString()).icon().cacheKey(), theme.readingListIcons.currentlyReadingIcon.cacheKey());
    {
        LogCapture capture;
        QVERIFY(SpecialListItem(5, QString()).icon().isNull());
        QCOMPARE(capture.linesContaining(QStringLiteral("Icon for SpecialListItem not available")).size(), 1);
    }
    // The colour name is "Red" while the theme's key is "red", so the lookup has to ignore the
    // case of the name.
    QCOMPARE(LabelItem(1, QString(), QStringLiteral("Red"), 1).icon().cacheKey(),
             theme.readingListIcons.labelIcons.value(QStringLiteral("red")).cacheKey());
    {
        LogCapture capture;
        QVERIFY(LabelItem(1, QString(), QStringLiteral("dark"), 12).icon().isNull());
        QCOMPARE(capture.linesContaining(QStringLiteral("Icon for label item not available")).size(), 1);
    }
    QCOMPARE(ReadingListItem(ReadingList(), nullptr).icon().cacheKey(), theme.readingListIcons.listIcon.cacheKey());
    QCOMPARE(SmartListItem(SmartList()).icon().cacheKey(), theme.readingListIcons.smartListIcon.cacheKey());
    const ListFolderItem folder(ListFolderKind::SmartList);
    QCOMPARE(folder.icon().cacheKey(), theme.navigationTree.folderIcon.cacheKey());
    // The platform's folder icon instead: generic offscreen, so only the choice is checked.
    theme.sidebarIcons.useSystemFolderIcons = true;
    ThemeManager::instance().setTheme(theme);
    // The folder item was made before the second setTheme, so a changed key also shows that icon()
    // asks the theme on each call and keeps no copy.
    QVERIFY(folder.icon().cacheKey() != theme.navigationTree.folderIcon.cacheKey());

    const ReadingListSeparatorItem separator;
    QVERIFY(separator.icon().isNull());
    QVERIFY(separator.name().isEmpty());
    QCOMPARE(separator.id(), 0ull);

    // The model hands out the item's icon; separators have none.
    ListLibrary library;
    library.addReadingList(QStringLiteral("a"));
    LoadedModel loaded(library);
    QCOMPARE(loaded.model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             theme.readingListIcons.favoritesIcon.cacheKey());
    // Row 5 is the first reading list: 3 special lists and 2 separators come before it.
    QCOMPARE(loaded.model.index(5, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             theme.readingListIcons.listIcon.cacheKey());
    // For a separator the model returns an invalid variant, not a variant holding a null icon.
    QVERIFY(!loaded.model.index(3, 0).data(Qt::DecorationRole).isValid());
}

void TestReadingListModelStructure::rolesAndFlags_data()
{
    // The path to the row, with child numbers separated by slashes: "10/0" is the first child of
    // top row 10.
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qulonglong>("id");
    QTest::addColumn<QVariant>("labelColor");
    QTest::addColumn<QVariant>("specialType");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("columns");
    // Special lists and labels accept drops but cannot be dragged, smart lists can be dragged but
    // accept none, and folders and reading lists do both. Separators have no flags at all.
    const int selectable = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int dragDrop = selectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // An invalid variant, which stands for a role that has no value on that row.
    const QVariant none;
    QTest::newRow("favorites") << "0" << 0 << "Favorites" << 1ull << none << QVariant(1)
                               << (selectable | Qt::ItemIsDropEnabled) << 1;
    QTest::newRow("reading") << "1" << 0 << "Reading" << 0ull << none << QVariant(0)
                             << (selectable | Qt::ItemIsDropEnabled) << 1;
    QTest::newRow("recent") << "2" << 0 << "Recent" << 2ull << none << QVariant(2)
                            << (selectable | Qt::ItemIsDropEnabled) << 1;
    QTest::newRow("separator 1") << "3" << 3 << "" << 0ull << none << none << 0 << 0;
    QTest::newRow("label") << "4" << 1 << "L" << 1ull << QVariant(int(Tessary::violet)) << none
                           << (selectable | Qt::ItemIsDropEnabled) << 1;
    QTest::newRow("separator 2") << "5" << 3 << "" << 0ull << none << none << 0 << 0;
    QTest::newRow("smart folder") << "6" << 6 << "SF" << 1ull << none << none << dragDrop << 1;
    QTest::newRow("smart list") << "7" << 4 << "S" << 1ull << none << none << (selectable | Qt::ItemIsDragEnabled) << 1;
    QTest::newRow("separator 3") << "8" << 3 << "" << 0ull << none << none << 0 << 0;
    QTest::newRow("reading folder") << "9" << 5 << "RF" << 1ull << none << none << dragDrop << 1;
    QTest::newRow("reading list") << "10" << 2 << "R" << 1ull << none << none << dragDrop << 1;
    QTest::newRow("nested list") << "10/0" << 2 << "N" << 2ull << none << none << dragDrop << 1;
}

void TestReadingListModelStructure::rolesAndFlags()
{
    QFETCH(QString, row);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(qulonglong, id);
    QFETCH(QVariant, labelColor);
    QFETCH(QVariant, specialType);
    QFETCH(int, flags);
    QFETCH(int, columns);
    ListLibrary library;
    library.addLabel(QStringLiteral("L"), Tessary::violet);
    library.addListFolder(ListFolderKind::SmartList, QStringLiteral("SF"));
    library.addSmartList(QStringLiteral("S"));
    library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("RF"));
    const quint64 r = library.addReadingList(QStringLiteral("R"));
    library.addNestedList(QStringLiteral("N"), r, 0);
    LoadedModel loaded(library);

    // Starts as the invalid root index, and each part of the path then steps down one level from
    // the index found before.
    QModelIndex index;
    for (const QString &part : row.split(QLatin1Char('/')))
        index = loaded.model.index(part.toInt(), 0, index);
    QVERIFY(index.isValid());
    QCOMPARE(index.data(ReadingListModel::TypeListsRole).toInt(), type);
    // The type is checked apart from the value, because toULongLong would also convert other
    // number types without complaint.
    QCOMPARE(index.data(ReadingListModel::IDRole).metaType(), QMetaType::fromType<qulonglong>());
    QCOMPARE(index.data(ReadingListModel::IDRole).toULongLong(), id);
    // toString gives an empty string for an invalid variant, so the name comparison alone could
    // not tell a missing text from an empty one.
    QCOMPARE(index.data(Qt::DisplayRole).isValid(), type != ReadingListModel::SeparatorType);
    QCOMPARE(index.data(Qt::DisplayRole).toString(), name);
    QCOMPARE(index.data(ReadingListModel::LabelColorRole), labelColor);
    const QVariant special = index.data(ReadingListModel::SpecialListTypeRole);
    // The Reading list has special type 0, and toInt on an invalid variant also gives 0. Validity
    // therefore has to be compared before the number.
    QCOMPARE(special.isValid(), specialType.isValid());
    if (special.isValid()) {
        QCOMPARE(special.metaType(), QMetaType::fromType<ReadingListModel::TypeSpecialList>());
        QCOMPARE(special.toInt(), specialType.toInt());
    }
    QCOMPARE(int(loaded.model.flags(index)), flags);
    QCOMPARE(loaded.model.columnCount(index), columns);
    // Going from index to item and back returns the same index for every row but a separator,
    // which gives an invalid index.
    QCOMPARE(loaded.model.indexForItem(ReadingListModel::itemOf(index)), type == 3 ? QModelIndex() : index);
    // The root accepts drops as well, so a drop between top rows or on empty space can reach the
    // model.
    QCOMPARE(int(loaded.model.flags(QModelIndex())), int(Qt::ItemIsDropEnabled));
}

// There is only one header text, for section 0, horizontal, in the display role; any other request
// gets an invalid variant.
void TestReadingListModelStructure::headerData()
{
    ListLibrary library;
    LoadedModel loaded(library);
    QCOMPARE(loaded.model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ROOT"));
    QVERIFY(!loaded.model.headerData(1, Qt::Horizontal).isValid());
    QVERIFY(!loaded.model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!loaded.model.headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
}

// Fixes the byte format of a dragged row, which mimeDataToListRow has to read back.
void TestReadingListModelStructure::listRowDragBytes()
{
    ListLibrary library;
    library.insert(QStringLiteral("INSERT INTO smart_list (id, name, query, ordering) VALUES (7, 's', 'read:true', 0)"));
    LoadedModel loaded(library);
    QCOMPARE(loaded.model.mimeTypes(), QStringList({ "application/tessarylibrary-list-row" }));
    // With no indexes there is nothing to drag, and the result is a null pointer instead of an
    // empty data object.
    QVERIFY(!loaded.model.mimeData({}));
    const QModelIndex smartList = loaded.model.indexOf(ReadingListModel::SmartListType, 7);
    QCOMPARE(smartList.row(), 5);
    // The caller owns the returned object. Two indexes are passed, but only the first, the smart
    // list, is written.
    std::unique_ptr<QMimeData> data(loaded.model.mimeData({ smartList, loaded.model.index(0, 0) }));
    QVERIFY(data);
    // Twelve bytes, high byte first: 4 bytes for the type, here 4 for a smart list, then 8 bytes
    // for the id, here 7.
    QCOMPARE(data->data(QStringLiteral("application/tessarylibrary-list-row")),
             QByteArray::fromHex("00000004" "0000000000000007"));
    const std::optional<ListRow> row = mimeDataToListRow(data.get());
    QVERIFY(row);
    QCOMPARE(row->type, 4);
    QCOMPARE(row->id, 7ull);
    QMimeData truncated;
    // Five bytes hold the whole type but only one byte of the id, so reading has to fail and not
    // return a partly filled row.
    truncated.setData(listRowMimeType, QByteArray::fromHex("0000000400"));
    QVERIFY(!mimeDataToListRow(&truncated));
}

// indexOf searches the whole tree, through folders and nested lists. Ids are unique only within a
// type, so both values are needed: Favorites, the label, the folder and "outer" all have id 1
// here.
void TestReadingListModelStructure::indexOfIsDepthFirst()
{
    ListLibrary library;
    library.addLabel(QStringLiteral("label one"), Tessary::red);
    const quint64 folder = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("F"));
    const quint64 outer = library.addReadingList(QStringLiteral("outer"), folder);
    const quint64 middle = library.addNestedList(QStringLiteral("middle"), outer, 0);
    const quint64 deepest = library.addNestedList(QStringLiteral("deepest"), middle, 0);
    library.addReadingList(QStringLiteral("after"));
    LoadedModel loaded(library);

    QCOMPARE(loaded.model.indexOf(ReadingListModel::SpecialListType, 1).row(), 0);
    QCOMPARE(loaded.model.indexOf(ReadingListModel::LabelType, 1).row(), 4);
    QCOMPARE(loaded.model.indexOf(ReadingListModel::ReadingListType, 1).data().toString(), QStringLiteral("outer"));
    const QModelIndex found = loaded.model.indexOf(ReadingListModel::ReadingListType, deepest);
    QCOMPARE(found.data().toString(), QStringLiteral("deepest"));
    QCOMPARE(found.parent().data().toString(), QStringLiteral("middle"));
    // The parents of "deepest" are "middle", "outer" and then the folder F, so three steps up
    // reach the folder.
    QCOMPARE(found.parent().parent().parent().data().toString(), QStringLiteral("F"));
    QVERIFY(!loaded.model.indexOf(ReadingListModel::ReadingListType, 99).isValid());
    QVERIFY(!loaded.model.indexOf(ReadingListModel::SmartListType, 1).isValid());
}

// Covers the questions asked about an index before an action: whether it can be edited, which kind
// of folder belongs to it, and which folder holds it.
void TestReadingListModelStructure::coordinatorQueries()
{
    ListLibrary library;
    library.addLabel(QStringLiteral("L"), Tessary::red);
    const quint64 smartFolder = library.addListFolder(ListFolderKind::SmartList, QStringLiteral("SF"));
    library.addSmartList(QStringLiteral("S"), smartFolder);
    const quint64 folder = library.addListFolder(ListFolderKind::ReadingList, QStringLiteral("RF"));
    const quint64 r = library.addReadingList(QStringLiteral("R"), folder);
    library.addNestedList(QStringLiteral("N"), r, 0);
    LoadedModel loaded(library);
    ReadingListModel &model = loaded.model;
    const QModelIndex favorites = model.index(0, 0);
    const QModelIndex separator = model.index(3, 0);
    const QModelIndex label = model.indexOf(ReadingListModel::LabelType, 1);
    const QModelIndex smartFolderIndex = model.indexOf(ReadingListModel::SmartListFolderType, smartFolder);
    const QModelIndex smartList = model.indexOf(ReadingListModel::SmartListType, 1);
    const QModelIndex folderIndex = model.indexOf(ReadingListModel::ReadingListFolderType, folder);
    const QModelIndex list = model.indexOf(ReadingListModel::ReadingListType, r);
    const QModelIndex nested = model.index(0, 0, list);

    QCOMPARE(QList<bool>({ model.isEditable(favorites), model.isEditable(separator), model.isEditable(label),
                           model.isEditable(smartFolderIndex), model.isEditable(smartList),
                           model.isEditable(folderIndex), model.isEditable(list), model.isEditable(nested),
                           model.isEditable(QModelIndex()) }),
             QList<bool>({ false, false, true, true, true, true, true, true, false }));
    // isReadingList is true for the nested list but false for R, a list that sits directly in a
    // folder, so it cannot be used as a test for ReadingListType.
    QVERIFY(model.isReadingList(nested));
    QVERIFY(!model.isReadingList(list));
    QVERIFY(!model.isReadingList(label));
    QVERIFY(model.listFolderKindFor(nested) == ListFolderKind::ReadingList);
    QVERIFY(model.listFolderKindFor(list) == ListFolderKind::ReadingList);
    QVERIFY(model.listFolderKindFor(smartList) == ListFolderKind::SmartList);
    QVERIFY(model.listFolderKindFor(smartFolderIndex) == ListFolderKind::SmartList);
    QVERIFY(model.listFolderKindFor(folderIndex) == ListFolderKind::ReadingList);
    // Labels and special lists belong to neither folder kind, so the result is empty and has to be
    // checked before use.
    QVERIFY(!model.listFolderKindFor(label));
    QVERIFY(!model.listFolderKindFor(favorites));

    // The cast is valid only because both indexes were looked up with a folder type; itemOf itself
    // returns the common item type.
    auto *folderItem = static_cast<ListFolderItem *>(ReadingListModel::itemOf(folderIndex));
    auto *smartFolderItem = static_cast<ListFolderItem *>(ReadingListModel::itemOf(smartFolderIndex));
    QCOMPARE(model.folderItemFor(ListFolderKind::ReadingList, folderIndex), folderItem);
    QCOMPARE(model.folderOf(ReadingListModel::itemOf(list)), folderItem);
    QCOMPARE(model.folderOf(ReadingListModel::itemOf(smartList)), smartFolderItem);
    // The nested list N hangs under the list R and not under a folder, so it has no folder even
    // though R is inside one.
    QVERIFY(!model.folderOf(ReadingListModel::itemOf(nested)));
    QVERIFY(!model.folderOf(ReadingListModel::itemOf(label)));
    // Any other index stands for the kind's section root.
    ListFolderItem *readingRoot = model.folderItemFor(ListFolderKind::ReadingList, smartFolderIndex);
    // The section root is a folder item with id 0 that is not shown as a row, which is why
    // indexForItem gives an invalid index for it below.
    QVERIFY(readingRoot && readingRoot != folderItem && readingRoot->itemId == 0);
    QCOMPARE(model.folderOf(folderItem), readingRoot);
    QCOMPARE(model.folderItemFor(ListFolderKind::ReadingList, QModelIndex()), readingRoot);
    QCOMPARE(model.folderItemFor(ListFolderKind::SmartList, label), model.folderOf(smartFolderItem));
    QVERIFY(!model.indexForItem(readingRoot).isValid());
    QCOMPARE(model.readingListItemsById().value(0)->name(), QStringLiteral("ROOT"));
    // Key 0 is the marker root named "ROOT"; 1 and 2 are R and N. Code that walks this map has to
    // expect the extra entry.
    QCOMPARE(model.readingListItemsById().keys(), QList<qulonglong>({ 0, 1, 2 }));
}

// The proxy must add no sorting or filtering of its own, so both dumps have to match, nested
// levels included.
void TestReadingListModelStructure::proxyShowsTheRowsAsTheyAre()
{
    ListLibrary library;
    library.addReadingList(QStringLiteral("b"));
    library.addReadingList(QStringLiteral("a"));
    LoadedModel loaded(library);
    // Declared after the loaded model, so it is destroyed first and never refers to a source that
    // is gone.
    ReadingListModelProxy proxy;
    proxy.setSourceModel(&loaded.model);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(dumpListRows(proxy), dumpListRows(loaded.model));
}

// Creates the application object before any test runs, which the pixmaps and icons used here
// require.
QTEST_MAIN(TestReadingListModelStructure)
#include "tst_readinglistmodel_structure.moc"
