// Matching the entries of an existing reading list again, on a fixture
// library with a reading list and a label that share a deleted comic: no
// change, a deleted comic given its comic in both lists after the question,
// "Make missing", "Use the original match", cancelling the question, and a
// failed transaction under an outside lock.

#include "cbl/cblentriesview.h"
#include "cbl/cblimportdialog.h"
#include "cblfixtures.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The search takes in the whole widget tree below root and returns the first button whose text is
// exactly the same. Callers use the result without checking it for null, so each text passed in
// must match the dialog's wording to the letter.
QPushButton *button(QWidget &root, const QString &text)
{
    for (QPushButton *candidate : root.findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// Answers the next message box with the given button and keeps its text.
class Answerer : public QObject
{
public:
    // The object has to exist before the click that opens the box, because that click does not
    // return until the box is closed. The timer then fires inside the box's own event loop. It
    // keeps repeating, so a second box in the same scope is answered too and adds a second text,
    // which the checks on texts would show.
    explicit Answerer(QMessageBox::StandardButton answer)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this, answer] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                // A closed box can stay among the top-level widgets for a while, so only a visible
                // one counts. Otherwise its text could be recorded twice.
                if (box && box->isVisible()) {
                    texts.append(box->text());
                    // A box without the wanted button is closed with OK instead. An unexpected
                    // message then ends up in texts and fails a comparison rather than blocking
                    // the test.
                    if (QAbstractButton *b = box->button(answer))
                        b->click();
                    else
                        box->button(QMessageBox::Ok)->click();
                }
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Triggers the item of the next context menu with this text.
void triggerMenuItem(CblEntriesView *view, const QString &text)
{
    // The timer is started before the signal is sent, since opening the menu may block until it
    // closes. The text is captured by value because the lambda runs later. If no popup is open
    // after 50 ms, or none of its actions has this text, nothing is triggered and the status check
    // that follows has to notice.
    QTimer::singleShot(50, [text] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions()) {
                if (action->text() == text)
                    action->trigger();
            }
            // Triggering an action from code does not close its menu, so this is what lets the
            // blocked call return.
            menu->close();
        }
    });
    // The signal stands in for a right click. The point does not choose the row: the tests select
    // a row first and expect that row to change, even when it is the third one.
    emit view->customContextMenuRequested(QPoint(5, 5));
}

} // namespace

// Each test starts from the library that init() builds, opens a dialog on m_entries, works it
// through its buttons and view, and then reads the database directly. The rows of the view follow
// m_entries: 0 is Saga, 1 is the deleted Lost, 2 is Batman.
class TestCblRematch : public QObject
{
    Q_OBJECT

private:
    // Assigning a new directory in init() destroys the one before it, files included, so no test
    // sees what an earlier one wrote.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_library;
    // m_lost and m_found have the same series and number, but only m_found has a file. That makes
    // it the natural replacement for the deleted comic.
    quint64 m_saga = 0, m_batman = 0, m_lost = 0, m_found = 0;
    quint64 m_list = 0, m_label = 0;
    QList<CblListEntry> m_entries;

