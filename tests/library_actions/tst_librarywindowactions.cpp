// The library manager's action table: which actions exist and how each is
// built (id, default or stored shortcut, checkable state, parent, window-wide
// shortcut), the exclusive view modes, the "New" menu, and the theme icons.

#include "actionstestsupport.h"

#include "gui/themes/thememanager.h"
#include "gui/themes/themereader.h"
#include "support/windowwait.h"

#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace ActionsTest;

namespace {

// The actions that carry no id, by member.
QList<QAction *> unidentified(const LibraryWindowActions &a)
{
    // Seven actions, which with the 78 that have an id make up the 85 of the table. They can only
    // be named by member, since there is no id to look them up by.
    return { a.gridViewAction,     a.flowViewAction,    a.infoViewAction, a.renameFolderAction,
             a.updateFolderAction, a.newListMenuAction, a.addToMenuAction };
}

// The 32 actions added to the main window itself. The order means nothing, as the test sorts both
// sides. Being here is separate from being in a shortcut group: the western manga, web comic and
// yonkoma types of a folder are in this list and in none of the six groups.
const QStringList windowActionIds{
    "OPEN_COMIC_ACTION_TL",
    "SAVE_COVERS_TO_ACTION_TL",
    "OPEN_CONTAINING_FOLDER_COMIC_ACTION_TL",
    "RENAME_COMICS_FILES_ACTION_TL",
    "ORGANIZE_COMICS_FILES_ACTION_TL",
    "RESET_COMIC_RATING_ACTION_TL",
    "DELETE_METADATA_FROM_COMICS_ACTION_TL",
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
    "DELETE_CUSTOM_FOLDER_COVER_ACTION_TL",
    "ADD_READING_LIST_ACTION_TL",
    "ADD_SMART_LIST_ACTION_TL",
    "ADD_LIST_FOLDER_ACTION_TL",
    "IMPORT_READING_LISTS_ACTION_TL",
    "FOCUS_SEARCH_LINE_ACTION_TL",
    "FOCUS_COMICS_VIEW_ACTION_TL",
    "SHOW_EDIT_SHORTCUTS_ACTION_TL",
    "QUIT_ACTION_TL",
    "TOGGLE_FULL_SCREEN_ACTION_TL",
    "SET_FOLDER_AS_WESTERN_MANGA_ACTION_TL",
    "SET_FOLDER_AS_WEB_COMIC_ACTION_TL",
    "SET_FOLDER_AS_YONKOMA_ACTION_TL",
};

} // namespace

