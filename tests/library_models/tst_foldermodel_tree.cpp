/*
 * Loads folder models from libraries made on the spot and checks what the model then answers: the
 * tree and its order, columns, roles, cover URLs, icons and change signals. A test fills a
 * database through the library helper, hands the data folder to setupModelData and reads back
 * through the item model interface or through the folder map, which also holds the root that has
 * no row. Rows have to be in the database before the load, because that is when the model reads
 * them. The theme manager is one instance shared by all tests, so a clean-up after each puts the
 * default theme back.
 */
#include "folderlibrary.h"
#include "logcapture.h"
#include "modelsignallog.h"

#include "gui/themes/thememanager.h"
#include "models/foldermodel.h"
#include "util/naturalsort.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFileIconProvider>
#include <QIcon>
#include <QPainter>
#include <QtTest>

namespace {

// Reads the display text of column 0 for the direct children only, in row order. The default
// parent, an invalid index, stands for the top level.
QStringList childNames(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

// Each call makes a new icon with a cache key of its own, and copies of that icon keep the key.
// The theme tests rely on this to tell which icon the model handed out.
QIcon solidIcon(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Renders the icon in its default mode and state, Normal and Off, and reads one pixel of the
// result.
QColor pixelOf(const QIcon &icon, int x, int y)
{
    return icon.pixmap(16, 16).toImage().pixelColor(x, y);
}

} // namespace

// QtTest runs the private slots as tests, except cleanup(), which it calls after each one, and the
// _data functions, which supply the rows for the test of the same name.
class TestFolderModelTree : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void libraryWithOnlyTheRoot();
    void libraryWithoutDatabase();
    void structure();
    void siblingOrder_data();
    void siblingOrder();
    void columnsAndRoles();
    void toolTip_data();
    void toolTip();
    void coverUrls();
    void recentMarks();
    void themeIcons();
    void systemFolderIcons();
    void defectiveDatabaseLoadsWhatHangsFromTheRoot();
};

// Without this, a test that runs after the icon tests would draw with their coloured icons or with
// the system folder setting.
void TestFolderModelTree::cleanup()
{
    ThemeManager::instance().setTheme(Theme());
}

// The root is loaded but is not a row: the model has no rows, while the root still supplies the
// single top column, its header text and one entry, id 1, in the folder map.
void TestFolderModelTree::libraryWithOnlyTheRoot()
{
    FolderLibrary library;
    FolderModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupModelData(library.dataFolder());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("root"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QCOMPARE(model.folderItemsById().keys(), QList<qulonglong>({ 1 }));
}

void TestFolderModelTree::libraryWithoutDatabase()
{
    QTemporaryDir dir;
    FolderModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Nothing creates this folder inside the temporary directory, so there is no database to open.
    // Unlike a library with just a root, the model then has no column and an empty map.
    model.setupModelData(dir.path() + QStringLiteral("/.tessarylibrary"));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    QVERIFY(model.folderItemsById().isEmpty());
    // A reload of nothing stays nothing.
    model.reload();
    QCOMPARE(model.rowCount(), 0);
}

// Builds A(a1, a2(x)) and B, then checks navigation in both directions, lookup by id, the folder
// record behind an index, and a second load into the same model.
void TestFolderModelTree::structure()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("A"));
    const quint64 a2 = library.addFolder(a, QStringLiteral("a2"));
    library.addFolder(a, QStringLiteral("a1"));
    const quint64 x = library.addFolder(a2, QStringLiteral("x"));
    library.addFolder(1, QStringLiteral("B"));

    FolderModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupModelData(library.dataFolder());

    QCOMPARE(childNames(model), QStringList({ "A", "B" }));
    const QModelIndex aIndex = model.index(0, 0);
    // One column for each folder field; what each of them holds is checked in columnsAndRoles().
    QCOMPARE(model.columnCount(aIndex), 10);
    QCOMPARE(childNames(model, aIndex), QStringList({ "a1", "a2" }));
    QVERIFY(!model.parent(aIndex).isValid());
    const QModelIndex a2Index = model.index(1, 0, aIndex);
    QCOMPARE(model.parent(a2Index), aIndex);
    QCOMPARE(model.rowCount(model.index(1, 1, aIndex)), 0); // only column 0 has children
    // The top level answers one column, the folders below it ten.
    QVERIFY(!model.index(0, 1).isValid());
    QCOMPARE(model.columnCount(), 1);
    // Two top folders take rows 0 and 1, so row 2 is out of range.
    QVERIFY(!model.index(2, 0).isValid());

