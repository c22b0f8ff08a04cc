/*
 * Runs DatabaseLifecycle::restoreDatabase against real SQLite files in a temporary folder and
 * covers refused backups, accepted ones and restores cut short. init() builds a fresh library of
 * three comics before a test or data row runs, makeBackup() gives five comics and
 * buildOldDatabase() four, so a plain comic count tells which database is live afterwards. Refusal
 * tests snapshot the library's bytes and file names before the call and compare them after it. The
 * binary has a second role: started with --restore it performs one restore and exits with the
 * status, which gives the kill test a separate process to end.
 */
#include "lifecycle/databaselifecycle.h"
#include "lifecyclefixtures.h"
#include "oldlibrarydatabase.h"

#include "lifecycle/librarymaintenancelock.h"
#include "lifecycle/lifecycleclock.h"
#include "permissionoverride.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>
#include <string>

using namespace LifecycleFixtures;

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() before each run. The helpers in the
// private section further down are not slots, so they are not taken for tests.
class TestDatabaseRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void invalidBackupChangesNothing_data();
    void invalidBackupChangesNothing();
    void newerBackupRefused();
    void backupWithForeignSchemaRefused_data();
    void backupWithForeignSchemaRefused();
    void refusedBackupWritesNothing_data();
    void refusedBackupWritesNothing();
    void everyBackupOfOursRestores_data();
    void everyBackupOfOursRestores();
    void restoreIntoLibraryWithoutDatabase();
    void damagedCurrentNeedsConfirmation();
    void olderBackupIsUpgraded();
    void failedUpgradePutsPreviousBack();
    void busyLibrary();
    void missingLibraryFolder();
    void markerThatCannotBeWrittenStopsBeforeAnyMove();
    void earlierInterruptedRestoreRecoveredFirst();
    void restoreKilledAtAnyMoment();

private:
    QString library() const { return m_dir->filePath(QStringLiteral("library")); }
    QString live() const { return libraryDbFilePath(library()); }
    // Gives an empty list both when the folder is empty and when it does not exist, so comparing
    // with QStringList() means "no backup was written" in either case.
    QStringList backups() const
    {
        return QDir(libraryDataFolderPath(library()) + QStringLiteral("/backups")).entryList(QDir::Files, QDir::Name);
    }
    // Looks at the top level only: the backups and recovery folders are not listed. A comparison
    // with library.tdb alone therefore still holds when backups exist, while a leftover .staged,
    // .rollback or .restore file beside the database would break it.
    QStringList dataFolderFiles() const
    {
        return QDir(libraryDataFolderPath(library())).entryList(QDir::Files, QDir::Name);
    }
    QString backupsFolder() const { return libraryDataFolderPath(library()) + QStringLiteral("/backups"); }
    // Every file of the backups folder with a digest of its bytes.
    QMap<QString, QByteArray> backupsFolderContent() const
    {
        QMap<QString, QByteArray> content;
        const QDir folder(backupsFolder());
        // Hidden and system entries are read too, so that a stray file backups() would not list
        // still shows up as a difference between two snapshots.
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            content.insert(
                    name,
                    QCryptographicHash::hash(readFile(folder.filePath(name)), QCryptographicHash::Sha256).toHex());
        return content;
    }
    // The connection is a temporary that ends with the statement, so no connection object is left
    // over when the test next restores, moves or compares the file.
    int comicCount(const QString &file) const
    {
        return FixtureConnection(file).value(QStringLiteral("SELECT COUNT(*) FROM comic")).toInt();
    }
    // A valid backup of another library, with five comics.
    QString makeBackup(const QString &name)
    {
        // The source library gets its own folder inside m_dir, for example "source-backup.tdb", so
        // filling it never touches library().
        const QString folder = m_dir->filePath(QStringLiteral("source-") + name);
        // Failure is reported as a null string, because QVERIFY works only in functions returning
        // void. Tests can check the result with isEmpty().
        if (!createLibraryDatabase(folder) || !addComics(libraryDbFilePath(folder), 5).isEmpty())
            return QString();
        const QString backup = m_dir->filePath(name);
        // QFile::copy does not overwrite, so a name can be used only once within a test; a second
        // call with the same name yields a null string.
        return QFile::copy(libraryDbFilePath(folder), backup) ? backup : QString();
    }

    // Owns the files of the current run. Replacing it in init() destroys the previous
    // QTemporaryDir, which removes that run's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDatabaseRestore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(createLibraryDatabase(library()));
    // Three comics, a number neither makeBackup() nor the old fixtures use: a count of 3 later on
    // means the library's own database is still in place or was put back.
    QCOMPARE(addComics(live(), 3), QString());
}

void TestDatabaseRestore::invalidBackupChangesNothing_data()
{
    // Selects how the backup is spoiled. The expected outcome is the same for the rows, so no
    // column holds a status.
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("quick check fails") << "index";
    QTest::newRow("missing") << "missing";
}

