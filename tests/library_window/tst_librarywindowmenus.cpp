// The window's context menus on the fixture library: which entries each menu
// offers in which situation, and that choosing one does what it says (the
// database or the model afterwards, the URL a folder opens, when a handler
// runs). Screenshots of the comics and folder menus are kept for a person.

#include "windowfixture.h"

#include "menuprobe.h"

#include "comics_views/comicsview.h"
#include "menus/librarywindowmenus.h"
#include "models/folderitem.h"
#include "support/displaytest.h"
#include "support/modalanswer.h"
#include "support/windowwait.h"

#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>
#include <QUrl>

using MenuProbe::separator;

namespace {

// Menu entries are compared by their exact text, so a changed caption in the actions has to be
// changed here as well.
const QString fullScreen = QStringLiteral("Fullscreen mode on/off");
const QString track = QStringLiteral("Track missing issues...");

// Emits the view's own request signal, so the wiring between view and menus is tested along with
// the menu. The two signals stand for a request on a comic and one on the view around it. The view
// is fetched at each call, so choose the folder or list and select rows first. An empty choose
// only reads the menu; otherwise it is the path of captions to follow, submenu first.
MenuProbe::Shown comicsMenu(WindowFixture &f, bool onView, const QStringList &choose = {})
{
    ComicsView *view = f.manager->comicsView();
    // As the view asks: the views manager wired it to the menus.
    return MenuProbe::request(
            [view, onView] {
                if (onView)
                    emit view->customContextMenuViewRequested(QPoint(20, 20));
                else
                    emit view->customContextMenuItemRequested(QPoint(20, 20));
            },
            choose);
}

// The result is in viewport coordinates, which is also what a tree's customContextMenuRequested
// carries. visualRect() is empty for an index under a collapsed parent, so callers expand the tree
// and scroll to the item before they ask for its centre.
QPoint centreOf(QTreeView *tree, const QModelIndex &index)
{
    return tree->visualRect(index).center();
}

} // namespace

// Catches what the menus hand the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // One element for each call of open(), so a size of 1 shows that the folder was opened once
    // and not twice.
    QList<QUrl> urls;

public slots:
    // QDesktopServices calls this by its name "open", so it has to stay a slot that takes one
    // QUrl. Renaming it means changing the string given to setUrlHandler() too.
    void open(const QUrl &url) { urls << url; }
};

