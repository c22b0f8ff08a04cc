// The side bar's folder and list trees: comic files dragged in from a file
// manager (synthetic drag events with URL data), list drags judged by the
// lists model, and the rows their delegates paint, checked on pixels.

#include "librarywidgetstestsupport.h"

#include "gui/library_widgets/navigationtreeroles.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessaryfoldersviewitemdeletegate.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "support/windowwait.h"

#include <QCursor>
#include <QDateTime>
#include <QHoverEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Drives the two trees with synthetic drag and hover events and inspects what they accept, signal
// and paint. The drag tests go through sendDrag and then compare the accepted flags and, for
// folders, the recorded signals. The paint tests build rows with folderItem or a similar helper,
// show a tree, grab its viewport and look for colours inside rectangles derived from visualRect.
// These three colours lie far apart, so a bar, a dot and an icon cannot be mistaken for one
// another. The theme manager and the mouse pointer are shared between tests, so init() resets both
// before each data row.
const QColor barColor(255, 0, 255);
const QColor dotColor(0, 220, 0);
const QColor iconColor(0, 0, 255);

using Pairs = QList<std::pair<QString, QString>>;

// Creates an empty file along with its parent folders. A failing QVERIFY returns from this helper
// only: the test is recorded as failed, but the caller carries on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// One flat colour lets iconSpan look for an exact match.
QIcon solidIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(iconColor);
    return QIcon(pixmap);
}

// Times are given as ages, not dates, so the rows mean the same whenever the test runs; folderItem
// turns them into absolute seconds.
struct FolderRow
{
    const char *name;
    bool completed;
    // When false, even a folder added a minute ago gets no dot.
    bool showRecent;
    qint64 addedAgo; // seconds
    qint64 updatedAgo;
};

QStandardItem *folderItem(const FolderRow &row)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto *item = new QStandardItem(solidIcon(), QLatin1String(row.name));
    item->setData(row.completed, NavigationTree::folderCompletedRole);
    item->setData(row.showRecent, NavigationTree::folderShowRecentRole);
    item->setData(now - row.addedAgo, NavigationTree::folderAddedRole);
    item->setData(now - row.updatedAgo, NavigationTree::folderUpdatedRole);
    // One day in seconds: an age of 60 counts as recent, one of 400 * 86400 does not.
    item->setData(qint64(86400), NavigationTree::folderRecentRangeRole);
    return item;
}

// Whether a pixel near `color` is inside `area` of the image.
bool hasColor(const QImage &image, const QColor &color, const QRect &area)
{
    // Clipping keeps pixelColor inside the image, so callers may pass areas that stick out. An
    // area wholly outside becomes empty, the loops do not run and the answer is false.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may be off by up to 39, which allows for blended edges. For the dot
            // colour (0, 220, 0) a green of 181 still matches, 180 does not.
            if (qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40
                && qAbs(c.blue() - color.blue()) < 40)
                return true;
        }
    return false;
}

// The horizontal span of the icon's pixels in a row.
std::pair<int, int> iconSpan(const QImage &image, const QRect &row)
{
    // Both ends are inclusive, and -1 means no icon pixel was found: an icon painted from x 20 to
    // 35 gives {20, 35}. Unlike hasColor the match is exact, so a tinted icon is not found. One
    // pixel is enough for a column to count, hence the break.
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (image.pixelColor(x, y).rgb() == iconColor.rgb()) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return { left, right };
}

// The folders tree over a small standard model, shown offscreen.
struct FoldersFixture
{
    // Declared before the tree, so the tree is destroyed first and does not outlive its model.
    QStandardItemModel model;
    TessaryFoldersView tree;

    FoldersFixture()
    {
        // Completed and with recent marks off, so these rows have neither bar nor dot.
        for (const char *name : { "Alpha", "Beta", "Gamma" })
            model.appendRow(folderItem({ name, true, false, 0, 0 }));
        tree.setModel(&model);
        tree.resize(240, 300);
        tree.show();
    }
};