void TestDatabaseRestore::invalidBackupChangesNothing()
{
    QFETCH(QString, damage);
    QString backup = makeBackup(QStringLiteral("backup.tdb"));
    QVERIFY(!backup.isEmpty());
    // The first case overwrites the file with one repeated byte, so it has no SQLite header at
    // all. The second keeps a readable database with a damaged index, which only a check of the
    // content can notice. The last one leaves the good backup alone and passes a path where no
    // file exists.
    if (damage == QLatin1String("garbage"))
        QVERIFY(writeFile(backup, QByteArray(4096, '\x5a')));
    else if (damage == QLatin1String("index"))
        QVERIFY(damageHashIndex(backup));
    else
        backup = m_dir->filePath(QStringLiteral("nothing-here.tdb"));

    // Both snapshots are taken after the backup is prepared and directly before the restore, so
    // any difference afterwards comes from restoreDatabase().
    const QByteArray before = readFile(live());
    const QStringList filesBefore = dataFolderFiles();
    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::InvalidBackup));
    QVERIFY(!result.message.isEmpty());
    QCOMPARE(readFile(live()), before);
    QCOMPARE(dataFolderFiles(), filesBefore);
    // Not even a before-restore backup may appear: the incoming file has to be judged before the
    // current database is saved.
    QCOMPARE(backups(), QStringList());
}

void TestDatabaseRestore::newerBackupRefused()
{
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    // Only the recorded version changes; tables and rows stay those of a good 10.5.0 backup. The
    // refusal can therefore come only from comparing 10.6.0 with the supported 10.5.0, and it has
    // a status of its own, apart from InvalidBackup.
    QCOMPARE(FixtureConnection(backup).exec({ QStringLiteral("UPDATE db_info SET version = '10.6.0'") }), QString());
    const QByteArray before = readFile(live());
    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::NewerVersion));
    QCOMPARE(result.message,
             QStringLiteral("The backup database version 10.6.0 is newer than supported version 10.5.0"));
    QCOMPARE(readFile(live()), before);
}

