/*
 * Runs the server's console commands as a user would and checks the exit code, the exact text
 * printed and what is left on disk. A typical test builds a library folder from small generated
 * archives, passes it to runServer(), then reads the library database through column() and looks
 * at the covers, the id file or the settings file. The tests share one temporary folder and one
 * settings file: each uses folder names of its own, and init() removes the settings file so that
 * each test starts with no library listed. The application names set in initTestCase() must be in
 * place first, since settingsFile() depends on them.
 */
#include "libraryfixtures.h"
#include "serverrun.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace LibraryFixtures;
using namespace ServerRun;

namespace {

// AppLocalDataLocation ends in the organization and application names, so with those from
// initTestCase() the path ends in Tessary/TessaryLibrary/TessaryLibrary.ini. The tests rely on the
// server process using the same file.
QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
            + QStringLiteral("/TessaryLibrary.ini");
}

// Rows of one column of a query on the library database.
QStringList column(const QString &library, const QString &statement)
{
    QStringList values;
    {
        // The connection has a fixed name that each call registers anew. The inner block destroys
        // the query and the handle before removeDatabase(), which needs the connection to be out
        // of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(library + QStringLiteral("/.tessarylibrary/library.tdb"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(statement)) {
                while (query.next())
                    values.append(query.value(0).toString());
            } else {
                // A failing statement gives a marker row, so it cannot be mistaken for a query
                // that found nothing. NULL values come back as empty strings.
                values.append(QStringLiteral("<query failed>"));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return values;
}

// The pixel size a JPEG file declares in its frame header, read without an
// image plug-in.
QSize jpegSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    // Skips the two-byte start marker. Each segment after it is 0xFF, a marker byte and a two-byte
    // big-endian length.
    qsizetype i = 2;
    // The furthest byte read below is i + 8, so this bound keeps a cut-off file from being read
    // past its end.
    while (i + 9 < data.size() && quint8(data[i]) == 0xFF) {
        const quint8 marker = quint8(data[i + 1]);
        const int length = (quint8(data[i + 2]) << 8) | quint8(data[i + 3]);
        // These markers are frame headers, with the height at offsets 5 and 6 and the width at 7
        // and 8. Bytes 02 D0 01 E0 there give a height of 720 and a width of 480.
        if (marker >= 0xC0 && marker <= 0xC3)
            return QSize((quint8(data[i + 7]) << 8) | quint8(data[i + 8]), (quint8(data[i + 5]) << 8) | quint8(data[i + 6]));
        // The length counts its own two bytes but not the marker's two. A segment of length 16 at
        // offset 2 therefore leads to offset 20.
        i += 2 + length;
    }
    // An invalid QSize, which equals no real cover size, so a missing or unreadable file fails the
    // caller's comparison.
    return {};
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden is needed to go into .tessarylibrary, whose name starts with a dot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // The iterator promises no order, and callers compare whole lists.
    files.sort();
    return files;
}

} // namespace

class TestLibraryServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void usage_data();
    void usage();
    void createListAndUpdate();
    void createRefusesAListedName();
    void nameCaseAndRelativePaths();
    void brokenFilesAreSkipped();
    void sharedSamples();
    void comicInfoImport();
    void staleMaintenanceLock();
    void addAndRemoveLibraries();
    void damagedDatabaseIsMovedAside();
    void oneFolderHasOneName_data();
    void oneFolderHasOneName();
    void damagedListIsKeptBeforeItIsWrittenOver();
    void setPort_data();
    void setPort();
    void migratesTheOlderList();
    void informationLeavesTheHomeAlone_data();
    void informationLeavesTheHomeAlone();

private:
    // Lives as long as the test object, so folders made by one test are still there in the next. A
    // new test needs a folder name not used elsewhere in this class.
    QTemporaryDir m_dir;
};

void TestLibraryServer::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QVERIFY(m_dir.isValid());
}

void TestLibraryServer::init()
{
    // Clears the list of libraries together with the port and import options, which are kept in
    // the same file.
    QFile::remove(settingsFile());
}

void TestLibraryServer::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Text that standard output has to contain. An empty string means that nothing may be printed
    // there, as usage() reads it.
    QTest::addColumn<QString>("expected");

    QTest::newRow("no command") << QStringList() << 1 << QStringLiteral("Usage:");
    QTest::newRow("unknown command") << QStringList { QStringLiteral("frobnicate") } << 1 << QStringLiteral("Usage:");
    // "Start" with a capital is treated as an unknown command, so it prints the usage and ends
    // instead of starting a server that would keep the test waiting.
    QTest::newRow("commands are case-sensitive") << QStringList { QStringLiteral("Start") } << 1
                                                 << QStringLiteral("Usage:");
    QTest::newRow("help") << QStringList { QStringLiteral("--help") } << 0 << QStringLiteral("create-library");
    QTest::newRow("version wins over start") << QStringList { QStringLiteral("start"), QStringLiteral("--version") }
                                             << 0 << QStringLiteral("TessaryLibraryServer 10.5.1\n");
    QTest::newRow("system information") << QStringList { QStringLiteral("--system-info") } << 0
                                        << QStringLiteral("SYSTEM INFORMATION");
    QTest::newRow("create with a name only") << QStringList { QStringLiteral("create-library"), QStringLiteral("x") }
                                             << 1 << QStringLiteral("create-library");
    QTest::newRow("help of one command")
            << QStringList { QStringLiteral("update-library"), QStringLiteral("--help") } << 0
            << QStringLiteral("Path to the library to be updated");
    QTest::newRow("list-libraries ignores further words")
            << QStringList { QStringLiteral("list-libraries"), QStringLiteral("more"), QStringLiteral("words") } << 0
            << QString();
    QTest::newRow("unknown option") << QStringList { QStringLiteral("list-libraries"), QStringLiteral("--bogus") } << 1
                                    << QString();
    // The folder exists but has no data folder, which gets as far as the update and fails there.
    // The next row fails earlier, on the folder itself, and prints no "Processing comics".
    QTest::newRow("update of a folder that holds no library")
            << QStringList { QStringLiteral("update-library"), QStringLiteral("/") } << 1
            << QStringLiteral("Processing comics\nError updating library! The library data folder is missing: "
                              "/.tessarylibrary. Restore it or recreate the library before updating.\nFailed.\n");
    QTest::newRow("update of a missing folder")
            << QStringList { QStringLiteral("update-library"), QStringLiteral("/nonexistent/folder") } << 1
            << QStringLiteral("Directory not found.\n");
}

