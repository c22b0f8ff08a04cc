/*
 * Tests the summary of a library that is looked up by UUID: getLibraryInfo returns path and counts
 * as a map, and getLibraryInfoHtml puts the same facts into a fixed HTML text. The lookup goes
 * through the list of installed libraries, so a library has to be entered there first.
 */
#include "tst_dbhelper_fixture.h"

#include <QTest>

using DBHelperTest::Library;

class TestDBHelperLibraryInfo : public QObject
{
    Q_OBJECT

private slots:
    void countsOfANewLibrary();
    void countsAndHtmlText();
    void anUnknownLibraryHasNoPathAndNoCounts();
    void thePathIsEscapedInTheHtmlText();
};

void TestDBHelperLibraryInfo::countsOfANewLibrary()
{
    Library library;
    library.install(1);
    library.release();
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    const QVariantMap info = DBHelper::getLibraryInfo(library.uuid(1));
    QCOMPARE(info.value(QStringLiteral("path")).toString(), library.path());
    // The root row is not counted as a folder, so a new library has 0.
    QCOMPARE(info.value(QStringLiteral("folderCount")).toInt(), 0);
    QCOMPARE(info.value(QStringLiteral("comicCount")).toInt(), 0);
    QCOMPARE(info.value(QStringLiteral("readComicCount")).toInt(), 0);
    // toInt() also gives 0 for a missing value; isValid() tells a counted zero from no count at
    // all.
    QVERIFY(info.value(QStringLiteral("readComicCount")).isValid());
    QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
}

void TestDBHelperLibraryInfo::countsAndHtmlText()
{
    Library library;
    library.install(1);
    library.install(2, QStringLiteral("Other"));
    QList<quint64> folders;
    for (const QString &name : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") })
        folders.append(library.addFolder(1, name));
    for (int n = 1; n <= 10; ++n)
        library.addComic(folders.at(n % 3), QStringLiteral("%1.cbz").arg(n), n);
    // Which four rows LIMIT picks does not matter, as only their number is reported.
    library.exec(QStringLiteral("UPDATE comic_info SET read = 1 WHERE id IN (SELECT id FROM comic_info LIMIT 4)"));
    library.release();

    const QString html = DBHelper::getLibraryInfoHtml(library.uuid(1));
    // The path is inserted as it is, so this comparison needs a library path without characters
    // that HTML escaping would change. The counts 3, 10 and 4 differ, so mixed-up values would
    // show.
    QCOMPARE(html, QStringLiteral("<b>Library path</b>:<br/>%1<br/><br/><b>Number of folders</b>:<br/>3<br/><br/>"
                                  "<b>Number of comics</b>:<br/>10<br/><br/><b>Number of read comics</b>:<br/>4"
                                  "<br/><br/>")
                           .arg(library.path()));
}

// Unknown counts stay invalid in the map and leave their places in the text empty; a 0 would claim
// an empty library.
void TestDBHelperLibraryInfo::anUnknownLibraryHasNoPathAndNoCounts()
{
    Library library;
    library.install(1);
    const QVariantMap info = DBHelper::getLibraryInfo(QUuid::createUuid());
    QCOMPARE(info.value(QStringLiteral("path")).toString(), QString());
    QVERIFY(!info.value(QStringLiteral("comicCount")).isValid());
    QCOMPARE(DBHelper::getLibraryInfoHtml(QUuid::createUuid()),
             QStringLiteral("<b>Library path</b>:<br/><br/><br/><b>Number of folders</b>:<br/><br/><br/>"
                            "<b>Number of comics</b>:<br/><br/><br/><b>Number of read comics</b>:<br/><br/><br/>"));
}

void TestDBHelperLibraryInfo::thePathIsEscapedInTheHtmlText()
{
    Library library; // installs the list source the by-UUID functions read
    QTemporaryDir base;
    const QString path = base.filePath(QStringLiteral("Comics <img src=x onerror=alert(1)> & more"));
    QVERIFY(QDir().mkpath(libraryDataFolderPath(path)));
    {
        QSqlDatabase created = DataBaseManagement::createDatabase(libraryDbFilePath(path));
        const QString name = created.connectionName();
        QVERIFY(created.isOpen());
        // The handle has to let go of the connection before it is removed by name; otherwise Qt
        // warns that the connection is still in use.
        created = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    const QUuid uuid = QUuid::createUuid();
    DBHelperTest::installedLibraries().append({ 7, QStringLiteral("Escaped"), path, uuid });

    const QString html = DBHelper::getLibraryInfoHtml(uuid);
    QVERIFY(!html.contains(QStringLiteral("<img")));
    // The folder count of 0 shows that the database was opened under the raw path, so escaping
    // affects the text alone.
    QVERIFY(html.startsWith(QStringLiteral("<b>Library path</b>:<br/>") + path.toHtmlEscaped()
                            + QStringLiteral("<br/><br/><b>Number of folders</b>:<br/>0<br/><br/>")));
}

QTEST_GUILESS_MAIN(TestDBHelperLibraryInfo)
#include "tst_dbhelper_libraryinfo.moc"
