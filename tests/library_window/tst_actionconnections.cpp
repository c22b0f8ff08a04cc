// The window's actions as a person uses them: the reading-type actions store
// their type, the library maintenance actions title their dialogs with their
// current texts, a second repair waits for the first, the rename dialog
// closes once the library is renamed, and closing to a tray that exists.

#include "windowfixture.h"

#include "menuprobe.h"
#include "trayhost.h"
#include "windowsettings.h"

#include "actions/librarywindowactions_table.h"
#include "library/librariesupdatecoordinator.h"
#include "library/tessarylibraries.h"
#include "library_dialogs/renamelibrarydialog.h"
#include "library_management/librarymanagementcoordinator.h"
#include "library_management/libraryrepaircoordinator.h"
#include "support/displaytest.h"
#include "support/modalanswer.h"
#include "support/windowwait.h"
#include "tray/trayiconcontroller.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <private/qmetaobject_p.h>
#include <private/qobject_p.h>

namespace {

// The position in the list is the number the tests expect in the type column, so type 2 gives
// setAsWesternMangaAction. Callers keep type between 0 and 4, as at() accepts no index outside the
// list.
QAction *comicTypeAction(LibraryWindowActions *actions, int type)
{
    const QList<QAction *> all { actions->setNormalAction, actions->setMangaAction, actions->setAsWesternMangaAction,
                                 actions->setAsWebComicAction, actions->setAsYonkomaAction };
    return all.at(type);
}

// Keeps the same order as comicTypeAction(), so that one number picks the matching comic and
// folder actions; reordering one list alone would make the test compare against the wrong number.
QAction *folderTypeAction(LibraryWindowActions *actions, int type)
{
    const QList<QAction *> all { actions->setFolderAsNormalAction, actions->setFolderAsMangaAction,
                                 actions->setFolderAsWesternMangaAction, actions->setFolderAsWebComicAction,
                                 actions->setFolderAsYonkomaAction };
    return all.at(type);
}

// Whether anything listens to the signal: a private Qt call, as QObject keeps
// its own isSignalConnected() protected.
bool listened(QObject *sender, const QMetaMethod &signal)
{
    // Connections are kept by signal index, which counts signals only, so the method's own
    // methodIndex() would look up the wrong entry; signalIndex() does the conversion.
    return QObjectPrivate::get(sender)->isSignalConnected(uint(QMetaObjectPrivate::signalIndex(signal)));
}

} // namespace

