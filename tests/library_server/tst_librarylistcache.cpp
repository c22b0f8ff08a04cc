#include "logcapture.h"
#include "serverrun.h"

#include "db/databasemanagement.h"
#include "library/librarylistcache.h"
#include "library/tessarylibraries.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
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

private:
    // A library folder with an empty database, ready to be added.
    QString makeLibrary(const QString &name);
    QStringList names() const;

    QTemporaryDir m_dir;
};

void TestLibraryListCache::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QVERIFY(m_dir.isValid());
}

void TestLibraryListCache::init()
{
    QFile::remove(TessaryLibraries::settingsFilePath());
}

QString TestLibraryListCache::makeLibrary(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QDir().mkpath(libraryDataFolderPath(path));
    QString connection;
    {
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
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    QVERIFY(file.commit());

    LogCapture log;
    QCOMPARE(names(), QStringList { QStringLiteral("Kept") });
    QCOMPARE(names(), QStringList { QStringLiteral("Kept") });
    QCOMPARE(log.linesContaining(QStringLiteral("could not be read; the server keeps the list it read before")).size(), 1);
}

QTEST_GUILESS_MAIN(TestLibraryListCache)
#include "tst_librarylistcache.moc"