void TestDatabaseRestore::backupWithForeignSchemaRefused_data()
{
    QTest::addColumn<QStringList>("statements");
    // The object the refusal must name, so that a row cannot pass because the backup was turned
    // down for some unrelated reason.
    QTest::addColumn<QString>("named");
    QTest::newRow("trigger") << QStringList {
        QStringLiteral("CREATE TRIGGER wipe AFTER UPDATE ON comic_info BEGIN DELETE FROM comic; END")
    } << QStringLiteral("wipe");
    // Here the name is one the library's own schema has, but the body deletes folders. A check
    // that compared names alone would let it through.
    QTest::newRow("a known trigger's name, other statements")
            << QStringList { QStringLiteral("DROP TRIGGER comic_delete_last_known_file"),
                             QStringLiteral("CREATE TRIGGER comic_delete_last_known_file AFTER DELETE ON comic "
                                            "BEGIN DELETE FROM folder WHERE id > 1; END") }
            << QStringLiteral("comic_delete_last_known_file");
    QTest::newRow("view") << QStringList { QStringLiteral("CREATE VIEW everything AS SELECT * FROM comic") }
                          << QStringLiteral("everything");
    QTest::newRow("table") << QStringList { QStringLiteral("CREATE TABLE notes_of_mine (text TEXT)") }
                           << QStringLiteral("notes_of_mine");
    QTest::newRow("index") << QStringList { QStringLiteral("CREATE INDEX by_file_name ON comic (fileName)") }
                           << QStringLiteral("by_file_name");
    // Same name, table and column as the library's index; only UNIQUE differs. With it, a second
    // comic sharing a comicInfoId would be rejected on insert, so uniqueness has to be part of the
    // comparison.
    QTest::newRow("a known index made unique")
            << QStringList { QStringLiteral("DROP INDEX comic_comic_info_id_index"),
                             QStringLiteral("CREATE UNIQUE INDEX comic_comic_info_id_index ON comic (comicInfoId)") }
            << QStringLiteral("comic_comic_info_id_index");
    // Again a known name on the known column, but the WHERE clause leaves rows with parentId 1 or
    // lower out of the index.
    QTest::newRow("a known index made partial") << QStringList {
        QStringLiteral("DROP INDEX comic_parent_id_index"),
        QStringLiteral("CREATE INDEX comic_parent_id_index ON comic (parentId) WHERE parentId > 1")
    } << QStringLiteral("comic_parent_id_index");

    // What only writable_schema writes: reserved names, and statements
    // changed under a known name.
    const auto doctored = [](const QString &change) {
        return QStringList { QStringLiteral("PRAGMA writable_schema = ON"), change,
                             QStringLiteral("PRAGMA writable_schema = OFF") };
    };
    // Root page 0 is right for triggers and views, which have no storage of their own; a table or
    // index added this way would need a real page. The values go between single quotes unescaped,
    // so none of them may contain a single quote.
    const auto addObject = [&](const QString &type, const QString &name, const QString &table, const QString &sql) {
        return doctored(QStringLiteral("INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES "
                                       "('%1', '%2', '%3', 0, '%4')")
                                .arg(type, name, table, sql));
    };
    // Edits the stored text of an existing object. The instr() condition leaves the row alone when
    // the text to replace does not occur. Without it, the update would rewrite the row with the
    // same text and could still alter the file, which would hide the miss from the test's
    // comparison of bytes.
    const auto changeStatement = [&](const QString &name, const QString &from, const QString &to) {
        return doctored(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '%2', '%3') WHERE name = '%1' AND "
                                       "instr(sql, '%2') > 0")
                                .arg(name, from, to));
    };
    // CREATE statements cannot use names beginning with "sqlite_", so such an object gets in only
    // through the schema table. A check that skipped those names as SQLite's own would overlook
    // this trigger, which empties the comic table on an update of comic_info.
    QTest::newRow("reserved-name trigger")
            << addObject("trigger", "sqlite_evil", "comic_info",
                         "CREATE TRIGGER sqlite_evil AFTER UPDATE ON comic_info BEGIN DELETE FROM comic; END")
            << QStringLiteral("sqlite_evil");
    // SQLite compares names without regard to case, so the reserved prefix has to be recognised in
    // capitals as well.
    QTest::newRow("reserved-name trigger in capitals")
            << addObject("trigger", "SQLITE_EVIL", "comic_info",
                         "CREATE TRIGGER SQLITE_EVIL AFTER UPDATE ON comic_info BEGIN DELETE FROM comic; END")
            << QStringLiteral("SQLITE_EVIL");
    QTest::newRow("reserved-name view") << addObject("view", "sqlite_v", "sqlite_v",
                                                     "CREATE VIEW sqlite_v AS SELECT * FROM comic")
                                        << QStringLiteral("sqlite_v");
    // An ordinary index is created first and then renamed in both the name and the stored
    // statement. Indexes SQLite makes by itself have no statement, so a row with such a name and a
    // statement must not pass as one of them.
    QTest::newRow("automatic index name with a statement")
            << QStringList { QStringLiteral("CREATE INDEX mine ON comic (fileName)") }
                    + doctored(QStringLiteral("UPDATE sqlite_master SET name = 'sqlite_autoindex_comic_9', sql = "
                                              "replace(sql, 'mine', 'sqlite_autoindex_comic_9') WHERE name = 'mine'"))
            << QStringLiteral("sqlite_autoindex_comic_9");
    // The stored text ends in "DEFAULT 0, CHECK(read=0))" after the edit. Names, types and
    // defaults of the columns stay the same, yet the table would refuse any comic marked as read,
    // so comparing columns alone is not enough.
    QTest::newRow("table gained a check") << changeStatement("comic_info", "lastTimeMetadataSet INTEGER DEFAULT 0)",
                                                             "lastTimeMetadataSet INTEGER DEFAULT 0, CHECK(read=0))")
                                          << QStringLiteral("comic_info");
    QTest::newRow("column gained a check")
            << changeStatement("comic_info", "read BOOLEAN DEFAULT 0,", "read BOOLEAN DEFAULT 0 CHECK(read=0),")
            << QStringLiteral("comic_info");
    QTest::newRow("column of another type")
            << changeStatement("folder", "name TEXT NOT NULL", "name INTEGER NOT NULL") << QStringLiteral("folder");
    // STRICT stands after the closing parenthesis, outside the column list, so the comparison has
    // to cover table options too.
    QTest::newRow("table made strict") << changeStatement("db_info", "(version TEXT NOT NULL)",
                                                          "(version TEXT NOT NULL) STRICT")
                                       << QStringLiteral("db_info");
    // SQLite creates this table itself, but its text can be changed like any other: "seq)" becomes
    // "seq CHECK(seq < 1000000))", and automatic ids would fail once they reach that limit.
    QTest::newRow("SQLite's sequence table gained a check")
            << changeStatement("sqlite_sequence", "seq)", "seq CHECK(seq < 1000000))")
            << QStringLiteral("sqlite_sequence");
    // The body is the library's own and only AFTER becomes BEFORE, so the timing of a trigger
    // counts as part of its statement.
    QTest::newRow("a known trigger run at another time")
            << changeStatement("comic_delete_last_known_file", "AFTER DELETE ON comic ", "BEFORE DELETE ON comic ")
            << QStringLiteral("comic_delete_last_known_file");
}

