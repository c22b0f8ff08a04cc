// The side bar's operations through the coordinator, on a real library with
// the real reading-list model: where new lists, folders, labels and smart
// lists go, what is asked and what is emitted, renaming, deleting, moving.

#include "listsfixture.h"
#include "support/modalanswer.h"

#include "db/databasebusytimeout.h"
#include "models/comicmodel.h"
#include "reading_lists/addlabeldialog.h"
#include "reading_lists/movetofolderdialog.h"
#include "reading_lists/newlistfolderdialog.h"
#include "reading_lists/readinglistmanagementcoordinator.h"
#include "reading_lists/smartlistdialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {
// Finds the first descendant of the given type whose accessible name or text equals the name, or
// null. The text is compared raw; for a line edit it is the content, so an empty field is found
// through its accessible name.
template<typename Widget> Widget *named(QWidget *root, const QString &name)
{
    for (Widget *widget : root->findChildren<Widget *>()) {
        if (widget->accessibleName() == name || widget->text() == name)
            return widget;
    }
    return nullptr;
}

// Compares through ModalAnswer::plainText, unlike named, which takes a button's text as it stands.
// Null when there is no such button.
QPushButton *saveButton(QDialog *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (ModalAnswer::plainText(button->text()) == QLatin1String("Save"))
            return button;
    }
    return nullptr;
}

// What a smart-list dialog showed when it opened, before the answer changed anything in it.
struct SmartListAnswer
{
    QString title;
    QString name;
    QString query;
};
} // namespace

class TestReadingListCoordinator : public QObject
{
    Q_OBJECT

private:
    // Looks the row up by display text on each call, so it gives a current index after the model
    // changed. The first match depth first wins, so the names used in a test must differ.
    QModelIndex item(const QString &name) const { return m_library->item(name); }
    ReadingListModel &model() const { return m_library->model; }
    // Answers the next smart-list dialog: reads it, then fills and saves
    // it, or cancels it for an empty name.
    void answerSmartList(ModalAnswer::Scope &answers, SmartListAnswer *seen, const QString &name = QString(),
                         const QString &query = QString())
    {
        // The lambda runs later, when the dialog opens, so it copies name and query. It copies
        // only the pointer seen, whose target must live until then.
        answers.when<SmartListDialog>(std::function<void(SmartListDialog *)>([=](SmartListDialog *dialog) {
            seen->title = dialog->windowTitle();
            seen->name = named<QLineEdit>(dialog, QStringLiteral("Name"))->text();
            seen->query = named<QLineEdit>(dialog, QStringLiteral("Search"))->text();
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            named<QLineEdit>(dialog, QStringLiteral("Name"))->setText(name);
            // Null and empty differ here: the default, a null string, leaves the dialog's own
            // query in place, while an empty literal would clear it.
            if (!query.isNull())
                named<QLineEdit>(dialog, QStringLiteral("Search"))->setText(query);
            saveButton(dialog)->click();
        }));
    }

    // Made anew for each test by init, so one test's renames and deletions don't reach the next.
    std::unique_ptr<ListsFixture::CoordinatedLibrary> m_library;

private slots:
    // Builds the tree the tests share: the list Top with its child Child, the reading-list folder
    // Shelf, the smart-list folder Searches, the smart lists Good and Everything at the top level,
    // and the label Tagged.
    void init()
    {
        m_library = std::make_unique<ListsFixture::CoordinatedLibrary>();
        QVERIFY(m_library->create(
                { CblFixtures::comic(QStringLiteral("Alpha"), QStringLiteral("Saga"), QStringLiteral("1")) }));
        ReadingListModel &lists = model();
        lists.addReadingList(QStringLiteral("Top"), {});
        lists.addReadingListAt(QStringLiteral("Child"), item(QStringLiteral("Top")));
        QVERIFY(lists.addListFolder(ListFolderKind::ReadingList, {}, QStringLiteral("Shelf")).isValid());
        QVERIFY(lists.addListFolder(ListFolderKind::SmartList, {}, QStringLiteral("Searches")).isValid());
        QVERIFY(lists.addSmartList(QStringLiteral("Good"), QStringLiteral("rating>=4"), {}).isValid());
        // An empty query, for the editing case in smartListPreview.
        QVERIFY(lists.addSmartList(QStringLiteral("Everything"), QStringLiteral(""), {}).isValid());
        lists.createLabel(QStringLiteral("Tagged"), Tessary::green);
        // The calls that made these two are not checked above, so they are looked up by name.
        // Child being found also shows that Top existed as its parent.
        QVERIFY(item(QStringLiteral("Child")).isValid() && item(QStringLiteral("Tagged")).isValid());
    }
    void cleanup()
    {
        // Answers a test left unused are dropped before the library goes, so they can't meet a
        // dialog of the next test.
        ModalAnswer::clear();
        m_library.reset();
    }

