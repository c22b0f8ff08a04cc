// The small dialogs of the lists side bar: what enables their accept button,
// what they offer and what they hand back.

#include "listsfixture.h"

#include "reading_lists/addlabeldialog.h"
#include "reading_lists/movetofolderdialog.h"
#include "reading_lists/newlistfolderdialog.h"
#include "reading_lists/smartlistdialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Matches the accessible name only, so the text typed into a field can't confuse the search. Null
// when no field has that name.
QLineEdit *field(QWidget *dialog, const QString &accessibleName)
{
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == accessibleName)
            return edit;
    }
    return nullptr;
}

QPushButton *boxButton(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    // Works for dialogs with a QDialogButtonBox; button() gives null if the box lacks the standard
    // button asked for.
    return dialog->findChild<QDialogButtonBox *>()->button(which);
}

// The tree's items by text, depth first, with their depth.
QStringList treeLines(const QTreeWidgetItem *item, int depth = 0)
{
    // Two blanks for each level: an item at depth 2 reads "    Inner". A comparison thus checks
    // names, order and nesting at once.
    QStringList lines { QString(depth * 2, QLatin1Char(' ')) + item->text(0) };
    for (int i = 0; i < item->childCount(); ++i)
        lines += treeLines(item->child(i), depth + 1);
    return lines;
}

// The first item at any depth whose text is exactly the given one, or null.
QTreeWidgetItem *treeItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

