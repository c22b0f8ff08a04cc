// Which actions the enabling operations switch: the three disable lists, the
// selection actions, and the rules by which the selected rows of the comic
// model and its current row enable the selection actions.

#include "actionstestsupport.h"

#include "library_models/comicmodeltestsupport.h"

#include "gui/themes/thememanager.h"

#include <QSet>
#include <QTest>

#include <functional>

using namespace ActionsTest;
using namespace ComicModelTest;

namespace {

// The actions that depend on selected comics, by the names nameOf returns. The last entry stands
// for an action without an id. Several tests build their expectations on this list, so a new
// selection action has to be added here as well. The order is free, because the comparisons use
// sets.
const QStringList selectionIds{
    "OPEN_COMIC_ACTION_TL",          "SAVE_COVERS_TO_ACTION_TL",
    "EDIT_SELECTED_COMICS_ACTION_TL", "ASIGN_ORDER_ACTION_TL",
    "SET_AS_READ_ACTION_TL",         "SET_AS_NON_READ_ACTION_TL",
    "SET_AS_NORMAL_ACTION_TL",       "SET_AS_MANGA_ACTION_TL",
    "SET_AS_WEB_COMIC_ACTION_TL",    "SET_AS_WESTERN_MANGA_ACTION_TL",
    "SET_AS_YONKOMA_ACTION_TL",      "DELETE_METADATA_FROM_COMICS_ACTION_TL",
    "DELETE_COMICS_ACTION_TL",       "OPEN_CONTAINING_FOLDER_COMIC_ACTION_TL",
    "RENAME_COMICS_FILES_ACTION_TL", "ORGANIZE_COMICS_FILES_ACTION_TL",
    "RESET_COMIC_RATING_ACTION_TL",  "GET_INFO_ACTION_TL",
    "ADD_TO_FAVORITES_ACTION_TL",    "<add to menu>",
};

// An action's name for the tables: its id, or its member for those without.
QString nameOf(const LibraryWindowActions &a, const QAction *action)
{
    // These three are recognised by pointer before the id is asked for. They carry no id of their
    // own, so without these names they would fall together into one entry of a set and a missing
    // one would go unnoticed.
    if (action == a.addToMenuAction)
        return QStringLiteral("<add to menu>");
    if (action == a.renameFolderAction)
        return QStringLiteral("<rename folder>");
    if (action == a.updateFolderAction)
        return QStringLiteral("<update folder>");
    return idOf(action);
}

// Collects names over all the window's actions, not just the expected ones, so an action that was
// switched by mistake appears as an extra name in the comparison.
QSet<QString> disabledNames(const LibraryWindowActions &a)
{
    QSet<QString> names;
    const QList<QAction *> all = a.allActions();
    for (const QAction *action : all)
        if (!action->isEnabled())
            names.insert(nameOf(a, action));
    return names;
}

// Comparing sets leaves the order of the tables without meaning, and on failure the test shows
// whole sets instead of one differing position.
QSet<QString> toSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// Gives a known starting point. A new window has many actions off already, and an operation that
// switches too much off could not be told from that state.
void enableAll(const LibraryWindowActions &a)
{
    const QList<QAction *> all = a.allActions();
    for (QAction *action : all)
        action->setEnabled(true);
}

using Operation = std::function<void(LibraryWindowActions &, bool)>;

} // namespace

// Lets the operations travel through a data column of the test table. The macro has to stand at
// global scope, after the type and outside the namespace that holds it.
Q_DECLARE_METATYPE(Operation)

class TestActionEnabling : public QObject
{
    Q_OBJECT

private slots:
    // The names come first because the shortcuts file lies in the program's data folder; the file
    // is then removed so that shortcuts stored by an earlier run do not reach the windows made
    // here.
    void initTestCase()
    {
        ThemeTestSupport::useLibraryApplicationNames();
        forgetStoredShortcuts();
    }