    // Each row gives the name of the selected item and the name of the parent expected for the new
    // list. An empty string stands for no selection in the first column and for the top level in
    // the second.
    void newReadingListFollowsTheSelection_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expectedParent");
        QTest::newRow("nothing selected: top level") << QString() << QString();
        QTest::newRow("top-level list: its child") << "Top"
                                                   << "Top";
        QTest::newRow("reading-list folder: inside it") << "Shelf"
                                                        << "Shelf";
        // A label can't hold lists, so it counts like no selection.
        QTest::newRow("label: top level") << "Tagged" << QString();
    }
    void newReadingListFollowsTheSelection()
    {
        QFETCH(QString, selected);
        QFETCH(QString, expectedParent);
        // The coordinator reads the selection through the callback given to it in
        // CoordinatedLibrary::create, so current has to be set before the operation is called.
        m_library->current = selected.isEmpty() ? QModelIndex() : item(selected);
        ModalAnswer::Scope answers;
        // Queued before the call, because the input box is modal and addReadingList doesn't return
        // until it is answered. The returned box holds what was on show.
        const auto box = answers.fillInput(QStringLiteral("Fresh"));
        m_library->coordinator->addReadingList();
        QVERIFY(answers.allGiven());
        QCOMPARE(box->title, QStringLiteral("Add new reading lists"));
        QCOMPARE(box->label, QStringLiteral("List name:"));
        QCOMPARE(box->fieldName, QStringLiteral("List name"));
        QCOMPARE(box->inputText, QString());
        const QModelIndex fresh = item(QStringLiteral("Fresh"));
        QVERIFY(fresh.isValid());
        // A top-level row has an invalid parent, whose data is an empty string, and so matches the
        // empty expectation.
        QCOMPARE(fresh.parent().data().toString(), expectedParent);
        // The cast gives null for any other kind of item, so this tells a reading list from a
        // folder that merely has the right name.
        QVERIFY(dynamic_cast<ReadingListItem *>(ReadingListModel::itemOf(fresh)));
    }

    // Lists nest one level deep: Top can take a child, but Child, already inside Top, can neither
    // take one nor move to a folder.
    void childListSelectedAsksNothing()
    {
        m_library->current = item(QStringLiteral("Child"));
        const int before = int(model().readingListItemsById().size());
        ModalAnswer::Scope answers;
        answers.fillInput(QStringLiteral("Never"));
        m_library->coordinator->addReadingList();
        // The answer still pending is the proof that no input box opened.
        QCOMPARE(answers.pending(), qsizetype(1));
        QCOMPARE(int(model().readingListItemsById().size()), before);
        // Nor can it move to a folder.
        answers.when<MoveToFolderDialog>(
                std::function<void(MoveToFolderDialog *)>([](MoveToFolderDialog *dialog) { dialog->reject(); }));
        m_library->coordinator->moveToFolder(item(QStringLiteral("Child")));
        // Two now: the unused input from above and the unused folder dialog answer.
        QCOMPARE(answers.pending(), qsizetype(2));
        // Both answers were meant to stay unused, so they are dropped before the scope ends.
        ModalAnswer::clear();
    }

    // The rules for names differ by kind: reading lists, labels and renamed lists keep the text as
    // typed, even empty or blank, while a new folder needs more than blanks.
    void namesAsTyped()
    {
        ModalAnswer::Scope answers;
        // An empty reading-list name is taken.
        const int before = int(model().readingListItemsById().size());
        answers.fillInput(QString());
        m_library->coordinator->addReadingList();
        QCOMPARE(int(model().readingListItemsById().size()), before + 1);

        // A label of blanks, red when the colour list was not touched.
        answers.when<AddLabelDialog>(std::function<void(AddLabelDialog *)>([](AddLabelDialog *dialog) {
            dialog->findChild<QLineEdit *>()->setText(QStringLiteral("  "));
            named<QPushButton>(dialog, QStringLiteral("accept"))->click();
        }));
        m_library->coordinator->addLabel();
        const auto *label = dynamic_cast<LabelItem *>(ReadingListModel::itemOf(item(QStringLiteral("  "))));
        QVERIFY(label);
        // A label's ordering holds its colour value, so this is the check that red was the
        // default.
        QCOMPARE(label->ordering, int(Tessary::red));

        // A folder name of blanks creates nothing.
        m_library->current = item(QStringLiteral("Shelf"));
        const int shelfRows = model().rowCount(item(QStringLiteral("Shelf")));
        answers.fillInput(QStringLiteral("   "));
        m_library->coordinator->addListFolder();
        // The box was shown and answered, so the blank name was refused after asking and not by
        // skipping the question.
        QVERIFY(answers.allGiven());
        QCOMPARE(model().rowCount(item(QStringLiteral("Shelf"))), shelfRows);

        // Renaming takes the text as typed too.
        answers.fillInput(QStringLiteral(" Spaced "));
        // The new name keeps its outer blanks, so the lookup below has to include them.
        m_library->coordinator->renameList(item(QStringLiteral("Top")));
        QVERIFY(item(QStringLiteral(" Spaced ")).isValid());
    }

    // Three ways to settle the kind of a new folder: from the selected folder, from the selected
    // list, or by asking. Only the last opens NewListFolderDialog; the others use the plain input
    // box.
    void newFolderKinds()
    {
        ModalAnswer::Scope answers;
        // Inside the selected reading-list folder, of its kind, without the kind choice.
        m_library->current = item(QStringLiteral("Shelf"));
        // Folder names are trimmed: "  Inner  " is found below as "Inner".
        const auto box = answers.fillInput(QStringLiteral("  Inner  "));
        m_library->coordinator->addListFolder();
        QVERIFY(answers.allGiven());
        QCOMPARE(box->title, QStringLiteral("New folder"));
        QCOMPARE(box->label, QStringLiteral("Folder name:"));
        QCOMPARE(box->fieldName, QStringLiteral("Folder name"));
        const QModelIndex inner = item(QStringLiteral("Inner"));
        QCOMPARE(inner.parent(), QModelIndex(item(QStringLiteral("Shelf"))));
        QCOMPARE(inner.data(ReadingListModel::TypeListsRole).toInt(), int(ReadingListModel::ReadingListFolderType));

        // A smart list selected: a smart-list folder at the top level.
        m_library->current = item(QStringLiteral("Good"));
        answers.fillInput(QStringLiteral("Beside"));
        m_library->coordinator->addListFolder();
        QCOMPARE(item(QStringLiteral("Beside")).data(ReadingListModel::TypeListsRole).toInt(),
                 int(ReadingListModel::SmartListFolderType));
        // Good is a list and not a folder, so it decides the kind of the new folder but can't be
        // its parent.
        QVERIFY(!item(QStringLiteral("Beside")).parent().isValid());

        // Nothing selected: the dialog with the kind choice.
        m_library->current = QModelIndex();
        answers.when<NewListFolderDialog>(std::function<void(NewListFolderDialog *)>([](NewListFolderDialog *dialog) {
            dialog->findChild<QLineEdit *>()->setText(QStringLiteral(" Stack "));
            // Picks the other kind than the dialog starts with, so the type checked below must
            // come from this choice.
            named<QRadioButton>(dialog, QStringLiteral("Smart lists"))->setChecked(true);
            dialog->accept();
        }));
        m_library->coordinator->addListFolder();
        QVERIFY(answers.allGiven());
        QCOMPARE(item(QStringLiteral("Stack")).data(ReadingListModel::TypeListsRole).toInt(),
                 int(ReadingListModel::SmartListFolderType));
    }

    // searchRequested is counted for each preview and searchFinished once for each dialog closed,
    // whether by Save or by Cancel.
    void smartListPreview()
    {
        QSignalSpy requested(m_library->coordinator, &ReadingListManagementCoordinator::searchRequested);
        QSignalSpy finished(m_library->coordinator, &ReadingListManagementCoordinator::searchFinished);
        ModalAnswer::Scope answers;
        SmartListAnswer seen;

        // A new smart list without a query previews nothing; Cancel still finishes.
        answerSmartList(answers, &seen);
        m_library->coordinator->addSmartList();
        QVERIFY(answers.allGiven());
        QCOMPARE(seen.title, QStringLiteral("New smart list"));
        QCOMPARE(requested.size(), 0);
        QCOMPARE(finished.size(), 1);

        // The search field's text, trimmed; the dialog's edits preview too.
        m_library->current = item(QStringLiteral("Searches"));
        // The name carries blanks on purpose; the list is looked up below as "Best".
        answerSmartList(answers, &seen, QStringLiteral(" Best "), QStringLiteral("rating>=5"));
        m_library->coordinator->addSmartList(QStringLiteral("  rating>=4 "));
        QVERIFY(answers.allGiven());
        QCOMPARE(seen.query, QStringLiteral("rating>=4"));
        // One preview as the dialog opens with the trimmed "rating>=4", and one when the answer
        // sets "rating>=5". Changing the name adds none.
        QCOMPARE(requested.size(), 2);
        QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("rating>=4"));
        QCOMPARE(requested.at(1).at(0).toString(), QStringLiteral("rating>=5"));
        QCOMPARE(finished.size(), 2);
        const QModelIndex best = item(QStringLiteral("Best"));
        QCOMPARE(best.parent(), QModelIndex(item(QStringLiteral("Searches"))));
        // The cast is unchecked. It relies on the parent check above, which fails and ends the
        // test if Best was not found.
        QCOMPARE(static_cast<SmartListItem *>(ReadingListModel::itemOf(best))->query, QStringLiteral("rating>=5"));

        // Editing previews always, an empty query included.
        requested.clear();
        answerSmartList(answers, &seen);
        m_library->coordinator->editSmartList(item(QStringLiteral("Everything")));
        QCOMPARE(seen.title, QStringLiteral("Edit smart list"));
        // Here even the empty query of Everything is previewed, unlike for a new smart list, where
        // an empty query previews nothing.
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.at(0).at(0).toString(), QString());
        QCOMPARE(finished.size(), 3);
    }

    void renamingASmartListOpensItsEditor()
    {
        QSignalSpy changed(m_library->coordinator, &ReadingListManagementCoordinator::listEntriesChanged);
        ModalAnswer::Scope answers;
        SmartListAnswer seen;
        // No query is passed, so the helper changes only the name and "rating>=4" stays.
        answerSmartList(answers, &seen, QStringLiteral("Better"));
        m_library->coordinator->renameList(item(QStringLiteral("Good")));
        QVERIFY(answers.allGiven());
        QCOMPARE(seen.name, QStringLiteral("Good"));
        QCOMPARE(seen.query, QStringLiteral("rating>=4"));
        QVERIFY(item(QStringLiteral("Better")).isValid());
        // One signal for the edit, although only the name changed.
        QCOMPARE(changed.size(), 1);

        // Folders are renamed through their own box.
        const auto box = answers.fillInput(QStringLiteral("Bookcase"));
        m_library->coordinator->renameList(item(QStringLiteral("Shelf")));
        QCOMPARE(box->title, QStringLiteral("Rename folder"));
        QCOMPARE(box->label, QStringLiteral("Folder name:"));
        QCOMPARE(box->fieldName, QStringLiteral("Folder name"));
        QCOMPARE(box->inputText, QStringLiteral("Shelf"));
        QVERIFY(item(QStringLiteral("Bookcase")).isValid());
    }

    void deleting()
    {
        // A new selection is asked for only when something was really deleted: none after No, one
        // after Yes.
        QSignalSpy reselect(m_library->coordinator, &ReadingListManagementCoordinator::currentListReselectionRequested);
        ModalAnswer::Scope answers;
        ModalAnswer::Message question;
        // The message box fills question when it opens and is then answered No, so the label must
        // survive.
        answers.readMessage(&question, QMessageBox::No);
        m_library->coordinator->deleteList(item(QStringLiteral("Tagged")));
        QCOMPARE(question.title, QStringLiteral("Delete list/label"));
        QVERIFY(item(QStringLiteral("Tagged")).isValid());
        QCOMPARE(reselect.size(), 0);

        // Reuses question; its title and text are overwritten by the folder's own message.
        answers.readMessage(&question, QMessageBox::Yes);
        m_library->coordinator->deleteList(item(QStringLiteral("Shelf")));
        QCOMPARE(question.title, QStringLiteral("Delete folder"));
        QCOMPARE(question.text,
                 QStringLiteral("Delete the folder \"Shelf\" and everything in it? Its folders and "
                                "lists are deleted; your comic files are not."));
        QVERIFY(!item(QStringLiteral("Shelf")).isValid());
        QCOMPARE(reselect.size(), 1);

        // A special list is neither deleted nor renamed: no box at all.
        answers.readMessage(&question, QMessageBox::Yes);
        m_library->current = item(QStringLiteral("Favorites"));
        // Guards the checks below: with an invalid current there would be nothing to act on, and
        // the absence of a box would prove nothing.
        QVERIFY(m_library->current.isValid());
        m_library->coordinator->deleteCurrentList();
        m_library->coordinator->renameCurrentList();
        // The one Yes is still waiting after both calls, so neither deleteCurrentList nor
        // renameCurrentList opened a message box.
        QCOMPARE(answers.pending(), qsizetype(1));
        ModalAnswer::clear();
    }

    // Runs the same move twice, first while another connection locks the library and then without
    // the lock, so the lock alone explains the refusal.
    void refusedMove()
    {
        ModalAnswer::Scope answers;
        answers.when<MoveToFolderDialog>(std::function<void(MoveToFolderDialog *)>([](MoveToFolderDialog *dialog) {
            auto *tree = dialog->findChild<QTreeWidget *>();
            const QList<QTreeWidgetItem *> shelf = tree->findItems(QStringLiteral("Shelf"), Qt::MatchRecursive);
            QCOMPARE(shelf.size(), 1);
            tree->setCurrentItem(shelf.first());
            dialog->accept();
        }));
        ModalAnswer::Message error;
        // Both answers are queued up front, since the folder dialog and the error box open one
        // after the other within the same moveToFolder call.
        answers.readMessage(&error);
        // The move is allowed, but the library refuses to store it.
        DatabaseBusyTimeout::setForTesting(50);
        const QString lockName = QStringLiteral("outside-lock");
        {
            // A second connection with its own name, so it counts for SQLite as a separate user of
            // the file. The block ends the life of lock and begin before removeDatabase, which Qt
            // requires for a connection to be free of use.
            QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
            lock.setDatabaseName(libraryDbFilePath(m_library->path));
            QVERIFY(lock.open());
            QSqlQuery begin(lock);
            // An exclusive transaction keeps every other connection from writing until the
            // rollback below.
            QVERIFY(begin.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            m_library->coordinator->moveToFolder(item(QStringLiteral("Top")));
            QVERIFY(begin.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(lockName);
        // The setting is static and so not part of m_library; it would outlast this test if it
        // were not set back here.
        DatabaseBusyTimeout::setForTesting(-1);
        QVERIFY(answers.allGiven());
        QCOMPARE(error.title, QStringLiteral("Move to folder"));
        QCOMPARE(error.text, QStringLiteral("\"Top\" could not be moved."));
        QCOMPARE(error.icon, QMessageBox::Critical);
        // The model must agree with the database: after the refusal Top still stands at the top
        // level.
        QVERIFY(!item(QStringLiteral("Top")).parent().isValid());

        // Unlocked, the same move goes through.
        answers.when<MoveToFolderDialog>(std::function<void(MoveToFolderDialog *)>([](MoveToFolderDialog *dialog) {
            auto *tree = dialog->findChild<QTreeWidget *>();
            tree->setCurrentItem(tree->findItems(QStringLiteral("Shelf"), Qt::MatchRecursive).first());
            dialog->accept();
        }));
        m_library->coordinator->moveToFolder(item(QStringLiteral("Top")));
        // Both sides are looked up after the move, because indexes taken before it may no longer
        // be valid.
        QCOMPARE(item(QStringLiteral("Top")).parent(), QModelIndex(item(QStringLiteral("Shelf"))));
    }
};

QTEST_MAIN(TestReadingListCoordinator)
#include "tst_readinglistcoordinator.moc"