// Checks the exit code first, then the output, and shows the whole output when the text does not
// match.
void TestLibraryServer::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    const Run run = runServer(arguments);
    QCOMPARE(run.exitCode, exitCode);
    if (expected.isEmpty())
        QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    else
        QVERIFY2(run.out.contains(expected), qPrintable(run.out));
}

// Follows one library through create, list, an update with nothing to do and an update with
// changes. The steps build on each other: later counts and paths assume the files left by the
// earlier ones.
void TestLibraryServer::createListAndUpdate()
{
    const QString library = m_dir.filePath(QStringLiteral("create"));
    QVERIFY(writeCbz(library + QStringLiteral("/one.cbz"), 2, 1));
    QVERIFY(writeCbz(library + QStringLiteral("/Series/two.cbz"), 3, 2));
    QVERIFY(writeCbz(library + QStringLiteral("/Series/Deeper/three.cbz"), 1, 3));
    // A branch of folders with no comic in it, to show that the scan gives neither level a row.
    QVERIFY(QDir().mkpath(library + QStringLiteral("/Empty/Emptier")));

    Run run = runServer({ QStringLiteral("create-library"), QStringLiteral("Comics"), library });
    QCOMPARE(run.exitCode, 0);
    // The output holds one dot for each comic processed, three here. The same text has no dots
    // when nothing was processed.
    QCOMPARE(run.out, QStringLiteral("Processing comics...Done!\nNumber of comics processed = 3\n"));

    // Folders without comics at any depth get no row.
    QCOMPARE(column(library, QStringLiteral("SELECT path FROM folder ORDER BY path")),
             (QStringList { QStringLiteral("/"), QStringLiteral("/Series"), QStringLiteral("/Series/Deeper") }));
    // SQLite compares text by bytes, so capitals sort before small letters: /Series/... comes
    // before /one.cbz.
    QCOMPARE(column(library, QStringLiteral("SELECT path FROM comic ORDER BY path")),
             (QStringList { QStringLiteral("/Series/Deeper/three.cbz"), QStringLiteral("/Series/two.cbz"),
                            QStringLiteral("/one.cbz") }));
    // The page counts come in the order of the paths above, so three.cbz has 1, two.cbz has 3 and
    // one.cbz has 2, as they were written.
    QCOMPARE(column(library, QStringLiteral("SELECT numPages FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id "
                                            "ORDER BY c.path")),
             (QStringList { QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2") }));

    // Each cover is named by the comic's identity hash.
    const QStringList hashes = column(library, QStringLiteral("SELECT hash FROM comic_info ORDER BY hash"));
    QCOMPARE(hashes.size(), 3);
    for (const QString &hash : hashes) {
        const QSize cover = jpegSize(library + QStringLiteral("/.tessarylibrary/covers/") + hash + QStringLiteral(".jpg"));
        // A cover that is missing or cannot be parsed gives an invalid size and fails here as
        // well.
        QCOMPARE(cover, QSize(480, 720));
    }

    // The list and the library's id file agree on the UUID.
    run = runServer({ QStringLiteral("list-libraries") });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Comics : %1\n").arg(library));
    QFile idFile(library + QStringLiteral("/.tessarylibrary/id"));
    QVERIFY(idFile.open(QIODevice::ReadOnly));
    const QByteArray id = idFile.readAll();
    // A UUID without braces has 32 hex digits and 4 hyphens. The exact size also rules out a line
    // break at the end.
    QCOMPARE(id.size(), 36);
    QVERIFY(!QUuid::fromString(QLatin1String(id)).isNull());

    // A no-change update adds nothing and reports no count.
    run = runServer({ QStringLiteral("update-library"), library });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Processing comicsDone!\n"));

    // Added, removed and changed files.
    QVERIFY(QFile::remove(library + QStringLiteral("/Series/two.cbz")));
    QVERIFY(writeCbz(library + QStringLiteral("/Series/four.cbz"), 4, 4));
    QVERIFY(writeCbz(library + QStringLiteral("/New/five.cbz"), 1, 5));
    // Replaces an archive of 2 pages with one of 5 under the same name, so the update has to
    // notice a changed file and not just a new name.
    QVERIFY(writeCbz(library + QStringLiteral("/one.cbz"), 5, 6));
    QVERIFY(QDir(library + QStringLiteral("/Series/Deeper")).removeRecursively());
    run = runServer({ QStringLiteral("update-library"), library });
    QCOMPARE(run.exitCode, 0);
    // Three were processed: four.cbz and five.cbz are new and one.cbz changed. The two comics that
    // went away, two.cbz and three.cbz, are not counted.
    QCOMPARE(run.out, QStringLiteral("Processing comics...Done!\nNumber of comics processed = 3\n"));
    QCOMPARE(column(library, QStringLiteral("SELECT path FROM comic ORDER BY path")),
             (QStringList { QStringLiteral("/New/five.cbz"), QStringLiteral("/Series/four.cbz"),
                            QStringLiteral("/one.cbz") }));
    QCOMPARE(column(library, QStringLiteral("SELECT path FROM folder ORDER BY path")),
             (QStringList { QStringLiteral("/"), QStringLiteral("/New"), QStringLiteral("/Series") }));
    QCOMPARE(column(library, QStringLiteral("SELECT numPages FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id "
                                            "WHERE c.path = '/one.cbz'")),
             QStringList { QStringLiteral("5") });
    // The rows nothing uses any more are purged with their covers.
    const QStringList remaining = column(library, QStringLiteral("SELECT hash FROM comic_info ORDER BY hash"));
    // One row for each comic present. Had the rows of the removed and changed comics been kept,
    // there would be more.
    QCOMPARE(remaining.size(), 3);
    QStringList covers = QDir(library + QStringLiteral("/.tessarylibrary/covers")).entryList({ QStringLiteral("*.jpg") });
    // QDir's own order ignores case by default, while the hashes come in byte order, so the names
    // are sorted again before the lists are compared.
    covers.sort();
    QStringList expectedCovers;
    for (const QString &hash : remaining)
        expectedCovers.append(hash + QStringLiteral(".jpg"));
    QCOMPARE(covers, expectedCovers);
    // The update made its automatic backup.
    QVERIFY(!QDir(library + QStringLiteral("/.tessarylibrary/backups")).entryList({ QStringLiteral("*.tdb") }).isEmpty());
}

// Names have to be unique even when the folders differ. The refusal has to come before any work on
// the second folder, which the check for a missing data folder proves.
void TestLibraryServer::createRefusesAListedName()
{
    const QString first = m_dir.filePath(QStringLiteral("listed1"));
    const QString second = m_dir.filePath(QStringLiteral("listed2"));
    QVERIFY(writeCbz(first + QStringLiteral("/a.cbz"), 1, 10));
    QVERIFY(writeCbz(second + QStringLiteral("/b.cbz"), 1, 11));
    QCOMPARE(runServer({ QStringLiteral("create-library"), QStringLiteral("Same"), first }).exitCode, 0);
    const Run run = runServer({ QStringLiteral("create-library"), QStringLiteral("Same"), second });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QStringLiteral("A Library named \"Same\" already exists in database.\n"));
    QVERIFY(!QFileInfo::exists(second + QStringLiteral("/.tessarylibrary")));
}

void TestLibraryServer::nameCaseAndRelativePaths()
{
    // The library's own path repeated inside it stays part of the relative path.
    const QString library = m_dir.filePath(QStringLiteral("case"));
    // The library path is absolute, so with a library at /tmp/x/case this gives
    // /tmp/x/case/nest/tmp/x/case. Taking out each occurrence of the library path would shorten
    // the comic's path to /nest/deep.cbz, while removing just the leading one keeps it whole.
    const QString nested = library + QStringLiteral("/nest") + library;
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 20));
    // Needs a file system that tells case apart; elsewhere this would replace a.cbz.
    QVERIFY(writeCbz(library + QStringLiteral("/A.cbz"), 2, 21));
    QVERIFY(writeCbz(nested + QStringLiteral("/deep.cbz"), 1, 22));

    Run run = runServer({ QStringLiteral("create-library"), QStringLiteral("Case"), library });
    QCOMPARE(run.exitCode, 0);
    const QStringList comics = column(library, QStringLiteral("SELECT path FROM comic ORDER BY path"));
    QCOMPARE(comics, (QStringList { QStringLiteral("/A.cbz"), QStringLiteral("/a.cbz"),
                                    QStringLiteral("/nest") + library + QStringLiteral("/deep.cbz") }));

    // Names that differ only in case are two entries for the update walk too:
    // nothing is removed and added again.
    const QStringList idsBefore = column(library, QStringLiteral("SELECT id FROM comic ORDER BY id"));
    run = runServer({ QStringLiteral("update-library"), library });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Processing comicsDone!\n"));
    // Equal paths would not be enough here: a comic removed and added again could have the same
    // path but a new id, and would lose what was tied to the old one.
    QCOMPARE(column(library, QStringLiteral("SELECT id FROM comic ORDER BY id")), idsBefore);

    QVERIFY(QFile::remove(library + QStringLiteral("/a.cbz")));
    run = runServer({ QStringLiteral("update-library"), library });
    QCOMPARE(run.exitCode, 0);
    // A.cbz sits at the top of the library, so parentId 1 is the root folder's row. Deleting a.cbz
    // must take away its own row and leave the one that differs in case.
    QCOMPARE(column(library, QStringLiteral("SELECT fileName FROM comic WHERE parentId = 1")),
             QStringList { QStringLiteral("A.cbz") });
}

