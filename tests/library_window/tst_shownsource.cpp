// What the window shows, named by the content header and marked in the side
// bar, whichever way it was reached: the lists tree's context menu entries
// with their dialogs answered, and the side bar's buttons for a new label or
// smart list, each used with the mouse as a person does while a folder is
// shown; a smart list's preview while the folders tree has the focus; the
// lists' rename button on the list shown. Screenshots of each final state
// are kept for a person.

#include "windowfixture.h"

#include "menuprobe.h"

#include "cbl/cblimportdialog.h"
#include "cbl/cblimportmodel.h"
#include "comic_management/comicmanagementcoordinator.h"
#include "gui/widgets/tessarytitledtoolbar.h"
#include "properties_dialog/propertiesdialog.h"
#include "reading_lists/addlabeldialog.h"
#include "reading_lists/readinglistmanagementcoordinator.h"
#include "reading_lists/smartlistdialog.h"
#include "search_coordinator/librarysearchcoordinator.h"
#include "support/displaytest.h"
#include "support/modalanswer.h"
#include "support/windowwait.h"

#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

enum class Action { MatchApply, TrackMissing, NewFolderInListFolder, NewLabel, NewSmartList };

QStringList selectedNames(const QAbstractItemView *tree)
{
    QStringList names;
    if (const QItemSelectionModel *selection = tree->selectionModel())
        for (const QModelIndex &row : selection->selectedRows())
            names << row.data().toString();
    return names;
}

QPushButton *buttonWithText(const QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->isVisible() && ModalAnswer::plainText(button->text()) == text)
            return button;
    return nullptr;
}

template<typename Widget> Widget *accessiblyNamed(const QWidget *root, const QString &name)
{
    for (Widget *widget : root->findChildren<Widget *>())
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

// A press and release of the button at a point of the widget, sent to its
// window as the window system sends them, so that a right press both
// selects the item under it and asks for the context menu.
void clickThroughWindow(QWidget *widget, Qt::MouseButton button, const QPoint &at)
{
    QWindow *window = widget->window()->windowHandle();
    const QPoint inWindow = widget->mapTo(widget->window(), at);
    QTest::mouseClick(window, button, {}, inWindow);
}

// The X server's own pointer is moved (and clicked) over a point of the
// widget, as a person's hand moves it: the window learns of it from the
// window system, and it rests there afterwards. False when xdotool failed.
bool movePointer(const QWidget *widget, const QPoint &at, bool click = false)
{
    const QPoint global = widget->mapToGlobal(at);
    QStringList arguments { QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                            QString::number(global.y()) };
    if (click)
        arguments << QStringLiteral("click") << QStringLiteral("1");
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool clickWithPointer(const QWidget *widget, const QPoint &at)
{
    return movePointer(widget, at, true);
}

// The entry is clicked with the mouse inside the menu's own loop; false
// when no menu came up or it had no such enabled entry.
bool clickMenuEntry(const std::function<void()> &openMenu, const QString &text)
{
    auto clicked = std::make_shared<bool>(false);
    auto looked = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [clicked, looked, text] {
        *looked = true;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *entry = menu ? MenuProbe::entry(menu, text) : nullptr;
        if (!entry || !entry->isEnabled() || !QTest::qWaitForWindowExposed(menu, TestSupport::windowWaitMs)) {
            if (menu)
                menu->close();
            return;
        }
        *clicked = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    });
    openMenu();
    if (!QTest::qWaitFor([looked] { return *looked; }, TestSupport::windowWaitMs))
        qWarning("the menu was never looked at");
    return *clicked;
}

// The button's menu is opened and its entry clicked with the X server's
// pointer, from inside the menu's own loop once the menu is up; false when
// no menu came up or it had no such enabled entry.
bool clickMenuEntryWithPointer(const QWidget *button, const QString &text)
{
    bool looked = false;
    bool clicked = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        looked = true;
        QAction *entry = MenuProbe::entry(menu, text);
        if (entry && entry->isEnabled() && QTest::qWaitForWindowExposed(menu, TestSupport::windowWaitMs))
            clicked = clickWithPointer(menu, menu->actionGeometry(entry).center());
        if (!clicked)
            menu->close();
    });
    poll.start();
    if (!clickWithPointer(button, button->rect().center()))
        return false;
    if (!QTest::qWaitFor([&looked] { return looked; }, TestSupport::windowWaitMs))
        qWarning("no menu came up");
    poll.stop();
    return clicked;
}

