// The comic coordinator's editing and marking: the selection kept across a
// dialog, read state (and the continue-reading banner's unread), type,
// rating, favourites, labels, numbering, metadata and the properties bracket,
// over a library the test makes and the real comic model.

#include "coordinatorharness.h"

#include "comic_management/selectioncontext.h"
#include "support/modalanswer.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ComicManagementTest;

namespace {

// Folder "F", in folder order: c1 (#1), c2 (#2), the one-page comic one.cbz
// (#4, read, opened), the placeholder "Gap" (#9), c3 (#30); folder "G": g1.
// Label "L": c1.
struct Library
{
    // The database and its folder on disk. It comes first because the constructor fills the ids
    // below from it.
    DBHelperTest::Library db;
    // Ids as the database handed them out; each is 0 until the constructor has made its row.
    quint64 f = 0;
    quint64 g = 0;
    quint64 c1 = 0;
    quint64 c2 = 0;
    quint64 c3 = 0;
    quint64 one = 0;
    quint64 g1 = 0;
    quint64 gap = 0;
    quint64 label = 0;

    // Rows first, files last. The folders must exist before the comics and the placeholder that go
    // into them, and comic c1 before the label entry that names it.
    Library()
    {
        f = db.addFolder(1, QStringLiteral("F"));
        g = db.addFolder(1, QStringLiteral("G"));
        c1 = db.addComic(f, QStringLiteral("c1.cbz"), 1, QStringLiteral("1"));
        c2 = db.addComic(f, QStringLiteral("c2.cbz"), 2, QStringLiteral("2"));
        c3 = db.addComic(f, QStringLiteral("c3.cbz"), 3, QStringLiteral("30"));
        one = db.addComic(f, QStringLiteral("one.cbz"), 4, QStringLiteral("4"), {}, 1);
        g1 = db.addComic(g, QStringLiteral("g1.cbz"), 5);
        gap = db.addPlaceholder(QStringLiteral("Gap"), {}, QStringLiteral("9"));
        db.placeInFolder(gap, f);
        // Gives one.cbz a state that can be undone: read, opened, with a time and a rating of 4.
        // The tests that reset these would prove nothing on a comic that was untouched.
        db.exec(QStringLiteral("UPDATE comic_info SET read = 1, hasBeenOpened = 1, currentPage = 1, "
                               "lastTimeOpened = 1000, rating = 4 WHERE id = %1")
                        .arg(db.comicInfoIdOf(one)));
        label = DBHelper::insertLabel(QStringLiteral("L"), Tessary::red, db.db());
        DBHelper::addEntries(labelEntryTable, label, { ComicId(c1) }, db.db());
        // The rows are complete, so the fixture lets go of its connection before the harness is
        // made. Tests that delete rows later put their statement between reopen() and another
        // release().
        db.release();
        // The properties dialog opens the files for their page counts.
        int seed = 0;
        for (const char *name : { "c1.cbz", "c2.cbz", "c3.cbz", "one.cbz", "g1.cbz" })
            LibraryFixtures::writeCbz(db.path() + QLatin1Char('/') + QLatin1String(name), 1, ++seed);
    }
};

} // namespace

// Every test starts with folder F shown and acts on the selection or on a comic taken from the
// model. The operations here are complete when the call returns, so the database is read straight
// afterwards and nothing waits for signals. Where a modal box comes up during a call, its answer
// has to be armed beforehand.
class TestComicManagementCoordinator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void selectionKeptAcrossADialog_data();
    void selectionKeptAcrossADialog();

    void readStateEmitsEvenForNothing_data();
    void readStateEmitsEvenForNothing();
    void bannerUnreadResetsAOnePageComic();
    void bannerUnreadOfAnUnknownLibraryReportsNothing();
    void markings_data();
    void markings();

    void numbering_data();
    void numbering();

    void propertiesOfOneComicWalkTheWholeView();
    void propertiesOfSeveralComicsEditThoseOnly();
    void propertiesBracketClosesOnce_data();
    void propertiesBracketClosesOnce();
    void propertiesNotShownWhenNothingCanBeEdited();

