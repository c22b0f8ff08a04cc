// The comic coordinator's entries into the missing-issue editor and the
// matching of missing comics to library comics: which rows can be matched,
// the question naming the other lists, what Apply writes, what a changed
// source or a failing write leaves, and the refresh bracket closed once on
// every path. Libraries made by the test, the real comic model, the real
// match and list-matcher dialogs answered from inside their loops.

#include "coordinatorharness.h"

#include "cbl/cblfindcomicpage.h"
#include "cbl/cblimportdialog.h"
#include "cbl/cblmatchcomicdialog.h"
#include "support/modalanswer.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace ComicManagementTest;

namespace {

// Folder "F": the comics a.cbz (#1) and b.cbz (#2), the placeholder "P" (#3,
// with a cover file under the key "pk"). Reading list "L1": b, P and the
// deleted comic d.cbz (#4, its comic row gone); "L2": P; label "Tags": P.
struct Library
{
    DBHelperTest::Library db;
    quint64 f = 0;
    quint64 a = 0;
    quint64 b = 0;
    quint64 d = 0;
    // The id of the comic_info row, not of the comic row a. List and label entries refer to comics
    // by this id, and the match dialog's choice carries it too, so tests compare against aInfo and
    // use a only for the file and its cover.
    quint64 aInfo = 0;
    quint64 dInfo = 0;
    quint64 p = 0;
    quint64 l1 = 0;
    quint64 l2 = 0;
    quint64 tags = 0;

    // Writes the whole fixture before a Harness exists. Tests declare the Library first and the
    // Harness after it, so the harness is destroyed while the database it was built on is still
    // there.
    Library()
    {
        // Folder 1 is the library's root; trackingTheRootFolder shows that same id and expects the
        // directory name in the title.
        f = db.addFolder(1, QStringLiteral("F"));
        a = db.addComic(f, QStringLiteral("a.cbz"), 1, QStringLiteral("1"), QStringLiteral("Saga"));
        b = db.addComic(f, QStringLiteral("b.cbz"), 2, QStringLiteral("2"), QStringLiteral("Saga"));
        // d starts as an ordinary comic so that it gets a comic_info row and a list entry; only
        // further down is its comic row taken away.
        d = db.addComic(f, QStringLiteral("d.cbz"), 4, QStringLiteral("4"), QStringLiteral("Saga"));
        aInfo = db.comicInfoIdOf(a);
        // Must be read before the DELETE below: comic.comicInfoId is the link from a comic to its
        // comic_info row, and it goes with the comic row.
        dInfo = db.comicInfoIdOf(d);
        p = db.addPlaceholder(QStringLiteral("P"), QStringLiteral("pk"), QStringLiteral("3"));
        // Adds the folder_placeholder row that puts P into F. Matching P to a, which is in F as
        // well, has to remove that row, and failingWriteRollsBack checks that it survives a
        // refused write.
        db.placeInFolder(p, f);
        l1 = db.addReadingList(QStringLiteral("L1"));
        l2 = db.addReadingList(QStringLiteral("L2"), {}, 1);
        tags = DBHelper::insertLabel(QStringLiteral("Tags"), Tessary::red, db.db());
        // L1 gets one row of each kind: an available comic, a placeholder and a comic about to be
        // deleted. canMatch and severalEntriesOpenTheListMatcher rely on this mix.
        DBHelper::addEntries(readingListEntryTable, l1, { ComicId(b), PlaceholderId(p), ComicId(d) }, db.db());
        DBHelper::addEntries(readingListEntryTable, l2, { PlaceholderId(p) }, db.db());
        DBHelper::addEntries(labelEntryTable, tags, { PlaceholderId(p) }, db.db());
        // The file of d left the library; the list keeps its last known name.
        db.exec(QStringLiteral("UPDATE reading_list_entry SET last_known_name = 'd.cbz', last_known_path = '/F/d.cbz' "
                               "WHERE comic_info_id = %1")
                        .arg(dInfo));
        // Removes the comic row alone. The comic_info row of d stays, so the entry in L1 still
        // names something and deletedComicMatched can give it a read mark and a rating to hand
        // over.
        db.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(d));
        // Ends the direct writes. A test that changes the database later puts its statements
        // between reopen() and another release().
        db.release();
        // section() with 0 and -2 cuts off the last path part, so "x/covers/pk" would give
        // "x/covers". The folder has to exist first because QImage::save creates no directories.
        QDir().mkpath(placeholderCoverPath(db.dataFolder(), QStringLiteral("pk")).section(QLatin1Char('/'), 0, -2));
        QImage cover(40, 60, QImage::Format_RGB32);
        cover.fill(Qt::darkCyan);
        cover.save(placeholderCoverPath(db.dataFolder(), QStringLiteral("pk")));
    }