// Whether the lists model holds an item of that name, at any depth.
bool listNamed(const QAbstractItemModel *model, const QString &name, const QModelIndex &parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name || listNamed(model, name, index))
            return true;
    }
    return false;
}

QToolButton *listsTitleButton(WindowFixture &f, QAction *action)
{
    for (QToolButton *button : f.window->parts().sideBar->readingListsTitle()->findChildren<QToolButton *>())
        if (button->defaultAction() == action)
            return button;
    return nullptr;
}

bool rightClickListEntry(WindowFixture &f, const QModelIndex &proxyIndex, const QString &text)
{
    QTreeView *lists = f.window->parts().sideBar->readingListsView();
    lists->scrollTo(proxyIndex);
    const QPoint at = lists->visualRect(proxyIndex).center();
    return clickMenuEntry([&] { clickThroughWindow(lists->viewport(), Qt::RightButton, at); }, text);
}

QString actionName(Action action)
{
    switch (action) {
    case Action::MatchApply:
        return QStringLiteral("match-apply");
    case Action::TrackMissing:
        return QStringLiteral("track-missing");
    case Action::NewFolderInListFolder:
        return QStringLiteral("new-folder-in-list-folder");
    case Action::NewLabel:
        return QStringLiteral("new-label");
    case Action::NewSmartList:
        return QStringLiteral("new-smart-list");
    }
    return {};
}

