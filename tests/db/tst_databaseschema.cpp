/*
 * Checks the schema of a newly created library database and how it behaves: its starting rows, the
 * exact sets of tables, indexes and triggers, the constraints, the cascades, the trigger on
 * deleted comics, and the move from membership tables to entry tables. The schema tests work on a
 * fixture's fresh database and rely on ids that follow from insertion order. The tests for
 * migration and failed creation use files of their own in a temporary folder, and remove a
 * connection before they look at what is left on disk.
 */
#include "dbfixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

QSet<QString> schemaObjects(LibraryDatabaseFixture &fixture, const QString &type)
{
    QSet<QString> names;
    QSqlQuery query(fixture.db());
    // The name filter drops SQLite's own objects, such as sqlite_sequence and the automatic
    // indexes behind UNIQUE columns. arg() replaces just %1; the % before the quote is no place
    // marker and stays the LIKE wildcard. A failed query gives an empty set, which no expected set
    // here equals.
    query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND name NOT LIKE 'sqlite_%'").arg(type));
    while (query.next())
        names.insert(query.value(0).toString());
    return names;
}

// Runs a test body on a connection of its own to a file, removing it after.
template<typename Body>
void withConnection(const QString &file, Body body)
{
    // Kept outside the block because the name is needed after db is gone. A failing QVERIFY in the
    // body returns from the body alone, so the connection is still removed, but the calling test
    // also goes on after withConnection.
    QString name;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabaseFromFile(file);
        name = db.connectionName();
        body(db);
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestDatabaseSchema : public QObject
{
    Q_OBJECT

private slots:
    void newDatabaseContents();
    void schemaObjectsOfTheVersion();
    void placeholderTableFollowsTheMetadataTable();
    void folderTreeLookupsUseTheParentIndexes_data();
    void folderTreeLookupsUseTheParentIndexes();
    void constraintsRefuse_data();
    void constraintsRefuse();
    void deletesCascade();
    void deletedComicLeavesItsFileNameInEntries();
    void membershipsBecomeOrderedEntries();
    void failedCreationLeavesNoFile();
    void existingDatabaseIsNotTouched();
    void unopenablePathCreatesNothing();
};

void TestDatabaseSchema::newDatabaseContents()
{
    // The root folder's added time is in whole seconds, so the two clock readings bracket it and
    // the check below is inclusive at both ends.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    LibraryDatabaseFixture fixture;
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    QVERIFY(fixture.db().isOpen());
    QCOMPARE(fixture.db().connectOptions(), QString()); // creation sets no busy time-out

    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM db_info")).toInt(), 1);
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT version FROM db_info")).toString(), QStringLiteral("10.5.0"));
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM default_reading_list")).toInt(), 1);
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT name FROM default_reading_list WHERE id = 1")).toString(),
             QStringLiteral("Favorites"));

    QSqlQuery root(fixture.db());
    // count(*) turns this into an aggregate with a single result row; SQLite fills the plain
    // columns from some row of the table, which is the root row as long as the count is 1.
    QVERIFY(root.exec(QStringLiteral("SELECT id, parentId, name, path, added, count(*) FROM folder")));
    QVERIFY(root.next());
    QCOMPARE(root.value(0).toInt(), 1);
    // The root is its own parent, so a query for the children of folder 1 must leave out id 1
    // itself.
    QCOMPARE(root.value(1).toInt(), 1);
    QCOMPARE(root.value(2).toString(), QStringLiteral("root"));
    QCOMPARE(root.value(3).toString(), QStringLiteral("/"));
    QVERIFY(root.value(4).toLongLong() >= before && root.value(4).toLongLong() <= after);
    QCOMPARE(root.value(5).toInt(), 1);

    QCOMPARE(fixture.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

void TestDatabaseSchema::schemaObjectsOfTheVersion()
{
    LibraryDatabaseFixture fixture;
    // Compared as a whole set, so an extra table fails as well as a missing one; a schema change
    // has to be entered here.
    const QSet<QString> tables {
        "comic_info", "folder", "comic", "db_info", "label", "reading_list", "default_reading_list",
        "comic_default_reading_list", "placeholder", "reading_list_entry", "label_entry", "smart_list",
        "reading_list_folder", "smart_list_folder", "folder_placeholder",
    };
    QCOMPARE(schemaObjects(fixture, QStringLiteral("table")), tables);
    const QSet<QString> indexes {
        "label_ordering_index",
        "reading_list_entry_ordering_index",
        "reading_list_entry_comic_info_index",
        "reading_list_entry_placeholder_index",
        "label_entry_ordering_index",
        "label_entry_comic_info_index",
        "label_entry_placeholder_index",
        "comic_comic_info_id_index",
        "comic_parent_id_index",
        "folder_parent_id_index",
        "reading_list_folder_parent_index",
        "reading_list_folder_index",
        "smart_list_folder_parent_index",
        "smart_list_folder_index",
        "folder_placeholder_placeholder_index",
    };
    QCOMPARE(schemaObjects(fixture, QStringLiteral("index")), indexes);
    QCOMPARE(schemaObjects(fixture, QStringLiteral("trigger")), QSet<QString> { "comic_delete_last_known_file" });

    // The list tables got their folder column through ALTER TABLE.
    QSqlRecord readingList = fixture.db().record(QStringLiteral("reading_list"));
    QVERIFY(readingList.contains(QStringLiteral("folder_id")));
    QVERIFY(fixture.db().record(QStringLiteral("smart_list")).contains(QStringLiteral("folder_id")));
    // comic_info holds the legacy manga flag beside every column the records read.
    const QSqlRecord comicInfo = fixture.db().record(QStringLiteral("comic_info"));
    // A column added to comic_info must raise this number.
    QCOMPARE(comicInfo.count(), 63);
    QVERIFY(comicInfo.contains(QStringLiteral("manga")));
}

void TestDatabaseSchema::folderTreeLookupsUseTheParentIndexes_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("index");
    QTest::newRow("comics of a folder") << "SELECT c.id FROM comic c WHERE c.parentId = 2" << "comic_parent_id_index";
    // The root row carries parentId 1, its own id. The extra condition on id must not draw the
    // planner to the primary key instead of the parent index.
    QTest::newRow("subfolders") << "SELECT f.id FROM folder f WHERE f.parentId = 2 AND f.id <> 1"
                                << "folder_parent_id_index";
}

void TestDatabaseSchema::folderTreeLookupsUseTheParentIndexes()
{
    QFETCH(QString, statement);
    QFETCH(QString, index);
    LibraryDatabaseFixture fixture;
    QSqlQuery plan(fixture.db());
    // The fourth column of EXPLAIN QUERY PLAN, read as value(3) below, is the readable detail
    // text; it names the index a search uses. One plan can have several rows, so they are joined
    // before the check.
    QVERIFY(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement));
    QString details;
    while (plan.next())
        details += plan.value(3).toString() + QLatin1Char('\n');
    QVERIFY2(details.contains(index), qPrintable(details));
}