// Each test builds its own WindowFixture, so history, selection and library contents start afresh
// every time. Dialog answers and stored settings live outside the fixture and are dealt with in
// cleanup().
class TestActionConnections : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { startWindowTestCase(); }

    void init()
    {
        // An empty reason means the display can be used. Skipping in init() skips the test about
        // to run, so the tests themselves need no check of their own.
        const QString reason = DisplayTest::unavailableReason();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void cleanup()
    {
        // Runs after each test and each data row, also after a failed one, so that an answer still
        // waiting or a setting such as CLOSE_TO_TRAY does not reach the next window.
        ModalAnswer::clear();
        clearWindowSettings();
    }

    // Back and forward are usable exactly when the history has somewhere to
    // go, and each press moves one step (a doubled connection would move two).
    void backAndForward()
    {
        WindowFixture f;
        QAction *back = f.window->parts().actions->backAction;
        QAction *forward = f.window->parts().actions->forwardAction;
        // Builds the history Series, Many, Empty, ending on Empty. The navigation is told of each
        // folder directly, next to moving the tree's current index.
        for (const char *folder : { "Series", "Many", "Empty" }) {
            f.foldersTree()->setCurrentIndex(f.proxyFolder(folder));
            f.navigation->selectedFolder(f.proxyFolder(folder));
        }
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        // From Empty one step back is Many. A doubled connection would land on Series and fail the
        // comparison below.
        back->trigger();
        QTRY_COMPARE(f.title(), QStringLiteral("Many"));
        QVERIFY(forward->isEnabled());
        back->trigger();
        QTRY_COMPARE(f.title(), QStringLiteral("Series"));
        // Back at the start of the history, two single steps forward pass Many and end on Empty,
        // where forward has nowhere left to go.
        forward->trigger();
        QTRY_COMPARE(f.title(), QStringLiteral("Many"));
        forward->trigger();
        QTRY_COMPARE(f.title(), QStringLiteral("Empty"));
        QVERIFY(!forward->isEnabled());
    }

    void typeActionsStoreTheirNumber_data()
    {
        QTest::addColumn<int>("type");
        // The five rows, 0 to 4, match the five entries of the lists in comicTypeAction() and
        // folderTypeAction(); a new type needs a change in all three places.
        for (int type = 0; type < 5; ++type)
            QTest::addRow("type %d", type) << type;
    }

    // Starting from another type, so that every number is really written;
    // a folder action checked by an earlier folders menu still stores its
    // number rather than its check state.
    void typeActionsStoreTheirNumber()
    {
        QFETCH(int, type);
        WindowFixture f;
        // Never equal to the type under test: row 2 starts from 1, the others from 2. With an
        // equal start the comparisons would pass even if nothing were written.
        const int start = type == 2 ? 1 : 2;
        // Without a WHERE clause this sets every comic, and the next statement every folder, so
        // the neighbouring folder checked at the end also has a known start.
        f.library.exec(QStringLiteral("UPDATE comic_info SET type = %1").arg(start));
        f.library.exec(QStringLiteral("UPDATE folder SET type = %1").arg(start));
        // The rows were changed by SQL, past the model, so the model has to read them again before
        // the actions are used.
        f.window->parts().folderModel->reload();
        LibraryWindowActions *actions = f.window->parts().actions;

        const QModelIndex series = f.proxyFolder("Series");
        f.foldersTree()->setCurrentIndex(series);
        f.navigation->selectedFolder(series);
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QItemSelectionModel *selection = f.manager->comicsView()->selectionModel();
        // Selects the whole first row and drops any earlier selection, so the comic action has
        // exactly one comic to work on.
        selection->select(f.window->parts().comicModel->index(0, 0),
                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Read before the action runs, so the check in the database does not depend on what the
        // model does with its rows afterwards.
        const quint64 comicId = f.window->parts().comicModel->index(0, 0).data(ComicModel::IdRole).toULongLong();
        QAction *comicAction = comicTypeAction(actions, type);
        // Waits, as the action may be enabled only some time after the selection changes;
        // trigger() on a disabled action does nothing.
        QTRY_VERIFY(comicAction->isEnabled());
        comicAction->trigger();
        // The type is kept in comic_info, not in comic, so the comic's id has to be followed
        // through comicInfoId.
        const QString comicType = QStringLiteral(
                "SELECT type FROM comic_info WHERE id = (SELECT comicInfoId FROM comic WHERE id = %1)");
        QTRY_COMPARE(f.library.scalar(comicType.arg(comicId)).toInt(), type);

        QAction *folderAction = folderTypeAction(actions, type);
        // Puts the action in the state described above the test. triggered() carries the check
        // state as a bool, so a handler taking that for the type would store 0 or 1, and rows 2 to
        // 4 would fail.
        folderAction->setCheckable(true);
        folderAction->setChecked(true);
        QVERIFY(folderAction->isEnabled());
        folderAction->trigger();
        QTRY_COMPARE(f.library.scalar(QStringLiteral("SELECT type FROM folder WHERE id = %1").arg(f.ids.value("Vol 1")))
                             .toInt(),
                     type);
        // The folder next to it keeps its own.
        QCOMPARE(f.library.scalar(QStringLiteral("SELECT type FROM folder WHERE id = %1").arg(f.ids.value("Many")))
                         .toInt(),
                 start);
    }

    void maintenanceTitles_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("back up") << "backup";
        QTest::newRow("restore") << "restore";
        QTest::newRow("repair") << "repair";
    }

    // The dialogs carry the action's text as it is when it is chosen.
    void maintenanceTitles()
    {
        QFETCH(QString, which);
        WindowFixture f;
        LibraryWindowActions *actions = f.window->parts().actions;
        // Any value but "backup" and "restore" falls through to the repair action.
        QAction *action = which == "backup" ? actions->backupLibraryAction
                : which == "restore"        ? actions->restoreLibraryAction
                                            : actions->repairLibraryAction;
        QVERIFY(action->isEnabled());
        // The list is made before the loop, so the first round uses the original text. The second
        // changes it after the window was built, so a title copied at construction would fail.
        for (const QString &text : { action->text(), QStringLiteral("Renamed command") }) {
            action->setText(text);
            ModalAnswer::SeenPtr seen;
            // The answer is set up before the trigger, as a modal dialog can hold trigger() until
            // it is closed. Repair ends in a message box, the other two open a file dialog.
            if (which == "repair")
                seen = ModalAnswer::answerMessage();
            else
                seen = ModalAnswer::chooseFile(QString());
            action->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(seen->seen, 60000);
            QCOMPARE(seen->title, text);
        }
    }

    // Every row of the action table reaches something when used: its
    // triggered (or, for the one checkable setting, toggled) signal is
    // connected, or it opens a menu of its own. The two actions that follow
    // the comics view shown are looked at while one is, "Add to..." once a
    // comics menu has given it its submenu.
    void everyActionReachesAHandler()
    {
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QTRY_COMPARE(f.shown(), QStringLiteral("comics"));
        ComicsView *view = f.manager->comicsView();
        QVERIFY(MenuProbe::request([view] { emit view->customContextMenuItemRequested(QPoint(20, 20)); }).shown);
        LibraryWindowActions *actions = f.window->parts().actions;
        const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
        const QMetaMethod toggled = QMetaMethod::fromSignal(&QAction::toggled);
        QStringList unreached;
        int rows = 0;
        for (const LibraryActionTable::Row &row : LibraryActionTable::rows()) {
            ++rows;
            // The table holds pointers to members, so the row is resolved against this window's
            // own actions; null would mean an action that was never created.
            QAction *action = actions->*row.member;
            QVERIFY(action);
            // toggled() counts only for a checkable action, since no other action emits it and a
            // connection to it would never run.
            const bool reached = listened(action, triggered) || (action->isCheckable() && listened(action, toggled))
                    || action->menu();
            // Gathers the failures instead of stopping at the first, so the message names every
            // unconnected action, by its text where the row has no id.
            if (!reached)
                unreached << (row.id ? QString::fromLatin1(row.id) : action->text());
        }
        // Pins the size of the table, so that an empty or shortened one cannot pass unnoticed.
        // Adding or removing a row means changing this number too.
        QCOMPARE(rows, 85);
        QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(QStringLiteral(", "))));
    }

    void comicVineFromEveryPlace_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("tool bar") << "tool bar";
        QTest::newRow("comics menu") << "comics menu";
        QTest::newRow("key") << "key";
    }

    // "Download tags from Comic Vine" starts the scraper from each place a
    // person uses: without a stored key it asks for one first.
    void comicVineFromEveryPlace()
    {
        QFETCH(QString, place);
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        f.foldersTree()->setCurrentIndex(f.proxyFolder("Vol 1"));
        f.navigation->selectedFolder(f.proxyFolder("Vol 1"));
        QTRY_COMPARE(f.shown(), QStringLiteral("comics"));
        // The action works on selected comics, so one is selected and the action's enabling
        // awaited before any of the three ways is tried.
        f.manager->comicsView()->selectionModel()->select(f.window->parts().comicModel->index(0, 0),
                                                          QItemSelectionModel::ClearAndSelect
                                                                  | QItemSelectionModel::Rows);
        QAction *getInfo = f.window->parts().actions->getInfoAction;
        QTRY_VERIFY(getInfo->isEnabled());

        bool asked = false;
        // Set up before the click, because the dialog may run its own loop inside it; rejecting
        // the dialog lets the click return. Only a title naming Comic Vine counts.
        ModalAnswer::when<QDialog>([&asked](QDialog *dialog) {
            asked = dialog->windowTitle().contains(QStringLiteral("Comic Vine"));
            dialog->reject();
        });
        if (place == "tool bar") {
            // The button the tool bar made for the action, null when the action is not on it.
            // Clicking it tests the path from the button, which trigger() would bypass.
            auto *button = qobject_cast<QToolButton *>(f.window->parts().comicsToolbar->widgetForAction(getInfo));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (place == "comics menu") {
            // The menu is a pop-up that does not hold the emit, so it is open and can be found on
            // the next line.
            emit f.manager->comicsView()->customContextMenuItemRequested(QPoint(20, 20));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // The menu has to be on screen before the click, which is aimed at the middle of the
            // entry in the menu's own coordinates.
            QVERIFY(QTest::qWaitForWindowExposed(menu, TestSupport::windowWaitMs));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(getInfo).center());
        } else {
            // Sets a key of the test's own, so the result does not hang on the default shortcut.
            // An action's shortcut works only while the action belongs to a widget, so this also
            // covers that.
            getInfo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+G")));
            f.manager->comicsView()->setFocus();
            QTest::keyClick(f.window.get(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QTRY_VERIFY(asked);
    }

    // Chosen twice at once, the repair runs once.
    void repairWhileRepairing()
    {
        WindowFixture f;
        QSignalSpy started(f.window->parts().repairCoordinator, &LibraryRepairCoordinator::repairStarted);
        QSignalSpy finished(f.window->parts().repairCoordinator, &LibraryRepairCoordinator::repairFinished);
        // Two answers are waiting: the first for the summary of the one repair, the second for a
        // message that a second run would bring and that must not come.
        const ModalAnswer::SeenPtr summary = ModalAnswer::answerMessage();
        const ModalAnswer::SeenPtr second = ModalAnswer::answerMessage();
        f.window->parts().actions->repairLibraryAction->trigger();
        // Follows without a return to the event loop. The count is compared at once, so
        // repairStarted has to be emitted within trigger() itself.
        f.window->parts().actions->repairLibraryAction->trigger();
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(summary->seen, 60000);
        // The summary comes no earlier than repairFinished, so the count is settled by now; a
        // second completed run would make it 2.
        QCOMPARE(finished.count(), 1);
        QVERIFY(ModalAnswer::noneCame(second));
    }

    void renameDialogCloses_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("clashMessage");
        // Keeping the same name is accepted like a new one; only a name held by a different
        // library leaves the dialog open with a message.
        QTest::newRow("new name") << "Renamed" << true << false;
        QTest::newRow("same name") << libraryName << true << false;
        QTest::newRow("name of another library") << "Other" << false << true;
    }

    void renameDialogCloses()
    {
        QFETCH(QString, newName);
        QFETCH(bool, closes);
        QFETCH(bool, clashMessage);
        WindowFixture f;
        {
            // Added to the stored list after the window was built, and before the rename. Its path
            // is the Series folder inside the fixture's library.
            TessaryLibraries libraries;
            libraries.load();
            libraries.addLibrary(QStringLiteral("Other"), f.library.path() + QStringLiteral("/Series"));
            libraries.save();
        }
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        RenameLibraryDialog *dialog = f.window->parts().renameLibraryDialog;
        // The dialog does not hold trigger(), so the test can go on and fill it in from here.
        f.window->parts().actions->renameLibraryAction->trigger();
        QTRY_VERIFY(dialog->isVisible());
        // Set up for every row: where a clash is expected it has to be used, in the others it
        // proves that no message came.
        const ModalAnswer::SeenPtr clash = ModalAnswer::answerMessage();
        dialog->nameEdit()->setText(newName);
        dialog->acceptButton()->click();
        if (clashMessage)
            QTRY_VERIFY(clash->seen);
        QTRY_COMPARE(dialog->isVisible(), !closes);
        if (!clashMessage)
            QVERIFY(ModalAnswer::noneCame(clash));
        // The side bar shows the outcome: "Renamed" in the first row, the unchanged library name
        // in the other two.
        QTRY_COMPARE(f.window->parts().sideBar->selectedLibrary()->currentText(), closes ? newName : libraryName);
        if (!closes)
            dialog->close();
    }

    // The first close to an existing tray tells once where the program went;
    // later ones hide silently; the tray brings the window back.
    void closeToTray()
    {
        // Declared before the fixture and so destroyed after it: the window goes while its tray
        // still exists.
        TrayHost tray;
        if (!tray.start())
            QSKIP("trayer is not installed or no tray host came up");
        // Written before the fixture is made, so the setting is already there when the window is
        // built.
        writeWindowSetting(QStringLiteral("CLOSE_TO_TRAY"), true);
        WindowFixture f;
        QVERIFY(DisplayTest::showAndWait(f.window.get()));
        QVERIFY(f.window->parts().trayIconController->trayIcon().isVisible());

        const ModalAnswer::SeenPtr notice = ModalAnswer::answerMessage();
        // close() returns false because the window refuses the close event and hides instead. The
        // notice may run inside this call, so its answer is set up first.
        QVERIFY(!f.window->close());
        QTRY_VERIFY(notice->seen);
        QCOMPARE(notice->title, QStringLiteral("Systray"));
        QVERIFY(notice->text.contains(QStringLiteral("keep running in the system tray")));
        QTRY_VERIFY(!f.window->isVisible());
        // The stored mark that the notice has been shown, on which the silence of the second close
        // below rests.
        QVERIFY(f.window->parts().settings->value(QStringLiteral("CLOSE_TO_TRAY_NOTIFIED")).toBool());
        // Still running: the update requests are answered.
        QVERIFY(f.window->librariesUpdateCoordinator()->servesRequests());

        // Found by its text, where "&" marks the mnemonic; a changed label leaves restore null and
        // fails the check below.
        QAction *restore = nullptr;
        for (QAction *action : f.window->parts().trayIconController->trayMenu()->actions())
            if (action->text() == QStringLiteral("&Restore"))
                restore = action;
        QVERIFY(restore);
        restore->trigger();
        QTRY_VERIFY(f.window->isVisible());

        // Waits for a notice that must not come. The window has to be hidden first, or the check
        // would prove nothing about the second close.
        const ModalAnswer::SeenPtr again = ModalAnswer::answerMessage();
        f.window->close();
        QTRY_VERIFY(!f.window->isVisible());
        QVERIFY(ModalAnswer::noneCame(again));
        QVERIFY(f.window->librariesUpdateCoordinator()->servesRequests());
    }
};

// Creates the application object and runs the private slots. The class is defined in a .cpp file,
// so its moc output has to be included after it.
QTEST_MAIN(TestActionConnections)
#include "tst_actionconnections.moc"
