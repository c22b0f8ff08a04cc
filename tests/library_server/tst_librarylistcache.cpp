/*
 * Changes the settings file from outside and checks that the list LibraryListCache hands out in
 * this process follows. The changes come from the server program, run as a child process, or from
 * the test writing the file itself; names() then asks the cache what it holds. The cache is
 * reached through static calls, so its state outlives a single test. That is why init() removes
 * the file before each test, and why the tests read the list once before they change the file
 * again.
 */
#include "logcapture.h"
#include "serverrun.h"

#include "db/databasemanagement.h"
#include "library/librarylistcache.h"
#include "library/tessarylibraries.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace ServerRun;

// The list of libraries as the server's requests see it: kept in memory,
// read again when another program changes the settings file.
class TestLibraryListCache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void aLibraryAddedByTheConsoleIsSeen();
    void aBrokenFileKeepsTheListLastRead_data();
    void aBrokenFileKeepsTheListLastRead();
    void aChangeMadeAnyWayIsSeen_data();
    void aChangeMadeAnyWayIsSeen();

private:
    // A library folder with an empty database, ready to be added.
    QString makeLibrary(const QString &name);
    QStringList names() const;

    QTemporaryDir m_dir;
};

void TestLibraryListCache::initTestCase()
{
    // Qt builds its per-application data paths from these two names, so they are set before any
    // test asks for a settings path.
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QVERIFY(m_dir.isValid());
}

void TestLibraryListCache::init()
{
    // The result is ignored because there may be no file to remove.
    QFile::remove(TessaryLibraries::settingsFilePath());
}

QString TestLibraryListCache::makeLibrary(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(libraryDataFolderPath(path));
    QString connection;
    {
        // The handle has to be gone before removeDatabase() runs, so it lives in this block and
        // only the connection's name is carried out.
        const QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(path));
        connection = db.connectionName();
    }
    QSqlDatabase::removeDatabase(connection);
    return path;
}

QStringList TestLibraryListCache::names() const
{
    QStringList list;
    for (const LibraryEntry &entry : LibraryListCache::libraries())
        list.append(entry.name);
    return list;
}

void TestLibraryListCache::aLibraryAddedByTheConsoleIsSeen()
{
    QCOMPARE(runServer({ QStringLiteral("add-library"), QStringLiteral("First"), makeLibrary(QStringLiteral("first")) }).exitCode, 0);
    QCOMPARE(names(), QStringList { QStringLiteral("First") });
    // Read once, kept: the same list again without reading.
    QCOMPARE(names(), QStringList { QStringLiteral("First") });

    QCOMPARE(runServer({ QStringLiteral("add-library"), QStringLiteral("Second"), makeLibrary(QStringLiteral("second")) }).exitCode, 0);
    QCOMPARE(names(), (QStringList { QStringLiteral("First"), QStringLiteral("Second") }));
    // Ids follow the order of adding: First has 1 and Second has 2. Removing First below leaves id
    // 1 without an entry while Second stays listed.
    const std::optional<LibraryEntry> second = LibraryListCache::byId(2);
    QVERIFY(second);
    QCOMPARE(second->path, m_dir.filePath(QStringLiteral("second")));

    QCOMPARE(runServer({ QStringLiteral("remove-library"), QStringLiteral("First") }).exitCode, 0);
    QCOMPARE(names(), QStringList { QStringLiteral("Second") });
    QVERIFY(!LibraryListCache::byId(1));
}

void TestLibraryListCache::aBrokenFileKeepsTheListLastRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a list value that does not decode") << QByteArray("[General]\nLIBRARIES=@ByteArray(garbage)\n");
    QTest::newRow("not an INI file") << QByteArray("\x01\x02\xff\xfe garbage =\n[[[");
}