    QStringList sql(const QString &statement) const { return MaintenanceFixtures::sql(m_library, statement); }
    // Gives one string per row, such as "r2:3:-" for reading list entry 2 linked to comic 3
    // without a placeholder. ifnull() is needed because joining NULL to a text gives NULL in SQL.
    // The comic_info and placeholder rows are included so that a leftover or removed row shows up
    // even when the entries look the same, and the sort makes two dumps comparable.
    QStringList dump() const
    {
        return sql("SELECT 'r' || id || ':' || ifnull(comic_info_id, '-') || ':' || ifnull(placeholder_id, '-') FROM "
                   "reading_list_entry UNION ALL SELECT 'l' || id || ':' || ifnull(comic_info_id, '-') || ':' || "
                   "ifnull(placeholder_id, '-') FROM label_entry UNION ALL SELECT 'ci' || id FROM comic_info UNION ALL "
                   "SELECT 'p' || id FROM placeholder ORDER BY 1");
    }
    static CblLibraryComic comic(quint64 id, const QString &series, const QString &number, bool hasFile)
    {
        CblLibraryComic c;
        c.id = id;
        c.series = series;
        c.number = number;
        c.hasFile = hasFile;
        c.path = hasFile ? QStringLiteral("/%1.cbz").arg(series) : QString();
        return c;
    }
    static CblBook book(const QString &series, const QString &number)
    {
        CblBook b;
        b.series = series;
        b.number = number;
        return b;
    }
    // Apply becoming enabled is taken as the end of loading. Statuses and detail panels may be
    // read only after this returns true; it returns false after 30 seconds.
    static bool waitForLoad(CblImportDialog &dialog)
    {
        QPushButton *apply = button(dialog, QStringLiteral("Apply"));
        return QTest::qWaitFor([apply] { return apply->isEnabled(); }, 30000);
    }

private slots:
    void init();
    void nothingTouched();
    void deletedComicGetsItsComicEverywhere();
    void makeMissingAndOriginalMatch();
    void failedTransactionKeepsChoices();
};

void TestCblRematch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_library = m_dir->filePath(QStringLiteral("library"));
    QVERIFY(CblFixtures::createLibrary(m_library,
                                       { CblFixtures::comic("saga", "Saga", "1", "2012"),
                                         CblFixtures::comic("batman", "Batman", "5", "2016"),
                                         CblFixtures::comic("lost", "Lost", "1", "", "", "", "", false),
                                         CblFixtures::comic("found", "Lost", "1", "2001") }));
    m_saga = CblFixtures::comicInfoId(m_library, "saga");
    m_batman = CblFixtures::comicInfoId(m_library, "batman");
    m_lost = CblFixtures::comicInfoId(m_library, "lost");
    m_found = CblFixtures::comicInfoId(m_library, "found");
    // RETURNING hands back the new id from the insert itself. If no row comes back, value(0) is an
    // empty string and the id becomes 0 instead of reading past the end of the list.
    m_list = sql("INSERT INTO reading_list (name) VALUES ('One') RETURNING id").value(0).toULongLong();
    m_label = sql("INSERT INTO label (name, color, ordering) VALUES ('Red', 'red', 0) RETURNING id")
                      .value(0)
                      .toULongLong();
    auto entry = [this](quint64 list, int ordering, quint64 comicInfo) {
        return sql(QStringLiteral(
                           "INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) VALUES (%1, "
                           "%2, %3) RETURNING id")
                           .arg(list)
                           .arg(ordering)
                           .arg(comicInfo))
                .value(0)
                .toULongLong();
    };
    const quint64 e0 = entry(m_list, 0, m_saga);
    const quint64 e1 = entry(m_list, 1, m_lost);
    const quint64 e2 = entry(m_list, 2, m_batman);
    // The label holds nothing but the deleted comic. It is therefore the one other list that a new
    // match for that comic also affects.
    QVERIFY(sql(QStringLiteral("INSERT INTO label_entry (label_id, ordering, comic_info_id) VALUES (%1, 0, %2)")
                        .arg(m_label)
                        .arg(m_lost))
                    .isEmpty());
    // The entries are written out by hand and must agree with the rows just inserted: same item
    // ids, same comic ids, same order. Only the second has no file, which marks its comic as
    // deleted.
    m_entries = {
        { { ListItemId::readingListEntry, e0 }, m_list, comic(m_saga, "Saga", "1", true), book("Saga", "1") },
        { { ListItemId::readingListEntry, e1 }, m_list, comic(m_lost, "Lost", "1", false), book("Lost", "1") },
        { { ListItemId::readingListEntry, e2 }, m_list, comic(m_batman, "Batman", "5", true), book("Batman", "5") },
    };
}