    const QModelIndex xIndex = model.getIndexFromFolderId(x);
    QCOMPARE(xIndex.data().toString(), QStringLiteral("x"));
    QCOMPARE(model.parent(xIndex), a2Index);
    QCOMPARE(model.getIndexFromFolderId(x, a2Index), xIndex);
    // The second argument limits where the lookup searches. Here it is B, and x lies below A, so
    // nothing is found although the id exists.
    QVERIFY(!model.getIndexFromFolderId(x, model.index(1, 0)).isValid());
    QVERIFY(!model.getIndexFromFolderId(9999).isValid());

    QCOMPARE(model.getFolder(a2Index).id, a2);
    QCOMPARE(model.getFolder(a2Index).path, QStringLiteral("/A/a2"));
    // An invalid index yields a default folder, not an error: id 0, not finished, but completed. A
    // caller can tell it from a real folder by the id.
    const Folder none = model.getFolder(QModelIndex());
    QCOMPARE(none.id, quint64(0));
    QVERIFY(!none.finished);
    QVERIFY(none.completed);

    QCOMPARE(model.flags(aIndex), Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    QCOMPARE(model.flags(QModelIndex()), Qt::NoItemFlags);
    // The root counts as well: root, A, a1, a2, x and B make six.
    QCOMPARE(model.folderItemsById().size(), 6);

    // A second set-up replaces everything in one reset.
    FolderLibrary other;
    other.addFolder(1, QStringLiteral("Only"));
    // Connected after the first load, so the log holds the signals of the second one alone.
    ModelSignalLog log(&model);
    model.setupModelData(other.dataFolder());
    QCOMPARE(log.take(), QStringList({ "reset" }));
    QCOMPARE(childNames(model), QStringList({ "Only" }));
    // Just the new root and "Only" remain; an entry left from the first library would make the map
    // larger and point at a folder no longer in the tree.
    QCOMPARE(model.folderItemsById().size(), 2);
}

// "inserted" is the order in which the folders are created, "shown" the order the model must give
// them.
void TestFolderModelTree::siblingOrder_data()
{
    QTest::addColumn<QStringList>("inserted");
    QTest::addColumn<QStringList>("shown");
    // Compared as plain text, "Vol 10" would come before "Vol 2"; digits are compared as numbers.
    QTest::newRow("numbers by value") << QStringList({ "Vol 10", "Vol 2", "Vol 1" })
                                      << QStringList({ "Vol 1", "Vol 2", "Vol 10" });
    QTest::newRow("case ignored") << QStringList({ "gamma", "Beta", "alpha" })
                                  << QStringList({ "alpha", "Beta", "gamma" });
    // Equal names keep the order the rows arrive in (binary name order).
    QTest::newRow("b and B") << QStringList({ "b", "B" }) << QStringList({ "B", "b" });
    QTest::newRow("B and b") << QStringList({ "B", "b" }) << QStringList({ "B", "b" });
    // É counts as an e here, so "Éclair" follows "eagle" by its second letter. By character code
    // it would come after "zebra".
    QTest::newRow("accents") << QStringList({ "zebra", QStringLiteral("Éclair"), "eagle", "apple" })
                             << QStringList({ "apple", "eagle", QStringLiteral("Éclair"), "zebra" });
}

// Puts the same names both under the root and under P, so the order is checked at the top level
// and one level down. The top level also contains P itself, which the expected list has to allow
// for.
void TestFolderModelTree::siblingOrder()
{
    QFETCH(QStringList, inserted);
    QFETCH(QStringList, shown);
    FolderLibrary library;
    const quint64 parent = library.addFolder(1, QStringLiteral("P"));
    for (const QString &name : std::as_const(inserted)) {
        library.addFolder(1, name);
        library.addFolder(parent, name);
    }
    FolderModel model;
    model.setupModelData(library.dataFolder());
    const QModelIndex parentIndex = model.getIndexFromFolderId(parent);
    QCOMPARE(childNames(model, parentIndex), shown);
    QStringList top = shown;
    // The list is already sorted, so the number of names not after "P" is the row where P belongs.
    // For apple, eagle, Éclair, zebra that is 3; for the "Vol" names it is 0.
    top.insert(static_cast<int>(std::count_if(shown.cbegin(), shown.cend(),
                                              [](const QString &n) { return naturalCompare(n, "P") <= 0; })),
               QStringLiteral("P"));
    QCOMPARE(childNames(model), top);
}

// Reads one folder twice, by column with the display role and by named role from column 0, and
// checks the value types along with the values. The two NULL fields show how missing values come
// out.
void TestFolderModelTree::columnsAndRoles()
{
    FolderLibrary library;
    const quint64 parent = library.addFolder(1, QStringLiteral("Parent"));
    const quint64 id = library.addFolder(parent, QStringLiteral("Saga"));
    // Different numbers are used for numChildren, type and added, so a mix-up between those
    // columns shows.
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET finished = 1, completed = 0, numChildren = 3, "
                                        "firstChildHash = 'abc', customImage = NULL, type = 2, added = 1000, "
                                        "updated = NULL WHERE id = %1")
                                 .arg(id)));
    FolderModel model;
    model.setupModelData(library.dataFolder());
    const QModelIndex top = model.index(0, 0);
    const QModelIndex row = model.index(0, 0, top);
    // Display data of one column of "Saga", the single child of the top folder.
    const auto cell = [&](int column) { return model.index(0, column, top).data(); };

    QCOMPARE(cell(0), QVariant(QStringLiteral("Saga")));
    QCOMPARE(cell(1), QVariant(QStringLiteral("/Parent/Saga")));
    QCOMPARE(cell(2), QVariant(qint64(1)));
    QCOMPARE(cell(3), QVariant(qint64(0)));
    QCOMPARE(cell(4), QVariant(qint64(3)));
    QCOMPARE(cell(5), QVariant(QStringLiteral("abc")));
    // A NULL from the database comes out as a null string, not as an invalid variant, so the type
    // is checked apart from the content. Column 9 behaves the same way.
    QCOMPARE(cell(6).typeId(), QMetaType::QString);
    QVERIFY(cell(6).toString().isNull());
    QCOMPARE(cell(7), QVariant(qint64(2)));
    QCOMPARE(cell(8), QVariant(qint64(1000)));
    QCOMPARE(cell(9).typeId(), QMetaType::QString);
    QVERIFY(cell(9).toString().isNull());
    QVERIFY(!model.index(0, 10, top).isValid());
    // Asks the item directly, because the model already refuses an index for column 10 and would
    // hide how the item itself handles it.
    QVERIFY(!FolderItem(Folder()).data(10).isValid());

    QCOMPARE(row.data(FolderModel::FinishedRole), QVariant(qint64(1)));
    QCOMPARE(row.data(FolderModel::CompletedRole), QVariant(qint64(0)));
    QCOMPARE(row.data(FolderModel::IdRole), QVariant(qulonglong(id)));
    QCOMPARE(row.data(FolderModel::NameRole), QVariant(QStringLiteral("Saga")));
    QCOMPARE(row.data(FolderModel::NumChildrenRole), QVariant(qint64(3)));
    QCOMPARE(row.data(FolderModel::TypeRole), QVariant(qint64(2)));
    QCOMPARE(row.data(FolderModel::AddedRole), QVariant(qint64(1000)));
    QVERIFY(row.data(FolderModel::UpdatedRole).toString().isNull());
    QCOMPARE(row.data(FolderModel::ShowRecentRole), QVariant(false));
    // The range is set in days and answered in seconds: the default of one day gives 86400.
    QCOMPARE(row.data(FolderModel::RecentRangeRole), QVariant(qint64(86400)));
    QVERIFY(!row.data(FolderModel::RecentRangeRole + 1).isValid());
    QVERIFY(!row.data(Qt::EditRole + 100).isValid());
    QVERIFY(!model.data(QModelIndex()).isValid());

    const QHash<int, QByteArray> names = model.roleNames();
    // The numbers are written out on purpose of comparison: Qt::UserRole is 256, so the first role
    // is 257. Inserting a role in the middle of the enum would shift the later ones and fail here.
    const QHash<int, QByteArray> expected {
        { 257, "is_finished" }, { 258, "is_completed" }, { 259, "id" },      { 260, "cover_path" },
        { 261, "name" },        { 262, "num_children" }, { 263, "type" },    { 264, "added" },
        { 265, "updated" },     { 266, "show_recent" },  { 267, "recent_range" },
    };
    QCOMPARE(names, expected);
}