    // Takes a comic id and goes through the comic row to the hash that names the cover file. It
    // works for a and b; for d the join finds no row.
    QString comicCover(quint64 comicId)
    {
        const QString hash = valueOf(db,
                                     QStringLiteral("SELECT ci.hash FROM comic_info ci JOIN comic c ON "
                                                    "c.comicInfoId = ci.id WHERE c.id = %1")
                                             .arg(comicId))
                                     .toString();
        return coverPathForComicHash(db.dataFolder(), hash);
    }
    QString placeholderCover() const { return placeholderCoverPath(db.dataFolder(), QStringLiteral("pk")); }
    // Reads a single value as a number, so it serves for a plain column too, as
    // deletedComicMatched does with read.
    int count(const QString &statement) { return valueOf(db, statement).toInt(); }
    int placeholders() { return count(QStringLiteral("SELECT COUNT(*) FROM placeholder")); }
    // The entries of a list naming the comic_info row.
    int entriesNaming(quint64 listId, quint64 comicInfoId)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM reading_list_entry WHERE reading_list_id = %1 AND "
                                    "comic_info_id = %2")
                             .arg(listId)
                             .arg(comicInfoId));
    }
};

// Records how the coordinator opens and closes its refresh. A spy counts from its construction on,
// so a Bracket is made after the source is shown and right before the action under test.
struct Bracket
{
    explicit Bracket(ComicManagementCoordinator *coordinator)
        : started(coordinator, &ComicManagementCoordinator::currentSourceRefreshStarted)
        , accepted(coordinator, &ComicManagementCoordinator::currentSourceRefreshAccepted)
        , cancelled(coordinator, &ComicManagementCoordinator::currentSourceRefreshCancelled)
    {
    }
    // Order is started, accepted, cancelled: { 1, 1, 0 } is a completed write, { 1, 0, 1 } an
    // attempt given up or failed, { 0, 0, 0 } one that never began. The casts are needed because
    // count() can be wider than int, and braces refuse a narrowing conversion.
    QList<int> counts() const { return { int(started.count()), int(accepted.count()), int(cancelled.count()) }; }
    QSignalSpy started;
    QSignalSpy accepted;
    QSignalSpy cancelled;
};

// The next match dialog picks the library comic of that comic_info row; the
// step, when given, runs first (the user doing something meanwhile).
ModalAnswer::SeenPtr pickComic(ModalAnswer::Scope &answers, quint64 comicInfoId, std::function<void()> meanwhile = {})
{
    // Only registers the answer; it runs later, inside the dialog's own loop during
    // matchSelectedToLibraryComic(). The id and the step are therefore captured by value, since
    // the parameters are gone by then.
    return answers.when<CblMatchComicDialog>(
            std::function<void(CblMatchComicDialog *)>([comicInfoId, meanwhile](CblMatchComicDialog *dialog) {
                // Runs before the choice is sent, so whatever it changes is already in place when
                // the coordinator gets the chosen comic.
                if (meanwhile)
                    meanwhile();
                // The id is a comic_info id, as in the list entries. The other fields keep their
                // defaults.
                CblLibraryComic comic;
                comic.id = comicInfoId;
                comic.hasFile = true;
                // Sends the page's own signal instead of typing a search and clicking a result, so
                // the test depends on the coordinator and the dialog, not on the search.
                emit dialog->findChild<CblFindComicPage *>()->comicChosen(comic, false);
            }));
}

} // namespace