void TestDatabaseSchema::placeholderTableFollowsTheMetadataTable()
{
    LibraryDatabaseFixture fixture;
    // SQLite keeps the text of the CREATE statement, so column order, types, commas and spacing
    // all count here. Column names are compared letter by letter too: genere is the name in the
    // database and can't be respelled here alone.
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'placeholder'")).toString(),
             QStringLiteral(
                 "CREATE TABLE placeholder (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, number TEXT, isBis BOOLEAN, "
                 "count INTEGER, volume TEXT, storyArc TEXT, arcNumber TEXT, arcCount INTEGER, genere TEXT, writer TEXT, "
                 "penciller TEXT, inker TEXT, colorist TEXT, letterer TEXT, coverArtist TEXT, date TEXT, publisher TEXT, "
                 "format TEXT, color BOOLEAN, ageRating TEXT, synopsis TEXT, characters TEXT, notes TEXT, "
                 "comicVineID TEXT, editor TEXT, imprint TEXT, teams TEXT, locations TEXT, series TEXT, "
                 "alternateSeries TEXT, alternateNumber TEXT, alternateCount INTEGER, languageISO TEXT, "
                 "seriesGroup TEXT, mainCharacterOrTeam TEXT, review TEXT, tags TEXT, coverKey TEXT)"));
}