// A backup is outside input: what it would bring besides a library's own
// schema is refused before anything of the library changes.
void TestDatabaseRestore::backupWithForeignSchemaRefused()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, named);
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    QVERIFY(!backup.isEmpty());
    const QByteArray untouched = readFile(backup);
    QCOMPARE(FixtureConnection(backup).exec(statements), QString());
    // Shows that the statements reached the file. A replacement that found nothing to replace
    // would leave it untouched, and the test would then be working with a good backup.
    QVERIFY(readFile(backup) != untouched);
    QString invalid;
    // The altered backup still passes the general validation, so the refusal below has to come
    // from the comparison of schemas and not from a damaged file.
    QVERIFY2(DatabaseLifecycle::validateDatabase(backup, &invalid), qPrintable(invalid));

    const QByteArray before = readFile(live());
    const QStringList filesBefore = dataFolderFiles();
    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::InvalidBackup));
    // The name is looked for with its double quotes, so a short one such as "wipe" cannot match by
    // chance inside another word of the message.
    QVERIFY2(result.message.contains(QLatin1Char('"') + named + QLatin1Char('"')), qPrintable(result.message));
    QCOMPARE(readFile(live()), before);
    QCOMPARE(dataFolderFiles(), filesBefore);
    QCOMPARE(backups(), QStringList());
    QCOMPARE(comicCount(live()), 3);
}

void TestDatabaseRestore::refusedBackupWritesNothing_data()
{
    // Empty for a backup of the current schema from makeBackup(), otherwise the version
    // buildOldDatabase() has to produce.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("statements");
    // Each entry must occur in the message. Most carry their quotes, while the last row expects
    // the bare version number.
    QTest::addColumn<QStringList>("named");
    // What a backup lacks of the tables and triggers of its version.
    QTest::newRow("without comic") << QString() << QStringList { QStringLiteral("DROP TABLE comic") }
                                   << QStringList { QStringLiteral("\"comic\"") };
    // Two objects are missing and both must be named, so a check that stopped at the first one
    // would fail this row.
    QTest::newRow("without label and label_entry")
            << QString() << QStringList { QStringLiteral("DROP TABLE label_entry"), QStringLiteral("DROP TABLE label") }
            << QStringList { QStringLiteral("\"label\""), QStringLiteral("\"label_entry\"") };
    QTest::newRow("without smart_list") << QString() << QStringList { QStringLiteral("DROP TABLE smart_list") }
                                        << QStringList { QStringLiteral("\"smart_list\"") };
    QTest::newRow("without folder_placeholder")
            << QString() << QStringList { QStringLiteral("DROP TABLE folder_placeholder") }
            << QStringList { QStringLiteral("\"folder_placeholder\"") };
    QTest::newRow("without the last known file trigger")
            << QString() << QStringList { QStringLiteral("DROP TRIGGER comic_delete_last_known_file") }
            << QStringList { QStringLiteral("\"comic_delete_last_known_file\"") };
    QTest::newRow("9.16.0 without comic_label")
            << QStringLiteral("9.16.0") << QStringList { QStringLiteral("DROP TABLE comic_label") }
            << QStringList { QStringLiteral("\"comic_label\"") };
    // A backup is measured against the version it claims, not against the tables it happens to
    // have. The schema of 10.5.0 has neither comic_label nor comic_reading_list, so under the
    // label 9.16.0 both count as missing.
    QTest::newRow("tables of 10.5.0 claiming 9.16.0")
            << QString() << QStringList { QStringLiteral("UPDATE db_info SET version = '9.16.0'") }
            << QStringList { QStringLiteral("\"comic_label\""), QStringLiteral("\"comic_reading_list\"") };
    // Every table of 7.0.0 is there, but its upgrade adds columns the tables
    // have already.
    QTest::newRow("tables of 10.5.0 claiming 7.0.0")
            << QString() << QStringList { QStringLiteral("UPDATE db_info SET version = '7.0.0'") }
            << QStringList { QStringLiteral("7.0.0") };
}

// A backup that is refused leaves the library as it was: its database, and
// its backups folder with every earlier backup, none written, none pruned,
// however often it is tried.
void TestDatabaseRestore::refusedBackupWritesNothing()
{
    QFETCH(QString, version);
    QFETCH(QStringList, statements);
    QFETCH(QStringList, named);
    QString backup = m_dir->filePath(QStringLiteral("backup.tdb"));
    if (version.isEmpty())
        backup = makeBackup(QStringLiteral("backup.tdb"));
    else
        QCOMPARE(buildOldDatabase(backup, version), QString());
    QVERIFY(!backup.isEmpty());
    QCOMPARE(FixtureConnection(backup).exec(statements), QString());
    // As in backupWithForeignSchemaRefused(), the file itself is valid, so what refuses it is the
    // missing or mismatched schema.
    QVERIFY(DatabaseLifecycle::validateDatabase(backup));

    // The before-restore backups of three earlier restores, and a manual one.
    QVERIFY(QDir().mkpath(backupsFolder()));
    // Several before-restore backups are in place so that pruning would have something to remove:
    // if a refused restore wrote one more or dropped the oldest, the snapshot taken below would no
    // longer match.
    for (int day = 1; day <= 3; ++day)
        QVERIFY(QFile::copy(
                live(),
                backupsFolder() + QStringLiteral("/library-2026010%1-120000-db-10.5.0-before-restore.tdb").arg(day)));
    QVERIFY(QFile::copy(live(), backupsFolder() + QStringLiteral("/library-20260104-120000-db-10.5.0-manual.tdb")));
    const QMap<QString, QByteArray> backupsBefore = backupsFolderContent();
    const QByteArray before = readFile(live());
    const QStringList filesBefore = dataFolderFiles();

    // Repeated because a trace left by one refusal, or a backup added by each, might do harm only
    // on the next attempt. The comparison is always with the state before the first.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
        // A failing QCOMPARE leaves the test at once, so the checks that the library is untouched
        // come before the one on the status.
        QCOMPARE(backupsFolderContent(), backupsBefore);
        QCOMPARE(readFile(live()), before);
        QCOMPARE(dataFolderFiles(), filesBefore);
        QCOMPARE(result.status, int(DatabaseRestoreResult::InvalidBackup));
        for (const QString &name : named)
            QVERIFY2(result.message.contains(name), qPrintable(result.message));
        QVERIFY(!result.upgraded);
    }
    QCOMPARE(comicCount(live()), 3);
}