    void startsDisabled()
    {
        Window w;
        // The union of what the comics, libraries and folders operations switch, plus back and
        // forward. Those two are in none of the three lists, so switching the lists on does not
        // enable them.
        QSet<QString> expected = toSet(selectionIds)
                + toSet({ "TOGGLE_FULL_SCREEN_ACTION_TL", "SELECT_ALL_COMICS_ACTION_TL", "SHOW_HIDE_MARKS_ACTION_TL",
                          "UPDATE_CURRENT_FOLDER_ACTION_TL" })
                + toSet({ "UPDATE_LIBRARY_ACTION_TL", "BACKUP_LIBRARY_ACTION_TL", "RESTORE_LIBRARY_ACTION_TL",
                          "REPAIR_LIBRARY_DATABASE_ACTION_TL", "RECOVER_LIBRARY_ACCESS_ACTION_TL",
                          "REPAIR_LIBRARY_ACTION_TL", "RENAME_LIBRARY_ACTION_TL", "REMOVE_LIBRARY_ACTION_TL",
                          "EXPORT_COMICS_INFO_ACTION_TL", "IMPORT_COMICS_INFO_ACTION_TL", "EXPORT_LIBRARY_ACTION_TL",
                          "RESCAN_LIBRARY_XML_INFO_ACTION_TL" })
                + toSet({ "SET_ROOT_INDEX_ACTION_TL", "EXPAND_ALL_NODES_ACTION_TL", "COLAPSE_ALL_NODES_ACTION_TL",
                          "OPEN_CONTAINING_FOLDER_ACTION_TL", "RENAME_FILES_ACTION_TL", "ORGANIZE_FILES_ACTION_TL",
                          "<rename folder>", "<update folder>", "SCAN_XML_FROM_CURRENT_FOLDER_ACTION_TL" })
                + toSet({ "BACK_ACTION_TL", "FORWARD_ACTION_TL" });
        QCOMPARE(disabledNames(w.actions), expected);
    }

    // Each operation switches exactly its list, both ways, and nothing else.
    void listsSwitchExactlyTheirMembers_data()
    {
        // The operation takes true for off in every row, which lets one test body serve all of
        // them.
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QStringList>("members");
        // The comics list is the selection actions and four more that concern the view or the
        // folder shown. Those four are not touched by the rules for the selection.
        QTest::newRow("comics") << Operation([](LibraryWindowActions &a, bool off) { a.disableComicsActions(off); })
                                << (selectionIds
                                    + QStringList{ "TOGGLE_FULL_SCREEN_ACTION_TL", "SELECT_ALL_COMICS_ACTION_TL",
                                                   "SHOW_HIDE_MARKS_ACTION_TL", "UPDATE_CURRENT_FOLDER_ACTION_TL" });
        // This method takes the opposite sense, enabled instead of disabled, so the flag is turned
        // round here.
        QTest::newRow("selection")
                << Operation([](LibraryWindowActions &a, bool off) { a.setSelectedComicsActionsEnabled(!off); })
                << selectionIds;
        // Creating, opening and unpacking a library, its folder and its
        // information stay usable with no library.
        QTest::newRow("libraries")
                << Operation([](LibraryWindowActions &a, bool off) { a.disableLibrariesActions(off); })
                << QStringList{ "UPDATE_LIBRARY_ACTION_TL",          "BACKUP_LIBRARY_ACTION_TL",
                                "RESTORE_LIBRARY_ACTION_TL",         "REPAIR_LIBRARY_DATABASE_ACTION_TL",
                                "RECOVER_LIBRARY_ACCESS_ACTION_TL",  "REPAIR_LIBRARY_ACTION_TL",
                                "RENAME_LIBRARY_ACTION_TL",          "REMOVE_LIBRARY_ACTION_TL",
                                "EXPORT_COMICS_INFO_ACTION_TL",      "IMPORT_COMICS_INFO_ACTION_TL",
                                "EXPORT_LIBRARY_ACTION_TL",          "RESCAN_LIBRARY_XML_INFO_ACTION_TL" };
        // Two of the members have no id and appear under the names given by nameOf.
        QTest::newRow("folders")
                << Operation([](LibraryWindowActions &a, bool off) { a.disableFoldersActions(off); })
                << QStringList{ "SET_ROOT_INDEX_ACTION_TL",         "EXPAND_ALL_NODES_ACTION_TL",
                                "COLAPSE_ALL_NODES_ACTION_TL",      "OPEN_CONTAINING_FOLDER_ACTION_TL",
                                "RENAME_FILES_ACTION_TL",           "ORGANIZE_FILES_ACTION_TL",
                                "<rename folder>",                  "<update folder>",
                                "SCAN_XML_FROM_CURRENT_FOLDER_ACTION_TL" };
    }