void TestDatabaseSchema::constraintsRefuse_data()
{
    // Each statement breaks a single rule against the rows that constraintsRefuse inserts;
    // whatever else it refers to exists, so the refusal can't come from somewhere else.
    QTest::addColumn<QString>("statement");
    // List 1, comic_info 1 and placeholder 1 all exist and ordering 9 is unused, so what is left
    // to object to is that both targets are set.
    QTest::newRow("entry with both targets")
        << "INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id, placeholder_id) VALUES (1, 9, 1, 1)";
    QTest::newRow("entry with no target") << "INSERT INTO reading_list_entry (reading_list_id, ordering) VALUES (1, 9)";
    QTest::newRow("label entry with both")
        << "INSERT INTO label_entry (label_id, ordering, comic_info_id, placeholder_id) VALUES (1, 9, 1, 1)";
    QTest::newRow("label entry with none") << "INSERT INTO label_entry (label_id, ordering) VALUES (1, 9)";
    QTest::newRow("entry of a missing list")
        << "INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) VALUES (99, 0, 1)";
    QTest::newRow("duplicate hash") << "INSERT INTO comic_info (hash) VALUES ('h1')";
    // comic_info 1 is held by the reading list entry, placeholder 1 by the label entry and
    // placeholder 2 by folder 1. These references block the delete instead of cascading.
    QTest::newRow("comic_info still in a list") << "DELETE FROM comic_info WHERE id = 1";
    QTest::newRow("placeholder still in a list") << "DELETE FROM placeholder WHERE id = 1";
    QTest::newRow("placeholder still in a folder") << "DELETE FROM placeholder WHERE id = 2";
    QTest::newRow("comic in a missing folder")
        << "INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (42, 1, 'x.cbz', '/x.cbz')";
}

void TestDatabaseSchema::constraintsRefuse()
{
    QFETCH(QString, statement);
    LibraryDatabaseFixture fixture;
    // comic_info and the placeholders are inserted without ids because a new table numbers its
    // rows from 1, so these become comic_info 1 and placeholders 1 and 2. A failed insert ends the
    // test here, so that it isn't taken for the refusal wanted below.
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic_info (hash) VALUES ('h1')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO placeholder (title) VALUES ('p1')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO placeholder (title) VALUES ('p2')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list (id, name) VALUES (1, 'L')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label (id, name, color, ordering) VALUES (1, 'B', 'blue', 0)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) VALUES (1, 0, 1)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label_entry (label_id, ordering, placeholder_id) VALUES (1, 0, 1)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO folder_placeholder (folder_id, placeholder_id) VALUES (1, 2)")));

    QVERIFY(fixture.refuses(statement));
}

void TestDatabaseSchema::deletesCascade()
{
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic_info (hash) VALUES ('h1')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO folder (id, parentId, name, path) VALUES (2, 1, 'S', '/S')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO folder (id, parentId, name, path) VALUES (3, 2, 'T', '/S/T')")));
    // The comic sits in folder 3, inside folder 2, so it goes away only if the delete passes from
    // 2 to 3 and then to the comic.
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (3, 1, 'a.cbz', '/S/T/a.cbz')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_folder (id, name) VALUES (1, 'RF')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_folder (id, parent_id, name) VALUES (2, 1, 'RF2')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list (id, name, folder_id) VALUES (1, 'L', 2)")));
    // The chain under test is list folder 1, list folder 2, list 1, child list 2, entry. Child has
    // no folder_id, so the delete can reach it through parentId alone.
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list (id, name, parentId) VALUES (2, 'Child', 1)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) VALUES (2, 0, 1)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO smart_list_folder (id, name) VALUES (1, 'SF')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO smart_list (name, query, ordering, folder_id) VALUES ('S', 'q', 0, 1)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label (id, name, color, ordering) VALUES (1, 'B', 'blue', 0)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label_entry (label_id, ordering, comic_info_id) VALUES (1, 0, 1)")));

    // A list folder takes its sub-folders, their lists, the child lists and their entries.
    QVERIFY(fixture.exec(QStringLiteral("DELETE FROM reading_list_folder WHERE id = 1")));
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM reading_list_folder")).toInt(), 0);
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM reading_list")).toInt(), 0);
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM reading_list_entry")).toInt(), 0);
    QVERIFY(fixture.exec(QStringLiteral("DELETE FROM smart_list_folder WHERE id = 1")));
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM smart_list")).toInt(), 0);
    QVERIFY(fixture.exec(QStringLiteral("DELETE FROM label WHERE id = 1")));
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM label_entry")).toInt(), 0);

    // A folder takes its subtree and the comics in it; the comic_info row stays.
    QVERIFY(fixture.exec(QStringLiteral("DELETE FROM folder WHERE id = 2")));
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM folder")).toInt(), 1);
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM comic")).toInt(), 0);
    QCOMPARE(fixture.scalar(QStringLiteral("SELECT count(*) FROM comic_info")).toInt(), 1);
}