class TestComicMatching : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also when a check failed, so
    // an answer nobody used does not wait for the dialogs of the next test.
    void cleanup() { ModalAnswer::clear(); }

    void trackingAFolder();
    void trackingTheRootFolder();
    void trackingAReadingList();
    void unknownSourcesShowNothing();

    void canMatch_data();
    void canMatch();

    void questionNamesTheOtherLists();
    void cancelInTheQuestionChangesNothing();
    void applyGivesTheComicTheEntries();
    void deletedComicMatched();
    void changedSourceCancels();
    void closedMatchDialogCancels();
    void failingWriteRollsBack();
    void severalEntriesOpenTheListMatcher();
    void nothingWhileComicActionsAreDisabled();
};

void TestComicMatching::trackingAFolder()
{
    Library library;
    Harness harness(library.db);
    harness.showFolder(library.f);
    Bracket bracket(harness.coordinator());
    // Returns with the editor still open, unlike the match dialogs, which is why the test can
    // drive its fields directly and needs no ModalAnswer.
    harness.coordinator()->trackMissingIssues(library.f);
    PropertiesDialog *dialog = harness.properties();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isTracking());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Track missing issues in \"F\""));
    QCOMPARE(dialog->databasePath(), library.db.dataFolder());
    QCOMPARE(dialog->libraryPath(), library.db.path());
    // Comics 1 and 2 and the placeholder 3 are there; the deleted comic is not.
    auto *issues = dialog->findChild<QLineEdit *>(QStringLiteral("issueListEdit"));
    QCOMPARE(issues->text(), QString());
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("seriesEdit"))->text(), QStringLiteral("Saga"));
    // The bracket opens together with the editor and stays open while the user edits; saving or
    // closing ends it.
    QCOMPARE(bracket.counts(), (QList<int> { 1, 0, 0 }));

    // The range covers 3, 4 and 5, but P already holds 3. Two placeholders are added to the one in
    // the fixture, which makes the 3 counted at the end.
    issues->setText(QStringLiteral("3-5"));
    dialog->findChild<QPushButton *>(QStringLiteral("saveButton"))->click();
    QVERIFY(!dialog->isVisible());
    // Placeholders 4 and 5 created: the bracket closes once, accepted.
    QCOMPARE(bracket.counts(), (QList<int> { 1, 1, 0 }));
    QCOMPARE(library.placeholders(), 3);
}

void TestComicMatching::trackingTheRootFolder()
{
    Library library;
    Harness harness(library.db);
    harness.showFolder(1);
    harness.coordinator()->trackMissingIssues(1);
    QVERIFY(harness.properties()->isVisible());
    // The root has no name of its own to show, so the title takes the last part of the library
    // path.
    QCOMPARE(harness.properties()->windowTitle(),
             QStringLiteral("Track missing issues in \"%1\"").arg(QDir(library.db.path()).dirName()));
    harness.properties()->close();
}

void TestComicMatching::trackingAReadingList()
{
    Library library;
    Harness harness(library.db);
    harness.showReadingList(library.l2);
    Bracket bracket(harness.coordinator());
    harness.coordinator()->trackMissingIssuesInReadingList(library.l2);
    PropertiesDialog *dialog = harness.properties();
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Track missing issues in \"L2\""));
    QCOMPARE(bracket.counts(), (QList<int> { 1, 0, 0 }));
    // Closing without saving is the other way to end the bracket: cancelled once and never
    // accepted.
    dialog->findChild<QPushButton *>(QStringLiteral("closeButton"))->click();
    QCOMPARE(bracket.counts(), (QList<int> { 1, 0, 1 }));
}

