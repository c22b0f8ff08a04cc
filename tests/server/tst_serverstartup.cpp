// Start-up recovery of the libraries: an older database is brought to the
// current version under the maintenance lock, and a library whose lock
// another owner holds is left as it is.

#include "lifecycle/lifecyclefixtures.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/oldlibrarydatabase.h"

#include "db/databasemanagement.h"
#include "library/tessarylibraries.h"
#include "lifecycle/librarymaintenancelock.h"
#include "server/serverstartup.h"
#include "util/librarypaths.h"

#include <QTemporaryDir>
#include <QTest>

class TestServerStartup : public QObject
{
    Q_OBJECT

private slots:
    void olderDatabasesAreUpgradedUnlessBusy()
    {
        QTemporaryDir root;
        const QString old = root.filePath(QStringLiteral("old"));
        const QString busy = root.filePath(QStringLiteral("busy"));
        TessaryLibraries libraries;
        for (const QString &path : { old, busy }) {
            QVERIFY(QDir().mkpath(libraryDataFolderPath(path)));
            const QString failure = LifecycleFixtures::buildOldDatabase(libraryDbFilePath(path), QStringLiteral("9.16.0"));
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            libraries.addLibrary(QFileInfo(path).fileName(), path);
        }
        // Listed, but never created on disk.
        libraries.addLibrary(QStringLiteral("gone"), root.filePath(QStringLiteral("gone")));
        QVERIFY(libraries.save());

        LibraryMaintenanceLock held(busy);
        QVERIFY(held.tryLock(false));
        recoverInterruptedRestores();

        QCOMPARE(DatabaseLifecycle::checkValidDB(libraryDbFilePath(old)), QStringLiteral("10.5.0"));
        QCOMPARE(DatabaseLifecycle::checkValidDB(libraryDbFilePath(busy)), QStringLiteral("9.16.0"));
        // The lock of the upgraded library was given back.
        LibraryMaintenanceLock after(old);
        QVERIFY(after.tryLock(false));
    }

    // The verdict the library manager shows as well: a library with its
    // database, and one listed but gone from the disk.
    void libraryStateVerdicts()
    {
        QTemporaryDir root;
        const QString present = root.filePath(QStringLiteral("present"));
        QVERIFY(QDir().mkpath(libraryDataFolderPath(present)));
        const QString failure = LifecycleFixtures::buildOldDatabase(libraryDbFilePath(present), QStringLiteral("10.5.0"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(libraryState(present), QStringLiteral("OK"));
        QCOMPARE(libraryState(root.filePath(QStringLiteral("gone"))),
                 QStringLiteral("WARNING! Library does not exist on disk"));
    }
};

QTEST_GUILESS_MAIN(TestServerStartup)
#include "tst_serverstartup.moc"
