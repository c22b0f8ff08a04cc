// Every context menu of the window, used with the mouse as a person does:
// an entry that opens a dialog or a question is clicked, the dialog is
// answered from inside its own loop, and the program goes on (the menu the
// entry came from is still there while its dialog runs, and the window
// answers the next menu). A deletion answered with "Yes" takes the file and
// its record together. Screenshots of each menu and of a dialog over the
// window are kept for a person.

#include "windowfixture.h"

#include "menuprobe.h"

#include "comic_management/comicmanagementcoordinator.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "menus/librarywindowmenus.h"
#include "support/displaytest.h"
#include "support/modalanswer.h"
#include "support/windowwait.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

enum class Menu { Comics, GridFolder, FoldersTree, Lists, LibrarySelector };

// What the answer saw while the dialog of a clicked entry was up. The menu
// must still be there then, unless the command runs after the click.
struct DialogSeen
{
    QPointer<QMenu> menu;
    // The click on the entry has returned: the entry's command was queued
    // to run after the menu's own handler.
    bool clickReturned = false;
    bool menuAliveDuringDialog = false;
    QString title;
};

QPoint centreOf(QTreeView *tree, const QModelIndex &index)
{
    tree->scrollTo(index);
    return tree->visualRect(index).center();
}

// Asks for the menu as its widget does; returns once a menu run with exec()
// has closed, at once for a pop-up one.
void requestMenu(WindowFixture &f, Menu menu)
{
    switch (menu) {
    case Menu::Comics:
        emit f.manager->comicsView()->customContextMenuItemRequested(QPoint(20, 20));
        break;
    case Menu::GridFolder: {
        const Folder folder = f.window->parts().folderModel->getFolder(f.folder("Series"));
        emit f.grid()->openFolderContextMenu(QPoint(300, 150), folder);
        break;
    }
    case Menu::FoldersTree: {
        TessaryFoldersView *tree = f.foldersTree();
        emit tree->customContextMenuRequested(centreOf(tree, f.proxyFolder("Series")));
        break;
    }
    case Menu::Lists: {
        QTreeView *lists = f.window->parts().sideBar->readingListsView();
        lists->expandAll();
        emit lists->customContextMenuRequested(
                centreOf(lists, f.proxyList(ReadingListModel::ReadingListType, "Alpha")));
        break;
    }
    case Menu::LibrarySelector:
        // The library's options button, which shows the selector's actions.
        f.window->parts().sideBar->selectedLibrary()->showContextMenu();
        break;
    }
}

// Shows what the menu and the side bar need: the grid for a folder card, a
// comic selected for the comics menu.
void prepare(WindowFixture &f, Menu menu)
{
    if (menu == Menu::GridFolder) {
        f.navigation->selectedFolder(f.proxyFolder("Series"));
        QTRY_COMPARE(f.shown(), QStringLiteral("folders grid"));
    } else if (menu == Menu::Comics) {
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QTRY_COMPARE(f.window->parts().comicModel->rowCount(), 2);
        f.selectRows({ f.rowOf(QStringLiteral("vol 1 02.cbz")) });
    } else if (menu == Menu::FoldersTree) {
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
    }
}

// Requests the menu and clicks the entry (texts down through submenus are not
// needed here) with the mouse, from inside the menu's own loop when it runs
// one. False when no menu came up or it had no such enabled entry.
bool clickEntry(WindowFixture &f, Menu kind, const QString &text, std::shared_ptr<DialogSeen> seen)
{
    auto clicked = std::make_shared<bool>(false);
    auto looked = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [clicked, looked, text, seen] {
        *looked = true;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            qWarning("no menu came up");
            return;
        }
        QAction *entry = MenuProbe::entry(menu, text);
        if (!entry || !entry->isEnabled() || !QTest::qWaitForWindowExposed(menu, TestSupport::windowWaitMs)) {
            qWarning("entry %s: %s", qPrintable(text), qPrintable(MenuProbe::entries(menu).join(QLatin1Char('|'))));
            menu->close();
            return;
        }
        *clicked = true;
        seen->menu = menu;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        seen->clickReturned = true;
    });
    requestMenu(f, kind);
    if (!QTest::qWaitFor([looked] { return *looked; }, TestSupport::windowWaitMs))
        qWarning("the menu was never looked at");
    return *clicked;
}