private:
    // Declared before the harness, which is built on its database, so that it is also destroyed
    // after it.
    std::unique_ptr<Library> m_library;
    std::unique_ptr<Harness> m_harness;
};

void TestComicManagementCoordinator::init()
{
    m_library = std::make_unique<Library>();
    m_harness = std::make_unique<Harness>(m_library->db);
    m_harness->showFolder(m_library->f);
    // Four comics and the placeholder. The rows run c1 0, c2 1, one.cbz 2, Gap 3 and c3 4, and
    // several expected values below follow from these positions.
    QCOMPARE(m_harness->comics().rowCount(), 5);
}

// Answers left over from a failed test go first, so that they do not meet a dialog of the next
// one. The harness goes before the library it works on.
void TestComicManagementCoordinator::cleanup()
{
    ModalAnswer::clear();
    m_harness.reset();
    m_library.reset();
}

// --- The selection kept across a dialog --------------------------------------

void TestComicManagementCoordinator::selectionKeptAcrossADialog_data()
{
    // Names what happens between taking the row ids and resolving them, as a dialog that stays
    // open for a while would allow.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept");
    QTest::newRow("nothing changed") << QString() << true;
    QTest::newRow("the same folder reloaded") << QStringLiteral("reload") << true;
    QTest::newRow("another folder") << QStringLiteral("folder") << false;
    QTest::newRow("Favorites") << QStringLiteral("favorites") << false;
    QTest::newRow("another library") << QStringLiteral("library") << false;
    // Only one of the two selected comics is gone, yet nothing is kept: the selection comes back
    // whole or not at all, so an action cannot run on part of what the user chose.
    QTest::newRow("a row gone") << QStringLiteral("row") << false;
}

void TestComicManagementCoordinator::selectionKeptAcrossADialog()
{
    QFETCH(QString, change);
    QFETCH(bool, kept);
    Harness &h = *m_harness;
    const int c3 = h.rowOf(QStringLiteral("c3.cbz"));
    const int c1 = h.rowOf(QStringLiteral("c1.cbz"));
    // Taken in selection order; resolved in row order.
    const QList<ComicRowId> rowIds = rowIdsOf(h.comics(), { h.comics().index(c3, 0), h.comics().index(c1, 0) });
    // Taken together with the row ids and before any change, so that resolveRowIds() can tell
    // whether the models still show what the ids were taken from.
    const SelectionContext context = SelectionContext::of(h.libraryPath, h.comics());
    DBHelperTest::Library other;
    if (change == QLatin1String("reload")) {
        h.showFolder(m_library->f);
    } else if (change == QLatin1String("folder")) {
        h.showFolder(m_library->g);
    } else if (change == QLatin1String("favorites")) {
        h.showFavorites();
    } else if (change == QLatin1String("library")) {
        // Only the folder model moves to the other library. The comic model still shows folder F
        // and libraryPath is untouched, so the switch has to be noticed from the folder model
        // alone.
        other.release();
        h.folders().setupModelData(other.dataFolder());
    } else if (change == QLatin1String("row")) {
        // The row is deleted past the model, on the fixture's own connection. reload() then makes
        // the model read what is left of the same folder.
        m_library->db.reopen();
        QVERIFY(m_library->db.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(m_library->c3)));
        m_library->db.release();
        h.comics().reload();
    }
    const QModelIndexList resolved = resolveRowIds(rowIds, context, h.comics(), h.folders());
    if (!kept) {
        QVERIFY(resolved.isEmpty());
        return;
    }
    QCOMPARE(resolved.size(), 2);
    // The ids were taken as c3 (row 4), then c1 (row 0); they come back as row 0, then row 4.
    QCOMPARE(resolved.at(0).row(), std::min(c1, c3));
    QCOMPARE(resolved.at(1).row(), std::max(c1, c3));
}

// --- Read state and marks -------------------------------------------------------

void TestComicManagementCoordinator::readStateEmitsEvenForNothing_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("selected");
    QTest::newRow("read, a comic") << true << QStringLiteral("c2.cbz");
    QTest::newRow("unread, a comic") << false << QStringLiteral("one.cbz");
    // With only a placeholder selected there is nothing to write, but the view update is still
    // expected.
    QTest::newRow("read, a placeholder only") << true << QStringLiteral("Gap");
    QTest::newRow("unread, a placeholder only") << false << QStringLiteral("Gap");
}