void TestComicMatching::unknownSourcesShowNothing()
{
    Library library;
    Harness harness(library.db);
    Bracket bracket(harness.coordinator());
    // 9999 is neither a folder nor a list here. The lookup has to fail before the bracket opens,
    // otherwise started would be counted with nothing left to close it.
    harness.coordinator()->trackMissingIssues(9999);
    harness.coordinator()->trackMissingIssuesInReadingList(9999);
    QVERIFY(!harness.properties()->isVisible());
    QVERIFY(!harness.properties()->isTracking());
    QCOMPARE(bracket.counts(), (QList<int> { 0, 0, 0 }));
}

void TestComicMatching::canMatch_data()
{
    QTest::addColumn<QString>("source"); // "F" or "L1"
    QTest::addColumn<QStringList>("rows"); // file names, or a placeholder's title
    QTest::addColumn<bool>("expected");
    // In a folder the comic has its file and needs no match; the placeholder in the next row does.
    QTest::newRow("one available comic") << "F" << QStringList { "a.cbz" } << false;
    QTest::newRow("a placeholder of a folder") << "F" << QStringList { "P" } << true;
    QTest::newRow("a placeholder of a list") << "L1" << QStringList { "P" } << true;
    QTest::newRow("a deleted comic of a list") << "L1" << QStringList { "d.cbz" } << true;
    QTest::newRow("a comic of a list alone") << "L1" << QStringList { "b.cbz" } << false;
    // With several rows of a list, an available comic may be among them, although b.cbz alone is
    // refused in the row above. The list matcher handles such a selection as a whole.
    QTest::newRow("several rows of a list, a comic among them")
            << "L1" << QStringList { "b.cbz", "P", "d.cbz" } << true;
    // Several rows go to the list matcher, which needs a reading list, so a similar mix is refused
    // in a folder even though P alone would be accepted there.
    QTest::newRow("several rows outside a list") << "F" << QStringList { "a.cbz", "P" } << false;
    QTest::newRow("nothing selected") << "F" << QStringList() << false;
}

void TestComicMatching::canMatch()
{
    QFETCH(QString, source);
    QFETCH(QStringList, rows);
    QFETCH(bool, expected);
    Library library;
    Harness harness(library.db);
    if (source == QStringLiteral("F"))
        harness.showFolder(library.f);
    else
        harness.showReadingList(library.l1);
    QList<int> selected;
    for (const QString &name : rows) {
        const int row = harness.rowOf(name);
        // rowOf gives -1 for a name it does not find. Stopping here names the missing row instead
        // of selecting a wrong one.
        QVERIFY2(row >= 0, qPrintable(name));
        selected.append(row);
    }
    harness.select(selected);
    QCOMPARE(harness.coordinator()->canMatchSelectedToLibraryComic(), expected);
}

void TestComicMatching::questionNamesTheOtherLists()
{
    // From L1 the row's own list gains nothing new: L2 and the label remain.
    // From the folder nothing is left out.
    for (const bool fromList : { true, false }) {
        // Each pass builds its own library and harness, so the second starts from the same
        // untouched entries as the first.
        Library library;
        Harness harness(library.db);
        if (fromList)
            harness.showReadingList(library.l1);
        else
            harness.showFolder(library.f);
        harness.select({ harness.rowOf(QStringLiteral("P")) });
        ModalAnswer::Scope answers;
        const auto match = pickComic(answers, library.aInfo);
        // Cancel is pressed because only the wording matters here;
        // cancelInTheQuestionChangesNothing checks what it leaves behind.
        const auto question = answers.answerMessage(QStringLiteral("Cancel"));
        // Returns only after both dialogs have been answered, so the recorded title, text and
        // buttons can be read right after it.
        harness.coordinator()->matchSelectedToLibraryComic();
        QVERIFY(match->seen);
        QVERIFY(question->seen);
        QCOMPARE(question->title, QStringLiteral("Match to library comic"));
        QCOMPARE(question->text,
                 fromList ? QStringLiteral("This also gives the comic to entries in 2 other list(s): "
                                           "L2, Tags")
                          : QStringLiteral("This also gives the comic to entries in 3 other list(s): "
                                           "L1, L2, Tags"));
        // Enter would apply the match, though the test itself presses Cancel. The two buttons are
        // those two.
        QCOMPARE(question->defaultButton, QStringLiteral("Apply"));
        QCOMPARE(question->buttons.size(), 2);
    }
}