// Mixes one good comic with nine damaged or odd archives and checks that a bad one does not stop
// the scan. Five of the ten become comics; empty, text, truncated, noimages and macjunk do not.
void TestLibraryServer::brokenFilesAreSkipped()
{
    const QString library = m_dir.filePath(QStringLiteral("broken"));
    QVERIFY(writeCbz(library + QStringLiteral("/good.cbz"), 2, 30));
    QVERIFY(writeFile(library + QStringLiteral("/empty.cbz"), QByteArray()));
    QVERIFY(writeFile(library + QStringLiteral("/text.cbz"), "this is not an archive at all"));
    QByteArray truncated;
    {
        QVERIFY(writeCbz(library + QStringLiteral("/tmp.cbz"), 3, 31));
        QFile file(library + QStringLiteral("/tmp.cbz"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A zip file keeps its directory of entries at the end, so the first half is an archive
        // without one. The complete tmp.cbz is deleted so that it is not scanned as a comic too.
        truncated = file.read(file.size() / 2);
        file.close();
        QVERIFY(file.remove());
    }
    QVERIFY(writeFile(library + QStringLiteral("/truncated.cbz"), truncated));
    QVERIFY(writeZip(library + QStringLiteral("/noimages.cbz"), { { QStringLiteral("readme.txt"), "hello" } }));
    // Its single image lies under __MACOSX, where macOS keeps resource data, so the archive has no
    // real page.
    QVERIFY(writeZip(library + QStringLiteral("/macjunk.cbz"),
                     { { QStringLiteral("__MACOSX/._page1.jpg"), imageBytes(QSize(20, 30), 1) } }));
    QVERIFY(writeZip(library + QStringLiteral("/badxml.cbz"),
                     { { QStringLiteral("ComicInfo.xml"), "<ComicInfo><Title>unterminated" },
                       { QStringLiteral("p1.jpg"), imageBytes(QSize(20, 30), 2) } }));
    // Each entity from b to g repeats the one before it ten times, so expanding &g; in full would
    // give a million copies of the text of a. The comic itself has a page and has to be added
    // without its title.
    QVERIFY(writeZip(library + QStringLiteral("/entities.cbz"),
                     { { QStringLiteral("ComicInfo.xml"),
                         "<?xml version=\"1.0\"?><!DOCTYPE ComicInfo [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">"
                         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                         "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                         "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\"><!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">]>"
                         "<ComicInfo><Title>&g;</Title></ComicInfo>" },
                       { QStringLiteral("p1.jpg"), imageBytes(QSize(20, 30), 3) } }));
    // Both entry names point above the archive's root. The metadata is still read, as the title
    // check below shows, but nothing may be written to the places they name.
    QVERIFY(writeZip(library + QStringLiteral("/escape.cbz"),
                     { { QStringLiteral("../../escaped.jpg"), imageBytes(QSize(20, 30), 4) },
                       { QStringLiteral("../ComicInfo.xml"), comicInfoXml(QStringLiteral("Escape"), QString()) } }));
    // The entry is named like an image but does not decode. The comic still counts, as it has a
    // page entry.
    QVERIFY(writeZip(library + QStringLiteral("/brokenimage.cbz"), { { QStringLiteral("p1.jpg"), "not a jpeg" } }));

    // Taken after the samples are written and before the server runs, when this library has no
    // data folder yet. Folders left by earlier tests appear in both lists and cancel out.
    const QStringList outsideBefore = filesBelow(m_dir.path());

    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("libraryConfig/IMPORT_COMIC_INFO_XML_METADATA"), true);
    // The server is another process, so the value must be in the file before it starts.
    settings.sync();

    Run run = runServer({ QStringLiteral("create-library"), QStringLiteral("Broken"), library });
    QCOMPARE(run.exitCode, 0);
    // good, badxml, entities, escape and the comic whose cover does not decode.
    QVERIFY2(run.out.endsWith(QStringLiteral("Done!\nNumber of comics processed = 5\n")), qPrintable(run.out));
    QCOMPARE(column(library, QStringLiteral("SELECT fileName FROM comic ORDER BY fileName")),
             (QStringList { QStringLiteral("badxml.cbz"), QStringLiteral("brokenimage.cbz"),
                            QStringLiteral("entities.cbz"), QStringLiteral("escape.cbz"), QStringLiteral("good.cbz") }));
    // Malformed metadata is not stored; the entity bomb stores nothing either.
    QCOMPARE(column(library, QStringLiteral("SELECT COALESCE(ci.title, '') FROM comic c JOIN comic_info ci ON "
                                            "ci.id = c.comicInfoId WHERE c.fileName IN ('badxml.cbz', 'entities.cbz')")),
             (QStringList { QString(), QString() }));
    QCOMPARE(column(library, QStringLiteral("SELECT ci.title FROM comic c JOIN comic_info ci ON ci.id = "
                                            "c.comicInfoId WHERE c.fileName = 'escape.cbz'")),
             QStringList { QStringLiteral("Escape") });

    // Nothing was written outside the library's data folder.
    QStringList outsideAfter;
    const QString dataFolder = library + QStringLiteral("/.tessarylibrary/");
    for (const QString &file : filesBelow(m_dir.path())) {
        // The data folder is where the scan is meant to write, so it is left out. The slash at the
        // end of dataFolder keeps a sibling whose name merely starts the same in the comparison.
        if (!file.startsWith(dataFolder))
            outsideAfter.append(file);
    }
    QCOMPARE(outsideAfter, outsideBefore);

    // The archives that could not be read got the no-cover picture as cover
    // file in the first scan; an update with nothing changed still leaves
    // them out.
    run = runServer({ QStringLiteral("update-library"), library });
    QCOMPARE(run.exitCode, 0);
    // Still five, so the cover files left by the first scan do not turn the unreadable archives
    // into comics.
    QCOMPARE(column(library, QStringLiteral("SELECT COUNT(*) FROM comic")).value(0), QStringLiteral("5"));
}