void TestComicManagementCoordinator::readStateEmitsEvenForNothing()
{
    QFETCH(bool, read);
    QFETCH(QString, selected);
    Harness &h = *m_harness;
    h.select({ h.rowOf(selected) });
    QSignalSpy update(h.coordinator(), &ComicManagementCoordinator::currentComicViewUpdateRequested);
    if (read)
        h.coordinator()->setSelectedComicsRead();
    else
        h.coordinator()->setSelectedComicsUnread();
    // Exactly one request for each call, whether or not a comic was changed.
    QCOMPARE(update.size(), 1);
    // For "Gap" this falls through to one.cbz, but the check that uses the id is skipped in that
    // case.
    const quint64 comicId = selected == QLatin1String("c2.cbz") ? m_library->c2 : m_library->one;
    if (selected != QLatin1String("Gap"))
        QCOMPARE(infoField(m_library->db, comicId, QStringLiteral("read")).toInt(), read ? 1 : 0);
    // A placeholder has no read state: the comics beside it stay as they were.
    QCOMPARE(infoField(m_library->db, m_library->one, QStringLiteral("read")).toInt(),
             selected == QLatin1String("one.cbz") ? 0 : 1);
}

void TestComicManagementCoordinator::bannerUnreadResetsAOnePageComic()
{
    Harness &h = *m_harness;
    const std::optional<ComicDB> comic = h.comics().getComic(h.comics().index(h.rowOf(QStringLiteral("one.cbz")), 0));
    QVERIFY(comic);
    QVERIFY(comic->info.read);
    QSignalSpy reload(h.coordinator(), &ComicManagementCoordinator::rootContinueReadingReloadRequested);
    // Takes the library's id and the comic itself, so nothing needs to be selected. The harness
    // knows the test's library as 1.
    h.coordinator()->setComicUnread(1, *comic);
    QCOMPARE(reload.size(), 1);
    // A one-page comic is at its last page; it must not be taken as read again.
    QCOMPARE(infoField(m_library->db, m_library->one, QStringLiteral("read")).toInt(), 0);
    // Library() set read 1, hasBeenOpened 1, currentPage 1 and lastTimeOpened 1000. The page stays
    // at 1, which is the first page as well as the last, so the other fields have to show that the
    // comic is unread.
    QCOMPARE(infoField(m_library->db, m_library->one, QStringLiteral("currentPage")).toInt(), 1);
    QCOMPARE(infoField(m_library->db, m_library->one, QStringLiteral("hasBeenOpened")).toInt(), 0);
    // The time is cleared to NULL and not set to 0.
    QVERIFY(infoField(m_library->db, m_library->one, QStringLiteral("lastTimeOpened")).isNull());
}

void TestComicManagementCoordinator::bannerUnreadOfAnUnknownLibraryReportsNothing()
{
    Harness &h = *m_harness;
    const std::optional<ComicDB> comic = h.comics().getComic(h.comics().index(h.rowOf(QStringLiteral("one.cbz")), 0));
    QVERIFY(comic);
    QSignalSpy reload(h.coordinator(), &ComicManagementCoordinator::rootContinueReadingReloadRequested);
    // The harness has no library 7. The call must neither ask for a reload nor fall back to the
    // library that is open, where one.cbz stays read.
    h.coordinator()->setComicUnread(7, *comic);
    QCOMPARE(reload.size(), 0);
    QCOMPARE(infoField(m_library->db, m_library->one, QStringLiteral("read")).toInt(), 1);
}