void TestDatabaseRestore::everyBackupOfOursRestores_data()
{
    QTest::addColumn<QString>("version");
    // True when the old source library is first brought up to the current version, which gives a
    // schema that went through upgrades instead of one created new.
    QTest::addColumn<bool>("upgradedHere");
    // Statements run on the finished backup to reword its schema; an empty list leaves the backup
    // as it was made.
    QTest::addColumn<QStringList>("rewrite");
    QTest::newRow("made by this program") << QString() << false << QStringList();
    // Two rows per version: the old database as it stands, and the same one after
    // updateToCurrentVersion(). The second kind matters because an upgraded schema must be
    // accepted as well as one created fresh, even where its stored text reads differently.
    for (const char *version : { "7.0.0", "7.0.3", "8.0.0", "9.5.0", "9.8.0", "9.13.0", "9.16.0" }) {
        QTest::newRow(version) << QString::fromLatin1(version) << false << QStringList();
        QTest::newRow(qPrintable(QStringLiteral("%1 upgraded by this program").arg(QLatin1String(version))))
                << QString::fromLatin1(version) << true << QStringList();
    }

    // The same statements in other words: SQLite keeps a statement's text as
    // it was written, and tools that rename or rewrite a table quote names.
    const auto rewritten = [](const QString &name, const QString &from, const QString &to) {
        // Works like changeStatement in backupWithForeignSchemaRefused_data(), but the
        // replacements here keep the meaning, so these backups must be accepted. Together the two
        // tables mark the line: wording may differ, effect may not.
        return QStringList { QStringLiteral("PRAGMA writable_schema = ON"),
                             QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '%2', '%3') WHERE name = "
                                            "'%1' AND instr(sql, '%2') > 0")
                                     .arg(name, from, to),
                             QStringLiteral("PRAGMA writable_schema = OFF") };
    };
    QTest::newRow("table name quoted") << QString() << false
                                       << rewritten("folder", "CREATE TABLE folder (", "CREATE TABLE \"folder\"(");
    // Combines a name in square brackets, a doubled blank and a line break inside the statement.
    // SQLite reads all of them as the same column definition.
    QTest::newRow("column names quoted, other blanks")
            << QString() << false
            << rewritten("comic", "parentId INTEGER NOT NULL, ", "[parentId]  INTEGER\nNOT NULL,");
    // Keywords change case and the table name gets backquotes, while the trigger still fires after
    // a delete on comic.
    QTest::newRow("keywords in capitals and lower case")
            << QString() << false
            << rewritten("comic_delete_last_known_file", "AFTER DELETE ON comic BEGIN",
                         "after delete ON `comic` begin");
    // The one reworded row on an old version: the tolerance has to hold for the schema of 9.5.0
    // too, not only for the current one.
    QTest::newRow("index written otherwise") << "9.5.0" << false
                                             << rewritten("last_time_opened_index", "ON comic_info (lastTimeOpened)",
                                                          "ON comic_info(\"lastTimeOpened\")");
}

void TestDatabaseRestore::everyBackupOfOursRestores()
{
    QFETCH(QString, version);
    QFETCH(bool, upgradedHere);
    QFETCH(QStringList, rewrite);
    const QString backup = m_dir->filePath(QStringLiteral("ours.tdb"));
    const QString source = m_dir->filePath(QStringLiteral("source"));
    if (version.isEmpty()) {
        QVERIFY(createLibraryDatabase(source));
        QCOMPARE(addComics(libraryDbFilePath(source), 4), QString());
    } else {
        QVERIFY(QDir().mkpath(libraryDataFolderPath(source)));
        QCOMPARE(buildOldDatabase(libraryDbFilePath(source), version), QString());
        if (upgradedHere)
            QVERIFY(DatabaseLifecycle::updateToCurrentVersion(source));
    }
    // Databases at the current version go through backupDatabase(), whose last argument names the
    // target file, so the program's own backup is what gets restored. Old ones that were not
    // upgraded are copied as plain files.
    if (version.isEmpty() || upgradedHere) {
        QString error;
        QVERIFY2(DatabaseLifecycle::backupDatabase(source, DatabaseLifecycle::BackupKind::Manual, &error, backup),
                 qPrintable(error));
    } else {
        QVERIFY(QFile::copy(libraryDbFilePath(source), backup));
    }
    if (!rewrite.isEmpty()) {
        const QByteArray before = readFile(backup);
        QCOMPARE(FixtureConnection(backup).exec(rewrite), QString());
        // Guards against a replacement that matched nothing, which would leave an ordinary backup
        // and let the row pass without testing the reworded text.
        QVERIFY(readFile(backup) != before);
    }
    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QVERIFY2(result.status == DatabaseRestoreResult::Success, qPrintable(result.message));
    // Four in either case: added by hand for a current library and present in the old fixtures.
    // The library held three before, so this shows its content was really replaced.
    QCOMPARE(comicCount(live()), 4);
}