// Answers the next dialog: the message box with the button of that text (the
// box's escape button when empty), any other dialog by rejecting it. Notes
// whether the menu the entry came from is still there.
ModalAnswer::SeenPtr answerNextDialog(std::shared_ptr<DialogSeen> seen, const QString &button = QString())
{
    return ModalAnswer::when<QDialog>(
            std::function<void(QDialog *, ModalAnswer::Seen &)>([seen, button](QDialog *dialog, ModalAnswer::Seen &) {
                seen->menuAliveDuringDialog = !seen->menu.isNull() || seen->clickReturned;
                seen->title = dialog->windowTitle();
                auto *box = qobject_cast<QMessageBox *>(dialog);
                if (!box) {
                    dialog->reject();
                    return;
                }
                QAbstractButton *press
                        = button.isEmpty() ? box->escapeButton() : ModalAnswer::Detail::buttonWithText(box, button);
                if (press)
                    press->click();
                else
                    box->reject();
            }));
}

QString menuName(Menu menu)
{
    switch (menu) {
    case Menu::Comics:
        return QStringLiteral("comics");
    case Menu::GridFolder:
        return QStringLiteral("grid-folder");
    case Menu::FoldersTree:
        return QStringLiteral("folders-tree");
    case Menu::Lists:
        return QStringLiteral("lists");
    case Menu::LibrarySelector:
        return QStringLiteral("library-selector");
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Menu)

class TestContextMenuCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindowTestCase(); }

    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void cleanup() { ModalAnswer::clear(); }

    void entriesWithDialogs_data()
    {
        QTest::addColumn<Menu>("menu");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        const auto add = [](Menu menu, const char *entry, const char *title) {
            QTest::addRow("%s: %s", qPrintable(menuName(menu)), entry)
                    << menu << QString::fromUtf8(entry) << QString::fromUtf8(title);
        };
        add(Menu::Comics, "Save selected covers to...", "Save covers");
        add(Menu::Comics, "Download tags from Comic Vine", "Comic Vine API key");
        add(Menu::Comics, "Rename files...", "Rename files");
        add(Menu::Comics, "Organize into folders...", "Organize files");
        add(Menu::Comics, "Delete selected comics", "Delete comics");
        add(Menu::GridFolder, "Rename folder", "Rename folder");
        add(Menu::GridFolder, "Rename files...", "Rename files");
        add(Menu::GridFolder, "Organize into folders...", "Organize files");
        add(Menu::GridFolder, "Set custom cover", "Select custom cover");
        add(Menu::FoldersTree, "Rename folder", "Rename folder");
        add(Menu::FoldersTree, "Rename files...", "Rename files");
        add(Menu::FoldersTree, "Organize into folders...", "Organize files");
        add(Menu::FoldersTree, "Set custom cover", "Select custom cover");
        add(Menu::Lists, "Export reading list...", "Export reading list");
        add(Menu::Lists, "New folder...", "New folder");
        add(Menu::Lists, "Move to folder...", "Move to folder");
        add(Menu::LibrarySelector, "Remove library", "Are you sure?");
        add(Menu::LibrarySelector, "Show library info", "Library info");
    }

    // The entry's dialog comes up over a menu that is still there, is
    // answered, and the window goes on: the same menu opens again.
    void entriesWithDialogs()
    {
        QFETCH(Menu, menu);
        QFETCH(QString, entry);
        QFETCH(QString, title);
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        prepare(f, menu);

        auto seen = std::make_shared<DialogSeen>();
        const ModalAnswer::SeenPtr answer = answerNextDialog(seen);
        QVERIFY2(clickEntry(f, menu, entry, seen), "no menu, or no such enabled entry");
        QTRY_VERIFY_WITH_TIMEOUT(answer->seen, TestSupport::windowWaitMs);
        QCOMPARE(seen->title, title);
        QVERIFY(seen->menuAliveDuringDialog);

        // The program goes on: the window takes the next request.
        QCoreApplication::processEvents();
        QVERIFY(f.window->isVisible());
        const MenuProbe::Shown again = MenuProbe::request([&] { requestMenu(f, menu); });
        QVERIFY(again.shown);
        QVERIFY(again.entries.contains(entry));
    }

    // "Yes": the file goes and so does its record, so that a restart lists
    // nothing that is not on disk.
    void deletionTakesFileAndRecord()
    {
        WindowFixture f;
        const QString file = f.library.path() + QStringLiteral("/Series/Vol 1/vol 1 02.cbz");
        {
            QFile comic(file);
            QVERIFY(comic.open(QIODevice::WriteOnly));
            comic.write("not really a comic");
        }
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        prepare(f, Menu::Comics);
        ComicManagementCoordinator *comics = f.window->parts().comicCoordinator;
        QSignalSpy finished(comics, &ComicManagementCoordinator::comicDeletionFinished);

        auto seen = std::make_shared<DialogSeen>();
        const ModalAnswer::SeenPtr answer = answerNextDialog(seen, QStringLiteral("Yes"));
        QVERIFY(clickEntry(f, Menu::Comics, QStringLiteral("Delete selected comics"), seen));
        QTRY_VERIFY_WITH_TIMEOUT(answer->seen, TestSupport::windowWaitMs);
        QVERIFY(seen->menuAliveDuringDialog);
        QVERIFY(finished.wait(TestSupport::windowWaitMs));

        QVERIFY(!QFile::exists(file));
        QCOMPARE(f.library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic WHERE fileName = 'vol 1 02.cbz'")).toInt(),
                 0);
        QCOMPARE(f.rowOf(QStringLiteral("vol 1 02.cbz")), -1);
        QCOMPARE(f.rowOf(QStringLiteral("vol 1 01.cbz")), 0);
        // The other comic is still there, on disk as in the library.
        QCOMPARE(f.library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic WHERE fileName = 'vol 1 01.cbz'")).toInt(),
                 1);
    }

    // The record does not wait for the window: the window closed right after
    // "Yes" still leaves no row for the file that went.
    void deletionRecordedWhenTheWindowGoes()
    {
        auto f = std::make_unique<WindowFixture>();
        const QString file = f->library.path() + QStringLiteral("/Series/Vol 1/vol 1 02.cbz");
        {
            QFile comic(file);
            QVERIFY(comic.open(QIODevice::WriteOnly));
            comic.write("not really a comic");
        }
        QVERIFY(DisplayTest::showAndWait(f->window.get()));
        prepare(*f, Menu::Comics);
        ModalAnswer::answerMessage(QStringLiteral("Yes"));
        f->window->parts().actions->deleteComicsAction->trigger();
        // Gone before the files: the window, its models and coordinators.
        f->window.reset();
        QVERIFY(!QFile::exists(file));
        QCOMPARE(
                f->library.scalar(QStringLiteral("SELECT COUNT(*) FROM comic WHERE fileName = 'vol 1 02.cbz'")).toInt(),
                0);
    }

    // For a person: each menu over the window, and a question over it.
    void screenshots()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        for (Menu menu : { Menu::Comics, Menu::GridFolder, Menu::FoldersTree, Menu::Lists, Menu::LibrarySelector }) {
            prepare(f, menu);
            const QString name = QStringLiteral("context-menu-") + menuName(menu);
            const MenuProbe::Shown shown
                    = MenuProbe::request([&] { requestMenu(f, menu); }, {},
                                         [name](QMenu *open) {
                                             if (QTest::qWaitForWindowExposed(open, TestSupport::windowWaitMs))
                                                 DisplayTest::saveScreenshot(name);
                                         });
            QVERIFY2(shown.shown, qPrintable(name));
        }
        prepare(f, Menu::Comics);
        auto seen = std::make_shared<DialogSeen>();
        ModalAnswer::when<QMessageBox>([](QMessageBox *box) {
            if (QTest::qWaitForWindowExposed(box, TestSupport::windowWaitMs))
                DisplayTest::saveScreenshot(QStringLiteral("context-menu-delete-question"));
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(clickEntry(f, Menu::Comics, QStringLiteral("Delete selected comics"), seen));
    }
};

QTEST_MAIN(TestContextMenuCommands)
#include "tst_contextmenucommands.moc"