void TestComicManagementCoordinator::markings_data()
{
    QTest::addColumn<QString>("operation");
    // Run after the operation. Its single value is compared as text, so one column serves counts,
    // lists of names and stored numbers alike.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    // The two selected comics' column, in file name order.
    const auto ofSelected = [](const char *column) {
        // Joins the values of both comics into one string, c2.cbz first. group_concat() skips NULL
        // and gives NULL if nothing is left, which toString() turns into an empty string. A column
        // cleared in both comics is therefore expected as an empty string, and one set to 0 as
        // "0,0".
        return QStringLiteral("SELECT group_concat(v) FROM (SELECT CAST(ci.%1 AS INTEGER) AS v FROM comic_info ci JOIN "
                              "comic c ON "
                              "c.comicInfoId = ci.id WHERE c.fileName IN ('c2.cbz', 'one.cbz') ORDER BY c.fileName)")
                .arg(QLatin1String(column));
    };
    // 3 is how the WebComic type set in markings() is stored.
    QTest::newRow("type") << QStringLiteral("type") << ofSelected("type") << QStringLiteral("3,3");
    // A reset writes 0 and not NULL, which would give an empty string here. one.cbz starts from 4.
    QTest::newRow("reset rating") << QStringLiteral("rating") << ofSelected("rating") << QStringLiteral("0,0");
    QTest::newRow("favourites")
            << QStringLiteral("favorites")
            << QStringLiteral("SELECT group_concat(v) FROM (SELECT c.fileName AS v FROM comic_default_reading_list d "
                              "JOIN comic c ON c.id = d.comic_id WHERE d.default_reading_list_id = 1 ORDER BY "
                              "c.fileName)")
            << QStringLiteral("c2.cbz,one.cbz");
    // The placeholder goes into a label too.
    QTest::newRow("label") << QStringLiteral("label") << QStringLiteral("SELECT count(*) FROM label_entry")
                           << QStringLiteral("4");
    // Empty because the number becomes NULL in both comics, which had 2 and 4.
    QTest::newRow("delete metadata") << QStringLiteral("metadata") << ofSelected("number") << QString();
}

void TestComicManagementCoordinator::markings()
{
    QFETCH(QString, operation);
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    Harness &h = *m_harness;
    // Two comics and the placeholder, which none of these applies to.
    h.select({ h.rowOf(QStringLiteral("c2.cbz")), h.rowOf(QStringLiteral("one.cbz")), h.rowOf(QStringLiteral("Gap")) });
    ComicManagementCoordinator *c = h.coordinator();
    if (operation == QLatin1String("type"))
        c->setSelectedComicsType(Tessary::FileType::WebComic);
    else if (operation == QLatin1String("rating"))
        c->resetSelectedComicRatings();
    else if (operation == QLatin1String("favorites"))
        c->addSelectedComicsToFavorites();
    else if (operation == QLatin1String("label"))
        c->addSelectedComicsToLabel(m_library->label);
    else
        c->deleteMetadataFromSelectedComics();
    // The 4 expected for the label is c1, which was in it from the start, plus c2, one.cbz and the
    // placeholder.
    QCOMPARE(valueOf(m_library->db, statement).toString(), expected);
    // None of these operations adds a row to the view or takes one away, the placeholder's
    // included.
    QCOMPARE(h.comics().rowCount(), 5);
}

// --- Numbering ----------------------------------------------------------------------

void TestComicManagementCoordinator::numbering_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("answer"); // empty: no box expected
    QTest::addColumn<bool>("switchFolder");
    QTest::addColumn<QStringList>("numbers"); // c1, c2, c3
    // The numbers follow the selection and not the rows: c3 is row 4 but third in the selection,
    // so from 5 it gets 7 and not 9.
    QTest::newRow("three rows from 5") << QStringList { QStringLiteral("c1.cbz"), QStringLiteral("c2.cbz"),
                                                        QStringLiteral("c3.cbz") }
                                       << QStringLiteral("5") << false
                                       << QStringList { QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7") };
    // c3 is the last row: its row number plus one.
    QTest::newRow("one comic, no box") << QStringList { QStringLiteral("c3.cbz") } << QString() << false
                                       << QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5") };
    // The 40 is typed and accepted, but the view shows folder G by then, so the old numbers 1, 2
    // and 30 must stay.
    QTest::newRow("folder switched during the box")
            << QStringList { QStringLiteral("c1.cbz"), QStringLiteral("c2.cbz") } << QStringLiteral("40") << true
            << QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("30") };
}

