/*
 * Exercises the export of comic metadata from a library database to a separate file and its import
 * into another library. Each test starts with two fresh libraries holding the same three comics,
 * changes rows through a direct SQL connection, runs the export or import and then reads the
 * result back with SQL. Some tests write the export file by hand to get shapes the exporter would
 * not produce. Cover extraction is replaced by a recorder, so the tests check which covers an
 * import asks for without needing real comic files.
 */
#include "lifecyclefixtures.h"

#include "lifecycle/comicsinfotransfer.h"
#include "lifecycle/databaselifecycle.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace LifecycleFixtures;

namespace {

// One call the import made to its cover extractor, kept so that a test can check the number of
// calls and their arguments.
struct CoverRequest
{
    QString comicFile;
    QString coverFile;
    int page = 0;
};

} // namespace

// Qt Test runs init() before each test slot, so no test sees files or recorded covers from
// another. The slots can therefore run alone or in any order.
class TestComicsInfoTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void exportWithNothingEdited();
    void exportReplacesEarlierFile();
    void exportNeverOverwritesLibrary();
    void failedExportLeavesNoFile();
    void exportFromFolderWithQuote();

    void roundTripMarksComicVineRowsEdited();
    void importMergesByHash();
    void olderExportSetsOnlyItsColumns();
    void rowsWithoutIdentityHashRefused();
    void failedStatementRollsBackEverything();

private:
    // The paths are computed on each call because m_dir points to a new folder for every test.
    QString libraryA() const { return m_dir->filePath(QStringLiteral("A")); }
    QString libraryB() const { return m_dir->filePath(QStringLiteral("B")); }
    // Not created by init(). A test either exports to it or fills it by hand, and opening a
    // connection on it creates the file.
    QString exportFile() const { return m_dir->filePath(QStringLiteral("export.tdb")); }
    // The returned function captures this and appends to m_covers, so it must not outlive the test
    // object. It extracts nothing, which is why the comic files need not exist.
    ComicCoverExtractor recorder()
    {
        return [this](const QString &comic, const QString &cover, int page) { m_covers.append({ comic, cover, page }); };
    }

    // Replacing the pointer destroys the previous QTemporaryDir, which deletes that test's files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<CoverRequest> m_covers;
};

void TestComicsInfoTransfer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_covers.clear();
    // Both libraries get the same three comics, so hash n in A is also hash n in B. The merge
    // tests depend on this to find matching rows.
    for (const QString &library : { libraryA(), libraryB() }) {
        QVERIFY(createLibraryDatabase(library));
        QCOMPARE(addComics(libraryDbFilePath(library), 3), QString());
    }
}