// Scans real archives of several formats in one library. Where the exact number of pages matters
// it is compared; for the other readable formats any number above zero will do.
void TestLibraryServer::sharedSamples()
{
    const QString shared = TestSupport::sharedDataDir();
    if (shared.isEmpty())
        QSKIP("The shared samples are not there");
    const QString library = m_dir.filePath(QStringLiteral("samples"));
    QVERIFY(QDir().mkpath(library));
    const QStringList folders { QStringLiteral("comics"), QStringLiteral("archives") };
    for (const QString &folder : folders) {
        const QDir dir(shared + QLatin1Char('/') + folder);
        // The folder's name goes in front, so files of the same name from the two folders do not
        // collide: comics/empty.cbz becomes comics-empty.cbz.
        for (const QString &name : dir.entryList(QDir::Files))
            QVERIFY(QFile::copy(dir.filePath(name), library + QLatin1Char('/') + folder + QLatin1Char('-') + name));
    }
    // The sample metadata files, each inside a comic of its own.
    const QDir comicInfo(shared + QStringLiteral("/comicinfo"));
    for (const QString &name : comicInfo.entryList({ QStringLiteral("*.xml") })) {
        QFile xml(comicInfo.filePath(name));
        QVERIFY(xml.open(QIODevice::ReadOnly));
        // The .cbz is added to the full name, so ComicInfo.xml ends up in
        // comicinfo-ComicInfo.xml.cbz, which the series check below looks up.
        QVERIFY(writeZip(library + QStringLiteral("/comicinfo-") + name + QStringLiteral(".cbz"),
                         { { QStringLiteral("ComicInfo.xml"), xml.readAll() },
                           { QStringLiteral("1.png"), imageBytes(QSize(20, 30), 5) } }));
    }
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("libraryConfig/IMPORT_COMIC_INFO_XML_METADATA"), true);
    settings.sync();

    const Run run = runServer({ QStringLiteral("create-library"), QStringLiteral("Samples"), library });
    QCOMPARE(run.exitCode, 0);
    // Gives the page count as text, or "not added" when no row has that file name. Both that text
    // and column()'s failure marker turn into 0 with toInt(), so the checks for more than zero
    // fail on them too.
    const auto pagesOf = [&library](const QString &fileName) {
        return column(library, QStringLiteral("SELECT ci.numPages FROM comic c JOIN comic_info ci ON ci.id = "
                                              "c.comicInfoId WHERE c.fileName = '%1'")
                                       .arg(fileName))
                .value(0, QStringLiteral("not added"));
    };
    QCOMPARE(pagesOf(QStringLiteral("comics-Captain Science #001.cbz")), QStringLiteral("5"));
    QVERIFY(pagesOf(QStringLiteral("comics-Captain Science #001.cb7")).toInt() > 0);
    QVERIFY(pagesOf(QStringLiteral("archives-sample.pdf")).toInt() > 0);
    QVERIFY(pagesOf(QStringLiteral("archives-rar5.rar")).toInt() > 0);
    QCOMPARE(pagesOf(QStringLiteral("archives-rar4-solid.rar")), QStringLiteral("3"));
    QVERIFY(pagesOf(QStringLiteral("comics-Captain Science #001-cix.cbt")).toInt() > 0);
    // Encrypted: nothing can be extracted, so they are left out.
    for (const char *name : { "archives-zip-encrypted.zip", "archives-7zip-encrypted.7z", "archives-rar4-encrypted.rar",
                              "archives-rar5-encrypted.rar" })
        QCOMPARE(pagesOf(QLatin1String(name)), QStringLiteral("not added"));
    // The resource fork entries are no pages.
    QCOMPARE(pagesOf(QStringLiteral("comics-macos_resource_fork.cbz")), QStringLiteral("2"));
    QCOMPARE(pagesOf(QStringLiteral("comics-empty.cbz")), QStringLiteral("not added"));
    // Shows that the metadata inside the archive reached the database, which depends on the import
    // option set above.
    QCOMPARE(column(library, QStringLiteral("SELECT ci.series FROM comic c JOIN comic_info ci ON ci.id = "
                                            "c.comicInfoId WHERE c.fileName = 'comicinfo-ComicInfo.xml.cbz'")),
             QStringList { QStringLiteral("Sandman") });
    // Every comic has its cover file.
    for (const QString &hash : column(library, QStringLiteral("SELECT ci.hash FROM comic c JOIN comic_info ci ON "
                                                              "ci.id = c.comicInfoId")))
        QVERIFY2(QFileInfo::exists(library + QStringLiteral("/.tessarylibrary/covers/") + hash + QStringLiteral(".jpg")),
                 qPrintable(hash));
}

