// The side bar's two trees as the library manager paints them, on a real
// display in the light and the dark theme: folders not completed (left bar),
// folders added or updated lately (dot at the icon), and the lists tree with
// its blank separator rows. The screenshots are kept for a person to judge.

#include "librarywidgetstestsupport.h"

#include "support/displaytest.h"

#include "gui/library_widgets/navigationtreeroles.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"

#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Both ages are seconds before now and are stored as absolute times beside a recent range of 86400
// seconds. An age of 60 or 3600 falls inside that range, 300 days falls far outside it. The item
// has no parent until appendRow() hands it to a model or another item, which then owns it.
QStandardItem *folder(const Theme &theme, const char *name, bool completed, qint64 addedAgo, qint64 updatedAgo)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    auto *item = new QStandardItem(theme.navigationTree.folderIcon, QLatin1String(name));
    item->setData(completed, NavigationTree::folderCompletedRole);
    item->setData(true, NavigationTree::folderShowRecentRole);
    item->setData(now - addedAgo, NavigationTree::folderAddedRole);
    item->setData(now - updatedAgo, NavigationTree::folderUpdatedRole);
    item->setData(qint64(86400), NavigationTree::folderRecentRangeRole);
    return item;
}

// The type goes into listItemTypeRole, where a row holding listSeparatorType is a separator. Its
// name is then only a label for the model, and the last check in sheet() measures such a row by
// its height.
QStandardItem *list(const QIcon &icon, const char *name, int type)
{
    auto *item = new QStandardItem(icon, QLatin1String(name));
    item->setData(type, NavigationTree::listItemTypeRole);
    return item;
}

bool containsColor(const QImage &image, const QColor &color, const QRect &area)
{
    return LibraryWidgetsTest::containsColor(image, color, area, 24);
}

} // namespace

class TestNavigationTreesSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ThemeTestSupport::useLibraryApplicationNames(); }

    void sheet_data() { LibraryWidgetsTest::addSheetThemeRows(); }

    void sheet()
    {
        // Without a usable display the test is skipped with the reason as its message, so it
        // doesn't fail on a machine that cannot show windows.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        QFETCH(QString, themeName);
        // The theme is applied before the side bar and the items are built, because the items take
        // their icons from this copy and the colours are compared with it later.
        const Theme theme = LibraryWidgetsTest::useBuiltinTheme(themeName);
        const qint64 day = 86400;

        TessarySideBar sideBar;
        sideBar.setWindowTitle(QStringLiteral("Navigation trees"));
        sideBar.resize(300, 640);
        sideBar.selectedLibrary()->addItem(QStringLiteral("Comics"), QStringLiteral("/comics"));

        QStandardItemModel folders;
        // Each folder shows one case. Marvel is completed and old, so it stays unmarked, and its
        // three children differ from it in one respect each.
        auto *marvel = folder(theme, "Marvel", true, 300 * day, 300 * day);
        marvel->appendRow(folder(theme, "Amazing Spider-Man (new)", true, 60, 60));
        marvel->appendRow(folder(theme, "X-Men (not completed)", false, 300 * day, 300 * day));
        // Added 300 days ago but updated 3600 seconds ago: only the update lies within the day.
        marvel->appendRow(folder(theme, "Daredevil (updated)", true, 300 * day, 3600));
        folders.appendRow(marvel);
        folders.appendRow(folder(theme, "DC (not completed, new)", false, 60, 60));
        folders.appendRow(folder(theme, "Manga", true, 300 * day, 300 * day));
        sideBar.foldersView()->setModel(&folders);
        // Expanded only once the model is set. The children of a collapsed folder have no visual
        // rectangle, and the colour checks below need theirs.
        sideBar.foldersView()->expandAll();

        const ReadingListIconsTheme &icons = theme.readingListIcons;
        QStandardItemModel lists;
        lists.appendRow(list(icons.favoritesIcon, "Favorites", 0));
        lists.appendRow(list(icons.currentlyReadingIcon, "Reading", 0));
        lists.appendRow(list(QIcon(), "separator", NavigationTree::listSeparatorType));
        // Calling first() on an empty container is not allowed, so a theme without label icons
        // leaves this row out. It comes after the first separator, which therefore stays at row 2
        // either way.
        if (!icons.labelIcons.isEmpty())
            lists.appendRow(list(icons.labelIcons.first(), "To re-read", 1));
        lists.appendRow(list(QIcon(), "separator", NavigationTree::listSeparatorType));
        lists.appendRow(list(icons.readingListIcon, "Crossovers", 4));
        sideBar.readingListsView()->setModel(&lists);

        // The pointer goes to the corner of the screen, so that hovering doesn't change how a row
        // is painted.
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
        QVERIFY(DisplayTest::showAndWait(&sideBar));
        QTest::qWait(300);
        // The theme's name is part of the file name, which keeps the pictures of one theme from
        // replacing those of another.
        const QString name = QStringLiteral("navigation_trees_") + themeName;
        QVERIFY(!DisplayTest::saveScreenshot(name).isEmpty());
        QVERIFY(sideBar.grab().save(DisplayTest::artefactDir() + QLatin1Char('/') + name
                                    + QStringLiteral("_window.png")));

        // The marks in the theme's colours, where the rows are.
        const QImage image = sideBar.foldersView()->viewport()->grab().toImage();
        // Second child of the first folder, that is X-Men. visualRect() uses viewport coordinates,
        // which is why the image is grabbed from the viewport and not from the view.
        const QRect xmen = sideBar.foldersView()->visualRect(folders.index(1, 0, folders.index(0, 0)));
        // The bar is looked for in the first two pixels of the viewport, at the full height of the
        // row, and not at the indented item.
        QVERIFY(containsColor(image, theme.navigationTree.folderNotCompletedColor,
                              QRect(0, xmen.top(), 2, xmen.height())));
        // The dot is looked for in the top 8 pixels of the first 30 from the item's own left edge,
        // which lies after the indentation.
        const QRect spider = sideBar.foldersView()->visualRect(folders.index(0, 0, folders.index(0, 0)));
        QVERIFY(containsColor(image, theme.navigationTree.newItemColor, QRect(spider.left(), spider.top(), 30, 8)));
        // The counter-check: Manga is old in both respects, so the dot's colour may appear nowhere
        // in its row.
        const QRect manga = sideBar.foldersView()->visualRect(folders.index(2, 0));
        QVERIFY(!containsColor(image, theme.navigationTree.newItemColor, manga));
        QCOMPARE(sideBar.readingListsView()->visualRect(lists.index(2, 0)).height(), NavigationTree::separatorHeight);
    }
};

QTEST_MAIN(TestNavigationTreesSheet)
#include "tst_navigationtreessheet.moc"