void TestCblRematch::nothingTouched()
{
    // The deleted comic's entry finds "found" only as a candidate (no
    // volume or year to agree on), so nothing is chosen for it.
    CblImportDialog dialog(QStringLiteral("One"), m_entries, m_library);
    QSignalSpy changed(&dialog, &CblImportDialog::listEntriesChanged);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Match to library comics — One"));
    QVERIFY(button(dialog, QStringLiteral("Skip"))->isHidden());
    QVERIFY(waitForLoad(dialog));
    auto *view = dialog.findChild<CblEntriesView *>();
    // Column 3 holds the status text that these tests use to follow an entry's state.
    QCOMPARE(view->model()->index(0, 3).data().toString(), QStringLiteral("Matched"));
    QCOMPARE(view->model()->index(1, 3).data().toString(), QStringLiteral("Ambiguous"));
    // Taken right before Apply, so the comparison at the end covers only what Apply does. No
    // Answerer is running here, so Apply has to finish without asking anything.
    const QStringList before = dump();
    button(dialog, QStringLiteral("Apply"))->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Accepting the dialog is not enough to report a change: with nothing chosen, the signal stays
    // silent.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(dump(), before);
}

void TestCblRematch::deletedComicGetsItsComicEverywhere()
{
    CblImportDialog dialog(QStringLiteral("One"), m_entries, m_library);
    QSignalSpy changed(&dialog, &CblImportDialog::listEntriesChanged);
    QVERIFY(waitForLoad(dialog));
    auto *view = dialog.findChild<CblEntriesView *>();
    // Choose "found" for the deleted comic's entry in its detail panel.
    view->expand(view->model()->index(1, 0));
    // The panel sits in a child row of the entry and may be created some time after expand(), so
    // the test waits for it before using the pointer.
    QTRY_VERIFY(view->indexWidget(view->model()->index(0, 0, view->model()->index(1, 0))));
    QWidget *detail = view->indexWidget(view->model()->index(0, 0, view->model()->index(1, 0)));
    // Searching inside the panel, not the whole dialog, keeps the click on this entry's candidate.
    button(*detail, QStringLiteral("Use this comic"))->click();
    QCOMPARE(view->model()->index(1, 3).data().toString(), QStringLiteral("Changed"));
    const QStringList before = dump();
    {
        // Cancel in the question writes nothing and keeps the dialog.
        Answerer cancel(QMessageBox::Cancel);
        button(dialog, QStringLiteral("Apply"))->click();
        // The deleted comic is in two lists, but the text counts one, Red: the list being matched
        // is not an "other" list.
        QCOMPARE(cancel.texts, QStringList { "This also gives comics to entries in 1 other list(s): Red" });
    }
    QCOMPARE(dump(), before);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(changed.size(), 0);
    {
        // The first Answerer is gone by now because its scope has ended. With both alive, two
        // timers would compete to answer the same box. The question appears again because
        // cancelling kept the choice.
        Answerer apply(QMessageBox::Apply);
        button(dialog, QStringLiteral("Apply"))->click();
        QCOMPARE(apply.texts.size(), 1);
    }
    QCOMPARE(changed.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(sql(QStringLiteral("SELECT comic_info_id FROM reading_list_entry WHERE id = %1")
                         .arg(m_entries.at(1).item.id)),
             QStringList { QString::number(m_found) });
    // The label has one entry, so the whole column can be compared. It now has the new comic
    // although only the reading list's entry was edited.
    QCOMPARE(sql("SELECT comic_info_id FROM label_entry"), QStringList { QString::number(m_found) });
    // With both entries moved to the other comic, the row of the deleted one is removed as well.
    QCOMPARE(sql(QStringLiteral("SELECT COUNT(*) FROM comic_info WHERE id = %1").arg(m_lost)), QStringList { "0" });
}

void TestCblRematch::makeMissingAndOriginalMatch()
{
    CblImportDialog dialog(QStringLiteral("One"), m_entries, m_library);
    QSignalSpy changed(&dialog, &CblImportDialog::listEntriesChanged);
    QVERIFY(waitForLoad(dialog));
    auto *view = dialog.findChild<CblEntriesView *>();
    // "Use the original match" after "Make missing" on Batman: no change.
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    triggerMenuItem(view, QStringLiteral("Make missing"));
    QCOMPARE(view->model()->index(2, 3).data().toString(), QStringLiteral("Changed"));
    triggerMenuItem(view, QStringLiteral("Use the original match"));
    QCOMPARE(view->model()->index(2, 3).data().toString(), QStringLiteral("Matched"));
    // "Make missing" on the already missing entry: nothing to do there.
    view->selectionModel()->clearSelection();
    // Select adds to the current selection, so it is cleared before each new row. Without that,
    // Batman would be made missing here too.
    view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    triggerMenuItem(view, QStringLiteral("Make missing"));
    // "Make missing" on Saga, which has a file: one change.
    view->selectionModel()->clearSelection();
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    triggerMenuItem(view, QStringLiteral("Make missing"));
    const QStringList labelBefore = sql("SELECT comic_info_id FROM label_entry");
    // Saga is not in the label, so no question is expected and no Answerer is set up.
    button(dialog, QStringLiteral("Apply"))->click();
    QCOMPARE(changed.size(), 1);
    // Saga gives "-:1", no comic but a placeholder, while the other two keep their comic and give
    // ":0". Lost staying linked shows that its "Make missing" did nothing. The brackets around IS
    // NOT NULL are needed because || binds more tightly in SQLite.
    QCOMPARE(sql(QStringLiteral("SELECT ifnull(comic_info_id, '-') || ':' || (placeholder_id IS NOT NULL) FROM "
                                "reading_list_entry WHERE reading_list_id = %1 ORDER BY ordering")
                         .arg(m_list)),
             (QStringList { "-:1", QString::number(m_lost) + ":0", QString::number(m_batman) + ":0" }));
    QCOMPARE(sql("SELECT comic_info_id FROM label_entry"), labelBefore);
}

void TestCblRematch::failedTransactionKeepsChoices()
{
    CblImportDialog dialog(QStringLiteral("One"), m_entries, m_library);
    QSignalSpy changed(&dialog, &CblImportDialog::listEntriesChanged);
    QVERIFY(waitForLoad(dialog));
    auto *view = dialog.findChild<CblEntriesView *>();
    view->selectionModel()->select(view->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    triggerMenuItem(view, QStringLiteral("Make missing"));
    const QStringList before = dump();
    // The covers folder is compared as well, since files are not undone by a database rollback.
    const QStringList coversBefore = QDir(libraryCoversFolderPath(m_library)).entryList(QDir::Files);
    const QString lockName = QStringLiteral("outside-lock");
    {
        // The lock needs a connection name of its own, apart from the default one. The block makes
        // the database and query objects go away before removeDatabase(), which expects that
        // nothing still uses the connection.
        QSqlDatabase lock = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), lockName);
        lock.setDatabaseName(libraryDbFilePath(m_library));
        QVERIFY(lock.open());
        QSqlQuery begin(lock);
        // While this transaction is open, no other connection can write to the library, so the
        // dialog's own transaction has to fail.
        QVERIFY(begin.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        Answerer ok(QMessageBox::Ok);
        button(dialog, QStringLiteral("Apply"))->click();
        QCOMPARE(ok.texts, QStringList { "The changes could not be applied. Nothing was changed." });
        // The lock must be released before dump() reads the library below and before the second
        // Apply. It wrote nothing itself, so rolling back leaves the data as it was.
        QVERIFY(begin.exec(QStringLiteral("ROLLBACK")));
    }
    QSqlDatabase::removeDatabase(lockName);
    QCOMPARE(changed.size(), 0);
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(dump(), before);
    QCOMPARE(QDir(libraryCoversFolderPath(m_library)).entryList(QDir::Files), coversBefore);
    // The choice is still there after the failure, so the user need not make it again.
    QCOMPARE(view->model()->index(2, 3).data().toString(), QStringLiteral("Changed"));
    // A second Apply runs the whole step again.
    button(dialog, QStringLiteral("Apply"))->click();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(sql(QStringLiteral("SELECT placeholder_id IS NOT NULL FROM reading_list_entry WHERE id = %1")
                         .arg(m_entries.at(2).item.id)),
             QStringList { "1" });
}

// Widgets need a QApplication, which this macro creates. The moc file is included below it because
// the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestCblRematch)
#include "tst_cblrematch.moc"