class TestReadingListDialogs : public QObject
{
    Q_OBJECT

private slots:
    void newFolderNeedsAName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        // Only the last two rows have something other than blanks, and only they enable the
        // button.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("a name") << "Shelf" << true;
        QTest::newRow("a name in blanks") << "  Shelf " << true;
    }
    void newFolderNeedsAName()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        NewListFolderDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New folder"));
        // Off before anything is typed; the edits below show that it then follows the text.
        QVERIFY(!boxButton(&dialog, QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!dialog.isForSmartLists());
        // Sets "x" first so that each row really changes the text. Setting an empty name on an
        // empty field would send no change signal, and the button going off again would go
        // untested.
        field(&dialog, QStringLiteral("Folder name"))->setText(QStringLiteral("x"));
        field(&dialog, QStringLiteral("Folder name"))->setText(name);
        QCOMPARE(boxButton(&dialog, QDialogButtonBox::Ok)->isEnabled(), enabled);
        // The dialog hands the name back as typed: "  Shelf " keeps its blanks, though the button
        // judges the name without them.
        QCOMPARE(dialog.name(), name);
    }

    void moveToFolderOffersItsKind()
    {
        // Declared ahead of the dialogs, which hold a pointer to its model and must go before it.
        ListsFixture::Library library;
        QVERIFY(library.create(
                { CblFixtures::comic(QStringLiteral("Alpha"), QStringLiteral("Saga"), QStringLiteral("1")) }));
        ReadingListModel &model = library.model;
        // Two smart-list folders, one inside the other, and one reading-list folder: enough to
        // show both the nesting and the filter by kind.
        const QModelIndex outer = model.addListFolder(ListFolderKind::SmartList, {}, QStringLiteral("Outer"));
        QVERIFY(model.addListFolder(ListFolderKind::SmartList, outer, QStringLiteral("Inner")).isValid());
        QVERIFY(model.addListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Shelf")).isValid());
        QVERIFY(model.addSmartList(QStringLiteral("Good"), QStringLiteral("rating>=4"), {}).isValid());
        model.addReadingList(QStringLiteral("Shelved"), library.item(QStringLiteral("Shelf")));
        model.addReadingList(QStringLiteral("Loose"), {});

        // A smart list: only smart-list folders; none of them refused.
        {
            MoveToFolderDialog dialog(&model, library.item(QStringLiteral("Good")));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Move to folder"));
            auto *tree = dialog.findChild<QTreeWidget *>();
            // Shelf is missing because it is of the other kind, and Good because it is a list and
            // not a target.
            QCOMPARE(treeLines(tree->topLevelItem(0)), (QStringList { "Top level", "  Outer", "    Inner" }));
            QCOMPARE(dialog.findChild<QLabel *>()->text(), QStringLiteral("Move \"Good\" to:"));
            // Opening the dialog chooses nothing, so Ok stays off until an item becomes current.
            QVERIFY(!boxButton(&dialog, QDialogButtonBox::Ok)->isEnabled());
            tree->setCurrentItem(treeItem(tree, QStringLiteral("Inner")));
            QVERIFY(boxButton(&dialog, QDialogButtonBox::Ok)->isEnabled());
            QCOMPARE(dialog.selectedFolderIndex(), library.item(QStringLiteral("Inner")));
        }
        // A smart-list folder cannot go into itself or below itself; the
        // top level, where it is, is refused too when the model says so.
        {
            const QModelIndex moved = library.item(QStringLiteral("Outer"));
            MoveToFolderDialog dialog(&model, moved);
            auto *tree = dialog.findChild<QTreeWidget *>();
            // Refused targets are recognised by this brush, taken from the dialog's own palette so
            // that the check holds under any theme.
            const QBrush grey = dialog.palette().brush(QPalette::Disabled, QPalette::Text);
            for (const QString &name :
                 { QStringLiteral("Top level"), QStringLiteral("Outer"), QStringLiteral("Inner") }) {
                QTreeWidgetItem *target = treeItem(tree, name);
                // The top level has no row in the model; an invalid index stands for it.
                const QModelIndex folder = name == QLatin1String("Top level") ? QModelIndex() : library.item(name);
                // The expected value comes from the model itself: the tree must show what
                // canMoveToFolder says, both in the selectable flag and in the colour.
                const bool allowed = model.canMoveToFolder(moved, folder);
                QCOMPARE(bool(target->flags() & Qt::ItemIsSelectable), allowed);
                QCOMPARE(target->foreground(0) == grey, !allowed);
            }
            // Fixes one answer of the model outright, as the loop only compares the dialog with
            // it.
            QVERIFY(!model.canMoveToFolder(moved, library.item(QStringLiteral("Inner"))));
        }
        // A reading list: reading-list folders only, never the lists inside them.
        {
            MoveToFolderDialog dialog(&model, library.item(QStringLiteral("Shelved")));
            auto *tree = dialog.findChild<QTreeWidget *>();
            QCOMPARE(treeLines(tree->topLevelItem(0)), (QStringList { "Top level", "  Shelf" }));
            tree->setCurrentItem(tree->topLevelItem(0));
            // Choosing the top level gives an invalid index with Ok enabled, so a caller can't
            // read an invalid index as nothing chosen.
            QVERIFY(!dialog.selectedFolderIndex().isValid());
            QVERIFY(boxButton(&dialog, QDialogButtonBox::Ok)->isEnabled());
        }
    }

    // Runs one dialog object twice, to show that exec() clears what the run before left in it.
    void addLabelStartsAfresh()
    {
        AddLabelDialog dialog;
        auto *name = dialog.findChild<QLineEdit *>();
        auto *colors = dialog.findChild<QListWidget *>();
        QCOMPARE(colors->count(), 12);
        QCOMPARE(colors->item(0)->text(), QStringLiteral("red"));
        QCOMPARE(colors->item(11)->text(), QStringLiteral("dark"));
        QPushButton *accept = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("accept"))
                accept = button;
        }
        QVERIFY(accept);

        // A first run leaves a name and another colour behind.
        QTimer::singleShot(0, &dialog, [&] {
            name->setText(QStringLiteral("Old"));
            // Row 5 is the sixth colour, expected back from colorValue as Tessary::blue.
            colors->setCurrentRow(5);
            QVERIFY(accept->isEnabled());
            accept->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.colorValue(), int(Tessary::blue));

        // exec() starts again: no name, accept off, red current; blanks are a name.
        bool reset = false;
        QTimer::singleShot(0, &dialog, [&] {
            // Read before the name is typed below, which would hide the reset, and checked once
            // exec() has returned.
            reset = name->text().isEmpty() && !accept->isEnabled() && colors->currentRow() == 0
                    && colors->selectedItems().size() <= 1;
            name->setText(QStringLiteral("  "));
            QVERIFY(accept->isEnabled());
            accept->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(reset);
        // Blanks are kept and accepted as a label name, unlike in the folder and smart-list
        // dialogs.
        QCOMPARE(dialog.name(), QStringLiteral("  "));
        QCOMPARE(dialog.colorValue(), int(Tessary::red));
    }

    // Save needs both a name and a complete query that are more than blanks; each failing row
    // breaks just one of the two.
    void smartListSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no name") << QString() << "rating>=4" << false;
        QTest::newRow("blank name") << "  "
                                    << "rating>=4" << false;
        QTest::newRow("open parenthesis") << "Best"
                                          << "(a" << false;
        // A field and an operator with nothing after them don't make a complete condition.
        QTest::newRow("field without value") << "Best"
                                             << "rating>=" << false;
        QTest::newRow("no query") << "Best" << QString() << false;
        QTest::newRow("blank query") << "Best"
                                     << "   " << false;
        QTest::newRow("valid") << "Best"
                               << "rating>=4" << true;
        QTest::newRow("valid in blanks") << "  Best "
                                         << " rating>=4  " << true;
    }
    void smartListSave()
    {
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(bool, enabled);
        // With no name and no query the dialog titles itself as new; smartListFiltersAndPreview
        // passes both and gets the edit title.
        SmartListDialog dialog(nullptr, QString(), QString());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New smart list"));
        field(&dialog, QStringLiteral("Name"))->setText(name);
        field(&dialog, QStringLiteral("Search"))->setText(query);
        QCOMPARE(boxButton(&dialog, QDialogButtonBox::Save)->isEnabled(), enabled);
        // Both getters trim, whether or not Save is enabled: "  Best " comes back as "Best" and "
        // rating>=4  " as "rating>=4".
        QCOMPARE(dialog.name(), name.trimmed());
        QCOMPARE(dialog.query(), query.trimmed());
    }

    void smartListFiltersAndPreview()
    {
        SmartListDialog dialog(nullptr, QStringLiteral("Good"), QStringLiteral("read:false"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Edit smart list"));
        // Attached after construction, so it counts only the changes made from here on.
        QSignalSpy changed(&dialog, &SmartListDialog::searchChanged);
        // The given name and query are already valid, so Save is on without an edit.
        QVERIFY(boxButton(&dialog, QDialogButtonBox::Save)->isEnabled());
        QCOMPARE(changed.size(), 0);

        auto *filters = dialog.findChild<QPushButton *>(QStringLiteral("searchFiltersButton"));
        QCOMPARE(filters->toolTip(), QStringLiteral("Search filters and syntax"));
        QAction *highlyRated = nullptr;
        // The action is looked up by its text, so the test doesn't depend on the order of the
        // menu.
        for (QAction *action : filters->menu()->actions()) {
            if (action->text() == QLatin1String("Highly rated"))
                highlyRated = action;
        }
        QVERIFY(highlyRated);
        highlyRated->trigger();
        // The filter replaces the query: "read:false" is gone and not joined with "rating>=4".
        QCOMPARE(dialog.query(), QStringLiteral("rating>=4"));
        // focusWidget() names the child that has or would get the focus, so this works although
        // the dialog is never shown.
        QCOMPARE(dialog.focusWidget(), field(&dialog, QStringLiteral("Search")));
        // One signal for the whole replacement, with no extra one for an emptied field in between.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("rating>=4"));

        field(&dialog, QStringLiteral("Search"))->setText(QStringLiteral("  read:true "));
        QCOMPARE(changed.size(), 2);
        // The signal carries the trimmed text, the same form that query() returns.
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("read:true"));
    }
};

QTEST_MAIN(TestReadingListDialogs)
#include "tst_readinglistdialogs.moc"
