// The action table in the shortcut editor: six groups in order with their
// members, keys refused when another grouped action has them, the actions
// outside the groups left out of that check, the id-less rename-folder row
// taking no key, and the group icons following the theme.

#include "actionstestsupport.h"

#include "gui/shortcuts/actionsgroupsmodel.h"
#include "gui/shortcuts/actionsshortcutsmodel.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace ActionsTest;

namespace {

// Theme parsed from the JSON of a built-in theme, picked by name; the tests here use "light" and
// "dark".
Theme builtin(const QString &name)
{
    return themeFromJson(ThemeTestSupport::builtinThemeJson(name));
}

// An action table and a shortcut editor wired together, one per test. The window is declared
// before the dialog because the constructor hands the dialog to the window's actions, so both must
// exist by then. Tearing down runs the other way round: dialog, then the shared action registry,
// then the window with its actions.
struct Editor
{
    Window window;
    std::unique_ptr<EditShortcutsDialog> dialog = std::make_unique<EditShortcutsDialog>();

    Editor() { window.actions.setUpShortcutsManagement(dialog.get()); }
    ~Editor()
    {
        // The dialog goes before the registry is emptied, so it is never open over a changed list.
        // The empty list matters because ShortcutsManager is a singleton that outlives this
        // object: without it, the pointers registered here would still be there after the window
        // has deleted the actions.
        dialog.reset();
        ShortcutsManager::instance().registerActions({});
    }

    // The shortcut cell of the action in its group, the group made current.
    QModelIndex cellOf(QAction *action)
    {
        // Looks through the groups in order and stops at the first one holding the action. Finding
        // a cell changes the selection in the dialog, so ask for a cell right before using it: a
        // later call for an action of another group makes the table show other rows.
        const QList<ActionsGroup> &groups = dialog->groupsModel()->groups();
        for (int g = 0; g < groups.size(); ++g) {
            // indexOf gives -1 for a group without the action, and the search moves on to the next
            // one.
            const int row = int(groups.at(g).actions.indexOf(action));
            if (row < 0)
                continue;
            // The group has to be selected before the index is made. The row counts within one
            // group, and the actions model shows the selected group, so with another group current
            // the same row would be another action. Example: the marks action is row 0 of group 5,
            // and row 0 of group 0 opens a comic.
            dialog->groupsView()->setCurrentIndex(dialog->groupsModel()->index(g, 0));
            return dialog->actionsModel()->index(row, ActionsShortcutsModel::ShortcutColumn);
        }
        // An action in no group gets an invalid index, so a test that expects a cell has to check
        // isValid() itself where a wrong index could pass unseen.
        return {};
    }
};

// Reads a shortcut back from the settings file, not from the action, so a test can tell a key that
// was only set from one that was also saved. A QSettings made here sees what other QSettings
// objects of this process wrote to the same file. The marker text stands for an id that was never
// written.
QString storedValue(const QString &id)
{
    QSettings settings(ShortcutsManager::settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("shortcuts"));
    return settings.value(id, QStringLiteral("<missing>")).toString();
}

} // namespace