    void listsSwitchExactlyTheirMembers()
    {
        QFETCH(Operation, operation);
        QFETCH(QStringList, members);
        Window w;
        // Both directions start from the opposite state. With everything on, the names found off
        // after the call are exactly those it switched; with everything off, the names found on
        // are. An action outside the list that is touched in either direction makes the sets
        // differ.
        enableAll(w.actions);
        operation(w.actions, true);
        QCOMPARE(disabledNames(w.actions), toSet(members));

        // Switching on touches only the list too.
        const QList<QAction *> all = w.actions.allActions();
        for (QAction *action : all)
            action->setEnabled(false);
        operation(w.actions, false);
        QSet<QString> enabled;
        for (const QAction *action : all)
            if (action->isEnabled())
                enabled.insert(nameOf(w.actions, action));
        QCOMPARE(enabled, toSet(members));
    }

    // No operation remembers an earlier one. Everything is switched on, the rules then turn
    // opening and marking as read off for a placeholder, an explicit call turns them on again
    // although the same row is current, and after all comic actions were switched off the rules
    // bring delete back. Callers that need a certain final state must therefore make the deciding
    // call last.
    void lastCallWins()
    {
        Window w;
        w.actions.disableComicsActions(false);
        QVERIFY(w.actions.deleteComicsAction->isEnabled());
        ComicModel model;
        // A placeholder in a folder has no file to open and no read state, but it can be removed
        // from the folder, so it separates delete from the other two actions checked here.
        showItems(model, { ComicItemCase::PlaceholderInFolder{ placeholder(7, QStringLiteral("P")), 3 } });
        w.actions.updateActionsForCurrentComic(&model, { model.index(0, 0) }, model.index(0, 0));
        QVERIFY(!w.actions.openComicAction->isEnabled());
        QVERIFY(!w.actions.setAsReadAction->isEnabled());
        // Still on: not a selection action.
        QVERIFY(w.actions.selectAllComicsAction->isEnabled());
        w.actions.setSelectedComicsActionsEnabled(true);
        QVERIFY(w.actions.openComicAction->isEnabled());
        QVERIFY(w.actions.setAsReadAction->isEnabled());
        w.actions.disableComicsActions(true);
        w.actions.updateActionsForCurrentComic(&model, { model.index(0, 0) }, model.index(0, 0));
        QVERIFY(w.actions.deleteComicsAction->isEnabled());
    }