void TestComicManagementCoordinator::numbering()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, answer);
    QFETCH(bool, switchFolder);
    QFETCH(QStringList, numbers);
    Harness &h = *m_harness;
    QList<int> rows;
    for (const QString &name : selected)
        rows.append(h.rowOf(name));
    h.select(rows);
    // The box should suggest the lowest selected row plus one: c1 is row 0, which makes 1.
    const int lowest = *std::min_element(rows.cbegin(), rows.cend());
    QSignalSpy assigned(h.coordinator(), &ComicManagementCoordinator::comicNumbersAssigned);
    // Stays null if no box is expected, and the checks of its contents are then skipped.
    ModalAnswer::SeenPtr box;
    if (!answer.isEmpty()) {
        // Runs while assignNumbers() is inside its dialog. The suggested number is read before it
        // is overwritten, and the folder is switched before the box is accepted, so that the
        // coordinator already finds the other folder when it goes on.
        box = ModalAnswer::when<QInputDialog>(
                [&h, answer, switchFolder, this](QInputDialog *input, ModalAnswer::Seen &seen) {
                    seen.title = input->windowTitle();
                    seen.label = input->labelText();
                    seen.inputText = QString::number(input->intValue());
                    if (switchFolder)
                        h.showFolder(m_library->g);
                    input->setIntValue(answer.toInt());
                    input->accept();
                });
    }
    h.coordinator()->assignNumbers();
    if (box) {
        QVERIFY(box->seen);
        QCOMPARE(box->title, QStringLiteral("Assign comics numbers"));
        QCOMPARE(box->label, QStringLiteral("Assign numbers starting at:"));
        QCOMPARE(box->inputText, QString::number(lowest + 1));
    }
    QStringList stored;
    // Read from the database by id, because after the switch the model no longer shows these
    // comics.
    for (const quint64 id : { m_library->c1, m_library->c2, m_library->c3 })
        stored.append(infoField(m_library->db, id, QStringLiteral("number")).toString());
    QCOMPARE(stored, numbers);
    // The signal tells that numbers were written, so it must not come when the switch stopped the
    // assignment.
    QCOMPARE(assigned.size(), switchFolder ? 0 : 1);
}

// --- Properties ------------------------------------------------------------------------

void TestComicManagementCoordinator::propertiesOfOneComicWalkTheWholeView()
{
    Harness &h = *m_harness;
    const int row = h.rowOf(QStringLiteral("c2.cbz"));
    // A single selected comic is only the starting point: the dialog gets all five rows, so that
    // the user can step through the view from there.
    h.select({ row });
    QSignalSpy started(h.coordinator(), &ComicManagementCoordinator::currentSourceRefreshStarted);
    h.coordinator()->showProperties();
    QCOMPARE(started.size(), 1);
    QVERIFY(h.properties()->isVisible());
    QVERIFY(h.properties()->isSequentialEditing());
    QCOMPARE(h.properties()->records().size(), h.comics().rowCount());
    // Compares, row by row, which kind of record is held. A list of the right length in which the
    // placeholder was passed as a comic would fail here.
    for (int i = 0; i < h.comics().rowCount(); ++i)
        QVERIFY(h.properties()->records().at(i).index() == comicRecordOf(h.comics().items().at(i)).index());
    // Counted in the whole view, so c2 is at 1, and not at 0 as it would be in a list of the
    // selected comics.
    QCOMPARE(h.properties()->currentComicIndex(), row);
    QCOMPARE(h.properties()->databasePath(), m_library->db.dataFolder());
    QCOMPARE(h.properties()->libraryPath(), m_library->db.path());
    // showProperties() returns with the dialog still open, so the test has to close it.
    h.properties()->reject();
}

void TestComicManagementCoordinator::propertiesOfSeveralComicsEditThoseOnly()
{
    Harness &h = *m_harness;
    // Rows 0 and 4, deliberately not next to each other: the dialog must get these two records and
    // not the five rows they span.
    h.select({ h.rowOf(QStringLiteral("c1.cbz")), h.rowOf(QStringLiteral("c3.cbz")) });
    h.coordinator()->showProperties();
    QVERIFY(!h.properties()->isSequentialEditing());
    QCOMPARE(h.properties()->records().size(), 2);
    h.properties()->reject();
}