void TestComicMatching::cancelInTheQuestionChangesNothing()
{
    Library library;
    Harness harness(library.db);
    harness.showReadingList(library.l2);
    harness.select({ harness.rowOf(QStringLiteral("P")) });
    Bracket bracket(harness.coordinator());
    ModalAnswer::Scope answers;
    pickComic(answers, library.aInfo);
    const auto question = answers.answerMessage(QStringLiteral("Cancel"));
    harness.coordinator()->matchSelectedToLibraryComic();
    QVERIFY(question->seen);
    // The bracket was already open when the question appeared, so Cancel has to close it as
    // cancelled.
    QCOMPARE(bracket.counts(), (QList<int> { 1, 0, 1 }));
    QCOMPARE(library.placeholders(), 1);
    QCOMPARE(library.entriesNaming(library.l2, library.aInfo), 0);
    QVERIFY(QFile::exists(library.placeholderCover()));
    // The placeholder's cover is copied to the comic only after Apply; a file here would mean that
    // the work began before the answer.
    QVERIFY(!QFile::exists(library.comicCover(library.a)));
}

void TestComicMatching::applyGivesTheComicTheEntries()
{
    Library library;
    Harness harness(library.db);
    harness.showReadingList(library.l1);
    harness.select({ harness.rowOf(QStringLiteral("P")) });
    Bracket bracket(harness.coordinator());
    const quint64 aInfo = library.aInfo;
    ModalAnswer::Scope answers;
    pickComic(answers, aInfo);
    const auto question = answers.answerMessage(QStringLiteral("Apply"));
    harness.coordinator()->matchSelectedToLibraryComic();
    QVERIFY(question->seen);
    QCOMPARE(bracket.counts(), (QList<int> { 1, 1, 0 }));
    // The selected row was in L1 only, yet P's entries in L2 and in the label change too. One
    // match replaces the placeholder everywhere, which is what the question announced.
    QCOMPARE(library.entriesNaming(library.l1, aInfo), 1);
    QCOMPARE(library.entriesNaming(library.l2, aInfo), 1);
    QCOMPARE(library.count(QStringLiteral("SELECT COUNT(*) FROM label_entry WHERE comic_info_id = %1").arg(aInfo)), 1);
    // a is in F, so the placeholder left F and, held nowhere else, is gone
    // with its cover; a had no cover and took the placeholder's.
    QCOMPARE(library.placeholders(), 0);
    QVERIFY(!QFile::exists(library.placeholderCover()));
    QVERIFY(QFile::exists(library.comicCover(library.a)));
    // Shows the list again so that the rows come from the database after the write: a.cbz is now
    // listed and P is not.
    harness.showReadingList(library.l1);
    QCOMPARE(harness.rowOf(QStringLiteral("P")), -1);
    QVERIFY(harness.rowOf(QStringLiteral("a.cbz")) >= 0);
}