void TestFolderModelTree::toolTip_data()
{
    QTest::addColumn<int>("subfolders");
    QTest::addColumn<QString>("tip");
    // Without subfolders the tip is the bare name, not "Saga - 0".
    QTest::newRow("none") << 0 << QStringLiteral("Saga");
    QTest::newRow("three") << 3 << QStringLiteral("Saga - 3");
}

void TestFolderModelTree::toolTip()
{
    QFETCH(int, subfolders);
    QFETCH(QString, tip);
    FolderLibrary library;
    const quint64 id = library.addFolder(1, QStringLiteral("Saga"));
    for (int i = 0; i < subfolders; ++i)
        library.addFolder(id, QStringLiteral("Part %1").arg(i));
    // Comics do not count: the tip tells the folders below.
    library.addComic(id, QStringLiteral("one.cbz"), 1);
    FolderModel model;
    model.setupModelData(library.dataFolder());
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), tip);
}

// A cover comes from one of two fields: firstChildHash names a file in the covers folder, and
// customImage, if set, gives a path below that folder and wins over the hash.
void TestFolderModelTree::coverUrls()
{
    FolderLibrary library;
    const quint64 plain = library.addFolder(1, QStringLiteral("A plain"));
    const quint64 custom = library.addFolder(1, QStringLiteral("B custom"));
    library.addFolder(1, QStringLiteral("C empty"));
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET firstChildHash = 'h1' WHERE id = %1").arg(plain)));
    // Both fields are set here, so h2 must not show up in the URL. arg() fills both places of %1
    // with the id.
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET firstChildHash = 'h2', customImage = '/folders/%1.jpg' "
                                        "WHERE id = %1")
                                 .arg(custom)));
    FolderModel model;
    model.setupModelData(library.dataFolder());
    QCOMPARE(model.index(0, 0).data(FolderModel::CoverPathRole).toUrl(),
             QUrl::fromLocalFile(library.dataFolder() + QStringLiteral("/covers/h1.jpg")));
    const QUrl customUrl = model.index(1, 0).data(FolderModel::CoverPathRole).toUrl();
    QCOMPARE(customUrl, QUrl::fromLocalFile(library.dataFolder() + QStringLiteral("/covers/folders/%1.jpg").arg(custom)));
    QVERIFY(!customUrl.hasQuery());
    // No comic below it: no cover at all rather than a file named ".jpg".
    QCOMPARE(model.index(2, 0).data(FolderModel::CoverPathRole).toUrl(), QUrl());
    QCOMPARE(model.getCoverUrlPathForComicHash(QString()), QUrl());
    QCOMPARE(model.getCoverUrlPathForComicHash(QStringLiteral("zz")),
             QUrl::fromLocalFile(library.dataFolder() + QStringLiteral("/covers/zz.jpg")));
}