void TestDatabaseRestore::restoreIntoLibraryWithoutDatabase()
{
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    // Removes the whole data folder, not just the database, so the restore has to create it again
    // and has nothing to save beforehand.
    QVERIFY(QDir(libraryDataFolderPath(library())).removeRecursively());

    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::Success));
    QVERIFY(result.message.isEmpty());
    QCOMPARE(result.restoredVersion, QStringLiteral("10.5.0"));
    QVERIFY(!result.upgraded);
    QCOMPARE(comicCount(live()), 5);
    // There was no previous database, so no before-restore backup is expected.
    QCOMPARE(backups(), QStringList());
    QCOMPARE(dataFolderFiles(), QStringList { QStringLiteral("library.tdb") });
    // The backup file itself stays where it was.
    QVERIFY(DatabaseLifecycle::validateDatabase(backup));
}

void TestDatabaseRestore::damagedCurrentNeedsConfirmation()
{
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    // The damage is to the library's own database this time, while the backup stays good. The
    // bytes are kept to show later that the damaged file survives exactly as it was.
    QVERIFY(damageHashIndex(live()));
    const QByteArray damaged = readFile(live());

    // Without confirmation the call only reports the state. It must not touch the damaged file,
    // since that may be the only copy of the user's data.
    DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::ConfirmationRequired));
    QCOMPARE(result.message,
             QStringLiteral("The current library database is invalid; confirmation is required before replacing it"));
    QCOMPARE(readFile(live()), damaged);

    // The third argument is the confirmation; apart from it the call is the same as the first.
    result = DatabaseLifecycle::restoreDatabase(library(), backup, true);
    QCOMPARE(result.status, int(DatabaseRestoreResult::Success));
    QCOMPARE(comicCount(live()), 5);
    // An invalid database cannot be backed up by copy; it is kept aside as it was.
    QCOMPARE(backups(), QStringList());
    const QDir recovery(libraryDataFolderPath(library()) + QStringLiteral("/recovery"));
    const QStringList kept = recovery.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept.constFirst().endsWith(QStringLiteral("-damaged.tdb")));
    QCOMPARE(readFile(recovery.filePath(kept.constFirst())), damaged);
}

void TestDatabaseRestore::olderBackupIsUpgraded()
{
    const QString backup = m_dir->filePath(QStringLiteral("old backup.tdb"));
    QCOMPARE(buildOldDatabase(backup, QStringLiteral("9.16.0")), QString());

    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::Success));
    QVERIFY(result.upgraded);
    QCOMPARE(result.restoredVersion, QStringLiteral("10.5.0"));
    QCOMPARE(DatabaseLifecycle::checkValidDB(live()), QStringLiteral("10.5.0"));
    // Four comics come from the old fixture, against three in the replaced library, so the
    // upgraded database is the restored one.
    QCOMPARE(comicCount(live()), 4);
    // The reading list rows have to come through the upgrade as well; the comic count alone would
    // not show their loss.
    QCOMPARE(FixtureConnection(live()).value(QStringLiteral("SELECT COUNT(*) FROM reading_list_entry")).toInt(), 3);

    // Two backups from one restore: the replaced library at 10.5.0, and the restored database at
    // 9.16.0 before its upgrade. Each version in the names belongs to the database that was saved.
    // The checks accept either position, so they do not depend on how the names sort.
    const QStringList names = backups();
    QCOMPARE(names.size(), 2);
    QVERIFY(names.at(0).endsWith(QStringLiteral("-db-10.5.0-before-restore.tdb"))
            || names.at(1).endsWith(QStringLiteral("-db-10.5.0-before-restore.tdb")));
    QVERIFY(names.at(0).endsWith(QStringLiteral("-db-9.16.0-before-upgrade.tdb"))
            || names.at(1).endsWith(QStringLiteral("-db-9.16.0-before-upgrade.tdb")));
    QCOMPARE(dataFolderFiles(), QStringList { QStringLiteral("library.tdb") });
}