// Each test builds its own Window, which creates the whole action table, and looks at the result.
// Stored shortcuts and settings are read while the actions are created, so a test that needs a
// stored value has to write it first.
class TestLibraryWindowActions : public QObject
{
    Q_OBJECT

private slots:
    // Runs once. The light theme is set before any window is made, so the actions start with known
    // icons.
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        ThemeManager::instance().setTheme(themeFromJson(ThemeTestSupport::builtinThemeJson(QStringLiteral("light"))));
    }
    // Runs before each test and each data row, so that a key stored by one, such as Ctrl+W for
    // quit, does not replace a default in the next.
    void init() { forgetStoredShortcuts(); }

    void everyActionOnceWithItsParent()
    {
        Window w;
        const QList<QAction *> all = w.actions.allActions();
        // A new action has to be added to allActions() and counted here, and in the id, shortcut
        // and icon totals further down.
        QCOMPARE(all.size(), 85);
        // A set drops repeats, so the same size as the list means that no action is listed twice.
        QCOMPARE(QSet<QAction *>(all.begin(), all.end()).size(), 85);
        QVERIFY(!all.contains(nullptr));

        QStringList ids;
        for (QAction *action : all)
            if (!idOf(action).isEmpty())
                ids.append(idOf(action));
        // 78 with an id and 7 without make 85. The set below shows that no two actions share an
        // id; they would share one stored shortcut if they did.
        QCOMPARE(ids.size(), 78);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 78);
        for (const QString &id : std::as_const(ids))
            QVERIFY2(id.endsWith(QLatin1String("_ACTION_TL")), qPrintable(id));

        const QList<QAction *> noId = unidentified(w.actions);
        for (QAction *action : noId) {
            // An action without an id has no data at all, and no shortcut either, since a key
            // could not be stored for it.
            QVERIFY2(action->data().isNull(), qPrintable(action->text()));
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
        }

        const QList<QAction *> modes{ w.actions.gridViewAction, w.actions.flowViewAction, w.actions.infoViewAction };
        // The group is a child of the widget and the modes are children of the group, so deleting
        // the widget deletes all of them.
        QCOMPARE(w.actions.viewModeGroup->parent(), w.widget.get());
        // The casts give both branches the same pointer type, which the conditional and QCOMPARE
        // need: one is a QActionGroup, the other a QWidget.
        for (QAction *action : all)
            QCOMPARE(action->parent(), modes.contains(action) ? static_cast<QObject *>(w.actions.viewModeGroup)
                                                              : static_cast<QObject *>(w.widget.get()));
        for (QAction *action : all)
            QVERIFY2(action->statusTip().isEmpty(), qPrintable(idOf(action)));
    }

    // The full list of defaults, 16 rows. The test after this one counts them, so a new default
    // needs a row here and a higher count there.
    void defaultShortcuts_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("keys");
        QTest::newRow("focus search") << "FOCUS_SEARCH_LINE_ACTION_TL" << "Ctrl+F";
        QTest::newRow("create library") << "CREATE_LIBRARY_ACTION_TL" << "A";
        QTest::newRow("open library") << "OPEN_LIBRARY_ACTION_TL" << "O";
        QTest::newRow("update library") << "UPDATE_LIBRARY_ACTION_TL" << "U";
        QTest::newRow("rename library") << "RENAME_LIBRARY_ACTION_TL" << "R";
        QTest::newRow("open comic") << "OPEN_COMIC_ACTION_TL" << "Return";
        QTest::newRow("marks") << "SHOW_HIDE_MARKS_ACTION_TL" << "M";
        QTest::newRow("full screen") << "TOGGLE_FULL_SCREEN_ACTION_TL" << "F";
        QTest::newRow("help") << "HELP_ABOUT_ACTION_TL" << "F1";
        QTest::newRow("root") << "SET_ROOT_INDEX_ACTION_TL" << "0";
        QTest::newRow("expand") << "EXPAND_ALL_NODES_ACTION_TL" << "+";
        QTest::newRow("collapse") << "COLAPSE_ALL_NODES_ACTION_TL" << "-";
        QTest::newRow("options") << "OPTIONS_ACTION_TL" << "C";
        QTest::newRow("server") << "SERVER_CONFIG_ACTION_TL" << "S";
        QTest::newRow("quit") << "QUIT_ACTION_TL" << "Ctrl+Q";
        QTest::newRow("views") << "TOGGLE_COMICS_VIEW_ACTION_TL" << "V";
    }

    void defaultShortcuts()
    {
        QFETCH(QString, id);
        QFETCH(QString, keys);
        Window w;
        QAction *action = actionById(w.actions, id);
        // Stops at an id that no action has, before the pointer is used.
        QVERIFY(action);
        // Compared as text in the platform's notation, so a row holds what the user reads in a
        // menu: "Return" and "F1", not key codes.
        QCOMPARE(action->shortcut().toString(QKeySequence::NativeText), keys);
    }

    // The table above shows that the listed defaults are right; this shows that there are no
    // others. A seventeenth default would give 17 and 61 here, while every row above still passed.
    void onlyTheSixteenHaveADefault()
    {
        Window w;
        int withShortcut = 0;
        int withoutShortcut = 0;
        const QList<QAction *> all = w.actions.allActions();
        for (QAction *action : all) {
            // The id-less actions are left out, so the two counts add up to the 78 with an id.
            if (idOf(action).isEmpty())
                continue;
            (action->shortcut().isEmpty() ? withoutShortcut : withShortcut)++;
        }
        QCOMPARE(withShortcut, 16);
        QCOMPARE(withoutShortcut, 62);
    }

    void storedShortcutWins_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QKeySequence>("expected");
        // Ctrl+W takes the place of the default Ctrl+Q; the two are not kept side by side.
        QTest::newRow("replaces a default") << "QUIT_ACTION_TL" << "Ctrl+W" << QKeySequence(Qt::CTRL | Qt::Key_W);
        // This action has no default, so the stored key is the only place its shortcut can come
        // from.
        QTest::newRow("on an action without default")
                << "SET_AS_YONKOMA_ACTION_TL" << "Shift+Y" << QKeySequence(Qt::SHIFT | Qt::Key_Y);
        QTest::newRow("empty removes the default") << "OPEN_COMIC_ACTION_TL" << "" << QKeySequence();
        QTest::newRow("a chord with a named key")
                << "BACK_ACTION_TL" << "Alt+Left" << QKeySequence(Qt::ALT | Qt::Key_Left);
    }

    void storedShortcutWins()
    {
        QFETCH(QString, id);
        QFETCH(QString, stored);
        QFETCH(QKeySequence, expected);
        // Has to come before the window: the stored key is read when the actions are created, and
        // a later one would not reach an action that already exists.
        storeShortcut(id, stored);
        Window w;
        QCOMPARE(actionById(w.actions, id)->shortcut(), expected);
        // The other defaults stay.
        QCOMPARE(w.actions.focusSearchLineAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    }

    // The indicator counts as switched on unless the setting says false, so a new user sees it.
    void recentIndicatorFollowsTheSetting_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("checked");
        // An invalid QVariant stands for no stored value; the test then writes nothing.
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
    }

    void recentIndicatorFollowsTheSetting()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, checked);
        // With false the window is made without its actions, which leaves time to prepare the
        // setting before createActions reads it.
        Window w(false);
        // Clears what an earlier run may have left. The removal at the end is not reached when a
        // check fails, because QCOMPARE and QVERIFY return from the test at once.
        w.settings.remove(QStringLiteral("DISPLAY_RECENTLY_INDICATOR"));
        if (stored.isValid())
            w.settings.setValue(QStringLiteral("DISPLAY_RECENTLY_INDICATOR"), stored);
        // Called by hand, and only now: the checked state is taken from the settings at this
        // point.
        w.actions.createActions(w.widget.get(), &w.settings);
        QVERIFY(w.actions.showHideRecentIndicatorAction->isCheckable());
        QCOMPARE(w.actions.showHideRecentIndicatorAction->isChecked(), checked);
        // The settings outlast this window, so the value is taken out again for the tests that
        // follow.
        w.settings.remove(QStringLiteral("DISPLAY_RECENTLY_INDICATOR"));
    }

    void checkableActions()
    {
        Window w;
        const LibraryWindowActions &a = w.actions;
        QVERIFY(a.showHideMarksAction->isCheckable());
        QVERIFY(a.showHideMarksAction->isChecked());
        // The two toggles and the three view modes. The loop checks both ways: these five can be
        // checked, and the other 80 cannot.
        const QList<QAction *> checkable{ a.showHideMarksAction, a.showHideRecentIndicatorAction, a.gridViewAction,
                                          a.flowViewAction, a.infoViewAction };
        const QList<QAction *> all = a.allActions();
        for (QAction *action : all)
            QCOMPARE(action->isCheckable(), checkable.contains(action));
        // Creating the actions selects no view mode; the group has none checked until one is
        // triggered or set.
        QCOMPARE(a.viewModeGroup->checkedAction(), nullptr);
    }

    void viewModesAreExclusive()
    {
        Window w;
        const LibraryWindowActions &a = w.actions;
        QVERIFY(a.viewModeGroup->isExclusive());
        // The order of the modes in the group is checked too, not just which ones are in it.
        QCOMPARE(a.viewModeGroup->actions(),
                 (QList<QAction *>{ a.gridViewAction, a.flowViewAction, a.infoViewAction }));
        for (QAction *mode : a.viewModeGroup->actions())
            QCOMPARE(mode->toolTip(), mode->text());

        // Triggering a checkable action toggles it, and the exclusive group then unchecks the one
        // that was on. After grid and then info, only info is checked.
        a.gridViewAction->trigger();
        QVERIFY(a.gridViewAction->isChecked());
        a.infoViewAction->trigger();
        QVERIFY(a.infoViewAction->isChecked());
        QVERIFY(!a.gridViewAction->isChecked());
        QVERIFY(!a.flowViewAction->isChecked());
        // The group also steps in when a mode is set from code and not by the user, so no caller
        // has to uncheck the old mode itself.
        a.flowViewAction->setChecked(true);
        QCOMPARE(a.viewModeGroup->checkedAction(), a.flowViewAction);
        QVERIFY(!a.infoViewAction->isChecked());
    }

    void textsAndToolTips_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        // Icon-only actions: no text, the tool tip says what they do.
        QTest::newRow("root") << "SET_ROOT_INDEX_ACTION_TL" << "" << "Select root node";
        // The text is empty on purpose here. Giving such an action a text would show in menus and
        // in buttons that display text.
        QTest::newRow("collapse") << "COLAPSE_ALL_NODES_ACTION_TL" << "" << "Collapse all nodes";
        QTest::newRow("options") << "OPTIONS_ACTION_TL" << "" << "Show options dialog";
        QTest::newRow("create library") << "CREATE_LIBRARY_ACTION_TL" << "" << "Create a new library";
        // Neither text nor tool tip: the history buttons.
        QTest::newRow("back") << "BACK_ACTION_TL" << "" << "";
        // Text only: Qt shows the text, without its mnemonic, as tool tip.
        QTest::newRow("quit") << "QUIT_ACTION_TL" << "&Quit" << "Quit";
        QTest::newRow("a folder's type") << "SET_FOLDER_AS_WESTERN_MANGA_ACTION_TL" << "western manga (left to right)"
                                         << "western manga (left to right)";
        // Here both are set and differ: the short text suits a menu of types, and the tool tip
        // tells the whole action.
        QTest::newRow("an issue's type") << "SET_AS_NORMAL_ACTION_TL" << "comic" << "Set issue as normal";
        QTest::newRow("rescan") << "RESCAN_LIBRARY_XML_INFO_ACTION_TL" << "Rescan library for XML info"
                                << "Tries to find XML info embedded in comic files. You only need to do this if the "
                                   "library was created with version 9.8.2 or earlier, or if you are using third "
                                   "party software to embed XML info in the files.";
    }

    void textsAndToolTips()
    {
        QFETCH(QString, id);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        Window w;
        QAction *action = actionById(w.actions, id);
        QCOMPARE(action->text(), text);
        // QAction falls back on the text when no tool tip was set, so "&Quit" gives "Quit", and
        // the result is empty only when there is no text either, as for the back action.
        QCOMPARE(action->toolTip(), toolTip);
    }

    void newListMenu()
    {
        Window w;
        const LibraryWindowActions &a = w.actions;
        QMenu *menu = a.newListMenuAction->menu();
        // Without a menu the next lines would use a null pointer.
        QVERIFY(menu);
        // An action does not own the menu set on it, so the widget as parent is what deletes it.
        QCOMPARE(menu->parent(), w.widget.get());
        const QList<QAction *> entries = menu->actions();
        // Three ways to add a list, a separator, and the import: the separator counts as an action
        // of its own.
        QCOMPARE(entries.size(), 5);
        // The entries are the very actions of the table, not copies, so a new text, icon or
        // enabled state shows in the menu at once.
        QCOMPARE(entries.at(0), a.addReadingListAction);
        QCOMPARE(entries.at(1), a.addSmartListAction);
        QCOMPARE(entries.at(2), a.addListFolderAction);
        QVERIFY(entries.at(3)->isSeparator());
        QCOMPARE(entries.at(4), a.importReadingListsAction);
        // Set on the action and not on the menu, so its icon stays hidden in other menus too,
        // while buttons can still show it.
        QVERIFY(!a.addReadingListAction->isIconVisibleInMenu());
        QCOMPARE(a.newListMenuAction->toolTip(), QStringLiteral("Add or import reading lists"));
    }

    void windowActions()
    {
        Window w;
        // Holds only what was added to the widget. Being its child is not enough: nearly all 85
        // are children, and 32 are here. An action that is on no widget cannot react to its
        // shortcut.
        const QList<QAction *> added = w.widget->actions();
        QCOMPARE(added.size(), 32);
        QStringList ids = idsOf(added);
        QStringList expected = windowActionIds;
        // Sorted on both sides, so the order in which the actions are added is free to change.
        ids.sort();
        expected.sort();
        QCOMPARE(ids, expected);
        for (QAction *action : added)
            QCOMPARE(action->shortcutContext(), action == w.actions.showEditShortcutsAction
                                                        ? Qt::ApplicationShortcut
                                                        : Qt::WindowShortcut);
    }

    // The shortcut editor's key works from any window of the program; the
    // other window actions only in the main window.
    void applicationWideShortcut()
    {
        // This action has no default key, so one is stored for the test, before the window is
        // made.
        storeShortcut(QStringLiteral("SHOW_EDIT_SHORTCUTS_ACTION_TL"), QStringLiteral("Ctrl+Shift+K"));
        Window w;
        w.widget->resize(300, 200);
        // The window has to be shown for its shortcuts to work, and it stays open behind the
        // second one.
        w.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.widget.get(), TestSupport::windowWaitMs));
        // The spies count over both halves of the test, so the numbers at the end include the key
        // presses of the first half.
        QSignalSpy editor(w.actions.showEditShortcutsAction, &QAction::triggered);
        QSignalSpy quit(w.actions.quitAction, &QAction::triggered);
        QSignalSpy focusSearch(w.actions.focusSearchLineAction, &QAction::triggered);

        // Without a parent this is a window of its own, with no actions added to it.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        // Qt matches shortcuts against the active window, so pressing keys before the switch is
        // done could still reach the main window.
        QVERIFY(QTest::qWaitForWindowActive(&other, TestSupport::windowWaitMs));
        // All three keys are pressed in the other window: only the first may trigger, as Ctrl+Q
        // and Ctrl+F belong to actions of the main window.
        QTest::keyClick(&other, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&other, Qt::Key_Q, Qt::ControlModifier);
        QTest::keyClick(&other, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(editor.size(), 1);
        QCOMPARE(quit.size(), 0);
        QCOMPARE(focusSearch.size(), 0);

        w.widget->activateWindow();
        // The same wait in the other direction, before the keys are pressed in the main window.
        QVERIFY(QTest::qWaitForWindowActive(w.widget.get(), TestSupport::windowWaitMs));
        QTest::keyClick(w.widget.get(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClick(w.widget.get(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        // Ctrl+F now works, which shows that its silence before came from the window and not from
        // a missing key. The editor's count goes from 1 to 2.
        QCOMPARE(focusSearch.size(), 1);
        QCOMPARE(editor.size(), 2);
    }

    void themeIcons()
    {
        Window w;
        const LibraryWindowActions &a = w.actions;
        // Kept from before any applyTheme call, to compare with after two theme changes.
        const QIcon searchIcon = a.focusSearchLineAction->icon();
        QVERIFY(!searchIcon.isNull());
        // An icon can be non-null and still have nothing to draw, so a picture is asked for as
        // well.
        QVERIFY(!searchIcon.pixmap(16, 16).isNull());

        const Theme light = themeFromJson(ThemeTestSupport::builtinThemeJson(QStringLiteral("light")));
        const Theme dark = themeFromJson(ThemeTestSupport::builtinThemeJson(QStringLiteral("dark")));
        // Light first and dark after it, on the same actions, so the checks below also show that a
        // second theme replaces the first. applyTheme is called directly and the theme manager is
        // left alone.
        w.actions.applyTheme(light);
        QCOMPARE(a.deleteComicsAction->icon().cacheKey(), light.comicsViewToolbar.trashIcon.cacheKey());
        w.actions.applyTheme(dark);

        // Shared pictures, taken from the theme as it is now.
        const auto same = [](QAction *x, QAction *y) { return x->icon().cacheKey() == y->icon().cacheKey(); };
        // Actions that mean the same thing in different places share one icon; equal cache keys
        // show it is the same icon and not one that looks alike.
        QVERIFY(same(a.addFolderAction, a.newListMenuAction));
        QVERIFY(same(a.addFolderAction, a.addReadingListAction));
        QVERIFY(same(a.deleteFolderAction, a.deleteReadingListAction));
        QVERIFY(same(a.renameFolderAction, a.renameListAction));
        QVERIFY(same(a.openLibraryFolderAction, a.openContainingFolderAction));
        QVERIFY(same(a.openLibraryFolderAction, a.openContainingFolderComicAction));
        QVERIFY(same(a.updateFolderAction, a.updateCurrentFolderAction));
        // One action from each of several parts of the theme, checked against the dark theme
        // itself: the comparisons between actions above would also pass if all of them had kept
        // the light icons.
        QCOMPARE(a.addToFavoritesAction->icon().cacheKey(), dark.readingListIcons.favoritesIcon.cacheKey());
        QCOMPARE(a.quitAction->icon().cacheKey(), dark.menuIcons.closeIcon.cacheKey());
        QCOMPARE(a.helpAboutAction->icon().cacheKey(), dark.mainToolbar.helpIcon.cacheKey());
        QCOMPARE(a.gridViewAction->icon().cacheKey(), dark.mainToolbar.gridIcon.cacheKey());

        // The fixed search icon and the views manager's toggle icon stay.
        QCOMPARE(a.focusSearchLineAction->icon().cacheKey(), searchIcon.cacheKey());
        QVERIFY(a.toggleComicsViewAction->icon().isNull());

        // Without a picture in the table: no icon.
        for (QAction *action : { a.saveCoversToAction, a.renameComicsFilesAction, a.backupLibraryAction,
                                 a.showEditShortcutsAction, a.addToMenuAction, a.setAsYonkomaAction })
            QVERIFY2(action->icon().isNull(), qPrintable(action->text()));
        // Counts the actions that have an icon after the dark theme, 49 of 85. It catches a lost
        // or added icon on actions that no line above names, so giving an action a picture means
        // raising the number.
        int themed = 0;
        for (QAction *action : a.allActions())
            themed += action->icon().isNull() ? 0 : 1;
        QCOMPARE(themed, 49); // 48 from the theme and the search action's own
    }
};

// Starts a QApplication, which the widgets and icons need, and runs the tests in the order they
// are declared.
QTEST_MAIN(TestLibraryWindowActions)
#include "tst_librarywindowactions.moc"