// Creates two libraries from comics with the same metadata, first with the import option off and
// then with it on, so the option alone decides whether the fields are filled.
void TestLibraryServer::comicInfoImport()
{
    const QString library = m_dir.filePath(QStringLiteral("xml"));
    QVERIFY(writeCbz(library + QStringLiteral("/tagged.cbz"), 2, 40, QSize(60, 90),
                     comicInfoXml(QStringLiteral("Tagged"), QStringLiteral("7"), QStringLiteral("Saga"))));
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("libraryConfig/IMPORT_COMIC_INFO_XML_METADATA"), false);
    settings.sync();
    QCOMPARE(runServer({ QStringLiteral("create-library"), QStringLiteral("NoXml"), library }).exitCode, 0);
    // One empty value: the comic was added, but its title stayed unset although the archive has
    // one.
    QCOMPARE(column(library, QStringLiteral("SELECT COALESCE(title, '') FROM comic_info")), QStringList { QString() });

    const QString second = m_dir.filePath(QStringLiteral("xml2"));
    // A second folder is used because the first already has a database whose comic was scanned
    // without metadata.
    QVERIFY(writeCbz(second + QStringLiteral("/tagged.cbz"), 2, 41, QSize(60, 90),
                     comicInfoXml(QStringLiteral("Tagged"), QStringLiteral("7"), QStringLiteral("Saga"))));
    settings.setValue(QStringLiteral("libraryConfig/IMPORT_COMIC_INFO_XML_METADATA"), true);
    // The same QSettings object is still open, so the new value is written out before the next run
    // reads it.
    settings.sync();
    QCOMPARE(runServer({ QStringLiteral("create-library"), QStringLiteral("Xml"), second }).exitCode, 0);
    // In SQL, joining with NULL gives NULL, so a single missing field would empty the whole text
    // instead of leaving a gap between the bars.
    QCOMPARE(column(second, QStringLiteral("SELECT title || '|' || number || '|' || series FROM comic_info")),
             QStringList { QStringLiteral("Tagged|7|Saga") });
}