// Every test builds its own Editor and works on the models directly, with no clicks in the table.
// State that outlives an Editor is the settings file, which init() clears, and the current theme,
// which a test has to put back if it changes it.
class TestActionShortcutGroups : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. Starting from the light theme gives every test the same
    // icons to begin with.
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        ThemeManager::instance().setTheme(builtin(QStringLiteral("light")));
    }
    // Runs before each test and before each data row. A test that assigns a key also saves it, as
    // "Y" for the marks action below, and the next window would start with that key instead of its
    // default.
    void init() { forgetStoredShortcuts(); }

    // One row per group: its position, its name and the ids of its members in the order the editor
    // lists them. Moving, adding or removing an action in a group means changing its row here, and
    // the total of 72 in the conflict test if the number changes.
    void sixGroupsInOrder_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("comics") << 0 << "Comics"
                                << QStringList{ "OPEN_COMIC_ACTION_TL",
                                                "SAVE_COVERS_TO_ACTION_TL",
                                                "SET_AS_READ_ACTION_TL",
                                                "SET_AS_NON_READ_ACTION_TL",
                                                "SET_AS_MANGA_ACTION_TL",
                                                "SET_AS_NORMAL_ACTION_TL",
                                                "OPEN_CONTAINING_FOLDER_COMIC_ACTION_TL",
                                                "RENAME_COMICS_FILES_ACTION_TL",
                                                "ORGANIZE_COMICS_FILES_ACTION_TL",
                                                "RESET_COMIC_RATING_ACTION_TL",
                                                "SELECT_ALL_COMICS_ACTION_TL",
                                                "EDIT_SELECTED_COMICS_ACTION_TL",
                                                "ASIGN_ORDER_ACTION_TL",
                                                "DELETE_METADATA_FROM_COMICS_ACTION_TL",
                                                "DELETE_COMICS_ACTION_TL",
                                                "GET_INFO_ACTION_TL" };
        // Renaming a folder keeps its place in the list although it has no id, so this group has
        // 19 entries and 18 ids.
        QTest::newRow("folders") << 1 << "Folders"
                                 << QStringList{ "ADD_FOLDER_ACTION_TL",
                                                 "", // rename folder: no id
                                                 "REMOVE_FOLDER_ACTION_TL",
                                                 "SET_ROOT_INDEX_ACTION_TL",
                                                 "EXPAND_ALL_NODES_ACTION_TL",
                                                 "COLAPSE_ALL_NODES_ACTION_TL",
                                                 "OPEN_CONTAINING_FOLDER_ACTION_TL",
                                                 "RENAME_FILES_ACTION_TL",
                                                 "ORGANIZE_FILES_ACTION_TL",
                                                 "SET_FOLDER_AS_NOT_COMPLETED_ACTION_TL",
                                                 "SET_FOLDER_AS_COMPLETED_ACTION_TL",
                                                 "SET_FOLDER_AS_READ_ACTION_TL",
                                                 "SET_FOLDER_AS_UNREAD_ACTION_TL",
                                                 "SET_FOLDER_AS_MANGA_ACTION_TL",
                                                 "SET_FOLDER_AS_NORMAL_ACTION_TL",
                                                 "UPDATE_CURRENT_FOLDER_ACTION_TL",
                                                 "SCAN_XML_FROM_CURRENT_FOLDER_ACTION_TL",
                                                 "SET_FOLDER_COVER_ACTION_TL",
                                                 "DELETE_CUSTOM_FOLDER_COVER_ACTION_TL" };
        QTest::newRow("lists") << 2 << "Lists"
                               << QStringList{ "ADD_READING_LIST_ACTION_TL",    "ADD_SMART_LIST_ACTION_TL",
                                               "ADD_LIST_FOLDER_ACTION_TL",     "IMPORT_READING_LISTS_ACTION_TL",
                                               "REMOVE_READING_LIST_ACTION_TL", "ADD_LABEL_ACTION_TL",
                                               "RENAME_LIST_ACTION_TL" };
        // The options action (key C) and the quit action (Ctrl+Q) are in this group; the conflict
        // test below tries to take both keys.
        QTest::newRow("general") << 3 << "General"
                                 << QStringList{ "BACK_ACTION_TL",
                                                 "FORWARD_ACTION_TL",
                                                 "FOCUS_SEARCH_LINE_ACTION_TL",
                                                 "FOCUS_COMICS_VIEW_ACTION_TL",
                                                 "HELP_ABOUT_ACTION_TL",
                                                 "OPTIONS_ACTION_TL",
                                                 "SERVER_CONFIG_ACTION_TL",
                                                 "SHOW_EDIT_SHORTCUTS_ACTION_TL",
                                                 "QUIT_ACTION_TL" };
        QTest::newRow("libraries") << 4 << "Libraries"
                                   << QStringList{ "CREATE_LIBRARY_ACTION_TL",
                                                   "OPEN_LIBRARY_ACTION_TL",
                                                   "EXPORT_COMICS_INFO_ACTION_TL",
                                                   "IMPORT_COMICS_INFO_ACTION_TL",
                                                   "EXPORT_LIBRARY_ACTION_TL",
                                                   "IMPORT_LIBRARY_ACTION_TL",
                                                   "UPDATE_LIBRARY_ACTION_TL",
                                                   "BACKUP_LIBRARY_ACTION_TL",
                                                   "RESTORE_LIBRARY_ACTION_TL",
                                                   "REPAIR_LIBRARY_DATABASE_ACTION_TL",
                                                   "RECOVER_LIBRARY_ACCESS_ACTION_TL",
                                                   "REPAIR_LIBRARY_ACTION_TL",
                                                   "RENAME_LIBRARY_ACTION_TL",
                                                   "REMOVE_LIBRARY_ACTION_TL",
                                                   "RESCAN_LIBRARY_XML_INFO_ACTION_TL",
                                                   "OPEN_LIBRARY_FOLDER_ACTION_TL",
                                                   "SHOW_LIBRARY_INFO_ACTION_TL" };
        QTest::newRow("visualization") << 5 << "Visualization"
                                       << QStringList{ "SHOW_HIDE_MARKS_ACTION_TL",
                                                       "SHOW_HIDE_RECENT_INDICATOR_ACTION_TL",
                                                       "TOGGLE_FULL_SCREEN_ACTION_TL",
                                                       "TOGGLE_COMICS_VIEW_ACTION_TL" };
    }

    // Runs once per data row, each time with a new editor, so a broken group fails alone and the
    // others are still checked.
    void sixGroupsInOrder()
    {
        QFETCH(int, row);
        QFETCH(QString, name);
        QFETCH(QStringList, ids);
        Editor editor;
        const QList<ActionsGroup> &groups = editor.dialog->groupsModel()->groups();
        QCOMPARE(groups.size(), 6);
        QCOMPARE(groups.at(row).name, name);
        QCOMPARE(idsOf(groups.at(row).actions), ids);
        // Seven actions have no id, and the id list cannot tell them apart. Comparing the pointer
        // makes sure that the second entry is the rename action and not another one of them.
        if (row == 1)
            QCOMPARE(groups.at(row).actions.at(1), editor.window.actions.renameFolderAction);
    }

    void groupedActionsAreTheConflictCheck()
    {
        Editor editor;
        const LibraryWindowActions &a = editor.window.actions;
        const QList<QAction *> registered = ShortcutsManager::instance().getActions();
        // The sum of the six groups: 16 comics, 19 folders, 7 lists, 9 general, 17 libraries and 4
        // visualization.
        QCOMPARE(registered.size(), 72);
        // List comparison is by order too, so the registry has to hold the groups one after the
        // other, with nothing between them and nothing twice.
        QCOMPARE(registered, a.comicsGroupActions() + a.foldersGroupActions() + a.listsGroupActions()
                                     + a.generalGroupActions() + a.librariesGroupActions()
                                     + a.visualizationGroupActions());
        // One action with an id and one without, both outside the groups: having an id is not what
        // gets an action into the check.
        QVERIFY(!registered.contains(a.setAsYonkomaAction));
        QVERIFY(!registered.contains(a.gridViewAction));
    }

    void keyInUseIsRefused()
    {
        Editor editor;
        const LibraryWindowActions &a = editor.window.actions;
        // Connected before the first attempt, and the count runs on through the test: 1 after the
        // first refusal, 2 after the second.
        QSignalSpy conflicts(editor.dialog->actionsModel(), &ActionsShortcutsModel::conflict);

        // "C" is the options dialog's; the marks (another group) cannot have it.
        const QModelIndex marks = editor.cellOf(a.showHideMarksAction);
        // A refusal has to show in four places: setData returns false, the signal is sent once,
        // the action keeps its default M, and nothing reaches the settings file.
        QVERIFY(!editor.dialog->actionsModel()->setData(marks, QStringLiteral("C")));
        QCOMPARE(conflicts.size(), 1);
        QCOMPARE(a.showHideMarksAction->shortcut(), QKeySequence(Qt::Key_M));
        QCOMPARE(storedValue(QStringLiteral("SHOW_HIDE_MARKS_ACTION_TL")), QStringLiteral("<missing>"));

        // Within one group too.
        const QModelIndex back = editor.cellOf(a.backAction);
        // Ctrl+Q belongs to the quit action, which is in the same group as the back action. The
        // back action has no default, so after the refusal its shortcut is still empty.
        QVERIFY(!editor.dialog->actionsModel()->setData(back, QStringLiteral("Ctrl+Q")));
        QCOMPARE(conflicts.size(), 2);
        QVERIFY(a.backAction->shortcut().isEmpty());

        // The editor tells the user, under "Shortcut in use".
        QString title;
        // The message box keeps processConflict from returning until it is closed, so the test
        // cannot look at it after the call. The timer fires inside the box's own event loop, where
        // the callback notes the title and presses OK.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QList<QWidget *> windows = QApplication::topLevelWidgets();
            for (QWidget *widget : windows) {
                // Other top-level widgets, the dialog among them, fail the cast and are left
                // alone.
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box && box->isVisible()) {
                    title = box->windowTitle();
                    // Closes the box and lets processConflict return. If the box had no OK button,
                    // button() would give null here.
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        // Must be running before the call below, which would otherwise wait with nobody to close
        // the box.
        poll.start(10);
        editor.dialog->processConflict(QStringLiteral("C"));
        QCOMPARE(title, QStringLiteral("Shortcut in use"));
    }

    // The types outside the groups are not part of the check: the same key
    // goes through unnoticed.
    void actionsOutsideTheGroupsAreNotChecked()
    {
        Editor editor;
        const LibraryWindowActions &a = editor.window.actions;
        QSignalSpy conflicts(editor.dialog->actionsModel(), &ActionsShortcutsModel::conflict);
        // Set on the action itself, not through the model, so Y is in use without having passed
        // the check or been saved.
        a.setAsYonkomaAction->setShortcut(QKeySequence(Qt::Key_Y));
        const QModelIndex markCell = editor.cellOf(a.showHideMarksAction);
        // The counterpart of the refused C above: the call returns true, no conflict is sent, and
        // Y is both on the action and in the settings file.
        QVERIFY(editor.dialog->actionsModel()->setData(markCell, QStringLiteral("Y")));
        QCOMPARE(conflicts.size(), 0);
        QCOMPARE(a.showHideMarksAction->shortcut(), QKeySequence(Qt::Key_Y));
        QCOMPARE(storedValue(QStringLiteral("SHOW_HIDE_MARKS_ACTION_TL")), QStringLiteral("Y"));
    }

    // Renaming a folder has no id to keep a key under, so its row takes none
    // (a key given to it would be gone at the next start).
    void renameFolderRowTakesNoKey()
    {
        Editor editor;
        const LibraryWindowActions &a = editor.window.actions;
        const QModelIndex cell = editor.cellOf(a.renameFolderAction);
        // Needed for the next check to mean anything: an invalid index has no flags at all, so it
        // would count as not editable too.
        QVERIFY(cell.isValid());
        QVERIFY(!(cell.flags() & Qt::ItemIsEditable));
        // Calling setData directly passes by the missing editable flag, so the model has to refuse
        // on its own. No default uses Ctrl+Shift+N, so the refusal cannot come from a conflict.
        QVERIFY(!editor.dialog->actionsModel()->setData(cell, QStringLiteral("Ctrl+Shift+N")));
        QVERIFY(a.renameFolderAction->shortcut().isEmpty());
        QCOMPARE(cell.data().toString(), QStringLiteral("None"));
        // The rows with an id stay editable.
        QVERIFY(editor.cellOf(a.addFolderAction).flags() & Qt::ItemIsEditable);
        QSettings settings(ShortcutsManager::settingsFilePath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("shortcuts"));
        QVERIFY(!settings.contains(QString()));
        // Nothing was stored before this test and its one attempt was refused, so the whole
        // section has to be empty, whatever name a key might have been saved under.
        QVERIFY(settings.childKeys().isEmpty());
    }

    void groupIconsFollowTheTheme()
    {
        // Kept for the whole test: the dark icons are compared with it, and it is put back at the
        // end.
        const Theme light = builtin(QStringLiteral("light"));
        ThemeManager::instance().setTheme(light);
        Editor editor;
        // A reference to the model's own list, so keys() reads the new icons after a theme change
        // without asking for the groups again.
        const QList<ActionsGroup> &groups = editor.dialog->groupsModel()->groups();
        const auto keys = [&] {
            // Copies of an icon share their cache key, so equal keys show that a group holds the
            // theme's own icon, with no need to compare pixels.
            QList<qint64> list;
            for (const ActionsGroup &group : groups)
                list.append(group.icon.cacheKey());
            return list;
        };
        const auto expected = [](const Theme &t) {
            const ShortcutsIconsTheme &s = t.shortcutsIcons;
            // In the order of the groups. The folders icon is there twice because the lists group
            // uses it too.
            return QList<qint64>{ s.comicsIcon.cacheKey(),  s.foldersIcon.cacheKey(),   s.foldersIcon.cacheKey(),
                                  s.generalIcon.cacheKey(), s.librariesIcon.cacheKey(), s.visualizationIcon.cacheKey() };
        };
        QCOMPARE(keys(), expected(ThemeManager::instance().currentTheme()));

        // Changed while the editor is open: the model has to take the new icons without being
        // built again.
        ThemeManager::instance().setTheme(builtin(QStringLiteral("dark")));
        const QList<qint64> darkKeys = keys();
        QCOMPARE(darkKeys, expected(ThemeManager::instance().currentTheme()));
        // Makes sure the two themes really differ. If they shared their icons, the comparison
        // before would pass even with groups that never changed.
        QVERIFY(darkKeys != expected(light));
        // ThemeManager is shared by the whole program, so the theme set here would stay for
        // whatever runs next.
        ThemeManager::instance().setTheme(light);
    }
};

// Makes the QApplication that the widgets need and runs the private slots. The moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestActionShortcutGroups)
#include "tst_actionshortcutgroups.moc"