    // Rows: 0 comic, 1 comic in a list, 2 deleted comic in a list,
    // 3 placeholder in a list (with a cover), 4 placeholder in a folder,
    // 5 placeholder in a folder with a cover. The expectation names the
    // selection actions that end up enabled.
    void rulesForTheSelection_data()
    {
        // selected holds the selected rows and current the current row, which need not be among
        // them. A current of -1 stands for no current row.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("enabled");

        // The two open actions must stay at the front: the case with a deleted comic as current
        // row uses mid(2) to drop exactly those two and expects the remaining eighteen.
        const QStringList everyComicAction{ "OPEN_COMIC_ACTION_TL",
                                            "OPEN_CONTAINING_FOLDER_COMIC_ACTION_TL",
                                            "SAVE_COVERS_TO_ACTION_TL",
                                            "EDIT_SELECTED_COMICS_ACTION_TL",
                                            "ASIGN_ORDER_ACTION_TL",
                                            "SET_AS_READ_ACTION_TL",
                                            "SET_AS_NON_READ_ACTION_TL",
                                            "RESET_COMIC_RATING_ACTION_TL",
                                            "SET_AS_NORMAL_ACTION_TL",
                                            "SET_AS_MANGA_ACTION_TL",
                                            "SET_AS_WEB_COMIC_ACTION_TL",
                                            "SET_AS_WESTERN_MANGA_ACTION_TL",
                                            "SET_AS_YONKOMA_ACTION_TL",
                                            "DELETE_METADATA_FROM_COMICS_ACTION_TL",
                                            "RENAME_COMICS_FILES_ACTION_TL",
                                            "ORGANIZE_COMICS_FILES_ACTION_TL",
                                            "DELETE_COMICS_ACTION_TL",
                                            "GET_INFO_ACTION_TL",
                                            "<add to menu>",
                                            "ADD_TO_FAVORITES_ACTION_TL" };
        QTest::newRow("one comic") << QList<int>{ 0 } << 0 << everyComicAction;
        QTest::newRow("nothing selected, no current row") << QList<int>{} << -1 << QStringList{};
        // Opening follows the current row even with an empty selection, while the other actions
        // need selected rows.
        QTest::newRow("nothing selected, a comic current")
                << QList<int>{} << 0 << QStringList{ "OPEN_COMIC_ACTION_TL", "OPEN_CONTAINING_FOLDER_COMIC_ACTION_TL" };
        // Missing comics of a folder: nothing to open; they can be removed
        // from the folder, numbered, edited, tagged and listed.
        QTest::newRow("folder placeholders only")
                << QList<int>{ 4, 5 } << 4
                << QStringList{ "SAVE_COVERS_TO_ACTION_TL", "EDIT_SELECTED_COMICS_ACTION_TL", "ASIGN_ORDER_ACTION_TL",
                                "DELETE_COMICS_ACTION_TL", "GET_INFO_ACTION_TL", "<add to menu>" };
        // Compared with the case before, row 5 is no longer selected and saving covers is gone. So
        // one selected row with a cover is enough to enable it, even next to a row without one.
        QTest::newRow("a folder placeholder without cover")
                << QList<int>{ 4 } << 4
                << QStringList{ "EDIT_SELECTED_COMICS_ACTION_TL", "ASIGN_ORDER_ACTION_TL", "DELETE_COMICS_ACTION_TL",
                                "GET_INFO_ACTION_TL", "<add to menu>" };
        // The current row decides the open actions alone; the others follow
        // the regular comics selected with it.
        QTest::newRow("deleted comic current, comics selected") << QList<int>{ 2, 1, 0 } << 2
                                                                << QStringList(everyComicAction.mid(2));
        // The reverse split: the current row 1 is a comic and enables the open actions, and the
        // selected row 2 decides the rest. A deleted comic still takes edits, read marks, rating
        // and type, but renaming or organizing files and adding to favorites are missing from the
        // list.
        QTest::newRow("a comic current, only the deleted one selected")
                << QList<int>{ 2 } << 1
                << QStringList{ "OPEN_COMIC_ACTION_TL",
                                "OPEN_CONTAINING_FOLDER_COMIC_ACTION_TL",
                                "SAVE_COVERS_TO_ACTION_TL",
                                "EDIT_SELECTED_COMICS_ACTION_TL",
                                "ASIGN_ORDER_ACTION_TL",
                                "SET_AS_READ_ACTION_TL",
                                "SET_AS_NON_READ_ACTION_TL",
                                "RESET_COMIC_RATING_ACTION_TL",
                                "SET_AS_NORMAL_ACTION_TL",
                                "SET_AS_MANGA_ACTION_TL",
                                "SET_AS_WEB_COMIC_ACTION_TL",
                                "SET_AS_WESTERN_MANGA_ACTION_TL",
                                "SET_AS_YONKOMA_ACTION_TL",
                                "DELETE_METADATA_FROM_COMICS_ACTION_TL",
                                "DELETE_COMICS_ACTION_TL",
                                "GET_INFO_ACTION_TL",
                                "<add to menu>" };
        // A placeholder in a list behaves like one in a folder: with its cover it allows saving
        // covers, but being the current row does not enable opening.
        QTest::newRow("a list placeholder current and selected")
                << QList<int>{ 3 } << 3
                << QStringList{ "SAVE_COVERS_TO_ACTION_TL", "EDIT_SELECTED_COMICS_ACTION_TL", "ASIGN_ORDER_ACTION_TL",
                                "DELETE_COMICS_ACTION_TL", "GET_INFO_ACTION_TL", "<add to menu>" };
    }