void TestDatabaseSchema::deletedComicLeavesItsFileNameInEntries()
{
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic_info (hash) VALUES ('h1')")));
    // The comic gets id 1 as the first row of the table; the DELETE below relies on it.
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (1, 1, 'a.cbz', '/a.cbz')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list (id, name) VALUES (1, 'L')")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label (id, name, color, ordering) VALUES (1, 'B', 'blue', 0)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) VALUES (1, 0, 1)")));
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO label_entry (label_id, ordering, comic_info_id) VALUES (1, 0, 1)")));

    // The entries refer to comic_info, not to comic, so they outlive this delete. The trigger
    // comic_delete_last_known_file fills their last_known_name and last_known_path from the
    // deleted comic.
    QVERIFY(fixture.exec(QStringLiteral("DELETE FROM comic WHERE id = 1")));
    for (const char *table : { "reading_list_entry", "label_entry" }) {
        QSqlQuery query(fixture.db());
        QVERIFY(query.exec(QStringLiteral("SELECT last_known_name, last_known_path, comic_info_id FROM %1")
                               .arg(QLatin1String(table))));
        QVERIFY2(query.next(), table);
        QCOMPARE(query.value(0).toString(), QStringLiteral("a.cbz"));
        QCOMPARE(query.value(1).toString(), QStringLiteral("/a.cbz"));
        QCOMPARE(query.value(2).toInt(), 1);
    }
}

void TestDatabaseSchema::membershipsBecomeOrderedEntries()
{
    // A database as it stood before the entry tables: the memberships live in
    // comic_reading_list and comic_label.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.tdb"));
    // loadDatabaseFromFile refuses a missing file, so an empty one is made first; SQLite takes a
    // zero-length file as an empty database.
    QFile(file).open(QIODevice::WriteOnly);
    withConnection(file, [](QSqlDatabase &db) {
        QVERIFY(db.isOpen());
        QSqlQuery query(db);
        for (const char *statement : {
                 "CREATE TABLE comic_info (id INTEGER PRIMARY KEY, hash TEXT UNIQUE NOT NULL)",
                 "CREATE TABLE folder (id INTEGER PRIMARY KEY, parentId INTEGER NOT NULL, name TEXT, path TEXT)",
                 "CREATE TABLE comic (id INTEGER PRIMARY KEY, parentId INTEGER NOT NULL, comicInfoId INTEGER NOT NULL, "
                 "fileName TEXT NOT NULL, path TEXT)",
                 "INSERT INTO folder VALUES (1, 1, 'root', '/')",
             })
            QVERIFY2(query.exec(QLatin1String(statement)), statement);
        // The inserts below need the list, label and membership tables to exist after this call.
        // It runs after comic_info, folder and comic have been made by hand.
        QVERIFY(DataBaseManagement::createV8Tables(db));
        // The comic ids 1, 2, 3 belong to the comic_info ids 10, 20, 30, so an entry that took a
        // comic's id in place of its comicInfoId would show up below. The list's old orderings
        // have gaps and a NULL.
        for (const char *statement : {
                 "INSERT INTO comic_info (id, hash) VALUES (10, 'a'), (20, 'b'), (30, 'c')",
                 "INSERT INTO comic (id, parentId, comicInfoId, fileName) VALUES (1, 1, 10, 'a'), (2, 1, 20, 'b'), "
                 "(3, 1, 30, 'c')",
                 "INSERT INTO reading_list (id, name) VALUES (1, 'L')",
                 "INSERT INTO comic_reading_list (reading_list_id, comic_id, ordering) VALUES (1, 1, 5), (1, 2, NULL), "
                 "(1, 3, 2)",
                 "INSERT INTO label (id, name, color, ordering) VALUES (1, 'B', 'blue', 0)",
                 "INSERT INTO comic_label (comic_id, label_id, ordering) VALUES (3, 1, 0), (1, 1, 1)",
             })
            QVERIFY2(query.exec(QLatin1String(statement)), statement);

        QVERIFY(DataBaseManagement::migrateToEntryTables(db));

        QVERIFY(query.exec(QStringLiteral("SELECT ordering, comic_info_id, placeholder_id FROM reading_list_entry "
                                          "WHERE reading_list_id = 1 ORDER BY ordering")));
        QList<std::pair<int, int>> entries;
        while (query.next()) {
            QVERIFY(query.value(2).isNull());
            entries.append({ query.value(0).toInt(), query.value(1).toInt() });
        }
        // By the old ordering, comic 3 has 2, comic 1 has 5 and comic 2 has NULL, which goes last
        // although SQLite by itself sorts NULL first. Numbered anew from 0 and mapped to
        // comic_info, that gives 30, 10, 20.
        QCOMPARE(entries, (QList<std::pair<int, int>> { { 0, 30 }, { 1, 10 }, { 2, 20 } }));
        QVERIFY(query.exec(QStringLiteral("SELECT ordering, comic_info_id FROM label_entry ORDER BY ordering")));
        QVERIFY(query.next());
        QCOMPARE(query.value(1).toInt(), 30);
        QVERIFY(query.next());
        QCOMPARE(query.value(1).toInt(), 10);
        // The migration also drops the old tables, so the memberships have one home.
        QVERIFY(!db.tables().contains(QStringLiteral("comic_reading_list")));
        QVERIFY(!db.tables().contains(QStringLiteral("comic_label")));
    });
}