void TestDatabaseRestore::failedUpgradePutsPreviousBack()
{
    // The restored database is upgraded after its backup, and that backup
    // fails: the backups folder is read-only from then on.
    const QString backup = m_dir->filePath(QStringLiteral("old backup.tdb"));
    QCOMPARE(buildOldDatabase(backup, QStringLiteral("9.16.0")), QString());
    const QByteArray before = readFile(live());
    // Stays empty until the clock callback has seen the first backup, so the preparation and the
    // before-restore backup run with normal rights. Once set, it also serves as the flag that the
    // folder has been closed.
    std::optional<TestSupport::WithoutPermissionOverride> asOtherUser;
    // Backups ask the clock for their names: once the before-restore backup
    // is in place, the next one is the upgrade's.
    LifecycleClock::setCurrentDateTimeForTesting([&]() {
        // While backups() is empty the callback only returns the time. The first call that finds a
        // file there takes away the right to write to the folder, and later calls skip this
        // because asOtherUser is set.
        if (!asOtherUser && !backups().isEmpty()) {
            asOtherUser.emplace();
            QFile::setPermissions(backupsFolder(), QFile::ReadOwner | QFile::ExeOwner);
        }
        return QDateTime::currentDateTime();
    });

    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    // The callback holds references to locals of this test, so it is removed before the first
    // check that could leave the function.
    LifecycleClock::setCurrentDateTimeForTesting({});
    // Has to be read before the reset below, which destroys the object. It is false when the
    // callback never got that far or when the folder rights would not have been binding.
    const bool permissionsBound = asOtherUser && asOtherUser->active();
    asOtherUser.reset();
    // Rights are given back before any skip or check on the result, because a folder without write
    // permission would keep the temporary directory from being removed.
    QVERIFY(QFile::setPermissions(backupsFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!permissionsBound)
        QSKIP("folder rights cannot be taken away here");

    // The restore as a whole counts as failed even though the backup itself was good: a database
    // that cannot be upgraded is not left in place, and the previous one returns byte for byte.
    QCOMPARE(result.status, int(DatabaseRestoreResult::Failed));
    QCOMPARE(result.message, QStringLiteral("Unable to upgrade the restored database"));
    QVERIFY(!result.upgraded);
    QCOMPARE(readFile(live()), before);
    QCOMPARE(comicCount(live()), 3);
    QCOMPARE(dataFolderFiles(), QStringList { QStringLiteral("library.tdb") });
    // The before-restore backup of the previous database stays.
    QCOMPARE(backups().size(), 1);
    QVERIFY(backups().constFirst().endsWith(QStringLiteral("-db-10.5.0-before-restore.tdb")));
}

void TestDatabaseRestore::busyLibrary()
{
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    LibraryMaintenanceLock other(library());
    // The lock is held by another object in this same process, and restoreDatabase() must still
    // find the library busy.
    QVERIFY(other.tryLock(false));

    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::Busy));
    QVERIFY(result.lockOwnerActive);
    QVERIFY(!result.lockOwner.isEmpty());
    // The message is checked at both ends, the lock file's path in front and the owner after the
    // last colon, so what stands between them may vary.
    QVERIFY(result.message.startsWith(
            QStringLiteral("Another maintenance operation is using this library (%1)")
                    .arg(libraryDataFolderPath(library()) + QStringLiteral("/maintenance.lock"))));
    QVERIFY(result.message.endsWith(QStringLiteral(": ") + result.lockOwner));
    QCOMPARE(comicCount(live()), 3);

    // The holder itself may restore.
    QCOMPARE(DatabaseLifecycle::restoreDatabase(library(), backup, false, true).status,
             int(DatabaseRestoreResult::Success));
    QCOMPARE(comicCount(live()), 5);
}

void TestDatabaseRestore::missingLibraryFolder()
{
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    const QString gone = m_dir->filePath(QStringLiteral("gone"));
    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(gone, backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::Failed));
    QCOMPARE(result.message, QStringLiteral("Library folder does not exist: %1").arg(gone));
    // A mistyped path must not create a new library: the folder has to be missing after the call
    // as it was before.
    QVERIFY(!QFileInfo::exists(gone));
}

void TestDatabaseRestore::markerThatCannotBeWrittenStopsBeforeAnyMove()
{
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    // A folder where the marker goes: its first write fails.
    QVERIFY(QDir().mkpath(live() + QStringLiteral(".restore")));
    // The folder in the marker's place lies beside the database, so reading the database's bytes
    // is not affected by it.
    const QByteArray before = readFile(live());

    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::Failed));
    QVERIFY(!result.message.isEmpty());
    QCOMPARE(readFile(live()), before);
    // Neither file may exist: the marker has to be written before anything is staged or moved,
    // because recovery would otherwise find moved files and no record of them.
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral(".staged")));
    QVERIFY(!QFileInfo::exists(live() + QStringLiteral(".rollback")));
    // The backup taken before the attempt stays.
    QCOMPARE(backups().size(), 1);
}