    void rulesForTheSelection()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, current);
        QFETCH(QStringList, enabled);
        ComicModel model;
        // The order of the items defines the row numbers used in the data, so a new kind of item
        // belongs at the end. The third argument of placeholder gives rows 3 and 5 their cover;
        // row 4 goes without.
        showItems(model, { ComicItemCase::Comic{ comic(1, QStringLiteral("a.cbz"), info(11)) },
                           ComicItemCase::ComicInList{ comic(2, QStringLiteral("b.cbz"), info(12)), entry(21) },
                           ComicItemCase::DeletedComicInList{ info(13), entry(22) },
                           ComicItemCase::PlaceholderInList{ placeholder(31, QStringLiteral("P"), QStringLiteral("k")),
                                                             entry(23) },
                           ComicItemCase::PlaceholderInFolder{ placeholder(32, QStringLiteral("Q")), 3 },
                           ComicItemCase::PlaceholderInFolder{ placeholder(33, QStringLiteral("R"), QStringLiteral("k")),
                                                               3 } });
        Window w;
        // Whatever was on before: the rules decide every selection action.
        w.actions.setSelectedComicsActionsEnabled(true);
        // The selected indexes use column 2 and the current one column 4. The rules must look at
        // the row, so the column may not influence the outcome.
        QModelIndexList rows;
        for (int row : std::as_const(selected))
            rows.append(model.index(row, 2));
        // A negative row becomes an invalid index, which must count as no current row.
        w.actions.updateActionsForCurrentComic(&model, rows, current < 0 ? QModelIndex() : model.index(current, 4));

        QSet<QString> on;
        const QList<QAction *> all = w.actions.allActions();
        // Actions outside the selection list are left out, because some of them are enabled from
        // the start and the rules do not concern them.
        for (const QAction *action : all)
            if (action->isEnabled() && selectionIds.contains(nameOf(w.actions, action)))
                on.insert(nameOf(w.actions, action));
        QCOMPARE(on, toSet(enabled));
    }

    // Delete takes any of removing from the list, managing the files or
    // removing from the folder.
    void deleteFollowsAnyOfThreeSupports_data()
    {
        // Each row offers a single item that supports deletion for a different reason, so losing
        // one of the three conditions fails exactly one row. The disabled outcome is checked in
        // the test body with indexes from another model.
        QTest::addColumn<QList<ComicItem>>("items");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("list entry (remove from list)")
                << QList<ComicItem>{ ComicItemCase::DeletedComicInList{ info(13), entry(22) } } << true;
        QTest::newRow("comic (its files)")
                << QList<ComicItem>{ ComicItemCase::Comic{ comic(1, QStringLiteral("a.cbz"), info(11)) } }
                << true;
        QTest::newRow("folder placeholder (remove from folder)")
                << QList<ComicItem>{ ComicItemCase::PlaceholderInFolder{ placeholder(32, QStringLiteral("Q")), 3 } }
                << true;
    }

    void deleteFollowsAnyOfThreeSupports()
    {
        QFETCH(QList<ComicItem>, items);
        QFETCH(bool, enabled);
        ComicModel model;
        showItems(model, items);
        Window w;
        // The single item is both selected and current, so delete has no other row to take its
        // support from.
        w.actions.updateActionsForCurrentComic(&model, { model.index(0, 0) }, model.index(0, 0));
        QCOMPARE(w.actions.deleteComicsAction->isEnabled(), enabled);
        // Indexes of another model support nothing here.
        ComicModel other;
        // The second model holds the same items, so row 0 would support deletion if the rules
        // looked at the row number alone. They have to notice that the index belongs to a model
        // other than the one passed in, and then turn both actions off.
        showItems(other, items);
        w.actions.updateActionsForCurrentComic(&model, { other.index(0, 0) }, other.index(0, 0));
        QVERIFY(!w.actions.deleteComicsAction->isEnabled());
        QVERIFY(!w.actions.openComicAction->isEnabled());
    }

    // A null model is a permitted argument and means that no comic is available. The actions are
    // switched on first, so finding them off is the effect of the call and not the state a new
    // window starts with.
    void noModel()
    {
        Window w;
        w.actions.setSelectedComicsActionsEnabled(true);
        w.actions.updateActionsForCurrentComic(nullptr, {}, QModelIndex());
        const QList<QAction *> all = w.actions.allActions();
        // Goes through the actions one at a time so that a failure names the action that stayed
        // on.
        for (const QAction *action : all)
            if (selectionIds.contains(nameOf(w.actions, action)))
                QVERIFY2(!action->isEnabled(), qPrintable(nameOf(w.actions, action)));
    }
};

// The windows hold a real QWidget, which needs a full application object, so the variant without a
// GUI would not do here.
QTEST_MAIN(TestActionEnabling)
#include "tst_actionenabling.moc"