// An export with no qualifying rows still succeeds and gives a complete file: both tables, all
// columns and the version row, but no comics.
void TestComicsInfoTransfer::exportWithNothingEdited()
{
    QString error;
    QVERIFY2(DatabaseLifecycle::exportComicsInfo(libraryDbFilePath(libraryA()), exportFile(), &error),
             qPrintable(error));
    FixtureConnection connection(exportFile());
    QCOMPARE(connection.tableNames(), QStringList({ "comic_info", "db_info" }));
    // Compares names and order, so a column moved within the export is noticed as well as a
    // missing one.
    QCOMPARE(connection.columnNames(QStringLiteral("comic_info")), comicInfoExportColumns());
    // Pins the number of columns separately. The comparison above uses the same list the program
    // exports from, so a column dropped from that list would otherwise go unnoticed.
    QCOMPARE(comicInfoExportColumns().size(), 59);
    QCOMPARE(connection.value(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt(), 0);
    QCOMPARE(connection.column(QStringLiteral("SELECT version FROM db_info")), QStringList { "10.5.0" });
}

// The first export holds no rows and the second must hold exactly the two that changed in between,
// which shows the file is replaced and not added to.
void TestComicsInfoTransfer::exportReplacesEarlierFile()
{
    const QString library = libraryDbFilePath(libraryA());
    QVERIFY(DatabaseLifecycle::exportComicsInfo(library, exportFile()));
    // Two separate reasons for a row to be exported: comic 2 is marked edited, comic 3 only has a
    // comicVineID. Comic 1 has neither and must stay out. The temporary connection is destroyed at
    // the end of this statement, before the export opens the library.
    QCOMPARE(FixtureConnection(library).exec({ QStringLiteral("UPDATE comic_info SET edited = 1 WHERE id = 2"),
                                               QStringLiteral("UPDATE comic_info SET comicVineID = '4000-9' WHERE "
                                                              "id = 3") }),
             QString());
    QVERIFY(DatabaseLifecycle::exportComicsInfo(library, exportFile()));
    QCOMPARE(FixtureConnection(exportFile()).column(QStringLiteral("SELECT title FROM comic_info ORDER BY title")),
             QStringList({ "comic 2", "comic 3" }));
    // The export must not leave a temporary copy beside its output.
    QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*.tmp") }, QDir::Files), QStringList());
}

// The destination names the library's own database with a doubled slash. Comparing the two path
// strings as given would miss that they are the same file, and the export would then replace the
// library with a partial copy of it.
void TestComicsInfoTransfer::exportNeverOverwritesLibrary()
{
    const QString library = libraryDbFilePath(libraryA());
    // The whole file is kept, so even a change that leaves the rows alone would show up in the
    // comparison below.
    const QByteArray before = readFile(library);
    QString error;
    QVERIFY(!DatabaseLifecycle::exportComicsInfo(library, libraryA() + QStringLiteral("/.tessarylibrary//library.tdb"),
                                                  &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFile(library), before);
}

// Covers two points of failure: the source cannot be attached, and the source attaches but has no
// comic_info. In both cases an export written earlier must survive with its content unchanged.
void TestComicsInfoTransfer::failedExportLeavesNoFile()
{
    QVERIFY(writeFile(exportFile(), "an earlier export"));
    const QString missingLibrary = m_dir->filePath(QStringLiteral("gone/.tessarylibrary/library.tdb"));
    QString error;
    QVERIFY(!DatabaseLifecycle::exportComicsInfo(missingLibrary, exportFile(), &error));
    // Only the start of the message is checked; what follows it is left open.
    QVERIFY(error.startsWith(QStringLiteral("exportComicsInfo: failed to attach source database")));
    QCOMPARE(readFile(exportFile()), QByteArray("an earlier export"));
    QCOMPARE(QDir(m_dir->path()).entryList({ QStringLiteral("*.tmp") }, QDir::Files), QStringList());
    // Attaching never made an empty database where the library's was missing.
    QVERIFY(!QFileInfo::exists(missingLibrary));

    // A library whose comic_info cannot be read.
    const QString broken = m_dir->filePath(QStringLiteral("broken.tdb"));
    QCOMPARE(FixtureConnection(broken).exec({ QStringLiteral("CREATE TABLE other (id INTEGER)") }), QString());
    // Here attaching works and the failure comes later, while rows are being copied, hence the
    // different message. It also shows that the second call overwrites the error left by the
    // first.
    QVERIFY(!DatabaseLifecycle::exportComicsInfo(broken, exportFile(), &error));
    QVERIFY(error.startsWith(QStringLiteral("exportComicsInfo: failed to export comic_info")));
    QCOMPARE(readFile(exportFile()), QByteArray("an earlier export"));
}

// An apostrophe ends an SQL string literal, so a path pasted into a statement unescaped would
// break it. Source and output path both contain one here.
void TestComicsInfoTransfer::exportFromFolderWithQuote()
{
    const QString library = m_dir->filePath(QStringLiteral("Bob's comics"));
    QVERIFY(createLibraryDatabase(library));
    QCOMPARE(addComics(libraryDbFilePath(library), 2), QString());
    QCOMPARE(FixtureConnection(libraryDbFilePath(library)).exec({ QStringLiteral("UPDATE comic_info SET edited = 1") }),
             QString());
    const QString output = library + QStringLiteral("/Bob's export.tdb");
    QString error;
    QVERIFY2(DatabaseLifecycle::exportComicsInfo(libraryDbFilePath(library), output, &error), qPrintable(error));
    QCOMPARE(FixtureConnection(output).value(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt(), 2);
}

// Exports a library and imports the file into the same library. The only difference allowed is
// that comic 2, exported because of its comicVineID, becomes edited.
void TestComicsInfoTransfer::roundTripMarksComicVineRowsEdited()
{
    const QString library = libraryDbFilePath(libraryA());
    QCOMPARE(FixtureConnection(library).exec({ QStringLiteral("UPDATE comic_info SET edited = 1, title = 'Edited', "
                                                              "coverPage = 4 WHERE id = 1"),
                                               QStringLiteral("UPDATE comic_info SET comicVineID = '4000-2', "
                                                              "currentPage = 9 WHERE id = 2") }),
             QString());
    // Joins the columns into one string per row, so a whole row is compared at once. In SQL,
    // joining with NULL gives NULL, so the columns listed here have to be ones that hold a value.
    const auto snapshot = [&library] {
        return FixtureConnection(library).column(
            QStringLiteral("SELECT title || '|' || coverPage || '|' || currentPage || '|' || edited || '|' || read "
                           "FROM comic_info ORDER BY id"));
    };
    const QStringList before = snapshot();
    QVERIFY(DatabaseLifecycle::exportComicsInfo(library, exportFile()));
    QString error;
    QVERIFY2(DatabaseLifecycle::importComicsInfo(exportFile(), library, recorder(), &error), qPrintable(error));

    QStringList expected = before;
    // Title, cover page, current page, edited and read, in the order of the snapshot. Only the
    // fourth value changes, from 0 to 1. The current page of 9 survives the trip.
    expected[1] = QStringLiteral("comic 2|1|9|1|0");
    QCOMPARE(snapshot(), expected);
    // Comic 1 has cover page 4 in the export and in the library, so there is no new cover to
    // extract.
    QCOMPARE(m_covers.size(), 0);
    // Rows matched by hash are updated in place; inserting them again would give more than three.
    QCOMPARE(FixtureConnection(library).value(QStringLiteral("SELECT COUNT(*) FROM comic_info")).toInt(), 3);
}

// Covers the three cases of a merge: a comic in both libraries takes over the exported values, a
// comic missing from the export keeps its own, and a comic known only to the source becomes a new
// row.
void TestComicsInfoTransfer::importMergesByHash()
{
    const QString source = libraryDbFilePath(libraryA());
    const QString target = libraryDbFilePath(libraryB());
    QCOMPARE(FixtureConnection(source).exec(
                 { QStringLiteral("UPDATE comic_info SET edited = 1, title = 'From A', read = 1, currentPage = 7, "
                                  "coverPage = 3, writer = 'W' WHERE id = 1"),
                   // Cover page 1 never asks for a new cover.
                   QStringLiteral("UPDATE comic_info SET edited = 1, coverPage = 1 WHERE id = 2"),
                   QStringLiteral("INSERT INTO comic_info (title, hash, edited, read, currentPage, rating) VALUES "
                                  "('only in A', '%1', 1, 1, 12, 5)")
                       .arg(comicHash(9)) }),
             QString());
    // Comic 2 has cover page 5 here and 1 in the export, so the pages differ and still no cover
    // may be requested. Comic 3 is not edited in A, so it is not exported and its values here must
    // stay.
    QCOMPARE(FixtureConnection(target).exec({ QStringLiteral("UPDATE comic_info SET coverPage = 5 WHERE id = 2"),
                                              QStringLiteral("UPDATE comic_info SET title = 'untouched', writer = "
                                                             "'kept' WHERE id = 3") }),
             QString());
    QVERIFY(DatabaseLifecycle::exportComicsInfo(source, exportFile()));
    QVERIFY(DatabaseLifecycle::importComicsInfo(exportFile(), target, recorder()));

    FixtureConnection connection(target);
    // For a comic both libraries have, the reading state comes along too: read 1 and current page
    // 7 are taken from A, unlike for the new row checked further down.
    QCOMPARE(connection.column(QStringLiteral("SELECT title || '|' || writer || '|' || read || '|' || currentPage || "
                                              "'|' || edited || '|' || coverPage FROM comic_info WHERE id = 1")),
             QStringList { "From A|W|1|7|1|3" });
    QCOMPARE(connection.column(QStringLiteral("SELECT title || '|' || writer FROM comic_info WHERE id = 3")),
             QStringList { "untouched|kept" });
    // New rows carry the metadata, unread, with the default reading state.
    QCOMPARE(connection.column(QStringLiteral("SELECT title || '|' || read || '|' || edited || '|' || currentPage || "
                                              "'|' || rating FROM comic_info WHERE hash = '%1'")
                                   .arg(comicHash(9))),
             QStringList { "only in A|0|1|1|0.0" });

    // Only comic 1 qualifies: its page changes from 1 to 3. The new comic has no file in this
    // library to take a cover from.
    QCOMPARE(m_covers.size(), 1);
    // The comic file and the cover path belong to the library imported into, not to the one the
    // export came from.
    QCOMPARE(m_covers.at(0).comicFile, libraryB() + QStringLiteral("/series/comic1.cbz"));
    QCOMPARE(m_covers.at(0).coverFile, comicCoverPath(libraryB(), comicHash(1)));
    QCOMPARE(m_covers.at(0).page, 3);
}

// An export from an older program has fewer columns. The import may set only those present and
// must leave the rest alone instead of resetting them to NULL or a default.
void TestComicsInfoTransfer::olderExportSetsOnlyItsColumns()
{
    const QString target = libraryDbFilePath(libraryB());
    QCOMPARE(FixtureConnection(target).exec({ QStringLiteral("UPDATE comic_info SET writer = 'W', currentPage = 5, "
                                                             "read = 1 WHERE id = 1") }),
             QString());
    // Only title, coverPage and hash are present, without even an edited column. One row matches
    // comic 1, the other is new and has a NULL cover page.
    QCOMPARE(FixtureConnection(exportFile())
                 .exec({ QStringLiteral("CREATE TABLE db_info (version TEXT NOT NULL)"),
                         QStringLiteral("INSERT INTO db_info VALUES ('9.5.0')"),
                         QStringLiteral("CREATE TABLE comic_info (title TEXT, coverPage INTEGER, hash TEXT)"),
                         QStringLiteral("INSERT INTO comic_info VALUES ('renamed', 1, '%1')").arg(comicHash(1)),
                         QStringLiteral("INSERT INTO comic_info VALUES ('new one', NULL, '%1')").arg(comicHash(8)) }),
             QString());
    // Called without an extractor, so an import has to work when the caller does not want covers.
    QVERIFY(DatabaseLifecycle::importComicsInfo(exportFile(), target));

    FixtureConnection connection(target);
    // The title comes from the export, while writer, current page and read keep what was set
    // above. Edited becomes 1 although the export does not mention it.
    QCOMPARE(connection.column(QStringLiteral("SELECT title || '|' || writer || '|' || currentPage || '|' || read || "
                                              "'|' || edited FROM comic_info WHERE id = 1")),
             QStringList { "renamed|W|5|1|1" });
    // IFNULL is needed because a NULL cover page would turn the whole joined string into NULL. The
    // value stays NULL and is not replaced by a default page.
    QCOMPARE(connection.column(QStringLiteral("SELECT title || '|' || IFNULL(coverPage, 'null') || '|' || read FROM "
                                              "comic_info WHERE hash = '%1'")
                                   .arg(comicHash(8))),
             QStringList { "new one|null|0" });
}

// Cover file paths are built from the hash, so a hash of the wrong form could name a file outside
// the covers folder. Such rows are skipped one by one; the import itself succeeds.
void TestComicsInfoTransfer::rowsWithoutIdentityHashRefused()
{
    const QString target = libraryDbFilePath(libraryB());
    // The bad rows are a relative path, an upper case hash and a hash cut to its first 40
    // characters. Zeros are turned into A so that upper case makes a difference even where the
    // hash is mostly zeros. The last row uses the same comic's hash in its proper form. There is
    // no db_info table either, and the import accepts that.
    QCOMPARE(FixtureConnection(exportFile())
                 .exec({ QStringLiteral("CREATE TABLE comic_info (title TEXT, coverPage INTEGER, hash TEXT)"),
                         QStringLiteral("INSERT INTO comic_info VALUES ('climbs out', 3, '../../../evil')"),
                         QStringLiteral("INSERT INTO comic_info VALUES ('upper case', 1, '%1')")
                             .arg(comicHash(7).toUpper().replace(QLatin1Char('0'), QLatin1Char('A'))),
                         QStringLiteral("INSERT INTO comic_info VALUES ('no size', 1, '%1')").arg(comicHash(7).left(40)),
                         QStringLiteral("INSERT INTO comic_info VALUES ('fine', 1, '%1')").arg(comicHash(7)) }),
             QString());
    QVERIFY(DatabaseLifecycle::importComicsInfo(exportFile(), target, recorder()));
    FixtureConnection connection(target);
    // The library starts with ids 1 to 3, so a higher id means a row the import added.
    QCOMPARE(connection.column(QStringLiteral("SELECT title FROM comic_info WHERE id > 3")), QStringList { "fine" });
    QCOMPARE(m_covers.size(), 0);
}

// An import is all or nothing. A trigger makes one row fail, and the rows handled before it must
// be undone as well.
void TestComicsInfoTransfer::failedStatementRollsBackEverything()
{
    const QString target = libraryDbFilePath(libraryB());
    // RAISE(ABORT) undoes only the statement that fired the trigger. Earlier updates and inserts
    // stay unless the import rolls back its transaction, and that is what this test depends on.
    QCOMPARE(FixtureConnection(target).exec({ QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON comic_info WHEN "
                                                             "NEW.title = 'boom' BEGIN SELECT RAISE(ABORT, "
                                                             "'refused'); END") }),
             QString());
    // One update that would change a cover, one insert and then the update that the trigger
    // refuses.
    QCOMPARE(FixtureConnection(exportFile())
                 .exec({ QStringLiteral("CREATE TABLE comic_info (title TEXT, coverPage INTEGER, hash TEXT)"),
                         QStringLiteral("INSERT INTO comic_info VALUES ('first', 4, '%1')").arg(comicHash(1)),
                         QStringLiteral("INSERT INTO comic_info VALUES ('brand new', 1, '%1')").arg(comicHash(6)),
                         QStringLiteral("INSERT INTO comic_info VALUES ('boom', 1, '%1')").arg(comicHash(2)) }),
             QString());
    QString error;
    QVERIFY(!DatabaseLifecycle::importComicsInfo(exportFile(), target, recorder(), &error));
    QVERIFY(error.contains(QStringLiteral("refused")));
    FixtureConnection connection(target);
    QCOMPARE(connection.column(QStringLiteral("SELECT title FROM comic_info ORDER BY id")),
             QStringList({ "comic 1", "comic 2", "comic 3" }));
    // The row 'first' moves comic 1 to page 4 and would normally ask for a cover. Covers may only
    // be requested once the import has succeeded, or they would no longer match the database.
    QCOMPARE(m_covers.size(), 0);
}

// Supplies a main() with a QCoreApplication only, so the tests run without a display. The moc
// output is included below because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestComicsInfoTransfer)
#include "tst_comicsinfotransfer.moc"
