// The shortcut editor with groups of the test's own: opening on the first
// group, switching groups, keys captured by the line edit, conflicts refused
// once the edit is over, clearing, restoring the defaults and the group
// icons following the theme.

#include "shortcutstestsupport.h"

#include "gui/shortcuts/actionsgroupsmodel.h"
#include "gui/shortcuts/actionsshortcutsmodel.h"
#include "gui/shortcuts/editshortcutsdialog.h"
#include "gui/shortcuts/keysequencelineedit.h"
#include "gui/shortcuts/shortcutsmanager.h"
#include "support/windowwait.h"

#include <QAction>
#include <QBrush>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

using ShortcutsTest::makeAction;

// A main window's worth of actions in three groups, registered with the
// manager, in the editor. "ADJUST_WIDTH_T" and "CHANGE_FIT_ACTION_T" sit in
// different groups.
struct Fixture
{
    // Parent of the fixture's actions, so it deletes them. The lists below hold plain pointers
    // whose order is the row order in the table: general[1] is row 1 of the second group.
    QObject owner;
    QList<QAction *> comics;
    QList<QAction *> general;
    QList<QAction *> reading;
    // Held by pointer so that the destructor can delete the dialog while the actions it shows
    // still exist.
    std::unique_ptr<EditShortcutsDialog> dialog;

    Fixture()
    {
        // The settings file goes before the first makeAction(), which takes its key from the
        // manager. A key stored by an earlier test would otherwise show up here instead of the
        // default.
        ShortcutsTest::forgetStoredShortcuts();
        comics = { makeAction(&owner, QStringLiteral("OPEN_COMIC_ACTION_TL"), QStringLiteral("Open the comic")),
                   makeAction(&owner, QStringLiteral("SHOW_HIDE_MARKS_ACTION_TL"), QStringLiteral("Show or hide marks")) };
        general = { makeAction(&owner, QStringLiteral("OPTIONS_ACTION_TL"), QStringLiteral("Options")),
                    makeAction(&owner, QStringLiteral("QUIT_ACTION_TL"), QStringLiteral("Quit")),
                    makeAction(&owner, QStringLiteral("NO_DEFAULT_ACTION_TL"), QStringLiteral("Without a default")) };
        reading = { makeAction(&owner, QStringLiteral("ADJUST_WIDTH_T"), QStringLiteral("Fit width")),
                    makeAction(&owner, QStringLiteral("CHANGE_FIT_ACTION_T"), QStringLiteral("Change fit")) };
        // This key is set on the action alone, neither stored nor a default. The tests rely on
        // that: the table has to show "W", the third conflict row runs into it, and restoring the
        // defaults has to take it away.
        reading[0]->setShortcut(QKeySequence(Qt::Key_W));
        // The manager gets the three groups in one list, after W is set, because a conflict counts
        // across groups and a restore also reaches groups that are not on show.
        ShortcutsManager::instance().registerActions(comics + general + reading);

        // The order of these calls gives the group rows that the tests pass to chooseGroup(): 0
        // for Comics, 1 for General, 2 for Reading.
        dialog = std::make_unique<EditShortcutsDialog>();
        dialog->addActionsGroup(QStringLiteral("Comics"), QIcon(), comics);
        dialog->addActionsGroup(QStringLiteral("General"), QIcon(), general);
        dialog->addActionsGroup(QStringLiteral("Reading"), QIcon(), reading);
    }

    // The dialog goes first, then the manager is handed an empty list. Both happen while the
    // actions are still alive, since the members, owner among them, are destroyed only after this
    // body. The manager is shared by the tests and outlives the fixture.
    ~Fixture()
    {
        dialog.reset();
        ShortcutsManager::instance().registerActions({});
    }