// A lock from another host has to stop both create and update until the user asks for its removal.
// The three runs use the same folder, and the lock must survive the first two for the third to
// mean anything.
void TestLibraryServer::staleMaintenanceLock()
{
    const QString library = m_dir.filePath(QStringLiteral("stale"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 60));
    // A lock left by a run on another computer that never released it.
    QVERIFY(writeFile(library + QStringLiteral("/.tessarylibrary/maintenance.lock"),
                      "4242\nTessaryLibraryServer\nother-host.invalid\n"));
    const QString advice = QStringLiteral("Wait for active maintenance to finish, or close the application holding the "
                                          "lock. If maintenance was interrupted, check that no application is using "
                                          "this library on any computer, then retry with --remove-stale-lock.\n");

    Run run = runServer({ QStringLiteral("create-library"), QStringLiteral("Stale"), library });
    QCOMPARE(run.exitCode, 1);
    // The text between this start and the ending below is the reason for the failure, which is not
    // compared word for word.
    QVERIFY2(run.out.startsWith(QStringLiteral("Processing comics\nError creating library! ")), qPrintable(run.out));
    QVERIFY2(run.out.endsWith(QStringLiteral("\nFailed.\n") + advice), qPrintable(run.out));
    // A create that failed must not leave its name in the list. Otherwise the retry below would be
    // refused as a duplicate.
    QCOMPARE(runServer({ QStringLiteral("list-libraries") }).out, QString());

    // The library was not created, but the lock already put a data folder there, so the update
    // fails on the lock and not on a missing folder.
    run = runServer({ QStringLiteral("update-library"), library });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.startsWith(QStringLiteral("Processing comics\nError updating library! ")), qPrintable(run.out));
    QVERIFY2(run.out.endsWith(advice), qPrintable(run.out));

    run = runServer({ QStringLiteral("create-library"), QStringLiteral("Stale"), library,
                      QStringLiteral("--remove-stale-lock") });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Processing comics.Done!\nNumber of comics processed = 1\n"));
    // The stale lock is gone, and the run has not left one of its own behind either.
    QVERIFY(!QFileInfo::exists(library + QStringLiteral("/.tessarylibrary/maintenance.lock")));
}

// Takes one library off the list and puts it back under another name, with the refusals in
// between. Each step needs the list as the step before left it.
void TestLibraryServer::addAndRemoveLibraries()
{
    const QString library = m_dir.filePath(QStringLiteral("toadd"));
    const QString plain = m_dir.filePath(QStringLiteral("plain"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 50));
    // An existing folder without a data folder, to be told apart from the folder "nothere", which
    // does not exist. Each has its own message.
    QVERIFY(QDir().mkpath(plain));
    QCOMPARE(runServer({ QStringLiteral("create-library"), QStringLiteral("Made"), library }).exitCode, 0);
    QFile idFile(library + QStringLiteral("/.tessarylibrary/id"));
    QVERIFY(idFile.open(QIODevice::ReadOnly));
    const QByteArray uuid = idFile.readAll();
    // Closed so that the same QFile can be opened again from the start after the library is added
    // back.
    idFile.close();

    Run run = runServer({ QStringLiteral("remove-library"), QStringLiteral("Made") });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Library removed : Made\n"));
    // Removing touches the list and not the library's files, which is what lets add-library take
    // the same folder again below.
    QVERIFY(QFileInfo::exists(library + QStringLiteral("/.tessarylibrary/library.tdb")));

    run = runServer({ QStringLiteral("remove-library"), QStringLiteral("Made") });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QStringLiteral("No Library named \"Made\" in database.\n"));

    run = runServer({ QStringLiteral("add-library"), QStringLiteral("Plain"), plain });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QStringLiteral("No data folder found in path: %1\n").arg(plain));

    run = runServer({ QStringLiteral("add-library"), QStringLiteral("Gone"), m_dir.filePath(QStringLiteral("nothere")) });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QStringLiteral("Directory not found.\n"));

    // The path is given with "/./" at the end and has to be reported, and later listed, in its
    // clean form.
    run = runServer({ QStringLiteral("add-library"), QStringLiteral("Again"), library + QStringLiteral("/./") });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Library added : Again at %1\n").arg(library));
    // Re-adding keeps the library's UUID.
    QVERIFY(idFile.open(QIODevice::ReadOnly));
    QCOMPARE(idFile.readAll(), uuid);
    idFile.close();

    run = runServer({ QStringLiteral("add-library"), QStringLiteral("Again"), library });
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QStringLiteral("A Library named \"Again\" already exists in the database.\n"));

    // After the refused duplicate the list still holds exactly one entry.
    QCOMPARE(runServer({ QStringLiteral("list-libraries") }).out, QStringLiteral("Again : %1\n").arg(library));

    // A list that cannot be saved is a failure, not a success.
    QFile::remove(settingsFile());
    // Puts a folder where the settings file belongs, so the list cannot be written there.
    QVERIFY(QDir().mkpath(settingsFile()));
    run = runServer({ QStringLiteral("add-library"), QStringLiteral("Unsaved"), library });
    QCOMPARE(run.exitCode, 1);
    // init() uses QFile::remove(), which does not delete a folder, so leaving this one would spoil
    // the tests that follow.
    QVERIFY(QDir(settingsFile()).removeRecursively());
}

// A database that is not SQLite must neither stop the creation nor be lost: it is moved to the
// recovery folder and a new one is made in its place.
void TestLibraryServer::damagedDatabaseIsMovedAside()
{
    const QString library = m_dir.filePath(QStringLiteral("damageddb"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 63));
    // Writes 1400 bytes of plain text, which lack the header an SQLite file starts with.
    QVERIFY(writeFile(library + QStringLiteral("/.tessarylibrary/library.tdb"), QByteArray("not a database").repeated(100)));
    const Run run = runServer({ QStringLiteral("create-library"), QStringLiteral("Damaged"), library });
    QCOMPARE(run.exitCode, 0);
    const QStringList kept = QDir(library + QStringLiteral("/.tessarylibrary/recovery")).entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    // The name of the moved file is not known beforehand, so it is read from the folder and put
    // into the expected text.
    QCOMPARE(run.out, QStringLiteral("Processing comics.Done!\nNumber of comics processed = 1\n"
                                     "The library database could not be read; it was moved to: %1/.tessarylibrary/"
                                     "recovery/%2\n")
                              .arg(library, kept.first()));
    // The rows come from the new database at the usual path, so the scan ran after the damaged one
    // was out of the way.
    QCOMPARE(column(library, QStringLiteral("SELECT fileName FROM comic")), QStringList { QStringLiteral("a.cbz") });
}