void TestLibraryListCache::aBrokenFileKeepsTheListLastRead()
{
    QFETCH(QByteArray, content);
    QCOMPARE(runServer({ QStringLiteral("add-library"), QStringLiteral("Kept"), makeLibrary(QStringLiteral("kept")) }).exitCode, 0);
    QCOMPARE(names(), QStringList { QStringLiteral("Kept") });

    // Another program leaves the file broken.
    QSaveFile file(TessaryLibraries::settingsFilePath());
    // QSaveFile writes to a temporary file that takes the target's name at commit(), so the cache
    // meets a new, complete file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    QVERIFY(file.commit());

    // Capture begins after the file is broken and before it is next read. The two calls below may
    // log the message once between them, so a broken file is not reported again on each request.
    LogCapture log;
    QCOMPARE(names(), QStringList { QStringLiteral("Kept") });
    QCOMPARE(names(), QStringList { QStringLiteral("Kept") });
    QCOMPARE(log.linesContaining(QStringLiteral("could not be read; the server keeps the list it read before")).size(), 1);
}

// The ways another program can leave the settings file changed; each has to
// be seen by the next call, however the list learns of changes.
enum class Way { SavedAnew, WrittenInPlace, FolderMadeAgain, LinkedElsewhere };
// Lets QTest store a Way in a data column and fetch it back.
Q_DECLARE_METATYPE(Way)

namespace {

// Truncates and refills the existing file, so its name still leads to the same file, unlike in
// saveAnew().
bool writeInPlace(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

bool saveAnew(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

} // namespace

void TestLibraryListCache::aChangeMadeAnyWayIsSeen_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("saved as a new file") << Way::SavedAnew;
    QTest::newRow("written in place") << Way::WrittenInPlace;
    QTest::newRow("its folder removed and made again") << Way::FolderMadeAgain;
    QTest::newRow("a link to a file saved elsewhere") << Way::LinkedElsewhere;
}

void TestLibraryListCache::aChangeMadeAnyWayIsSeen()
{
    QFETCH(Way, way);
    const QString settings = TessaryLibraries::settingsFilePath();
    const QString folder = QFileInfo(settings).path();
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // m_dir is shared by the rows, so each needs folder names of its own. Eight characters keep
    // them apart: "saved as", "written ", "its fold" and "a link t".
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).left(8);
    QCOMPARE(runServer({ QStringLiteral("add-library"), QStringLiteral("One"), makeLibrary(tag + QStringLiteral("-one")) }).exitCode, 0);
    const QByteArray one = read(settings);
    QCOMPARE(runServer({ QStringLiteral("add-library"), QStringLiteral("Two"), makeLibrary(tag + QStringLiteral("-two")) }).exitCode, 0);
    const QByteArray two = read(settings);
    QVERIFY(!one.isEmpty() && !two.isEmpty());
    // Both contents were written by the server itself. Putting the first one back and reading it
    // gives the cache a list to hold, so a missed change would show as One alone.
    QVERIFY(saveAnew(settings, one));
    QCOMPARE(names(), QStringList { QStringLiteral("One") });

    const QStringList both { QStringLiteral("One"), QStringLiteral("Two") };
    switch (way) {
    case Way::SavedAnew:
        QVERIFY(saveAnew(settings, two));
        break;
    case Way::WrittenInPlace:
        QVERIFY(writeInPlace(settings, two));
        break;
    case Way::FolderMadeAgain:
        QVERIFY(QDir(folder).removeRecursively());
        // A missing file counts as an empty list, whereas a broken one keeps the list last read.
        QCOMPARE(names(), QStringList());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(saveAnew(settings, two));
        break;
    case Way::LinkedElsewhere: {
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere.ini"));
        QVERIFY(saveAnew(elsewhere, one));
        QVERIFY(QFile::remove(settings));
        QVERIFY(QFile::link(elsewhere, settings));
        // Reading through the link first makes the cache hold the old content before the target is
        // replaced.
        QCOMPARE(names(), QStringList { QStringLiteral("One") });
        // Only the target changes, in a folder of its own.
        QVERIFY(saveAnew(elsewhere, two));
        break;
    }
    }
    QCOMPARE(names(), both);
    QCOMPARE(names(), both);
    // In the link row this removes the link and leaves elsewhere.ini, yet the list still has to
    // become empty.
    QVERIFY(QFile::remove(settings));
    QCOMPARE(names(), QStringList());
}

QTEST_GUILESS_MAIN(TestLibraryListCache)
#include "tst_librarylistcache.moc"