// The rows of the tree, top to bottom, that the screen shows filled with a
// colour (selected or hovered: such a row is filled to the tree's right
// edge), compared with the tree's empty part below its last row. A check
// fails when the tree has no empty part.
QStringList filledRows(const QTreeView *tree)
{
    const QWidget *viewport = tree->viewport();
    const int x = viewport->width() - 3;
    const QPoint empty(x, viewport->height() - 3);
    if (tree->indexAt(empty).isValid())
        return { QStringLiteral("(no empty part to compare with)") };
    const QImage screen = DisplayTest::grabScreen();
    const auto colourAt = [&](const QPoint &at) { return screen.pixelColor(viewport->mapToGlobal(at)); };
    const QColor background = colourAt(empty);
    QStringList filled;
    for (QModelIndex row = tree->indexAt({ 1, 1 }); row.isValid(); row = tree->indexBelow(row))
        if (colourAt({ x, tree->visualRect(row).center().y() }) != background)
            filled << row.data().toString();
    return filled;
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestShownSource : public QObject
{
    Q_OBJECT

private:
    // Carries out the action as a person does, its dialog answered; true
    // once the window has done what the answer asked.
    static bool perform(WindowFixture &f, Action action, ModalAnswer::Scope &answers)
    {
        const QModelIndex alpha = f.proxyList(ReadingListModel::ReadingListType, "Alpha");
        switch (action) {
        case Action::MatchApply: {
            // The entry loses its comic: a change to apply.
            answers.when<CblImportDialog>(std::function<void(CblImportDialog *)>([](CblImportDialog *dialog) {
                QPushButton *apply = buttonWithText(dialog, QStringLiteral("Apply"));
                if (!QTest::qWaitFor([apply] { return apply && apply->isEnabled(); }, 60000))
                    return;
                dialog->findChild<CblImportModel *>()->importAsMissing({ 0 });
                QTest::mouseClick(apply, Qt::LeftButton);
            }));
            QSignalSpy changed(f.window->parts().readingListCoordinator,
                               &ReadingListManagementCoordinator::listEntriesChanged);
            if (!rightClickListEntry(f, alpha, QStringLiteral("Match to library comics...")))
                return false;
            return changed.size() == 1 || changed.wait(60000);
        }
        case Action::TrackMissing: {
            answers.when<PropertiesDialog>(std::function<void(PropertiesDialog *)>([](PropertiesDialog *dialog) {
                dialog->findChild<QLineEdit *>(QStringLiteral("issueListEdit"))->setText(QStringLiteral("7"));
                dialog->findChild<QLineEdit *>(QStringLiteral("volumeEdit"))->setText(QStringLiteral("2"));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
            }));
            QSignalSpy refreshed(f.window->parts().comicCoordinator,
                                 &ComicManagementCoordinator::currentSourceRefreshAccepted);
            if (!rightClickListEntry(f, alpha, QStringLiteral("Track missing issues...")))
                return false;
            return refreshed.size() == 1 || refreshed.wait(60000);
        }
        case Action::NewFolderInListFolder: {
            const auto box = answers.fillInput(QStringLiteral("Inner"));
            if (!rightClickListEntry(f, f.proxyList(ReadingListModel::ReadingListFolderType, "Arcs"),
                                     QStringLiteral("New folder...")))
                return false;
            return QTest::qWaitFor([box] { return box->seen; }, TestSupport::windowWaitMs);
        }
        case Action::NewLabel: {
            answers.when<AddLabelDialog>(std::function<void(AddLabelDialog *)>([](AddLabelDialog *dialog) {
                QTest::keyClicks(accessiblyNamed<QLineEdit>(dialog, QStringLiteral("Label name")),
                                 QStringLiteral("Fresh"));
                QTest::mouseClick(buttonWithText(dialog, QStringLiteral("accept")), Qt::LeftButton);
            }));
            QToolButton *button = listsTitleButton(f, f.window->parts().actions->addLabelAction);
            if (!button)
                return false;
            clickThroughWindow(button, Qt::LeftButton, button->rect().center());
            return QTest::qWaitFor(
                    [&f] { return listNamed(f.window->parts().readingListModel, QStringLiteral("Fresh")); },
                    TestSupport::windowWaitMs);
        }
        case Action::NewSmartList: {
            answers.when<SmartListDialog>(std::function<void(SmartListDialog *)>([](SmartListDialog *dialog) {
                QTest::keyClicks(accessiblyNamed<QLineEdit>(dialog, QStringLiteral("Name")), QStringLiteral("Fresh"));
                QTest::keyClicks(accessiblyNamed<QLineEdit>(dialog, QStringLiteral("Search")),
                                 QStringLiteral("filename:vol"));
                QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Save")), Qt::LeftButton);
            }));
            QToolButton *button = listsTitleButton(f, f.window->parts().actions->newListMenuAction);
            if (!button)
                return false;
            if (!clickMenuEntry([&] { clickThroughWindow(button, Qt::LeftButton, button->rect().center()); },
                                QStringLiteral("New smart list...")))
                return false;
            return QTest::qWaitFor(
                    [&f] { return listNamed(f.window->parts().readingListModel, QStringLiteral("Fresh")); },
                    TestSupport::windowWaitMs);
        }
        }
        return false;
    }

private slots:
    void initTestCase() { startWindowTestCase(); }

    void init()
    {
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void cleanup() { ModalAnswer::clear(); }

    void titleAndHighlightNameWhatIsShown_data()
    {
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("listsHighlight");
        QTest::addColumn<QStringList>("foldersHighlight");
        const QStringList folder { QStringLiteral("Vol 1") };
        // A right press selects the list under it for its menu, and a
        // refresh after the entry's dialog reloaded that list untitled. None
        // of these entries is a choice of what to show: the folder stays,
        // named and marked, and no list is marked.
        const auto add = [&folder](const char *name, Action action) {
            QTest::newRow(name) << false << action << QStringLiteral("Vol 1") << QStringList() << folder;
        };
        add("Match to library comics... -> Apply", Action::MatchApply);
        add("Track missing issues... -> Track", Action::TrackMissing);
        add("New folder... inside a list folder", Action::NewFolderInListFolder);
        add("new label while a folder is shown", Action::NewLabel);
        add("new smart list while a folder is shown", Action::NewSmartList);
        // The list shown keeps its name and mark through the refresh.
        QTest::newRow("Track missing issues... -> Track on the list shown")
                << true << Action::TrackMissing << QStringLiteral("Alpha") << QStringList { QStringLiteral("Alpha") }
                << QStringList();
    }

    void titleAndHighlightNameWhatIsShown()
    {
        QFETCH(bool, listShown);
        QFETCH(Action, action);
        QFETCH(QString, title);
        QFETCH(QStringList, listsHighlight);
        QFETCH(QStringList, foldersHighlight);
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QTreeView *lists = f.window->parts().sideBar->readingListsView();
        lists->expandAll();
        // The folder is shown as a click on it shows it.
        const QModelIndex shownFolder = f.proxyFolder("Vol 1");
        f.foldersTree()->scrollTo(shownFolder);
        clickThroughWindow(f.foldersTree()->viewport(), Qt::LeftButton,
                           f.foldersTree()->visualRect(shownFolder).center());
        QTRY_COMPARE(f.title(), QStringLiteral("Vol 1"));
        QCOMPARE(f.window->parts().comicModel->mode(), ComicModel::Folder);
        const QModelIndex alpha = f.proxyList(ReadingListModel::ReadingListType, "Alpha");
        if (listShown) {
            clickThroughWindow(lists->viewport(), Qt::LeftButton, lists->visualRect(alpha).center());
            QTRY_COMPARE(f.title(), QStringLiteral("Alpha"));
        }

        ModalAnswer::Scope answers;
        QVERIFY2(perform(f, action, answers), "the action was not carried out");
        QVERIFY(answers.allGiven());
        QCoreApplication::processEvents();

        QCOMPARE(f.title(), title);
        QCOMPARE(selectedNames(lists), listsHighlight);
        QCOMPARE(selectedNames(f.foldersTree()), foldersHighlight);
        // What is named is what is shown.
        ComicModel *comics = f.window->parts().comicModel;
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(comics->mode(), listShown ? ComicModel::ReadingList : ComicModel::Folder);
        QCOMPARE(comics->sourceId(), f.ids.value(listShown ? QStringLiteral("Alpha") : QStringLiteral("Vol 1")));
        QCoreApplication::processEvents();
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("shown-source-") + actionName(action)
                                             + (listShown ? QStringLiteral("-list-shown") : QString()))
                         .isEmpty());
    }

    void smartListPreviewLeavesTheShownFolder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Save") << QStringLiteral("Save");
        QTest::newRow("Cancel") << QStringLiteral("Cancel");
    }

    // The preview narrows the folders tree, which leaves it without a
    // current row; when the dialog closes the tree takes the focus back and
    // Qt makes the narrowed tree's first row current. That row is no one's
    // choice: the folder shown before comes back, named, marked and
    // recorded, and the keys still move through the tree.
    void smartListPreviewLeavesTheShownFolder()
    {
        QFETCH(QString, button);
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QTreeView *lists = f.window->parts().sideBar->readingListsView();
        lists->expandAll();
        const QModelIndex alpha = f.proxyList(ReadingListModel::ReadingListType, "Alpha");
        clickThroughWindow(lists->viewport(), Qt::LeftButton, lists->visualRect(alpha).center());
        QTRY_COMPARE(f.title(), QStringLiteral("Alpha"));
        const QModelIndex shownFolder = f.proxyFolder("Vol 1");
        f.foldersTree()->scrollTo(shownFolder);
        clickThroughWindow(f.foldersTree()->viewport(), Qt::LeftButton,
                           f.foldersTree()->visualRect(shownFolder).center());
        QTRY_COMPARE(f.title(), QStringLiteral("Vol 1"));
        QTRY_VERIFY_WITH_TIMEOUT(f.foldersTree()->hasFocus(), TestSupport::windowWaitMs);

        LibrarySearchCoordinator *search = f.window->parts().searchCoordinator;
        FolderModelProxy *folderProxy = f.window->parts().folderProxy;
        QString narrowedFirst;
        bool previewed = false;
        ModalAnswer::Scope answers;
        answers.when<SmartListDialog>(std::function<void(SmartListDialog *)>([&](SmartListDialog *dialog) {
            QTest::keyClicks(accessiblyNamed<QLineEdit>(dialog, QStringLiteral("Name")), QStringLiteral("Fresh"));
            QTest::keyClicks(accessiblyNamed<QLineEdit>(dialog, QStringLiteral("Search")), QStringLiteral("child"));
            previewed = QTest::qWaitFor([&] { return search->searchResultsShown() && folderProxy->isFilterEnabled(); },
                                        60000);
            narrowedFirst = folderProxy->index(0, 0).data().toString();
            QTest::mouseClick(buttonWithText(dialog, button), Qt::LeftButton);
        }));
        QToolButton *newMenu = listsTitleButton(f, f.window->parts().actions->newListMenuAction);
        QVERIFY(newMenu);
        QVERIFY(clickMenuEntry([&] { clickThroughWindow(newMenu, Qt::LeftButton, newMenu->rect().center()); },
                               QStringLiteral("New smart list...")));
        QTRY_VERIFY_WITH_TIMEOUT(answers.allGiven(), TestSupport::windowWaitMs);
        QVERIFY(previewed);
        // The narrowed tree began with another folder than the one shown.
        QCOMPARE(narrowedFirst, QStringLiteral("Parents"));
        // The preview ends once the field's own (empty) text is searched.
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() && f.foldersTree()->hasFocus()
                                         && !search->searchResultsShown() && !folderProxy->isFilterEnabled(),
                                 TestSupport::windowWaitMs);
        QCoreApplication::processEvents();

        QCOMPARE(listNamed(f.window->parts().readingListModel, QStringLiteral("Fresh")),
                 button == QStringLiteral("Save"));
        QCOMPARE(f.title(), QStringLiteral("Vol 1"));
        QCOMPARE(selectedNames(f.foldersTree()), QStringList { QStringLiteral("Vol 1") });
        QCOMPARE(selectedNames(lists), QStringList());
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Vol 1"));
        ComicModel *comics = f.window->parts().comicModel;
        QCOMPARE(f.shown(), QStringLiteral("comics"));
        QCOMPARE(comics->mode(), ComicModel::Folder);
        QCOMPARE(comics->sourceId(), f.ids.value(QStringLiteral("Vol 1")));
        TessaryHistoryController *history = f.window->parts().historyController;
        QCOMPARE(QModelIndex(history->currentSourceContainer().sourceModelIndex), f.folder("Vol 1"));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("smart-list-preview-") + button.toLower()).isEmpty());

        // A key still chooses: the folder above is shown and recorded.
        QTest::keyClick(f.foldersTree(), Qt::Key_Up);
        QCOMPARE(f.foldersTree()->currentIndex(), f.proxyFolder("Series"));
        QCOMPARE(f.title(), QStringLiteral("Series"));
        QCOMPARE(f.shown(), QStringLiteral("folders grid"));
        QCOMPARE(QModelIndex(history->currentSourceContainer().sourceModelIndex), f.folder("Series"));
    }

    void renamedShownListIsTitled_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("renamed");
        QTest::addColumn<int>("mode");
        // The reading list's new name moves it past its sibling "Beta".
        QTest::newRow("reading list") << int(ReadingListModel::ReadingListType) << QStringLiteral("Alpha")
                                      << QStringLiteral("Zeta") << int(ComicModel::ReadingList);
        QTest::newRow("label") << int(ReadingListModel::LabelType) << QStringLiteral("label") << QStringLiteral("Soon")
                               << int(ComicModel::Label);
    }

    // The list shown, renamed with the rename button of the lists' title:
    // the header names it by its new name, and it stays shown and marked.
    void renamedShownListIsTitled()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, renamed);
        QFETCH(int, mode);
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QTreeView *lists = f.window->parts().sideBar->readingListsView();
        lists->expandAll();
        const QModelIndex list = f.proxyList(type, name.toLatin1().constData());
        QVERIFY(list.isValid());
        const QString shownName = list.data().toString();
        lists->scrollTo(list);
        clickThroughWindow(lists->viewport(), Qt::LeftButton, lists->visualRect(list).center());
        QTRY_COMPARE(f.title(), shownName);

        ModalAnswer::Scope answers;
        const auto box = answers.fillInput(renamed);
        QToolButton *rename = listsTitleButton(f, f.window->parts().actions->renameListAction);
        QVERIFY(rename);
        QVERIFY(rename->isEnabled());
        clickThroughWindow(rename, Qt::LeftButton, rename->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(box->seen, TestSupport::windowWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(listNamed(f.window->parts().readingListModel, renamed), TestSupport::windowWaitMs);
        QCOMPARE(box->inputText, shownName);
        QCoreApplication::processEvents();

        QCOMPARE(f.title(), renamed);
        QCOMPARE(selectedNames(lists), QStringList { renamed });
        QCOMPARE(selectedNames(f.foldersTree()), QStringList());
        ComicModel *comics = f.window->parts().comicModel;
        QCOMPARE(int(comics->mode()), mode);
        QCOMPARE(comics->sourceId(), f.ids.value(name));
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("renamed-shown-") + name.toLower()).isEmpty());
    }

    void noListLooksHighlightedWhereThePointerRests_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("overLists");
        QTest::addColumn<QString>("shot");
        // The New menu drops down over the lists tree: its entries leave
        // the pointer over a row when they are clicked.
        QTest::newRow("New menu -> New reading list")
                << QStringLiteral("New reading list") << true << QStringLiteral("new-reading-list");
        QTest::newRow("New menu -> New smart list...")
                << QStringLiteral("New smart list...") << true << QStringLiteral("new-smart-list");
        // The label button sits in the lists' title, above the tree.
        QTest::newRow("new label button") << QString() << false << QStringLiteral("new-label");
    }

    // While a folder is shown, a new list or label is made with the pointer
    // and its dialog answered; where the pointer then rests no row looks
    // highlighted, since none was pointed at since the dialog, and the folder
    // stays named and marked. Moving the pointer over a row still highlights
    // that row.
    void noListLooksHighlightedWhereThePointerRests()
    {
        QFETCH(QString, entry);
        QFETCH(bool, overLists);
        QFETCH(QString, shot);
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QTreeView *lists = f.window->parts().sideBar->readingListsView();
        lists->expandAll();
        const QModelIndex shownFolder = f.proxyFolder("Vol 1");
        f.foldersTree()->scrollTo(shownFolder);
        QVERIFY(clickWithPointer(f.foldersTree()->viewport(), f.foldersTree()->visualRect(shownFolder).center()));
        QTRY_COMPARE(f.title(), QStringLiteral("Vol 1"));

        ModalAnswer::Scope answers;
        if (entry.isEmpty()) {
            answers.when<AddLabelDialog>(std::function<void(AddLabelDialog *)>([](AddLabelDialog *dialog) {
                QTest::keyClicks(accessiblyNamed<QLineEdit>(dialog, QStringLiteral("Label name")),
                                 QStringLiteral("Fresh"));
                QTest::mouseClick(buttonWithText(dialog, QStringLiteral("accept")), Qt::LeftButton);
            }));
        } else if (entry == QStringLiteral("New smart list...")) {
            answers.when<SmartListDialog>(std::function<void(SmartListDialog *)>([](SmartListDialog *dialog) {
                QTest::keyClicks(accessiblyNamed<QLineEdit>(dialog, QStringLiteral("Name")), QStringLiteral("Fresh"));
                QTest::keyClicks(accessiblyNamed<QLineEdit>(dialog, QStringLiteral("Search")),
                                 QStringLiteral("filename:vol"));
                QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Save")), Qt::LeftButton);
            }));
        } else {
            answers.fillInput(QStringLiteral("Fresh"));
        }
        LibraryWindowActions *actions = f.window->parts().actions;
        QToolButton *button
                = listsTitleButton(f, entry.isEmpty() ? actions->addLabelAction : actions->newListMenuAction);
        QVERIFY(button);
        if (entry.isEmpty())
            QVERIFY(clickWithPointer(button, button->rect().center()));
        else
            QVERIFY(clickMenuEntryWithPointer(button, entry));
        QTRY_VERIFY_WITH_TIMEOUT(listNamed(f.window->parts().readingListModel, QStringLiteral("Fresh")),
                                 TestSupport::windowWaitMs);
        QVERIFY(answers.allGiven());
        QVERIFY(!QApplication::activeModalWidget());
        // The window system gives the tree back the pointer resting over it.
        if (overLists)
            QTRY_VERIFY_WITH_TIMEOUT(lists->viewport()->underMouse(), TestSupport::windowWaitMs);
        QCoreApplication::processEvents();
        lists->viewport()->repaint();
        f.foldersTree()->viewport()->repaint();

        QCOMPARE(filledRows(lists).join(QStringLiteral(", ")), QString());
        QCOMPARE(filledRows(f.foldersTree()), QStringList { QStringLiteral("Vol 1") });
        QCOMPARE(f.title(), QStringLiteral("Vol 1"));
        QCOMPARE(selectedNames(lists), QStringList());
        QCOMPARE(selectedNames(f.foldersTree()), QStringList { QStringLiteral("Vol 1") });
        QCOMPARE(f.window->parts().comicModel->mode(), ComicModel::Folder);
        QVERIFY(!DisplayTest::saveScreenshot(QStringLiteral("resting-pointer-") + shot).isEmpty());

        // A pointer that moves over a row highlights it.
        QModelIndex later = lists->indexAt({ 1, 1 });
        while (later.isValid() && later.data().toString() != QStringLiteral("Later"))
            later = lists->indexBelow(later);
        QVERIFY(later.isValid());
        QVERIFY(movePointer(lists->viewport(), lists->visualRect(later).center()));
        QTRY_COMPARE_WITH_TIMEOUT(filledRows(lists).join(QStringLiteral(", ")), QStringLiteral("Later"),
                                  TestSupport::windowWaitMs);
    }
};

QTEST_MAIN(TestShownSource)
#include "tst_shownsource.moc"