// Checks that changing a setting tells views about every folder at every depth, and that setting
// the value it already has sends nothing.
void TestFolderModelTree::recentMarks()
{
    FolderLibrary library;
    const quint64 a = library.addFolder(1, QStringLiteral("A"));
    library.addFolder(1, QStringLiteral("B"));
    const quint64 a1 = library.addFolder(a, QStringLiteral("a1"));
    library.addFolder(a, QStringLiteral("a2"));
    library.addFolder(a1, QStringLiteral("deep"));
    FolderModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupModelData(library.dataFolder());
    ModelSignalLog log(&model);

    model.setShowRecent(false); // already so
    QVERIFY(log.take().isEmpty());
    model.setShowRecent(true);
    // One signal goes out for each parent that has children, parent before child, covering all its
    // rows: A and B at the top, a1 and a2 in A, "deep" in a1. B, a2 and "deep" have no children
    // and add none. The role list names just role 266, the changed one.
    QCOMPARE(log.take(), QStringList({ "changed top 0,0-1,0 [266]", "changed A 0,0-1,0 [266]",
                                       "changed a1 0,0-0,0 [266]" }));
    QCOMPARE(model.index(1, 0).data(FolderModel::ShowRecentRole), QVariant(true));
    model.setShowRecent(true);
    QVERIFY(log.take().isEmpty());

    // One day is the default range, so this is no change.
    model.setRecentRange(1);
    QVERIFY(log.take().isEmpty());
    model.setRecentRange(7);
    QCOMPARE(log.take(), QStringList({ "changed top 0,0-1,0 [267]", "changed A 0,0-1,0 [267]",
                                       "changed a1 0,0-0,0 [267]" }));
    QCOMPARE(model.index(0, 0).data(FolderModel::RecentRangeRole), QVariant(qint64(7 * 86400)));

    // Nothing to tell an empty model.
    FolderModel empty;
    ModelSignalLog emptyLog(&empty);
    // With no rows there is no valid first or last index to put into a signal, so none may be
    // sent.
    emitDataChangedRecursively(&empty, QModelIndex(), FolderModel::ShowRecentRole);
    QVERIFY(emptyLog.take().isEmpty());
}