void TestDatabaseSchema::failedCreationLeavesNoFile()
{
    // SQLite cannot write its journal where a folder of that name stands, so
    // the first CREATE fails after the file has been opened.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("library.tdb"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("library.tdb-journal")));

    QString name;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(file);
        // Unlike a failed load, a failed creation returns a handle that still has its connection
        // name but is closed. The caller has to remove that connection.
        name = db.connectionName();
        QVERIFY(!name.isEmpty());
        QVERIFY(!db.isOpen());
    }
    QSqlDatabase::removeDatabase(name);
    // createDatabase takes away the file it had begun, but not the folder that stood in its way.
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(QFileInfo(file + QStringLiteral("-journal")).isDir());
}

void TestDatabaseSchema::existingDatabaseIsNotTouched()
{
    LibraryDatabaseFixture fixture;
    QVERIFY(fixture.exec(QStringLiteral("INSERT INTO comic_info (hash) VALUES ('keep')")));
    const QString path = fixture.path();
    fixture.release();

    QString name;
    {
        // Creating over an existing file is refused with a closed connection, and the file stays,
        // unlike the half-made one in failedCreationLeavesNoFile.
        QSqlDatabase again = DataBaseManagement::createDatabase(path);
        name = again.connectionName();
        QVERIFY(!again.isOpen());
    }
    QSqlDatabase::removeDatabase(name);
    QVERIFY(QFileInfo::exists(path));
    withConnection(path, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        // A second run of the creation would show here as two db_info or folder rows, or as a lost
        // 'keep' hash.
        QVERIFY(query.exec(QStringLiteral("SELECT (SELECT count(*) FROM db_info), (SELECT count(*) FROM folder), "
                                          "(SELECT hash FROM comic_info)")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
        QCOMPARE(query.value(1).toInt(), 1);
        QCOMPARE(query.value(2).toString(), QStringLiteral("keep"));
    });
}

void TestDatabaseSchema::unopenablePathCreatesNothing()
{
    QTemporaryDir dir;
    // The folder "missing" doesn't exist, and SQLite doesn't create folders, so the open itself
    // fails.
    const QString file = dir.filePath(QStringLiteral("missing/library.tdb"));
    QString name;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(file);
        name = db.connectionName();
        QVERIFY(!db.isOpen());
    }
    QSqlDatabase::removeDatabase(name);
    QVERIFY(!QFileInfo::exists(file));
}

QTEST_GUILESS_MAIN(TestDatabaseSchema)
#include "tst_databaseschema.moc"