// Enter, move and (when asked) drop at one point, as a file manager's drag
// would. Qt hands moves and the drop only to a widget that accepted the
// enter, so a refused drag ends there.
void sendDrag(QWidget *viewport, QMimeData *data, Qt::DropActions actions, const QPoint &at, bool *enterAccepted,
              bool *moveAccepted, bool drop)
{
    // sendEvent delivers at once, so the accepted flag can be read right after it. The events only
    // point to the data, which stays with the caller.
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    *enterAccepted = enter.isAccepted();
    *moveAccepted = false;
    if (!*enterAccepted)
        return;
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    *moveAccepted = move.isAccepted();
    if (drop) {
        QDropEvent dropEvent(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropEvent);
    } else {
        // Ends a drag that is not dropped, so the view can leave its dragging state before the
        // test goes on.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(viewport, &leave);
    }
}

// A lists model that takes foreign drops on its second row only.
class ListsModel : public QStandardItemModel
{
public:
    // Judges by the row number alone. A stock item view passes -1 for a position on an item, which
    // would be refused here, so the accepting case in listDrags needs the tree to pass the number
    // of the row under the pointer.
    bool canDropMimeData(const QMimeData *, Qt::DropAction, int row, int, const QModelIndex &) const override
    {
        return row == 1;
    }
};

} // namespace