void TestFolderModelTree::themeIcons()
{
    FolderLibrary library;
    library.addFolder(1, QStringLiteral("Open"));
    const quint64 done = library.addFolder(1, QStringLiteral("Read"));
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET finished = 1 WHERE id = %1").arg(done)));

    Theme theme;
    theme.navigationTree.folderIcon = solidIcon(Qt::blue);
    theme.navigationTree.folderReadIcon = solidIcon(Qt::green);
    ThemeManager::instance().setTheme(theme);

    FolderModel model;
    model.setupModelData(library.dataFolder());
    // Equal cache keys mean that the model hands out the theme's own icon, not one that merely
    // looks alike.
    QCOMPARE(model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             theme.navigationTree.folderIcon.cacheKey());
    QCOMPARE(model.index(1, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             theme.navigationTree.folderReadIcon.cacheKey());

    // A theme change reaches a model made before it.
    Theme next;
    next.navigationTree.folderIcon = solidIcon(Qt::red);
    next.navigationTree.folderReadIcon = solidIcon(Qt::yellow);
    ThemeManager::instance().setTheme(next);
    QCOMPARE(model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             next.navigationTree.folderIcon.cacheKey());
    QCOMPARE(model.index(1, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
             next.navigationTree.folderReadIcon.cacheKey());
}

void TestFolderModelTree::systemFolderIcons()
{
    FolderLibrary library;
    library.addFolder(1, QStringLiteral("Open"));
    const quint64 done = library.addFolder(1, QStringLiteral("Read"));
    QVERIFY(library.exec(QStringLiteral("UPDATE folder SET finished = 1 WHERE id = %1").arg(done)));

    Theme theme;
    theme.navigationTree.folderIcon = solidIcon(Qt::blue);
    theme.navigationTree.folderReadIcon = solidIcon(Qt::green);
    // With this switch the theme's two folder icons are set but must not be used, which the cache
    // key checks below confirm.
    theme.sidebarIcons.useSystemFolderIcons = true;
    // The overlay is a plain 6 by 6 square in a colour the folder icon is not expected to have, so
    // single pixels show where it was painted.
    QPixmap overlay(6, 6);
    overlay.fill(Qt::magenta);
    theme.sidebarIcons.folderReadOverlay = overlay;
    ThemeManager::instance().setTheme(theme);

    FolderModel model;
    model.setupModelData(library.dataFolder());
    const QIcon open = model.index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    const QIcon read = model.index(1, 0).data(Qt::DecorationRole).value<QIcon>();
    QVERIFY(open.cacheKey() != theme.navigationTree.folderIcon.cacheKey());
    QVERIFY(read.cacheKey() != theme.navigationTree.folderReadIcon.cacheKey());
    // The platform's folder icon, with the read mark only on a finished folder.
    const QIcon system = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    QCOMPARE(open.pixmap(16, 16).toImage(), system.pixmap(16, 16).toImage());
    // QIcon can derive a missing mode from the Normal pixmap and may tint it for Selected, so the
    // mark has to be there, in its exact colour, in each of the four combinations.
    for (const QIcon::Mode mode : { QIcon::Normal, QIcon::Selected }) {
        for (const QIcon::State state : { QIcon::Off, QIcon::On }) {
            const QImage image = read.pixmap(16, 16, mode, state).toImage();
            // (4, 7) and (9, 12) are opposite corners of the 6 by 6 overlay: 4 to 9 across and 7
            // to 12 down.
            QCOMPARE(image.pixelColor(4, 7), QColor(Qt::magenta));
            QCOMPARE(image.pixelColor(9, 12), QColor(Qt::magenta));
        }
    }
    // (2, 2) lies outside the square. The next check takes (5, 8), inside it, on the unfinished
    // folder, which must carry no mark.
    QVERIFY(pixelOf(read, 2, 2) != QColor(Qt::magenta));
    QVERIFY(pixelOf(open, 5, 8) != QColor(Qt::magenta));
}

void TestFolderModelTree::defectiveDatabaseLoadsWhatHangsFromTheRoot()
{
    FolderLibrary library;
    // With foreign keys enforced, SQLite would refuse the rows below whose parent does not exist.
    QVERIFY(library.exec(QStringLiteral("PRAGMA foreign_keys = OFF")));
    // A parent whose id is above its child's, an orphan with a child of its
    // own, and two folders whose parent links loop.
    QVERIFY(library.exec(QStringLiteral("INSERT INTO folder (id, parentId, name, path) VALUES "
                                        "(50, 1, 'Parent', '/Parent'), (20, 50, 'Child', '/Parent/Child'), "
                                        "(30, 999, 'Orphan', '/Orphan'), (31, 30, 'Below orphan', '/Orphan/x'), "
                                        "(40, 41, 'Loop a', '/a'), (41, 40, 'Loop b', '/b'), "
                                        "(42, 42, 'Own parent', '/c'), (60, 1, 'Plain', '/Plain')")));
    // Set up before the load, because the warnings are written while the rows are read.
    LogCapture capture(Tessary::LogLevel::Warn);
    FolderModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setupModelData(library.dataFolder());

    QCOMPARE(childNames(model), QStringList({ "Parent", "Plain" }));
    // Child has id 20 and Parent id 50, so a loader that expected parents to come first by id
    // would lose it.
    QCOMPARE(childNames(model, model.index(0, 0)), QStringList({ "Child" }));
    QList<qulonglong> ids = model.folderItemsById().keys();
    QCOMPARE(ids, QList<qulonglong>({ 1, 20, 50, 60 }));
    const QStringList warnings = capture.linesContaining(QStringLiteral("left out of the folder tree"));
    // One warning for each folder left out: 30 and 31 below a missing parent, 40 and 41 in a loop,
    // and 42, which is its own parent.
    QCOMPARE(warnings.size(), 5);
    // The space after the number keeps a longer id such as 301 from matching.
    QVERIFY(warnings.filter(QStringLiteral("The folder 30 ")).size() == 1);
    QVERIFY(warnings.filter(QStringLiteral("The folder 42 ")).size() == 1);

    // A reload of the same damaged rows changes nothing.
    ModelSignalLog log(&model);
    model.reload();
    QVERIFY(log.take().isEmpty());
}

QTEST_MAIN(TestFolderModelTree)
#include "tst_foldermodel_tree.moc"