void TestLibraryServer::oneFolderHasOneName_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    // "same", "dotted" (the same folder spelled otherwise), "link" (a
    // symbolic link to it) or "other" (a folder of its own).
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    // The %1 stays in the row and is filled in by the test, as the folder's path is not known
    // until the row runs.
    const QString listed = QStringLiteral("The folder %1 is already in the list as the library \"First\".\n");
    const QString blank = QStringLiteral("A library name cannot be empty.\n");
    QTest::newRow("create, same folder") << "create-library" << "Second" << "same" << listed;
    QTest::newRow("create, through a link") << "create-library" << "Second" << "link" << listed;
    QTest::newRow("add, same folder") << "add-library" << "Second" << "same" << listed;
    QTest::newRow("add, spelled otherwise") << "add-library" << "Second" << "dotted" << listed;
    QTest::newRow("add, through a link") << "add-library" << "Second" << "link" << listed;
    QTest::newRow("create, empty name") << "create-library" << "" << "other" << blank;
    QTest::newRow("create, blank name") << "create-library" << " \t " << "other" << blank;
    // The folder is already listed as well, so two refusals would fit. The expected message shows
    // that the name is checked first.
    QTest::newRow("add, blank name") << "add-library" << "  " << "same" << blank;
}

// Each row lists one folder as "First" and then tries a command that has to be refused. Besides
// the message, it checks that the stored list is byte for byte the same.
void TestLibraryServer::oneFolderHasOneName()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    // The X's are replaced by random characters, so each row gets fresh folders. They are deleted
    // when the row ends.
    QTemporaryDir root(m_dir.filePath(QStringLiteral("names-XXXXXX")));
    const QString first = root.filePath(QStringLiteral("first"));
    const QString other = root.filePath(QStringLiteral("other"));
    const QString link = root.filePath(QStringLiteral("link"));
    QVERIFY(writeCbz(first + QStringLiteral("/a.cbz"), 1, 60));
    QVERIFY(writeCbz(other + QStringLiteral("/b.cbz"), 1, 61));
    QVERIFY(QFile::link(first, link));
    QCOMPARE(runServer({ QStringLiteral("create-library"), QStringLiteral("First"), first }).exitCode, 0);
    const QByteArray listBefore = QSettings(settingsFile(), QSettings::IniFormat).value("LIBRARIES").toByteArray();

    // The dotted form, first/../first/., leads to the same folder through different text, so
    // comparing the strings as typed would miss it.
    const QString path = folder == "same" ? first
            : folder == "dotted"          ? first + QStringLiteral("/../first/.")
            : folder == "link"            ? link
                                          : other;
    const Run run = runServer({ command, name, path });
    QCOMPARE(run.exitCode, 1);
    // cleanPath() works on the text alone: the dotted path becomes first, but a link keeps its own
    // name. The message thus names the folder the way the user reached it. Messages without %1
    // skip arg(), which would warn about the missing place.
    QCOMPARE(run.out, message.contains(QLatin1String("%1")) ? message.arg(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
                                                            : message);
    QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("LIBRARIES").toByteArray(), listBefore);
    // Neither command may set up a library in the other folder when the name is refused.
    QVERIFY(!QFileInfo::exists(other + QStringLiteral("/.tessarylibrary")));
}

// A list value that does not read is not simply written over: the settings
// file is kept beside itself under a name with the time, and the console
// says where.
void TestLibraryServer::damagedListIsKeptBeforeItIsWrittenOver()
{
    const QString library = m_dir.filePath(QStringLiteral("afterdamage"));
    QVERIFY(writeCbz(library + QStringLiteral("/a.cbz"), 1, 62));
    QCOMPARE(runServer({ QStringLiteral("create-library"), QStringLiteral("Before"), library }).exitCode, 0);
    const QByteArray damaged = QByteArray::fromHex("00000002") + QByteArray("broken");
    {
        // QSettings writes its changes when it is destroyed, so this block ends before the server
        // is started.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("LIBRARIES"), damaged);
    }
    const QFileInfo settingsInfo(settingsFile());
    // Lists the folder afresh on each call, so it can be used before and after a run. The pattern
    // becomes TessaryLibrary.damaged-*.ini, which does not match the settings file itself.
    const auto copies = [&] {
        return QDir(settingsInfo.absolutePath())
                .entryList({ settingsInfo.completeBaseName() + QStringLiteral(".damaged-*.ini") }, QDir::Files);
    };
    QVERIFY(copies().isEmpty());

    const Run run = runServer({ QStringLiteral("add-library"), QStringLiteral("After"), library });
    QCOMPARE(run.exitCode, 0);
    const QStringList kept = copies();
    QCOMPARE(kept.size(), 1);
    const QString copy = settingsInfo.absolutePath() + QLatin1Char('/') + kept.first();
    // The name carries eight digits, a hyphen and six digits before .ini.
    QVERIFY2(QRegularExpression(QStringLiteral("\\.damaged-\\d{8}-\\d{6}\\.ini$")).match(copy).hasMatch(), qPrintable(copy));
    // The notice about the copy comes before the line about the added library, and the command
    // still succeeds.
    QCOMPARE(run.out, QStringLiteral("The list of libraries could not be read; a copy of the settings file was kept "
                                     "at: %1\nLibrary added : After at %2\n")
                              .arg(copy, library));
    // The copy must hold the unreadable value unchanged; a copy made after the list was written
    // would hold the new one.
    QCOMPARE(QSettings(copy, QSettings::IniFormat).value(QStringLiteral("LIBRARIES")).toByteArray(), damaged);
    // "Before" is gone because its entry could not be read, so the new list starts with "After"
    // alone.
    QCOMPARE(runServer({ QStringLiteral("list-libraries") }).out, QStringLiteral("After : %1\n").arg(library));

    // The list reads again: the next change keeps no further copy.
    QCOMPARE(runServer({ QStringLiteral("remove-library"), QStringLiteral("After") }).exitCode, 0);
    QCOMPARE(copies().size(), 1);
}