void TestDatabaseRestore::earlierInterruptedRestoreRecoveredFirst()
{
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    // An earlier restore died with the library's database moved aside.
    QVERIFY(DatabaseLifecycle::moveDatabaseFiles(live(), live() + QStringLiteral(".rollback")));
    // Together with the move above, this builds by hand the state of a restore that stopped
    // halfway: no live database, the old one under .rollback and a marker naming the stage. A
    // restore that ignored the marker would see a library without a database and, as in
    // restoreIntoLibraryWithoutDatabase(), take no backup.
    QVERIFY(DatabaseLifecycle::writeRestoreMarker(live() + QStringLiteral(".restore"), true,
                                                  QStringLiteral("original-moved")));

    const DatabaseRestoreResult result = DatabaseLifecycle::restoreDatabase(library(), backup);
    QCOMPARE(result.status, int(DatabaseRestoreResult::Success));
    QCOMPARE(comicCount(live()), 5);
    // The put-back database was valid, so it was backed up before being replaced.
    QCOMPARE(backups().size(), 1);
    // The backup holds three comics, which proves that the database moved aside was put back first
    // and only then saved and replaced by the one with five.
    QCOMPARE(comicCount(libraryDataFolderPath(library()) + QStringLiteral("/backups/") + backups().constFirst()), 3);
    QCOMPARE(dataFolderFiles(), QStringList { QStringLiteral("library.tdb") });
}

// Another process restores and is killed after a growing delay, landing in
// each stage of the restore in turn; whatever moment it died at, the next
// recovery leaves one whole database: the previous or the restored one.
void TestDatabaseRestore::restoreKilledAtAnyMoment()
{
    const QString backup = makeBackup(QStringLiteral("backup.tdb"));
    // Kept outside the library folder, so each attempt can start again from the same database of
    // three comics.
    const QString pristine = m_dir->filePath(QStringLiteral("pristine.tdb"));
    QVERIFY(QFile::copy(live(), pristine));
    // Starts this same binary in its --restore role, so the kill hits a real process with its own
    // open files and lock, which a thread in the test could not imitate.
    const auto startRestore = [&](QProcess &process) {
        process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--restore"), library(), backup });
        return process.waitForStarted();
    };

    QElapsedTimer timer;
    timer.start();
    {
        QProcess full;
        QVERIFY(startRestore(full));
        QVERIFY(full.waitForFinished(30000));
        // The child returns the restore's status as its exit code, so this relies on Success being
        // zero.
        QCOMPARE(full.exitCode(), 0);
    }
    // Includes the start of the process, as the delays below do too, so they cover the same span.
    const qint64 fullRun = timer.elapsed();
    QCOMPARE(comicCount(live()), 5);

    QSet<int> outcomes;
    const int attempts = 12;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        // Puts the library back to three comics, along with any side files of the database, so the
        // outcome of one attempt does not carry over to the next.
        QVERIFY(DatabaseLifecycle::removeDatabaseFiles(live()));
        QVERIFY(QFile::copy(pristine, live()));

        QProcess victim;
        QVERIFY(startRestore(victim));
        // Spreads the kills evenly over the measured run: if it took 600 ms, attempt 1 kills after
        // 50 ms, attempt 6 after 300 and attempt 12 after 600. The multiplication comes first
        // because attempt / attempts alone would be 0 for all but the last.
        QThread::msleep(fullRun * attempt / attempts);
        victim.kill();
        QVERIFY(victim.waitForFinished(30000));

        QString message;
        // The kill may land before the restore changed anything or after it was done, so recovery
        // must also report success when there is nothing to resume.
        QVERIFY2(DatabaseLifecycle::resumeInterruptedRestore(library(), &message), qPrintable(message));
        QVERIFY(DatabaseLifecycle::validateDatabase(live()));
        const int comics = comicCount(live());
        // Three is the previous database, five the restored one. Any other number would mean a
        // mixture or a loss of rows.
        QVERIFY2(comics == 3 || comics == 5, qPrintable(QString::number(comics)));
        outcomes.insert(comics);
        // Recovery must clear its traces as well, or the next restore would take them for another
        // interruption.
        for (const QString &leftover :
             { QStringLiteral(".staged"), QStringLiteral(".rollback"), QStringLiteral(".restore") })
            QVERIFY(!QFileInfo::exists(live() + leftover));
    }
    // Only printed: which of the two outcomes appear depends on the speed of the machine, so the
    // test does not demand both.
    qInfo() << "outcomes after kills:" << outcomes.values() << "full run" << fullRun << "ms";
}

// "--restore <library> <backup>" makes this binary the process whose restore
// the test above kills.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before QtTest sees the arguments, since it would take them for its own options. Any
    // other command line runs the tests as usual.
    if (argc == 4 && std::string(argv[1]) == "--restore") {
        const DatabaseRestoreResult result
                = DatabaseLifecycle::restoreDatabase(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
        return result.status;
    }
    TestDatabaseRestore test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_databaserestore.moc"