    // Returns false if the window is not exposed in time, so callers wrap it in QVERIFY. Tests
    // that open cell editors or message boxes need it; those that only read the models or the
    // dialog's properties do without.
    bool show()
    {
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.get(), TestSupport::windowWaitMs);
    }

    // Goes through the view's current index, as a click or an arrow key would, so the dialog
    // itself has to react and load the group's actions. It works before the dialog is shown too.
    void chooseGroup(int row)
    {
        dialog->groupsView()->setCurrentIndex(dialog->groupsModel()->index(row, 0));
    }

    // The index is made anew on each call and belongs to the group shown at that moment. Do not
    // keep one across chooseGroup(), which changes the rows under it.
    QModelIndex shortcutCell(int row) const
    {
        return dialog->actionsModel()->index(row, ActionsShortcutsModel::ShortcutColumn);
    }

    // The text the user sees, which is "None" for an action without a key, while the action's own
    // shortcut is empty.
    QString shownShortcut(int row) const { return shortcutCell(row).data().toString(); }

    // Opens the cell's editor as a double-click does.
    KeySequenceLineEdit *edit(int row)
    {
        // Closed editors go with the next deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // With the old editors flushed out, the search cannot return the closed editor of an
        // earlier cell. The result is null if no editor opened, so callers check it first.
        dialog->actionsView()->edit(shortcutCell(row));
        return dialog->actionsView()->findChild<KeySequenceLineEdit *>();
    }

    // Types a chord into the row's editor and accepts it.
    void assign(int row, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A failing QVERIFY returns from assign() only. The test is marked as failed, but the
        // calling slot runs on.
        KeySequenceLineEdit *editor = edit(row);
        QVERIFY(editor);
        // The key press only changes the editor's text. The action gets the key when the accept
        // button is clicked.
        QTest::keyClick(editor, key, modifiers);
        QTest::mouseClick(editor->acceptButton(), Qt::LeftButton);
    }

    // Looks at visibility and not at mere existence, because a closed editor stays a child of the
    // view, hidden, until its deferred deletion runs.
    bool editorOpen() const
    {
        const QList<KeySequenceLineEdit *> editors = dialog->actionsView()->findChildren<KeySequenceLineEdit *>();
        for (const KeySequenceLineEdit *editor : editors)
            if (editor->isVisible())
                return true;
        return false;
    }
};

// Tells two cases apart that both look like "no key": an empty string is an entry stored without a
// key, as after clearing, and "<missing>" means there is no entry, so the default applies.
QString stored(const QString &id)
{
    return ShortcutsTest::storedShortcuts()->value(id, QStringLiteral("<missing>")).toString();
}

} // namespace

