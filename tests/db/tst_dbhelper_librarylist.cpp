/*
 * Saves a library under a name and then reaches it by id through DBHelper, writing each change
 * with save() before the next lookup because the lookups answer from the saved list and not from
 * the object in memory.
 */
#include "tst_dbhelper_fixture.h"

#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"

#include <QTest>

using DBHelperTest::Library;

// The by-id functions reading the user's saved list of libraries.
class TestDBHelperLibraryList : public QObject
{
    Q_OBJECT

private slots:
    void readsTheSavedList();
};

void TestDBHelperLibraryList::readsTheSavedList()
{
    Library library;
    const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
    library.release();

    TessaryLibraries libraries;
    libraries.addLibrary(QStringLiteral("Mine"), library.path());
    QVERIFY(libraries.save());
    const int id = libraries.getId(QStringLiteral("Mine"));

    installLibraryListForDatabaseAccess();
    QCOMPARE(DBHelper::getLibraryName(id), QStringLiteral("Mine"));
    QCOMPARE(DBHelper::getFolderInfo(id, folder)->name, QStringLiteral("Saga"));
    // The id one past the only library added here belongs to none, so the result is empty even
    // though the folder id exists.
    QVERIFY(!DBHelper::getFolderInfo(id + 1, folder));

    // Read afresh on every call: a removed library is gone at once.
    libraries.remove(QStringLiteral("Mine"));
    QVERIFY(libraries.save());
    QVERIFY(DBHelper::getLibraryName(id).isEmpty());
    QVERIFY(!DBHelper::getFolderInfo(id, folder));
}

QTEST_GUILESS_MAIN(TestDBHelperLibraryList)
#include "tst_dbhelper_librarylist.moc"