// Each test builds its own WindowFixture on the stack, so window and models go away with it. Where
// a database write is checked, the first check polls with QTRY_COMPARE, because the write need not
// be finished when the menu returns.
class TestLibraryWindowMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindowTestCase(); }

    void init()
    {
        // QtTest runs init() before every test function and every data row. An empty reason means
        // a display can be used; otherwise QSKIP here keeps the test body from running and reports
        // the reason.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    // Runs after a failed test as well, where a QCOMPARE or QVERIFY has left the function early. A
    // dialog answer that was registered but not used up therefore does not reach the next test.
    void cleanup() { ModalAnswer::clear(); }

    // The whole menu on one comic of a folder, asked on the comic.
    void comicsMenuOnAComic()
    {
        WindowFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.selectRows({ 0 });
        const MenuProbe::Shown menu = comicsMenu(f, false);
        QVERIFY(menu.shown);
        // The whole list is compared, separators and order included, so an entry added to, moved
        // in or dropped from this menu has to be changed here. The full-screen entry is missing
        // because the request is made on a comic and not on the view.
        const QStringList expected { "Open current comic",
                                     "Save selected covers to...",
                                     separator,
                                     "Open containing folder...",
                                     "Update current folder",
                                     separator,
                                     "Edit",
                                     "Download tags from Comic Vine",
                                     "Assign current order to comics",
                                     track,
                                     separator,
                                     "Rename files...",
                                     "Organize into folders...",
                                     separator,
                                     "Select all comics",
                                     separator,
                                     "Set as read",
                                     "Set as unread",
                                     separator,
                                     "Set type",
                                     separator,
                                     "Reset rating",
                                     separator,
                                     "Delete metadata from selected comics",
                                     separator,
                                     "Delete selected comics",
                                     separator,
                                     "Add to..." };
        QCOMPARE(menu.entries, expected);
        // The same point as the one comicsMenu() emits; the two have to be changed together.
        QCOMPARE(menu.position, f.manager->comicsView()->mapToGlobal(QPoint(20, 20)));
    }

    void comicsMenuEntries_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("onView");
        // A count and not a flag, so an entry that is added twice fails too.
        QTest::addColumn<int>("trackEntries");
        QTest::addColumn<bool>("fullScreenLast");
        QTest::newRow("folder, on a comic") << "folder" << false << 1 << false;
        QTest::newRow("folder, on the view") << "folder" << true << 1 << true;
        QTest::newRow("reading list") << "reading list" << false << 1 << false;
        QTest::newRow("label") << "label" << true << 0 << true;
        QTest::newRow("favorites") << "favorites" << false << 0 << false;
    }

    // Track missing issues only for folders and reading lists; the full-screen
    // entry only for a request on the view, last after a separator.
    void comicsMenuEntries()
    {
        QFETCH(QString, source);
        QFETCH(bool, onView);
        QFETCH(int, trackEntries);
        QFETCH(bool, fullScreenLast);
        WindowFixture f;
        if (source == "folder") {
            f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        } else if (source == "reading list") {
            // Alpha lies inside a list folder, so the tree is expanded before the list is chosen.
            f.window->parts().sideBar->readingListsView()->expandAll();
            f.chooseList(f.proxyList(ReadingListModel::ReadingListType, "Alpha"));
        } else if (source == "label") {
            f.chooseList(f.proxyList(ReadingListModel::LabelType, "label"));
        } else {
            // Favorites is taken by its place, the second top-level row of the lists tree. A
            // change in the order of the special lists would make this row test another list.
            f.chooseList(f.window->parts().readingListProxy->index(1, 0));
        }
        const MenuProbe::Shown menu = comicsMenu(f, onView);
        // Has to come before the checks on last(), which must not be called on an empty list.
        QVERIFY(menu.shown);
        QCOMPARE(menu.entries.count(track), trackEntries);
        QCOMPARE(menu.entries.last() == fullScreen, fullScreenLast);
        // The check on the last entry alone would pass if the full-screen entry stood in the
        // middle of a comic's menu. The count rules that out: 0 where it is not wanted, exactly 1
        // where it is.
        QCOMPARE(menu.entries.count(fullScreen), fullScreenLast ? 1 : 0);
        if (fullScreenLast)
            QCOMPARE(menu.entries.at(menu.entries.size() - 2), separator);
    }

    void customCoverEntry_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("offered");
        // Only "vol 1 02.cbz" gets the custom cover in the test. The first row mixes it with a
        // comic that has none, which shows that one such comic in the selection is enough.
        QTest::newRow("with a custom cover among them") << QStringList { "vol 1 01.cbz", "vol 1 02.cbz" } << true;
        QTest::newRow("without") << QStringList { "vol 1 01.cbz" } << false;
    }

    // "Delete custom cover" only while a selected comic has one.
    void customCoverEntry()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, offered);
        WindowFixture f;
        // The flag is kept in comic_info and not in comic, hence the way through comicInfoId. It
        // is set before the folder is selected, so the comics loaded for the view already carry
        // it.
        f.library.exec(QStringLiteral("UPDATE comic_info SET usesExternalCover = 1 WHERE id = (SELECT comicInfoId "
                                      "FROM comic WHERE fileName = 'vol 1 02.cbz')"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QList<int> rows;
        // Rows are looked up by file name, so the test does not depend on how the comic model
        // sorts the folder.
        for (const QString &fileName : selected)
            rows << f.rowOf(fileName);
        f.selectRows(rows);
        const QStringList entries = comicsMenu(f, false).entries;
        QCOMPARE(entries.contains(QStringLiteral("Delete custom cover")), offered);
        // The entry belongs directly after the one that deletes metadata, with no separator
        // between them. The subtraction is fine because the check above has already found the
        // entry.
        if (offered)
            QCOMPARE(entries.at(entries.indexOf("Delete custom cover") - 1),
                     QStringLiteral("Delete metadata from selected comics"));
    }

    void comicsTypeSubmenu_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("checked");
        QTest::newRow("one manga") << QList<int> { 1 } << "manga";
        QTest::newRow("one comic") << QList<int> { 0 } << "comic";
        // The two comics have the types 0 and 1, so no single type holds for the selection and no
        // entry is checked. The empty string stands for that case.
        QTest::newRow("two comics") << QList<int> { 0, 1 } << QString();
    }

    void comicsTypeSubmenu()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, checked);
        WindowFixture f;
        f.library.exec(QStringLiteral("UPDATE comic_info SET type = 1 WHERE id = (SELECT comicInfoId FROM comic "
                                      "WHERE fileName = 'vol 1 02.cbz')"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QList<int> shownRows;
        // The numbers in the data are not model rows: 0 means "vol 1 01.cbz" and 1 means "vol 1
        // 02.cbz", the one just stored as manga. rowOf() turns the file name into the real row.
        for (int row : rows)
            shownRows << f.rowOf(row == 0 ? QStringLiteral("vol 1 01.cbz") : QStringLiteral("vol 1 02.cbz"));
        f.selectRows(shownRows);
        const QStringList types = comicsMenu(f, false).submenus.value(QStringLiteral("Set type"));
        QStringList expected { "comic", "manga", "western manga (left to right)", "web comic",
                               "4koma (top to bottom)" };
        // For "manga", indexOf() gives 1 and that caption becomes "[x] manga", as the probe writes
        // a checked entry. An empty string would give -1, which is no valid index, so the mixed
        // selection skips this and expects five unchecked entries.
        if (!checked.isEmpty())
            expected[expected.indexOf(checked)].prepend(QStringLiteral("[x] "));
        QCOMPARE(types, expected);
    }

    // The stored number is the place of the entry in the submenu, counted from 0. "comic" has no
    // row of its own: it would store 0, the value that the untouched comic is expected to have, so
    // nothing would be seen to change.
    void comicsTypeStoresItsNumber_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("stored");
        QTest::newRow("manga") << "manga" << 1;
        QTest::newRow("western manga") << "western manga (left to right)" << 2;
        QTest::newRow("web comic") << "web comic" << 3;
        QTest::newRow("4koma") << "4koma (top to bottom)" << 4;
    }

    void comicsTypeStoresItsNumber()
    {
        QFETCH(QString, entry);
        QFETCH(int, stored);
        WindowFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.selectRows({ f.rowOf(QStringLiteral("vol 1 01.cbz")) });
        // The two captions are a path: first the submenu is opened, then the type is chosen in it.
        QVERIFY(comicsMenu(f, false, { QStringLiteral("Set type"), entry }).chosen);
        // Used for both comics; arg() returns a new string and leaves the %1 in place for the next
        // call.
        const QString query = QStringLiteral(
                "SELECT type FROM comic_info WHERE id = (SELECT comicInfoId FROM comic WHERE fileName = '%1')");
        QTRY_COMPARE(f.library.scalar(query.arg("vol 1 01.cbz")).toInt(), stored);
        // The second comic of the folder was not selected and must keep type 0. This is asked
        // after the wait above, once the first comic's type has been stored, so a write to the
        // whole folder would show.
        QCOMPARE(f.library.scalar(query.arg("vol 1 02.cbz")).toInt(), 0);
    }

    // Favorites, then the labels after a separator; a label entry files the
    // selection under it.
    void addToSubmenu()
    {
        WindowFixture f;
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.selectRows({ 0 });
        // "Later" is the label's caption in the menu, while "label" is the key under which the
        // fixture finds the same item for deletion below.
        const MenuProbe::Shown withLabel
                = comicsMenu(f, false, { QStringLiteral("Add to..."), QStringLiteral("Later") });
        QCOMPARE(withLabel.submenus.value(QStringLiteral("Add to...")),
                 (QStringList { "Favorites", separator, "Later" }));
        // One comic was selected, so one row is expected. A total of 1 also means that no comic
        // was under a label before.
        QTRY_COMPARE(f.library.count(QStringLiteral("label_entry")), 1);

        f.window->parts().readingListModel->deleteItem(f.list(ReadingListModel::LabelType, "label"));
        // With its only label gone the submenu loses the separator too, so Favorites does not end
        // in an empty section.
        QCOMPARE(comicsMenu(f, false).submenus.value(QStringLiteral("Add to...")), QStringList { "Favorites" });
    }

    void gridFolderMenu_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("customImage");
        QTest::addColumn<QString>("completedEntry");
        QTest::addColumn<QString>("readEntry");
        // The entries name the state that choosing them leads to, so a completed folder offers
        // "Set as uncompleted" and a read one offers "Set as unread".
        QTest::newRow("completed, read, custom cover") << true << true << "/folders/3.jpg"
                                                       << "Set as uncompleted"
                                                       << "Set as unread";
        QTest::newRow("uncompleted, unread, no cover") << false << false << QString() << "Set as completed"
                                                       << "Set as read";
    }

    void gridFolderMenu()
    {
        QFETCH(bool, completed);
        QFETCH(bool, finished);
        QFETCH(QString, customImage);
        QFETCH(QString, completedEntry);
        QFETCH(QString, readEntry);
        WindowFixture f;
        // A copy that is changed in memory only; neither the model nor the database learns of it.
        // The expected entries follow these changed values, so the menu has to be built from the
        // Folder it is handed and not from a fresh look at the model.
        Folder folder = f.window->parts().folderModel->getFolder(f.folder("Series"));
        folder.completed = completed;
        folder.finished = finished;
        folder.customImage = customImage;
        folder.type = Tessary::FileType::WebComic;
        const MenuProbe::Shown menu = MenuProbe::request(
                [&] { f.window->parts().menus->showGridFoldersContextMenu(QPoint(200, 200), folder); });
        QStringList expected { "Open folder...",
                               "Rename folder",
                               "Update folder",
                               separator,
                               track,
                               separator,
                               "Rename files...",
                               "Organize into folders...",
                               separator,
                               "Rescan library for XML info",
                               separator,
                               completedEntry,
                               separator,
                               readEntry,
                               separator,
                               "Set type",
                               separator,
                               "Set custom cover" };
        // The delete entry comes last, directly after "Set custom cover", and only when the folder
        // has an image path.
        if (!customImage.isEmpty())
            expected << "Delete custom cover";
        QCOMPARE(menu.entries, expected);
        QCOMPARE(menu.position, QPoint(200, 200));
        // WebComic is set above, and "web comic" is the fourth entry, so the mark is expected at
        // index 3.
        QCOMPARE(menu.submenus.value("Set type").at(3), QStringLiteral("[x] web comic"));
    }

    // Each row names the column of the folder table that its entry writes. The captions also rest
    // on the fixture: "Series" has to start as completed and unread, or the first two entries
    // would not be in the menu.
    void gridFolderEntriesAct_data()
    {
        QTest::addColumn<QStringList>("choose");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("stored");
        QTest::newRow("set as uncompleted") << QStringList { "Set as uncompleted" } << "completed" << 0;
        QTest::newRow("set as read") << QStringList { "Set as read" } << "finished" << 1;
        QTest::newRow("set type") << QStringList { "Set type", "web comic" } << "type" << 3;
    }

    void gridFolderEntriesAct()
    {
        QFETCH(QStringList, choose);
        QFETCH(QString, column);
        QFETCH(int, stored);
        WindowFixture f;
        const Folder folder = f.window->parts().folderModel->getFolder(f.folder("Series"));
        QVERIFY(MenuProbe::request(
                        [&] { f.window->parts().menus->showGridFoldersContextMenu(QPoint(200, 200), folder); }, choose)
                        .chosen);
        // arg() puts in the column name because SQL cannot bind one as a value. The "set type"
        // row, for example, reads the column type of the Series folder and waits for 3.
        QTRY_COMPARE(f.library
                             .scalar(QStringLiteral("SELECT %1 FROM folder WHERE id = %2")
                                             .arg(column)
                                             .arg(f.ids.value("Series")))
                             .toInt(),
                     stored);
    }

    // A folder name with "#", "?" and "%" opens that very folder.
    void gridOpenFolderUrl()
    {
        WindowFixture f;
        // In a URL "#" starts the fragment, "?" the query and "%" an escape. If the path were
        // joined into a URL as plain text, it would end at "Issue " and another folder would be
        // asked for.
        const QString name = QStringLiteral("Issue #1 ?%");
        QDir(f.library.path()).mkpath(name);
        // The parent is folder 1, the library's root. The row goes straight into the database, so
        // the model knows nothing of it until the reload below.
        const quint64 id = f.library.addFolder(1, name);
        f.window->parts().folderModel->reload();
        const Folder folder
                = f.window->parts().folderModel->getFolder(f.window->parts().folderModel->getIndexFromFolderId(id));
        QCOMPARE(folder.name, name);

        UrlCatcher catcher;
        // The handler holds for the whole process and takes every file URL, so no file manager
        // opens during the test.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        const MenuProbe::Shown menu = MenuProbe::request(
                [&] { f.window->parts().menus->showGridFoldersContextMenu(QPoint(200, 200), folder); },
                { QStringLiteral("Open folder...") });
        // Taken back before the checks: a failing check returns at once, and the handler would
        // then still point to the destroyed catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QVERIFY(menu.chosen);
        QCOMPARE(catcher.urls.size(), 1);
        // toLocalFile() undoes the URL's escapes, so the comparison is between plain paths. It
        // fails if any part of the name was cut off or escaped twice.
        QCOMPARE(catcher.urls.first().toLocalFile(), QDir::cleanPath(f.library.path() + QLatin1Char('/') + name));
    }

    // The entry acts on the comic as it was when the menu came up.
    void continueReadingMenu()
    {
        WindowFixture f;
        const quint64 comicId
                = f.library.scalar(QStringLiteral("SELECT id FROM comic WHERE fileName = 'root 01.cbz'")).toULongLong();
        // read starts at 1, so the 0 awaited at the end can only come from the chosen entry and
        // not from a row that was never touched.
        f.library.exec(QStringLiteral("UPDATE comic_info SET read = 1, hasBeenOpened = 1, currentPage = 3 "
                                      "WHERE id = (SELECT comicInfoId FROM comic WHERE id = %1)")
                               .arg(comicId));
        // Only the comic's id and that of its comic_info row are filled in; the entry has to
        // manage with these two.
        ComicDB comic;
        comic.id = comicId;
        comic.info.id = f.library.scalar(QStringLiteral("SELECT comicInfoId FROM comic WHERE id = %1").arg(comicId))
                                .toULongLong();
        const MenuProbe::Shown menu = MenuProbe::request(
                [&] { f.window->parts().menus->showContinueReadingContextMenu(QPoint(150, 150), comic); },
                { QStringLiteral("Set as unread") });
        QCOMPARE(menu.entries, QStringList { "Set as unread" });
        QTRY_COMPARE(f.library.scalar(QStringLiteral("SELECT read FROM comic_info WHERE id = %1").arg(comic.info.id))
                             .toInt(),
                     0);
    }

    void foldersTreeMenu_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("finished");
        // Serves twice: as the number written to the database and as the index of the caption that
        // must be checked.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("completedEntry");
        QTest::addColumn<QString>("readEntry");
        QTest::newRow("completed, unread, manga") << true << false << 1 << "Set as uncompleted"
                                                  << "Set as read";
        QTest::newRow("uncompleted, read, comic") << false << true << 0 << "Set as completed"
                                                  << "Set as unread";
    }

    void foldersTreeMenu()
    {
        QFETCH(bool, completed);
        QFETCH(bool, finished);
        QFETCH(int, type);
        QFETCH(QString, completedEntry);
        QFETCH(QString, readEntry);
        WindowFixture f;
        // The flags are written as 0 or 1. Unlike the grid menu's test, this one changes the
        // database, because the tree's request carries only a position and the folder's state has
        // to come from the model.
        f.library.exec(QStringLiteral("UPDATE folder SET completed = %1, finished = %2, type = %3 WHERE id = %4")
                               .arg(int(completed))
                               .arg(int(finished))
                               .arg(type)
                               .arg(f.ids.value("Series")));
        // Loads the new values into the model. The index for "Series" is taken after this, since a
        // reload makes earlier ones invalid.
        f.window->parts().folderModel->reload();
        // The tree needs a real layout before positions in it mean anything, so the window is
        // shown first.
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        TessaryFoldersView *tree = f.foldersTree();
        const QPoint at = centreOf(tree, f.proxyFolder("Series"));
        const MenuProbe::Shown menu = MenuProbe::request([&] { emit tree->customContextMenuRequested(at); });
        QVERIFY(menu.shown);
        // This menu has captions of its own: "Scan legacy XML metadata" here and "yonkoma" among
        // the types, where the grid's menu has "Rescan library for XML info" and "4koma (top to
        // bottom)". The expected lists can therefore not be shared.
        QCOMPARE(menu.entries,
                 (QStringList { "Open folder...", "Rename folder", "Update folder", separator, track, separator,
                                "Rename files...", "Organize into folders...", separator, "Scan legacy XML metadata",
                                separator, completedEntry, separator, readEntry, separator, "Set type", separator,
                                "Set custom cover" }));
        // The point was measured in the viewport, so it is mapped from there; mapping from the
        // tree itself would be off by any frame or header.
        QCOMPARE(menu.position, tree->viewport()->mapToGlobal(at));
        QStringList types { "comic", "manga", "western manga (left to right)", "web comic", "yonkoma" };
        types[type].prepend(QStringLiteral("[x] "));
        QCOMPARE(menu.submenus.value("Set type"), types);
    }

    void foldersTreeEmptySpaceHasNoMenu()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        TessaryFoldersView *tree = f.foldersTree();
        // Three pixels above the lower edge of the viewport. The check that follows makes sure no
        // row reaches down there, so a fixture with more folders fails on that line and not on a
        // menu that rightly opens.
        const QPoint below(5, tree->viewport()->height() - 3);
        QVERIFY(!tree->indexAt(below).isValid());
        QVERIFY(!MenuProbe::request([&] { emit tree->customContextMenuRequested(below); }).shown);
    }

    // The library selector's own actions, and its "Set type" showing the
    // root's type each time it opens.
    void librarySelectorMenu()
    {
        WindowFixture f;
        QStringList texts;
        QMenu *typeMenu = nullptr;
        // These actions sit on the widget itself, so they can be read without opening a menu.
        for (QAction *action : f.window->parts().sideBar->selectedLibrary()->actions()) {
            texts << (action->isSeparator() ? separator : action->text());
            if (action->menu())
                typeMenu = action->menu();
        }
        QCOMPARE(texts,
                 (QStringList { "Update library",
                                "Rename library",
                                "Remove library",
                                separator,
                                "Set type",
                                separator,
                                "Rescan library for XML info",
                                "Repair covers and comic info",
                                separator,
                                "Back up library database",
                                "Restore library database backup",
                                "Repair library database...",
                                "Recover library access...",
                                separator,
                                "Export comics info",
                                "Import comics info",
                                separator,
                                "Pack covers",
                                "Unpack covers",
                                separator,
                                "Open library folder...",
                                "Show library info" }));
        QVERIFY(typeMenu);
        // The submenu is never put on screen here, so the signal that brings its check mark up to
        // date is sent by hand.
        emit typeMenu->aboutToShow();
        QCOMPARE(MenuProbe::entries(typeMenu).first(), QStringLiteral("[x] comic"));

        MenuProbe::entry(typeMenu, QStringLiteral("manga"))->trigger();
        QTRY_COMPARE(f.library.scalar(QStringLiteral("SELECT type FROM folder WHERE id = 1")).toInt(), 1);
        // The type given to the root also reaches a comic in a subfolder. This check does not
        // wait, so it needs the comics to be written by the time the root's type can be read.
        QCOMPARE(f.library
                         .scalar(QStringLiteral("SELECT type FROM comic_info WHERE id = (SELECT comicInfoId FROM "
                                                "comic WHERE fileName = 'vol 1 01.cbz')"))
                         .toInt(),
                 1);
        // The mark is taken from the folder model, which has to read the root again before the
        // submenu is opened a second time.
        f.window->parts().folderModel->reload();
        emit typeMenu->aboutToShow();
        QCOMPARE(MenuProbe::entries(typeMenu).at(1), QStringLiteral("[x] manga"));
    }

    // Without a library the submenu shows "comic".
    void librarySelectorTypeWithoutLibrary()
    {
        WindowFixture f;
        // A model that was never given a library, so it has no root whose type could be shown.
        FolderModel empty;
        TessaryLibraryListWidget selector;
        QTreeView tree;
        // A second set of menus on a selector and tree of its own, so the actions found below are
        // not those of the window. The three widgets and models declared above it are destroyed
        // after it, as it keeps working with them. The callbacks return an empty selection, id 0
        // and an empty string.
        LibraryWindowMenus menus(
                f.window.get(), f.window->parts().actions, &selector, &tree, f.manager, &empty,
                f.window->parts().folderProxy, f.window->parts().readingListModel, f.window->parts().folderCoordinator,
                f.window->parts().comicCoordinator, f.window->parts().organizeFilesCoordinator,
                [] { return QModelIndexList(); }, [] { return qulonglong(0); }, [] { return QString(); },
                [&f]() -> const Theme & { return *f.window->parts().theme; });
        // Fills the selector with its actions; before this call there would be no submenu to find.
        menus.setupMenus();
        QMenu *typeMenu = nullptr;
        for (QAction *action : selector.actions())
            if (action->menu())
                typeMenu = action->menu();
        QVERIFY(typeMenu);
        emit typeMenu->aboutToShow();
        QCOMPARE(MenuProbe::entries(typeMenu),
                 (QStringList { "[x] comic", "manga", "western manga (left to right)", "web comic",
                                "4koma (top to bottom)" }));
    }

    // An empty name means that the item is found by its type alone, and an empty list of entries
    // means that no menu may open at all.
    void listsMenu_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        const QString match = QStringLiteral("Match to library comics...");
        QTest::newRow("label") << int(ReadingListModel::LabelType) << "label" << QStringList { match };
        QTest::newRow("reading list in a folder") << int(ReadingListModel::ReadingListType) << "Alpha"
                                                  << QStringList { match,     track,           "Export reading list...",
                                                                   separator, "New folder...", "Move to folder..." };
        // Inner lies in another reading list and not in a folder, and so it is not offered "Move
        // to folder...".
        QTest::newRow("nested reading list")
                << int(ReadingListModel::ReadingListType) << "Inner"
                << QStringList { match, track, "Export reading list...", separator, "New folder..." };
        QTest::newRow("smart list") << int(ReadingListModel::SmartListType) << "smart"
                                    << QStringList { "Edit smart list...", "Delete smart list", separator,
                                                     "New folder...", "Move to folder..." };
        QTest::newRow("list folder") << int(ReadingListModel::ReadingListFolderType) << "Arcs"
                                     << QStringList { "New folder...", "Rename folder...", "Move to folder...",
                                                      "Delete folder" };
        QTest::newRow("special list") << int(ReadingListModel::SpecialListType) << "" << QStringList();
        QTest::newRow("separator") << int(ReadingListModel::SeparatorType) << "" << QStringList();
    }

    void listsMenu()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        WindowFixture f;
        // The id is stored under "Inner", the key by which proxyList() looks the item up further
        // down.
        f.ids["Inner"] = f.library.addNestedList(QStringLiteral("Inner"), f.ids.value("Alpha"), 0);
        ReadingListModel *model = f.window->parts().readingListModel;
        // Reads the lists again from the same path, so that the model takes in the list just
        // added. Indexes and the expanded state do not outlast this, so both are dealt with
        // afterwards.
        model->setupReadingListsData(model->dataPath());
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QTreeView *view = f.window->parts().sideBar->readingListsView();
        view->expandAll();
        QModelIndex index;
        if (!name.isEmpty()) {
            // The temporary byte array lives until the end of the whole call, so the pointer stays
            // valid while proxyList() uses it.
            index = f.proxyList(type, name.toLatin1().constData());
        } else {
            // Only top-level rows are searched, and the loop stops at the first one of the wanted
            // type. With several separators this is the uppermost.
            for (int row = 0; row < view->model()->rowCount() && !index.isValid(); ++row)
                if (view->model()->index(row, 0).data(ReadingListModel::TypeListsRole).toInt() == type)
                    index = view->model()->index(row, 0);
        }
        QVERIFY(index.isValid());
        view->scrollTo(index);
        const QPoint at = centreOf(view, index);
        const MenuProbe::Shown menu = MenuProbe::request([&] { emit view->customContextMenuRequested(at); });
        // For special lists and separators both sides are false; the probe then has no entries
        // either, which the next check compares with the empty list.
        QCOMPARE(menu.shown, !expected.isEmpty());
        QCOMPARE(menu.entries, expected);
        if (menu.shown)
            QCOMPARE(menu.position, view->viewport()->mapToGlobal(at));
    }

    // The chosen entry runs once the menu's loop has ended, on the item it
    // was asked for.
    void listsMenuEntryRunsAfterTheMenu()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QTreeView *view = f.window->parts().sideBar->readingListsView();
        view->expandAll();
        const QModelIndex more = f.proxyList(ReadingListModel::ReadingListFolderType, "More");
        view->scrollTo(more);
        const QPoint at = centreOf(view, more);
        bool popupGone = false;
        // Registered before the menu is asked for, because the dialog waits for its user and would
        // hold up the test without an answer.
        ModalAnswer::when<QInputDialog>([&popupGone](QInputDialog *input) {
            // Noted while the dialog is open: no active popup means that the menu had closed
            // before the entry ran.
            popupGone = QApplication::activePopupWidget() == nullptr;
            input->setTextValue(QStringLiteral("Later arcs"));
            input->accept();
        });
        bool menuReturned = false;
        const MenuProbe::Shown menu = MenuProbe::request(
                [&] {
                    emit view->customContextMenuRequested(at);
                    // Reached only once the emit has returned, that is, after the menu's own loop
                    // has ended.
                    menuReturned = true;
                },
                { QStringLiteral("Rename folder...") });
        QVERIFY(menu.chosen);
        QVERIFY(menuReturned);
        // "More" is the fixture's key for the folder and still finds it under its new name. The
        // item is looked up again at each try.
        QTRY_COMPARE(f.list(ReadingListModel::ReadingListFolderType, "More").data().toString(),
                     QStringLiteral("Later arcs"));
        // Checked last: popupGone starts as false and is set only when the dialog has appeared,
        // which the new name proves.
        QVERIFY(popupGone);
    }

    // For a person: the comics menu with its type submenu, and a folder card's.
    void screenshots()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        f.selectRows({ 0 });
        ComicsView *view = f.manager->comicsView();
        // This menu opens without a loop of its own, so the emit returns with the menu still on
        // screen. It can then be taken as the active popup, and it has to be closed by hand.
        emit view->customContextMenuViewRequested(QPoint(200, 120));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu, TestSupport::windowWaitMs));
        QVERIFY(DisplayTest::clippedTexts(menu).isEmpty());
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("menus-comics")).isEmpty());
        menu->close();

        const Folder folder = f.window->parts().folderModel->getFolder(f.folder("Series"));
        // The position is a global one here, unlike the signals of the views, so the point is
        // mapped from the window first.
        f.window->parts().menus->showGridFoldersContextMenu(f.window->mapToGlobal(QPoint(500, 150)), folder);
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu, TestSupport::windowWaitMs));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("menus-grid-folder")).isEmpty());
        menu->close();

        // The two menus run in loops of their own.
        const auto shoot = [](const QString &name) {
            // The name is captured by value, because the inner function is called after shoot()
            // has returned. It cannot make the test fail: if the menu is not exposed in time,
            // there is just no picture.
            return [name](QMenu *shown) {
                if (QTest::qWaitForWindowExposed(shown, TestSupport::windowWaitMs))
                    DisplayTest::saveScreenshot(name);
            };
        };
        TessaryFoldersView *tree = f.foldersTree();
        const QPoint folderAt = centreOf(tree, f.proxyFolder("Series"));
        // Nothing is chosen; the probe hands the open menu to the function, which takes the
        // picture while the menu's loop is still running.
        QVERIFY(MenuProbe::request([&] { emit tree->customContextMenuRequested(folderAt); }, {},
                                   shoot(QStringLiteral("menus-folders-tree")))
                        .shown);
        QTreeView *lists = f.window->parts().sideBar->readingListsView();
        lists->expandAll();
        const QPoint listAt = centreOf(lists, f.proxyList(ReadingListModel::ReadingListType, "Alpha"));
        QVERIFY(MenuProbe::request([&] { emit lists->customContextMenuRequested(listAt); }, {},
                                   shoot(QStringLiteral("menus-lists")))
                        .shown);
    }
};

// Provides main() with a QApplication, which widgets need. The generated file is included after it
// because both Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestLibraryWindowMenus)
#include "tst_librarywindowmenus.moc"