class TestNavigationTrees : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { LibraryWidgetsTest::startThemedTest(); }

    void init()
    {
        // Away from the trees: a row under the mouse is painted as selected.
        QCursor::setPos(2000, 2000);
        Theme theme = LibraryWidgetsTest::useBuiltinTheme(QStringLiteral("light"));
        // These changes are made to a local copy and reach the trees only through the setTheme
        // call below.
        theme.navigationTree.folderNotCompletedColor = barColor;
        theme.navigationTree.newItemColor = dotColor;
        ThemeManager::instance().setTheme(theme);
    }

    // Keep the pairs in "copied" sorted by file name, because the test sorts only what it
    // receives. "Saga/a.cbr" comes before "Saga/arc/b.pdf" since '.' sorts before 'r'.
    void comicFileDrops_data()
    {
        QTest::addColumn<QStringList>("dragged"); // below the temporary folder; "dir/" a folder
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("modelData"); // also carries rows the tree's model takes
        QTest::addColumn<int>("dropRow"); // -1 below the last row
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<Pairs>("copied"); // relative to the temporary folder; empty: no signal

        // Move is offered as well, yet the result must be a copy. The second string, "/", follows
        // from where the file lay in the drag and not from the row it is dropped on.
        QTest::newRow("upper-case suffix")
                << QStringList { "Saga 01.CBZ" } << int(Qt::CopyAction | Qt::MoveAction) << false << 1 << true
                << Pairs { { "Saga 01.CBZ", "/" } };
        // The folder is searched in depth and each comic keeps its place below it: b.pdf in
        // Saga/arc is reported with "/Saga/arc". Saga/cover.txt lies there too and must be left
        // out.
        QTest::newRow("folder") << QStringList { "Saga/" } << int(Qt::CopyAction) << false << 0 << true
                                << Pairs { { "Saga/a.cbr", "/Saga" }, { "Saga/arc/b.pdf", "/Saga/arc" } };
        QTest::newRow("text and comic") << QStringList { "notes.txt", "c.cb7" } << int(Qt::CopyAction) << false << 2
                                        << true
                                        << Pairs { { "c.cb7", "/" } };
        // Without a comic among the files the drag is already refused on entering.
        QTest::newRow("text files only") << QStringList { "notes.txt", "readme.txt" } << int(Qt::CopyAction)
                                         << false << 0 << false << Pairs {};
        // Here the file is a comic but copying is not among the offered actions, so the enter is
        // refused as well.
        QTest::newRow("move action") << QStringList { "Saga 01.CBZ" } << int(Qt::MoveAction) << false << 0 << false
                                     << Pairs {};
        // The model's own rows let the move in; its drop still copies nothing.
        QTest::newRow("move action, dropped") << QStringList { "Saga 01.CBZ" } << int(Qt::MoveAction) << true << 0
                                              << true << Pairs {};
        QTest::newRow("copy with model rows") << QStringList { "c.cb7" } << int(Qt::CopyAction) << true << 1 << true
                                              << Pairs { { "c.cb7", "/" } };
        QTest::newRow("below the last row")
                << QStringList { "Saga 01.CBZ" } << int(Qt::CopyAction) << false << -1 << true
                << Pairs { { "Saga 01.CBZ", "/" } };
    }

    void comicFileDrops()
    {
        QFETCH(QStringList, dragged);
        QFETCH(int, actions);
        QFETCH(bool, modelData);
        QFETCH(int, dropRow);
        QFETCH(bool, accepted);
        QFETCH(Pairs, copied);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Every data row gets the same files on disk, whichever it drags; the folder row needs
        // real ones, as its contents have to be listed.
        for (const char *file : { "Saga 01.CBZ", "Saga/a.cbr", "Saga/arc/b.pdf", "Saga/cover.txt", "notes.txt",
                                  "readme.txt", "c.cb7" })
            touch(dir.filePath(QLatin1String(file)));
        QList<QUrl> urls;
        // A folder's name keeps its trailing slash in the URL, so the "folder" row also checks
        // that "/Saga" comes out in spite of it.
        for (const QString &name : dragged)
            urls << QUrl::fromLocalFile(dir.filePath(name));

        FoldersFixture f;
        // Both spies have to be connected before the drag, as signals sent earlier are not
        // recorded.
        QSignalSpy copies(&f.tree, &TessaryFoldersView::copyComicsToFolder);
        QSignalSpy moves(&f.tree, &TessaryFoldersView::moveComicsToFolder);
        // A dropRow of -1 becomes an invalid index, which the signal is then expected to carry as
        // its target.
        const QModelIndex target = dropRow >= 0 ? f.model.index(dropRow, 0) : QModelIndex();
        // The fallback point lies 5 pixels above the viewport's bottom edge. It counts as below
        // the last row only while the three rows are much shorter than the 300 pixel tree.
        const QPoint at = target.isValid() ? f.tree.visualRect(target).center()
                                           : QPoint(20, f.tree.viewport()->height() - 5);
        // With modelData the object starts with the format of the model's own row 2, and the URLs
        // are added to it. The test owns it either way, because a synthetic drag has no QDrag to
        // delete it.
        std::unique_ptr<QMimeData> data(modelData ? f.model.mimeData({ f.model.index(2, 0) }) : new QMimeData);
        data->setUrls(urls);
        bool enterAccepted = false;
        bool moveAccepted = false;
        sendDrag(f.tree.viewport(), data.get(), Qt::DropActions(actions), at, &enterAccepted, &moveAccepted, true);
        QCOMPARE(enterAccepted, accepted);
        QCOMPARE(moveAccepted, accepted); // once in, every position takes the proposal

        // Holds for every data row, also where the drag offers a move.
        QCOMPARE(moves.count(), 0);
        // Covers two cases: a drag refused on entering, and one let in for its model rows whose
        // drop offers only a move.
        if (copied.isEmpty()) {
            QCOMPARE(copies.count(), 0);
            return;
        }
        QCOMPARE(copies.count(), 1);
        Pairs expected;
        // The temporary folder's path is known only at run time, so the table's names are made
        // absolute here.
        for (const auto &[file, relative] : copied)
            expected.append({ dir.filePath(file), relative });
        auto got = copies.at(0).at(0).value<Pairs>();
        // The order in which files are found is not part of the check.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, expected);
        QCOMPARE(copies.at(0).at(1).value<QModelIndex>(), QModelIndex(target));
    }

    void listDrags_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("comics on a row the model takes") << "application/x-comics" << 1 << true;
        QTest::newRow("comics on a row it refuses") << "application/x-comics" << 0 << false;
        // A list being moved: the standard handling decides, which for this
        // model (no such format) refuses it whatever canDropMimeData says.
        QTest::newRow("a list row") << "application/tessarylibrary-list-row" << 1 << false;
    }

    void listDrags()
    {
        QFETCH(QString, format);
        QFETCH(int, row);
        QFETCH(bool, accepted);
        ListsModel model;
        for (const char *name : { "Favorites", "Reading", "Crossovers" })
            model.appendRow(new QStandardItem(QLatin1String(name)));
        TessaryReadingListsView tree;
        tree.setModel(&model);
        tree.resize(240, 200);
        tree.show();
        QCOMPARE(tree.dragDropMode(), QAbstractItemView::DragDrop);
        // Separator rows are lower than the others, as separatorRows checks; with uniform heights
        // the view would give every row the height of one.
        QVERIFY(!tree.uniformRowHeights());

        QMimeData data;
        // The data rows differ in the format name and the position; the bytes are the same for
        // all.
        data.setData(format, QByteArray("1"));
        bool enterAccepted = false;
        bool moveAccepted = false;
        // Nothing is dropped, as the answer to the move is what counts.
        sendDrag(tree.viewport(), &data, Qt::CopyAction, tree.visualRect(model.index(row, 0)).center(),
                 &enterAccepted, &moveAccepted, false);
        // Entering is accepted in all three cases; refusal comes only with the move, once the
        // position is known.
        QVERIFY(enterAccepted);
        QCOMPARE(moveAccepted, accepted);
    }

    void folderRows_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("showRecent");
        QTest::addColumn<qint64>("addedAgo");
        QTest::addColumn<qint64>("updatedAgo");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("dot");
        const qint64 longAgo = 400 * 86400;
        // In these rows the bar depends on "completed" alone, while the dot needs showRecent and
        // at least one of the two times within the last day.
        QTest::newRow("neither completed nor recent") << false << true << longAgo << longAgo << true << false;
        QTest::newRow("completed, added recently") << true << true << qint64(60) << longAgo << false << true;
        QTest::newRow("updated recently, added long ago") << true << true << longAgo << qint64(60) << false << true;
        QTest::newRow("recent, marks hidden") << true << false << qint64(60) << qint64(60) << false << false;
        QTest::newRow("not completed and recent") << false << true << qint64(60) << qint64(60) << true << true;
    }

    // The bar at the tree's left edge and the dot at the icon's top right,
    // for a top-level folder and for one a level down, where the icon (and
    // so the dot) moves right with the indentation.
    void folderRows()
    {
        QFETCH(bool, completed);
        QFETCH(bool, showRecent);
        QFETCH(qint64, addedAgo);
        QFETCH(qint64, updatedAgo);
        QFETCH(bool, bar);
        QFETCH(bool, dot);

        QStandardItemModel model;
        auto *top = folderItem({ "Top folder", completed, showRecent, addedAgo, updatedAgo });
        // Completed and with recent marks off, so any bar or dot on this row would have strayed
        // from another.
        auto *parent = folderItem({ "Parent", true, false, 0, 0 });
        parent->appendRow(folderItem({ "Child folder", completed, showRecent, addedAgo, updatedAgo }));
        model.appendRow(top);
        model.appendRow(parent);
        TessaryFoldersView tree;
        tree.setModel(&model);
        // A child of a collapsed row has an empty visualRect, so the second folder could not be
        // checked without this.
        tree.expandAll();
        tree.resize(260, 200);
        tree.setFocusPolicy(Qt::NoFocus); // no current row: a selected icon is tinted
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree, TestSupport::windowWaitMs));
        // Drops the current index along with the selection, so the icons keep the exact colour
        // that iconSpan looks for.
        tree.selectionModel()->clear();

        const QImage image = tree.viewport()->grab().toImage();
        for (const QModelIndex &index : { model.index(0, 0), model.index(0, 0, model.index(1, 0)) }) {
            // Mostly the vertical extent is used: visualRect starts to the right of the
            // indentation, whereas the bar is painted from x 0.
            const QRect row = tree.visualRect(index);
            QCOMPARE(row.height(), NavigationTree::rowHeight);
            // The bar has to lie within the first two pixel columns, and the next check allows
            // none of its colour from x 2 onwards.
            QCOMPARE(hasColor(image, barColor, QRect(0, row.top(), 2, row.height())), bar);
            QVERIFY(!hasColor(image, barColor, QRect(2, row.top(), image.width() - 2, row.height())));
            // The dot may cover a corner of the icon without shortening the span, since one blue
            // pixel further down still counts the column.
            const auto [iconLeft, iconRight] = iconSpan(image, row);
            QVERIFY(iconLeft >= 0);
            // With an icon ending at x 35 this looks at x 30 to 36 in the row's top 7 pixels, so
            // the dot may stick out by one pixel.
            QCOMPARE(hasColor(image, dotColor, QRect(iconRight - 5, row.top(), 7, 7)), dot);
            // Nowhere else: not beside the text.
            QVERIFY(!hasColor(image, dotColor, QRect(iconRight + 3, row.top(), image.width(), row.height())));
            // For an icon ending at x 35 this covers x 0 to 28 and the check before it starts at
            // 38, which leaves one column on either side of the dot's area unjudged.
            QVERIFY(!hasColor(image, dotColor, QRect(0, row.top(), iconRight - 6, row.height())));
        }
        // The completed parent shows neither.
        const QRect parentRow = tree.visualRect(model.index(1, 0));
        QVERIFY(!hasColor(image, barColor, parentRow));
        QVERIFY(!hasColor(image, dotColor, parentRow));
    }

    // Outside a folders tree the delegate has no theme and paints yellow.
    void delegateDefaultColours()
    {
        QStandardItemModel model;
        // Not completed and changed a minute ago, so both bar and dot are due.
        model.appendRow(folderItem({ "Folder", false, true, 60, 60 }));
        QTreeView tree;
        QObject owner;
        // The parent is a plain QObject and not a folders tree, which is what leads to the default
        // colours. It is declared before the delegate so that the delegate is destroyed first;
        // otherwise the parent would try to delete an object on the stack.
        TessaryFoldersViewItemDeletegate delegate(&owner);
        tree.setItemDelegate(&delegate);
        tree.setModel(&model);
        tree.resize(200, 100);
        tree.setFocusPolicy(Qt::NoFocus);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree, TestSupport::windowWaitMs));
        const QImage image = tree.viewport()->grab().toImage();
        const QRect row = tree.visualRect(model.index(0, 0));
        const QColor yellow(237, 197, 24);
        // The current theme still holds the marker colours from init(), so a delegate that read it
        // would paint magenta here.
        QCOMPARE(image.pixelColor(0, row.center().y()).rgb(), yellow.rgb());
        const auto [iconLeft, iconRight] = iconSpan(image, row);
        QVERIFY(iconLeft >= 0);
        QVERIFY(hasColor(image, yellow, QRect(iconRight - 5, row.top(), 7, 7)));
    }

    // A row under the mouse is painted like a selected one, in both trees.
    void hoveredRowsLookSelected_data()
    {
        QTest::addColumn<bool>("lists");
        QTest::newRow("folders") << false;
        QTest::newRow("lists") << true;
    }

    void hoveredRowsLookSelected()
    {
        QFETCH(bool, lists);
        // The themes' sheet styles hover like selection on its own; without a
        // sheet only the delegates' rule does.
        Theme plain = ThemeManager::instance().currentTheme();
        plain.navigationTree.treeViewStyleSheet.clear();
        // The change stays in the shared manager until init() sets the theme again for the next
        // run.
        ThemeManager::instance().setTheme(plain);
        QStandardItemModel model;
        for (const char *name : { "First", "Second", "Third" })
            model.appendRow(folderItem({ name, true, false, 0, 0 }));
        std::unique_ptr<QTreeView> tree;
        if (lists)
            tree = std::make_unique<TessaryReadingListsView>();
        else
            tree = std::make_unique<TessaryFoldersView>();
        tree->setModel(&model);
        tree->resize(240, 120);
        tree->setFocusPolicy(Qt::NoFocus);
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get(), TestSupport::windowWaitMs));
        // Selects without making the row current, and leaves row 1 between it and the hovered row.
        tree->selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
        const QRect hoveredRow = tree->visualRect(model.index(0, 0));
        const QRect selectedRow = tree->visualRect(model.index(2, 0));
        // Near the right edge, clear of the icon and the short names, so that only the row's
        // background is compared.
        const QPoint probe(hoveredRow.right() - 4, hoveredRow.center().y());
        const QPoint selectedProbe(selectedRow.right() - 4, selectedRow.center().y());

        const QImage before = tree->viewport()->grab().toImage();
        // Proves that selection is visible at this point; otherwise the comparison after the hover
        // would pass without any effect.
        QVERIFY(before.pixelColor(probe) != before.pixelColor(selectedProbe));
        // Item views follow hovering through events on the viewport, so one sent there does the
        // job without moving the real pointer. The old position (-1, -1) lies outside, as if the
        // mouse had just come in.
        QHoverEvent hover(QEvent::HoverMove, hoveredRow.center(), tree->viewport()->mapToGlobal(hoveredRow.center()),
                          QPointF(-1, -1));
        QCoreApplication::sendEvent(tree->viewport(), &hover);
        const QImage after = tree->viewport()->grab().toImage();
        QCOMPARE(after.pixelColor(probe), after.pixelColor(selectedProbe));
    }

    void separatorRows()
    {
        QStandardItemModel model;
        // All rows get the same icon, the separator included, so its absence there shows that the
        // delegate left it out.
        const auto listItem = [](const char *name, int type) {
            auto *item = new QStandardItem(solidIcon(), QLatin1String(name));
            item->setData(type, NavigationTree::listItemTypeRole);
            return item;
        };
        model.appendRow(listItem("Favorites", 0));
        model.appendRow(listItem("separator", NavigationTree::listSeparatorType));
        model.appendRow(listItem("Crossovers", 4));
        TessaryReadingListsView tree;
        tree.setModel(&model);
        tree.resize(240, 120);
        tree.setFocusPolicy(Qt::NoFocus);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree, TestSupport::windowWaitMs));
        tree.selectionModel()->clear();
        QCOMPARE(tree.visualRect(model.index(0, 0)).height(), NavigationTree::rowHeight);
        const QRect separator = tree.visualRect(model.index(1, 0));
        QCOMPARE(separator.height(), NavigationTree::separatorHeight);
        QCOMPARE(tree.visualRect(model.index(2, 0)).height(), NavigationTree::rowHeight);

        const QImage image = tree.viewport()->grab().toImage();
        QVERIFY(hasColor(image, iconColor, tree.visualRect(model.index(0, 0))));
        QVERIFY(!hasColor(image, iconColor, separator));
        // The reference is taken at the top right, away from where an icon or text would start.
        // Each pixel must equal it exactly, from x 0 across the indentation up to but not
        // including the last column, so even a thin line would fail.
        const QColor background = image.pixelColor(separator.right() - 1, separator.top());
        for (int x = 0; x < separator.right(); ++x)
            for (int y = separator.top(); y <= separator.bottom(); ++y)
                QCOMPARE(image.pixelColor(x, y).rgb(), background.rgb());
    }
};

QTEST_MAIN(TestNavigationTrees)
#include "tst_navigationtrees.moc"