void TestComicMatching::deletedComicMatched()
{
    Library library;
    Harness harness(library.db);
    library.db.reopen();
    // Gives the deleted comic reading data of its own, so that the test can see it pass to a when
    // the entry is matched.
    library.db.exec(QStringLiteral("UPDATE comic_info SET read = 1, rating = 5 WHERE id = %1").arg(library.dInfo));
    library.db.release();
    harness.showReadingList(library.l1);
    harness.select({ harness.rowOf(QStringLiteral("d.cbz")) });
    QVERIFY(harness.coordinator()->canMatchSelectedToLibraryComic());
    Bracket bracket(harness.coordinator());
    const quint64 aInfo = library.aInfo;
    ModalAnswer::Scope answers;
    // Presses Apply on any message that comes up. An unexpected question would then be recorded
    // and fail the isEmpty() check below rather than leave the test stuck in its loop.
    answers.answerEveryMessage(QMessageBox::Apply);
    const auto match = pickComic(answers, aInfo);
    // Only L1 names d: no question.
    harness.coordinator()->matchSelectedToLibraryComic();
    QVERIFY(match->seen);
    QVERIFY(answers.messages().isEmpty());
    QCOMPARE(bracket.counts(), (QList<int> { 1, 1, 0 }));
    QCOMPARE(library.entriesNaming(library.l1, aInfo), 1);
    // With its comic row gone and its one list entry moved to a, the comic_info row of d has
    // nothing left to refer to it and is removed; its read mark lives on in a.
    QCOMPARE(library.count(QStringLiteral("SELECT COUNT(*) FROM comic_info WHERE id = %1").arg(library.dInfo)), 0);
    QCOMPARE(library.count(QStringLiteral("SELECT read FROM comic_info WHERE id = %1").arg(aInfo)), 1);
}

void TestComicMatching::changedSourceCancels()
{
    Library library;
    Harness harness(library.db);
    harness.showReadingList(library.l2);
    harness.select({ harness.rowOf(QStringLiteral("P")) });
    Bracket bracket(harness.coordinator());
    ModalAnswer::Scope answers;
    answers.answerEveryMessage(QMessageBox::Apply);
    // Switches from L2 to F while the match dialog is open. The selection belonged to L2, so the
    // choice must be dropped.
    const auto match = pickComic(answers, library.aInfo, [&] { harness.showFolder(library.f); });
    harness.coordinator()->matchSelectedToLibraryComic();
    QVERIFY(match->seen);
    // P also stands in L1 and in Tags, so a match that went on would have asked. No message shows
    // that it stopped before the question.
    QVERIFY(answers.messages().isEmpty());
    QCOMPARE(bracket.counts(), (QList<int> { 1, 0, 1 }));
    QCOMPARE(library.placeholders(), 1);
    QCOMPARE(library.entriesNaming(library.l2, library.aInfo), 0);
}

void TestComicMatching::closedMatchDialogCancels()
{
    Library library;
    Harness harness(library.db);
    harness.showFolder(library.f);
    harness.select({ harness.rowOf(QStringLiteral("P")) });
    Bracket bracket(harness.coordinator());
    ModalAnswer::Scope answers;
    // Rejects the dialog without choosing anything. The bracket opened before the dialog did and
    // still has to be closed.
    const auto match = answers.when<CblMatchComicDialog>(
            std::function<void(CblMatchComicDialog *)>([](CblMatchComicDialog *dialog) { dialog->reject(); }));
    harness.coordinator()->matchSelectedToLibraryComic();
    QVERIFY(match->seen);
    QCOMPARE(bracket.counts(), (QList<int> { 1, 0, 1 }));
    QCOMPARE(library.placeholders(), 1);
}