void TestLibraryServer::setPort_data()
{
    // Kept as text because it is passed on as an argument, which lets a row hold something that is
    // not a number.
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("valid");
    QTest::newRow("zero") << QStringLiteral("0") << false;
    QTest::newRow("too high") << QStringLiteral("65536") << false;
    // Starts with a number that would be valid, so reading just the leading digits and accepting
    // 80 would fail this row.
    QTest::newRow("not a number") << QStringLiteral("80a") << false;
    QTest::newRow("lowest") << QStringLiteral("1") << true;
    // The valid range is 1 to 65535, and the rows test both ends and the value just outside each.
    QTest::newRow("highest") << QStringLiteral("65535") << true;
}

// Stores two known port values, runs set-port, and checks both afterwards. An accepted port
// replaces one and drops the other; a refused one leaves both as they were.
void TestLibraryServer::setPort()
{
    QFETCH(QString, port);
    QFETCH(bool, valid);
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("listener/port"), QStringLiteral("8080"));
        settings.setValue(QStringLiteral("listener/cachedPort"), QStringLiteral("7070"));
    }
    const Run run = runServer({ QStringLiteral("set-port"), port });
    // Opened after the run, so it reads what the server left in the file.
    QSettings settings(settingsFile(), QSettings::IniFormat);
    if (valid) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString());
        QCOMPARE(settings.value(QStringLiteral("listener/port")).toString(), port);
        // The port a temporary run held aside would come back over it at the
        // next start: it goes.
        QVERIFY(!settings.contains(QStringLiteral("listener/cachedPort")));
    } else {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.startsWith(QStringLiteral("Invalid server port\n")), qPrintable(run.out));
        QVERIFY(run.out.contains(QStringLiteral("Usage:")));
        QCOMPARE(settings.value(QStringLiteral("listener/port")).toString(), QStringLiteral("8080"));
        QCOMPARE(settings.value(QStringLiteral("listener/cachedPort")).toString(), QStringLiteral("7070"));
    }
}

// Writes a list in the older form by hand and checks that one list-libraries run reads it, gives
// each library an id file and stores the list anew.
void TestLibraryServer::migratesTheOlderList()
{
    const QString first = m_dir.filePath(QStringLiteral("old-b"));
    const QString second = m_dir.filePath(QStringLiteral("old-a"));
    // The data folders are made without an id file, so the ids found below can only come from the
    // run.
    QVERIFY(QDir().mkpath(first + QStringLiteral("/.tessarylibrary")));
    QVERIFY(QDir().mkpath(second + QStringLiteral("/.tessarylibrary")));
    QByteArray value;
    {
        QDataStream stream(&value, QIODevice::WriteOnly);
        // Fixes how the strings and numbers are encoded, so the bytes do not change with the Qt
        // version the test is built with.
        stream.setVersion(QDataStream::Qt_6_0);
        // The older form is a count followed by a name, a number and a path for each library. The
        // numbers 4 and 2 are neither consecutive nor in order, so the reader cannot rely on
        // positions.
        stream << quint32(2) << QStringLiteral("Alpha") << qint32(4) << second << QStringLiteral("Beta") << qint32(2)
               << first;
    }
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("LIBRARIES"), value);
    }
    const Run run = runServer({ QStringLiteral("list-libraries") });
    QCOMPARE(run.exitCode, 0);
    // The folder names are crossed on purpose of the check: Alpha is in old-a, held by second, and
    // Beta in old-b, held by first. The output follows the names.
    QCOMPARE(run.out, QStringLiteral("Alpha : %1\nBeta : %2\n").arg(second, first));
    for (const QString &library : { first, second }) {
        QFile idFile(library + QStringLiteral("/.tessarylibrary/id"));
        QVERIFY(idFile.open(QIODevice::ReadOnly));
        QVERIFY(!QUuid::fromString(QLatin1String(idFile.readAll())).isNull());
    }
    // The file now holds the current form, which lists the same.
    QSettings settings(settingsFile(), QSettings::IniFormat);
    // Listing alone rewrote the value. The run after it reads the new form and has to print the
    // same text.
    QVERIFY(settings.value(QStringLiteral("LIBRARIES")).toByteArray() != value);
    QCOMPARE(runServer({ QStringLiteral("list-libraries") }).out, run.out);
}

void TestLibraryServer::informationLeavesTheHomeAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList { QStringLiteral("--help") };
    QTest::newRow("--version") << QStringList { QStringLiteral("--version") };
    QTest::newRow("--system-info") << QStringList { QStringLiteral("--system-info") };
    // Help for a command must not run it: list-libraries itself reads the settings, while this row
    // has to leave the home folder empty.
    QTest::newRow("a command's --help") << QStringList { QStringLiteral("list-libraries"), QStringLiteral("--help") };
}

// Asking the program about itself writes nothing under the home folder.
void TestLibraryServer::informationLeavesTheHomeAlone()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // On Linux the XDG variables take precedence over HOME. Values inherited from the test's own
    // environment would lead the program away from this folder and make the check pass for
    // nothing.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    // runServer() offers no way to set the environment, so the process is started here directly.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSARY_SERVER_BINARY), arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // Makes sure the program did answer; one that ended at once without output would leave the
    // folder empty too.
    QVERIFY(!process.readAllStandardOutput().isEmpty());
    // Hidden is needed to see .local, .config and .cache, where the writes would go.
    const QStringList left = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QStringLiteral(", "))));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLibraryServer)
#include "tst_libraryserver.moc"