// Most slots build a Fixture of their own, which starts without a settings file. The theme and the
// shortcuts manager are shared by the whole run, so a slot that changes the theme has to put it
// back. A slot ending in _data supplies the rows for the slot of the same name, which runs once
// per row.
class TestShortcutsEditor : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. The light theme set here is the one that
    // themeChangeReplacesProvidedIcons() returns to at its end.
    void initTestCase()
    {
        ShortcutsTest::nameTheApplication();
        ThemeManager::instance().setTheme(ShortcutsTest::builtinTheme(QStringLiteral("light")));
    }

    void dialogShape()
    {
        Fixture f;
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Shortcuts settings"));
        QCOMPARE(f.dialog->size(), QSize(804, 500));
        // Equal minimum and maximum sizes keep the user from resizing the dialog.
        QCOMPARE(f.dialog->minimumSize(), f.dialog->maximumSize());
        QVERIFY(f.dialog->isModal());
        QCOMPARE(f.dialog->restoreDefaultsButton()->text(), QStringLiteral("Restore defaults"));
    }

    void opensOnTheFirstGroup()
    {
        Fixture f;
        QVERIFY(f.show());
        // No group was chosen by the test, so the dialog has to do it. The comparison is retried
        // while events are processed, which allows for a selection made only after the window is
        // up.
        QTRY_COMPARE(f.dialog->groupsView()->currentIndex().row(), 0);
        QVERIFY(f.dialog->groupsView()->selectionModel()->isSelected(f.dialog->groupsModel()->index(0, 0)));
        QCOMPARE(f.dialog->actionsModel()->rowCount(), 2);
        QCOMPARE(f.dialog->actionsModel()->index(0, 1).data().toString(), QStringLiteral("Open the comic"));
        // With no stored keys, this is the default that makeAction() got from the manager.
        QCOMPARE(f.shownShortcut(0), QStringLiteral("Return"));
    }

    void anotherGroupReplacesTheTable()
    {
        Fixture f;
        QVERIFY(f.show());
        f.chooseGroup(1);
        // The row counts show that rows are replaced and not added: 2 for the first group, then 3,
        // then 2 again.
        QCOMPARE(f.dialog->actionsModel()->rowCount(), 3);
        QCOMPARE(f.dialog->actionsModel()->index(2, 1).data().toString(), QStringLiteral("Without a default"));
        f.chooseGroup(2);
        QCOMPARE(f.dialog->actionsModel()->rowCount(), 2);
        // W was set by hand in the fixture, so the table has to read the action's own shortcut and
        // not the manager's default.
        QCOMPARE(f.shownShortcut(0), QStringLiteral("W"));
    }

    void groupsAddedLaterChangeNothing()
    {
        Fixture f;
        QVERIFY(f.show());
        // A group other than the first, so that a jump back to row 0 when the new group arrives
        // would be noticed.
        f.chooseGroup(1);
        QObject more;
        f.dialog->addActionsGroup(QStringLiteral("Later"), QIcon(),
                                  { makeAction(&more, QStringLiteral("LATER_ACTION_TL"), QStringLiteral("Later")) });
        QCOMPARE(f.dialog->groupsModel()->rowCount(), 4);
        QCOMPARE(f.dialog->groupsView()->currentIndex().row(), 1);
        // The current index and the selection are separate states of the selection model. Adding a
        // row must not move the one or extend the other.
        const QModelIndexList selected = f.dialog->groupsView()->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 1);
        QCOMPARE(f.dialog->actionsModel()->rowCount(), 3);
    }

    void modelShowsIconDescriptionAndKey()
    {
        Fixture f;
        f.chooseGroup(1);
        ActionsShortcutsModel *model = f.dialog->actionsModel();
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("C"));
        // "None" is a display text for an empty shortcut and is drawn in grey. A row with a key
        // returns no foreground at all, which leaves the colour to the view.
        QCOMPARE(model->index(2, 2).data().toString(), QStringLiteral("None"));
        QCOMPARE(model->index(2, 2).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0xaa, 0xaa, 0xaa));
        QVERIFY(!model->index(0, 2).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(model->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignLeft | Qt::AlignVCenter);
        QCOMPARE(model->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        // Only the key column opens an editor, and an invalid index has no flags.
        QVERIFY(model->flags(model->index(0, 2)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!model->flags(model->index(0, 1)).testFlag(Qt::ItemIsEditable));
        QCOMPARE(model->flags(QModelIndex()), Qt::NoItemFlags);
        // The model refuses the write itself, even though "K" would be a valid key, so the rule
        // does not rest on the view honouring the flags.
        QVERIFY(!model->setData(model->index(0, 1), QStringLiteral("K")));
    }

    void newKeyAppliesAndIsSavedAtOnce()
    {
        Fixture f;
        QVERIFY(f.show());
        f.chooseGroup(1);
        // Accepting the cell is enough to reach the action, the settings file and the table. The
        // dialog need not be closed first.
        f.assign(0, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(f.general[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(stored(QStringLiteral("OPTIONS_ACTION_TL")), QStringLiteral("Ctrl+K"));
        QCOMPARE(f.shownShortcut(0), QStringLiteral("Ctrl+K"));
    }

    // A key another registered action has is refused: the warning comes once
    // the editor has closed, names the key, and nothing changes.
    void conflictsAreRefused_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("keyText");
        // Options, row 0 of General, is given the key of Quit, which is row 1 of the same group.
        QTest::newRow("in the group") << 1 << 0 << int(Qt::Key_Q) << int(Qt::ControlModifier) << "OPTIONS_ACTION_TL"
                                      << "Ctrl+Q";
        // C belongs to Options in General, a group that is not on show while Comics is edited, so
        // looking through the visible rows would miss it.
        QTest::newRow("across groups") << 0 << 1 << int(Qt::Key_C) << 0 << "SHOW_HIDE_MARKS_ACTION_TL" << "C";
        // Fit width has W only because the fixture set it, so the check has to go by the keys the
        // actions carry and not by the defaults.
        QTest::newRow("the fit toggle, a key of fit width")
                << 2 << 1 << int(Qt::Key_W) << 0 << "CHANGE_FIT_ACTION_T" << "W";
    }

    void conflictsAreRefused()
    {
        QFETCH(int, group);
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, id);
        QFETCH(QString, keyText);
        Fixture f;
        QVERIFY(f.show());
        f.chooseGroup(group);
        QAction *action = f.dialog->actionsModel()->action(f.shortcutCell(row));
        const QKeySequence before = action->shortcut();

        // Must exist before assign(): a modal box runs its own event loop, and only the answerer's
        // timer can then close it.
        ShortcutsTest::MessageBoxAnswerer answerer;
        // Starts as true, so the check below also fails if the callback never ran.
        bool editorOpenWhenShown = true;
        answerer.onShown = [&] { editorOpenWhenShown = f.editorOpen(); };
        f.assign(row, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The warning may come after assign() has returned, so the count is retried.
        QTRY_COMPARE(answerer.texts.size(), 1);
        QCOMPARE(answerer.titles.first(), QStringLiteral("Shortcut in use"));
        QCOMPARE(answerer.texts.first(),
                 QStringLiteral("The shortcut \"%1\" is already assigned to another function").arg(keyText));
        QCOMPARE(answerer.parents.first(), f.dialog.get());
        QVERIFY(!editorOpenWhenShown);
        QCOMPARE(action->shortcut(), before);
        // The fixture began without a settings file, and a refused key must not leave an entry,
        // not even an empty one.
        QCOMPARE(stored(id), QStringLiteral("<missing>"));
        // Fifty milliseconds cover several ticks of the answerer's 10 ms timer, so a second
        // warning for the same edit would be caught and counted.
        QTest::qWait(50);
        QCOMPARE(answerer.texts.size(), 1);
    }

    void ownKeyAgainIsAccepted()
    {
        Fixture f;
        QVERIFY(f.show());
        f.chooseGroup(1);
        ShortcutsTest::MessageBoxAnswerer answerer;
        // Quit already has Ctrl+Q. An action must not count as a conflict with itself, and the
        // accepted key is written to the file even though it equals the default.
        f.assign(1, Qt::Key_Q, Qt::ControlModifier);
        QTest::qWait(50);
        QVERIFY(answerer.texts.isEmpty());
        QCOMPARE(f.general[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(stored(QStringLiteral("QUIT_ACTION_TL")), QStringLiteral("Ctrl+Q"));
    }

    void clearThenAcceptStoresNoKey()
    {
        Fixture f;
        QVERIFY(f.show());
        f.chooseGroup(1);
        KeySequenceLineEdit *editor = f.edit(0);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("C"));
        // Clearing only empties the text; the accept click after it is what takes the key away.
        QTest::mouseClick(editor->clearButton(), Qt::LeftButton);
        QVERIFY(editor->text().isEmpty());
        QTest::mouseClick(editor->acceptButton(), Qt::LeftButton);

        QVERIFY(f.general[0]->shortcut().isEmpty());
        // An empty entry and not a missing one. Were the entry dropped, the default C would come
        // back at the next start.
        QCOMPARE(stored(QStringLiteral("OPTIONS_ACTION_TL")), QString());
        QCOMPARE(f.shownShortcut(0), QStringLiteral("None"));
        QCOMPARE(f.shortcutCell(0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0xaa, 0xaa, 0xaa));
        // The next start.
        QObject restarted;
        QVERIFY(makeAction(&restarted, QStringLiteral("OPTIONS_ACTION_TL"), QString())->shortcut().isEmpty());
    }

    // Accepting a cell that said "None" without typing leaves it without a key.
    void acceptingNoneKeepsNoKey()
    {
        Fixture f;
        QVERIFY(f.show());
        f.chooseGroup(1);
        KeySequenceLineEdit *editor = f.edit(2);
        QVERIFY(editor);
        // The editor opens with the cell's display text. Accepting it unchanged must be read as no
        // key and not as a sequence called "None".
        QCOMPARE(editor->text(), QStringLiteral("None"));
        QTest::mouseClick(editor->acceptButton(), Qt::LeftButton);
        QVERIFY(f.general[2]->shortcut().isEmpty());
        QCOMPARE(f.shownShortcut(2), QStringLiteral("None"));
    }

    void keysAreCaptured_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Shift+A") << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << "Shift+A";
        // The key code already names the shifted character, so Shift is dropped: "!" and not
        // "Shift+!". Letters, Space and the arrows have the same code with and without Shift and
        // therefore keep it.
        QTest::newRow("Shift+1 typing !") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << "!" << "!";
        QTest::newRow("Shift+= typing +") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << "+" << "+";
        QTest::newRow("Shift+Space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << " " << "Shift+Space";
        QTest::newRow("Shift+Left") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << "" << "Shift+Left";
        QTest::newRow("Ctrl+Shift+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier | Qt::ShiftModifier) << ""
                                         << "Ctrl+Shift+Left";
        // A modifier alone is not yet a chord, so the text set before the press has to stay.
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << "before";
        QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << int(Qt::ControlModifier) << "" << "before";
        QTest::newRow("Alt+F4") << int(Qt::Key_F4) << int(Qt::AltModifier) << "" << "Alt+F4";
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << "\t" << "Tab";
        QTest::newRow("Return") << int(Qt::Key_Return) << 0 << "\r" << "Return";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "\x1b" << "Esc";
        // The keypad modifier is left out, so a 5 typed there gives the same key as the one in the
        // digit row.
        QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << "5" << "5";
    }

    void keysAreCaptured()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        KeySequenceLineEdit edit;
        // The rows for a lone modifier expect this text back. In the others it shows that a key
        // replaces the old text and is not added to it.
        edit.setText(QStringLiteral("before"));
        // Built by hand so that key, modifiers and text are exactly those of the row. sendEvent()
        // delivers it directly, so the text can be compared at once.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(&edit, &press);
        QCOMPARE(edit.text(), expected);
    }

    // Tab, Return and Escape in the open editor are keys, not a commit, a
    // focus move or a cancel.
    void editorKeepsTabReturnAndEscape()
    {
        Fixture f;
        QVERIFY(f.show());
        f.chooseGroup(1);
        // Row 2 has no key to begin with, so any early commit would show on the action.
        KeySequenceLineEdit *editor = f.edit(2);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(editor->text(), QStringLiteral("Return"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(editor->text(), QStringLiteral("Esc"));
        // Escape would normally close a dialog, and Tab would move the focus or end the cell's
        // edit. The checks that follow rule out both.
        QVERIFY(f.dialog->isVisible());
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(editor->text(), QStringLiteral("Tab"));
        QVERIFY(f.editorOpen());
        QCOMPARE(QApplication::focusWidget(), editor);
        QVERIFY(f.general[2]->shortcut().isEmpty());
        QTest::mouseClick(editor->acceptButton(), Qt::LeftButton);
        // Only the last key captured before the accept click counts; Return and Esc left nothing
        // behind.
        QCOMPARE(f.general[2]->shortcut(), QKeySequence(Qt::Key_Tab));
    }

    // A key that is a window's shortcut goes to the open editor, and the
    // window's action does not run.
    void windowShortcutsWaitWhileAKeyIsCaptured()
    {
        Fixture f;
        QAction quit(QStringLiteral("Quit"));
        quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        // Added to the dialog itself, which makes Ctrl+Q a live shortcut of the window. The
        // fixture's own Quit is attached to no widget and could not fire.
        f.dialog->addAction(&quit);
        QSignalSpy triggered(&quit, &QAction::triggered);
        QVERIFY(f.show());
        f.chooseGroup(1);
        KeySequenceLineEdit *editor = f.edit(2);
        QVERIFY(editor);
        // keyClick() offers the key as a shortcut before it delivers the press, as real typing
        // does, so the editor has to claim it first.
        QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(editor->text(), QStringLiteral("Ctrl+Q"));
        QCOMPARE(triggered.size(), 0);
    }

    void lineEditButtonsSitAtTheLeft()
    {
        KeySequenceLineEdit edit;
        edit.resize(200, 29);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit, TestSupport::windowWaitMs));
        QCOMPARE(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // A button 19 high centred in an edit 29 high sits at y = 5.
        QCOMPARE(edit.clearButton()->pos().y(), (29 - 19) / 2);
        // The accept button starts where the clear button ends, with no gap.
        QCOMPARE(edit.acceptButton()->pos().x(), edit.clearButton()->pos().x() + edit.clearButton()->sizeHint().width());
        QCOMPARE(edit.clearButton()->iconSize(), QSize(15, 15));
        QVERIFY(!edit.clearButton()->icon().isNull());
        QVERIFY(!edit.acceptButton()->icon().isNull());
    }

    void restoreDefaults_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("confirmed") << QMessageBox::Yes;
        QTest::newRow("declined") << QMessageBox::No;
    }

    // After a restore every registered action has its default, also at the
    // next start; declining changes nothing.
    void restoreDefaults()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        Fixture f;
        QVERIFY(f.show());
        f.chooseGroup(1);
        // Three different changes to undo: a default replaced by K, a default cleared, and a key
        // given to an action that has none by default. K and N are free, as a conflict warning
        // would find no answerer yet.
        f.assign(0, Qt::Key_K);
        KeySequenceLineEdit *editor = f.edit(1);
        QVERIFY(editor);
        QTest::mouseClick(editor->clearButton(), Qt::LeftButton);
        QTest::mouseClick(editor->acceptButton(), Qt::LeftButton);
        f.assign(2, Qt::Key_N);
        QCOMPARE(f.shownShortcut(1), QStringLiteral("None"));

        // Created after the edits, so the only text it should record is the question asked by the
        // restore.
        ShortcutsTest::MessageBoxAnswerer answerer(answer);
        QTest::mouseClick(f.dialog->restoreDefaultsButton(), Qt::LeftButton);
        // Compared without a retry: the question has to be asked and answered before the click
        // returns.
        QCOMPARE(answerer.texts.size(), 1);

        // After No the edits stay as they were, including the empty entry stored for the cleared
        // key.
        if (answer == QMessageBox::No) {
            QCOMPARE(f.general[0]->shortcut(), QKeySequence(Qt::Key_K));
            QVERIFY(f.general[1]->shortcut().isEmpty());
            QCOMPARE(stored(QStringLiteral("QUIT_ACTION_TL")), QString());
            return;
        }
        QCOMPARE(f.general[0]->shortcut(), QKeySequence(Qt::Key_C));
        QCOMPARE(f.general[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(f.general[2]->shortcut().isEmpty());
        // The groups not shown too.
        QVERIFY(f.reading[0]->shortcut().isEmpty());
        // The table follows the restore without the group being chosen again.
        QCOMPARE(f.shownShortcut(0), QStringLiteral("C"));
        QCOMPARE(f.shownShortcut(1), QStringLiteral("Ctrl+Q"));
        QCOMPARE(f.shownShortcut(2), QStringLiteral("None"));
        // A restore removes the entries and does not write the defaults into them, so the ids
        // count as never changed.
        for (const char *id : { "OPTIONS_ACTION_TL", "QUIT_ACTION_TL", "NO_DEFAULT_ACTION_TL" })
            QCOMPARE(stored(QLatin1String(id)), QStringLiteral("<missing>"));
        QObject restarted;
        QCOMPARE(makeAction(&restarted, QStringLiteral("QUIT_ACTION_TL"), QString())->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(makeAction(&restarted, QStringLiteral("OPTIONS_ACTION_TL"), QString())->shortcut(),
                 QKeySequence(Qt::Key_C));
    }

    void themeChangeReplacesProvidedIcons()
    {
        const Theme light = ShortcutsTest::builtinTheme(QStringLiteral("light"));
        const Theme dark = ShortcutsTest::builtinTheme(QStringLiteral("dark"));
        ThemeManager::instance().setTheme(light);

        QObject owner;
        EditShortcutsDialog dialog;
        // The provider is matched to its group by name. General gets none and so keeps the icon it
        // was added with.
        dialog.setGroupIconProviders({ { QStringLiteral("Comics"),
                                         [](const Theme &theme) { return theme.shortcutsIcons.comicsIcon; } } });
        const QIcon fixed = light.shortcutsIcons.generalIcon;
        dialog.addActionsGroup(QStringLiteral("Comics"), light.shortcutsIcons.comicsIcon,
                               { makeAction(&owner, QStringLiteral("A_ACTION_TL"), QStringLiteral("A")) });
        dialog.addActionsGroup(QStringLiteral("General"), fixed,
                               { makeAction(&owner, QStringLiteral("B_ACTION_TL"), QStringLiteral("B")) });
        // QIcon has no comparison operator, but copies of one icon share a cache key, so equal
        // keys mean the same icon.
        const auto iconOf = [&](int row) {
            return dialog.groupsModel()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey();
        };
        QCOMPARE(iconOf(0), light.shortcutsIcons.comicsIcon.cacheKey());

        // Attached after the groups are added, so it counts only what the theme change emits.
        QSignalSpy changes(dialog.groupsModel(), &QAbstractItemModel::dataChanged);
        ThemeManager::instance().setTheme(dark);
        QCOMPARE(iconOf(0), dark.shortcutsIcons.comicsIcon.cacheKey());
        QVERIFY(iconOf(0) != light.shortcutsIcons.comicsIcon.cacheKey());
        // The icon came from the light theme and stays as it is under the dark one, because
        // nothing provides a new one.
        QCOMPARE(iconOf(1), fixed.cacheKey());
        // One signal, for row 0 and the decoration role alone: the group with the fixed icon is
        // not reported as changed.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 0);
        QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>{ Qt::DecorationRole });
        ThemeManager::instance().setTheme(light);
    }
};

QTEST_MAIN(TestShortcutsEditor)
#include "tst_shortcutseditor.moc"