void TestComicManagementCoordinator::propertiesBracketClosesOnce_data()
{
    QTest::addColumn<QString>("close");
    // After currentSourceRefreshStarted exactly one of the two closing signals must follow. These
    // columns say how often each is expected.
    QTest::addColumn<int>("accepted");
    QTest::addColumn<int>("cancelled");
    QTest::newRow("accept") << QStringLiteral("accept") << 1 << 0;
    QTest::newRow("reject") << QStringLiteral("reject") << 0 << 1;
    // The window is closed by reject(), but a title has already been saved by then, so the bracket
    // has to end as accepted for the change to be taken up.
    QTest::newRow("saved, then closed") << QStringLiteral("saved") << 1 << 0;
}

void TestComicManagementCoordinator::propertiesBracketClosesOnce()
{
    QFETCH(QString, close);
    QFETCH(int, accepted);
    QFETCH(int, cancelled);
    Harness &h = *m_harness;
    h.select({ h.rowOf(QStringLiteral("c1.cbz")) });
    QSignalSpy acceptedSpy(h.coordinator(), &ComicManagementCoordinator::currentSourceRefreshAccepted);
    QSignalSpy cancelledSpy(h.coordinator(), &ComicManagementCoordinator::currentSourceRefreshCancelled);
    h.coordinator()->showProperties();
    if (close == QLatin1String("accept")) {
        h.properties()->accept();
    } else if (close == QLatin1String("reject")) {
        h.properties()->reject();
    } else {
        // A title typed, "Next" saves it, then the window is closed.
        auto *title = h.properties()->findChild<QLineEdit *>(QStringLiteral("titleEdit"));
        QVERIFY(title);
        title->setText(QStringLiteral("Renamed"));
        // setText() clears the modified flag that typing would set, so it has to be set by hand,
        // and after the text.
        title->setModified(true);
        // Saves c1 and moves on to the next comic. The reject() below thus closes the dialog on a
        // comic that was not changed.
        h.properties()->saveAndOpenNext();
        // Read before the dialog is closed, which shows that the title was written by the step
        // itself.
        QCOMPARE(infoField(m_library->db, m_library->c1, QStringLiteral("title")).toString(),
                 QStringLiteral("Renamed"));
        h.properties()->reject();
    }
    QCOMPARE(acceptedSpy.size(), accepted);
    QCOMPARE(cancelledSpy.size(), cancelled);
    // A later close of the dialog by someone else is no bracket of ours.
    h.properties()->show();
    h.properties()->reject();
    // The sum covers all three ways of closing: one signal came from the first close, and this
    // second one must add none.
    QCOMPARE(acceptedSpy.size() + cancelledSpy.size(), 1);
}

void TestComicManagementCoordinator::propertiesNotShownWhenNothingCanBeEdited()
{
    Harness &h = *m_harness;
    // The only comic of the folder shown is gone from the library: the
    // dialog finds nothing to open and says so.
    h.showFolder(m_library->g);
    m_library->db.reopen();
    QVERIFY(m_library->db.exec(QStringLiteral("DELETE FROM comic WHERE id = %1").arg(m_library->g1)));
    m_library->db.release();
    // The model has not been reloaded, so row 0 still shows g1.cbz although its row in the
    // database is gone.
    h.select({ 0 });
    QSignalSpy started(h.coordinator(), &ComicManagementCoordinator::currentSourceRefreshStarted);
    // Armed before the call, because the message appears while showProperties() is running.
    const auto skipped = ModalAnswer::answerMessage();
    h.coordinator()->showProperties();
    QVERIFY(skipped->seen);
    // With no dialog to close, nothing would end a refresh that had been announced, so it must not
    // be announced at all.
    QCOMPARE(started.size(), 0);
    QVERIFY(!h.properties()->isVisible());
}

// As the class is defined in this source file, the generated file has to be included after it.
QTEST_MAIN(TestComicManagementCoordinator)
#include "tst_comicmanagementcoordinator.moc"