void TestComicMatching::failingWriteRollsBack()
{
    Library library;
    // The trigger comes after the fixture because the Library constructor itself updates
    // reading_list_entry, and the trigger would refuse that as well.
    library.db.reopen();
    // Fails after the placeholder's cover was copied to the comic.
    library.db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON reading_list_entry BEGIN SELECT "
                                   "RAISE(ABORT, 'refused'); END"));
    library.db.release();
    Harness harness(library.db);
    harness.showReadingList(library.l1);
    harness.select({ harness.rowOf(QStringLiteral("P")) });
    Bracket bracket(harness.coordinator());
    const quint64 aInfo = library.aInfo;
    QList<int> countsAtTheWarning;
    ModalAnswer::Scope answers;
    pickComic(answers, aInfo);
    // The question and the later warning are both message boxes, so their answers are registered
    // in the order in which the boxes appear.
    answers.answerMessage(QStringLiteral("Apply"));
    const auto warning = answers.when<QMessageBox>(
            std::function<void(QMessageBox *, ModalAnswer::Seen &)>([&](QMessageBox *box, ModalAnswer::Seen &seen) {
                // Taken while the warning is still open. The counts read after the call could not
                // tell whether the bracket closed before or after it.
                countsAtTheWarning = bracket.counts();
                ModalAnswer::Detail::pressStandard(box, QMessageBox::Ok, seen);
            }));
    harness.coordinator()->matchSelectedToLibraryComic();
    QVERIFY(warning->seen);
    QCOMPARE(warning->title, QStringLiteral("Match to library comic"));
    QCOMPARE(warning->text, QStringLiteral("The comic could not be matched. Nothing was changed."));
    QCOMPARE(warning->icon, QMessageBox::Warning);
    // The bracket is closed before the warning shows.
    QCOMPARE(countsAtTheWarning, (QList<int> { 1, 0, 1 }));
    QCOMPARE(bracket.counts(), (QList<int> { 1, 0, 1 }));
    // RAISE(ABORT) undoes only the refused statement and leaves an SQLite transaction open. That
    // the placeholder, its folder row and the entries are all unchanged shows that the rest was
    // rolled back too.
    QCOMPARE(library.placeholders(), 1);
    QCOMPARE(library.entriesNaming(library.l1, aInfo), 0);
    QCOMPARE(library.count(QStringLiteral("SELECT COUNT(*) FROM folder_placeholder")), 1);
    // The copied cover went with the rollback; the placeholder keeps its own.
    QVERIFY(!QFile::exists(library.comicCover(library.a)));
    QVERIFY(QFile::exists(library.placeholderCover()));
}

void TestComicMatching::severalEntriesOpenTheListMatcher()
{
    Library library;
    Harness harness(library.db);
    harness.showReadingList(library.l1);
    // A one-row model provides the index that the harness reports as the current list, with the
    // name expected in the title of the matcher.
    QStandardItemModel lists;
    lists.appendRow(new QStandardItem(QStringLiteral("L1")));
    harness.currentList = lists.index(0, 0);
    // All three entries of L1. More than one selected row leads to the list matcher, not to the
    // dialog for a single comic.
    harness.select({ harness.rowOf(QStringLiteral("b.cbz")), harness.rowOf(QStringLiteral("P")),
                     harness.rowOf(QStringLiteral("d.cbz")) });
    Bracket bracket(harness.coordinator());
    QList<int> countsInside;
    ModalAnswer::Scope answers;
    const auto matcher
            = answers.when<CblImportDialog>(std::function<void(CblImportDialog *)>([&](CblImportDialog *dialog) {
                  // Read inside the dialog's loop: the bracket is open and not yet closed.
                  // Rejecting the dialog then cancels it.
                  countsInside = bracket.counts();
                  dialog->reject();
              }));
    harness.coordinator()->matchSelectedToLibraryComic();
    QVERIFY(matcher->seen);
    QCOMPARE(matcher->title, QStringLiteral("Match to library comics — L1"));
    QCOMPARE(countsInside, (QList<int> { 1, 0, 0 }));
    QCOMPARE(bracket.counts(), (QList<int> { 1, 0, 1 }));
}

void TestComicMatching::nothingWhileComicActionsAreDisabled()
{
    Library library;
    Harness harness(library.db);
    harness.showFolder(library.f);
    harness.select({ harness.rowOf(QStringLiteral("P")) });
    // P alone in F could be matched, as canMatch shows, so the disabled actions are the only thing
    // that stops the call. It must return before the bracket opens.
    harness.actionsEnabled = false;
    Bracket bracket(harness.coordinator());
    harness.coordinator()->matchSelectedToLibraryComic();
    QCOMPARE(bracket.counts(), (QList<int> { 0, 0, 0 }));
}

// Starts the tests under a QApplication, which the dialogs need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestComicMatching)
#include "tst_comicmatching.moc"
