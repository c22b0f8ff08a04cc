// Adding a library to the shared list: what is refused and why, and that a
// refusal leaves the stored list as it was.

#include "library/librarieslistlock.h"
#include "library/libraryregistration.h"
#include "library/tessarylibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using LibraryRegistration::Outcome;

// Lets an Outcome travel in a QVariant, which QTest::addColumn and QFETCH need for a column of
// this type. The macro has to stand outside any class and ahead of its first use.
Q_DECLARE_METATYPE(LibraryRegistration::Outcome)

class TestLibraryRegistration : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folders;

    // A library folder with its data folder, as a created library has.
    QString libraryFolder(const QString &name)
    {
        const QString path = m_folders.filePath(name);
        // mkpath also succeeds when the folder is there already, so a test may ask for the same
        // name twice.
        QDir().mkpath(path + QStringLiteral("/.tessarylibrary"));
        return path;
    }

    // Reads through a new object, so the checks see what reached the settings file and not what
    // the object handed to add() holds in memory.
    static TessaryLibraries stored()
    {
        TessaryLibraries libraries;
        libraries.load();
        return libraries;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
        QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
        QVERIFY(m_folders.isValid());
    }

    // Qt Test calls this before each data row, so a row does not meet the entry or the id file an
    // earlier one left. removeRecursively() deletes the temporary folder itself as well, hence the
    // mkpath() that puts it back before the list is filled.
    void init()
    {
        QFile::remove(TessaryLibraries::settingsFilePath());
        QDir(m_folders.path()).removeRecursively();
        QDir().mkpath(m_folders.path());
        // "Comics" is listed by another program; the object the caller
        // passes has never read the list.
        TessaryLibraries other;
        other.addLibrary(QStringLiteral("Comics"), libraryFolder(QStringLiteral("comics")));
        QVERIFY(other.save());
    }

    void refusalsLeaveTheListAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("keepListedEntry");
        QTest::addColumn<bool>("lockHeld");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QStringList>("storedNames");

        const QString comics = QStringLiteral("Comics");
        const QString manga = QStringLiteral("Manga");
        QTest::newRow("new name") << manga << QStringLiteral("manga") << false << false << Outcome::Added << QString()
                                  << QStringList { comics, manga };
        QTest::newRow("name taken") << comics << QStringLiteral("manga") << false << false << Outcome::NameTaken
                                    << QString() << QStringList { comics };
        QTest::newRow("folder taken") << manga << QStringLiteral("comics") << false << false << Outcome::FolderTaken
                                      << comics << QStringList { comics };
        // The path goes through ".." and ends in a slash, yet it names the folder "Comics" has.
        // Comparing the strings as written would miss that and add a second entry.
        QTest::newRow("folder taken by its path written otherwise")
                << manga << QStringLiteral("comics/../comics/") << false << false << Outcome::FolderTaken << comics
                << QStringList { comics };
        QTest::newRow("list locked") << manga << QStringLiteral("manga") << false << true << Outcome::ListLocked
                                     << QString() << QStringList { comics };
        QTest::newRow("recreated library keeps its entry")
                << comics << QStringLiteral("comics") << true << false << Outcome::AlreadyListed << QString()
                << QStringList { comics };
        // With keepListedEntry set, a match of both name and folder gives AlreadyListed. A match
        // of only one of them is refused as in the rows without the flag.
        QTest::newRow("recreation under another name") << manga << QStringLiteral("comics") << true << false
                                                       << Outcome::FolderTaken << comics << QStringList { comics };
        QTest::newRow("recreation of a name another folder has")
                << comics << QStringLiteral("manga") << true << false << Outcome::NameTaken << QString()
                << QStringList { comics };
    }

    void refusalsLeaveTheListAlone()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        QFETCH(bool, keepListedEntry);
        QFETCH(bool, lockHeld);
        QFETCH(Outcome, outcome);
        QFETCH(QString, holder);
        QFETCH(QStringList, storedNames);

        // Made also for the rows that register another folder, so the id file check at the end
        // looks into a folder that exists.
        libraryFolder(QStringLiteral("manga"));
        const QString path = m_folders.filePath(folder);
        const QByteArray settingsBefore = [] {
            QFile file(TessaryLibraries::settingsFilePath());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();

        // The optional lets the lock be taken only in the row that wants it and be given up by
        // reset() before the list is read back.
        std::optional<LibrariesListLock> otherHolder;
        if (lockHeld) {
            otherHolder.emplace();
            QVERIFY(otherHolder->lock());
        }
        TessaryLibraries libraries;
        // The last argument falls from 10000 to 0 when the test holds the lock: that holder lets
        // go only after add() has returned.
        const LibraryRegistration::Result result
                = LibraryRegistration::add(libraries, name, path, keepListedEntry, lockHeld ? 0 : 10000);
        otherHolder.reset();

        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.folderHolder, holder);
        const TessaryLibraries after = stored();
        QCOMPARE(after.getNames(), storedNames);
        // Outside the locked case the caller's object must end up equal to the stored list, though
        // this test never loads it.
        if (outcome != Outcome::ListLocked)
            QCOMPARE(libraries.entries(), after.entries());

        if (outcome == Outcome::Added) {
            // The new entry carries the UUID its id file now holds.
            QFile idFile(TessaryLibraries::libraryIdFilePath(path));
            QVERIFY(idFile.open(QIODevice::ReadOnly));
            QCOMPARE(QUuid::fromString(QString::fromLatin1(idFile.readAll().trimmed())), after.getUuid(name));
            // fromString() gives a null UUID for text it cannot read, and two null values would
            // pass the comparison above.
            QVERIFY(!after.getUuid(name).isNull());
            // "Comics" was listed first by init(), so the second library gets 2.
            QCOMPARE(after.getId(name), 2);
        } else {
            QFile settings(TessaryLibraries::settingsFilePath());
            QVERIFY(settings.open(QIODevice::ReadOnly));
            // Compared byte for byte, so a refusal that rewrites the same entries in another
            // layout fails too.
            QCOMPARE(settings.readAll(), settingsBefore);
            QVERIFY(!QFile::exists(TessaryLibraries::libraryIdFilePath(m_folders.filePath(QStringLiteral("manga")))));
        }
    }
};

QTEST_GUILESS_MAIN(TestLibraryRegistration)
#include "tst_libraryregistration.moc"
