/*
 * Builds the schema of a library database, either whole in a new file or group by group on a
 * connection the caller brings. createDatabase opens a transaction, has createTables make the
 * tables, adds the root folder and commits; a failure after the transaction began rolls everything
 * back. createTables runs its groups in the order they depend on each other: base tables, parent
 * indexes, label and list tables, then the conversion of list memberships into entries. run and
 * runChain log a failing statement and return false, which the && chains carry up to the caller.
 */
#include "db/databasemanagement.h"

#include "db/databaseconnection.h"
#include "db/metadatacolumns.h"
#include "log/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The words of a statement before its column list, enough to tell in the log
// which step failed without printing a whole CREATE TABLE.
QString statementHead(const QString &statement)
{
    // "CREATE TABLE folder (id INTEGER ..." is logged as "CREATE TABLE folder". A statement
    // without a bracket is kept whole, and either form is cut at 80 characters.
    const qsizetype paren = statement.indexOf(QLatin1Char('('));
    return (paren < 0 ? statement : statement.left(paren)).trimmed().left(80);
}

// The query works on the caller's connection, so the statement belongs to whatever transaction is
// open there.
bool run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    QLOG_ERROR().noquote() << QStringLiteral("Unable to run \"%1\":").arg(statementHead(statement))
                           << query.lastError().text();
    return false;
}

// Runs the statements in order and stops at the first that fails.
bool runChain(const QSqlDatabase &db, const QStringList &statements)
{
    for (const QString &statement : statements) {
        // The statements before the failing one stay in effect until the caller rolls back.
        if (!run(db, statement))
            return false;
    }
    return true;
}

// A foreign-key check passes when it runs and reports no row.
bool foreignKeysHold(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    const QString statement = QStringLiteral("PRAGMA foreign_key_check(%1)").arg(table);
    if (!query.exec(statement)) {
        QLOG_ERROR().noquote() << QStringLiteral("Unable to check the foreign keys of %1:").arg(table)
                               << query.lastError().text();
        return false;
    }
    // The check gives one row per broken reference, so the first row already decides the answer.
    if (query.next()) {
        QLOG_ERROR().noquote()
                << QStringLiteral("Unable to convert list memberships: %1 has rows with missing references").arg(table);
        return false;
    }
    return true;
}

// Starts at the bracket, so that a table name can be put in front of it. The unique, non-null hash
// allows one information row per hash, which several comics may share through comicInfoId. Columns
// with a default are filled in when an insert leaves them out: a new row starts at page 1, unread
// and never opened, with -1 in its bookmarks.
const QString comicInfoTableBody = QStringLiteral(
        " (id INTEGER PRIMARY KEY,title TEXT,coverPage INTEGER DEFAULT 1,numPages INTEGER,number TEXT,isBis BOOLEAN,"
        "count INTEGER,volume TEXT,storyArc TEXT,arcNumber TEXT,arcCount INTEGER,genere TEXT,writer TEXT,"
        "penciller TEXT,inker TEXT,colorist TEXT,letterer TEXT,coverArtist TEXT,date TEXT,publisher TEXT,"
        "format TEXT,color BOOLEAN,ageRating TEXT,synopsis TEXT,characters TEXT,notes TEXT,"
        "hash TEXT UNIQUE NOT NULL,edited BOOLEAN DEFAULT 0,read BOOLEAN DEFAULT 0,hasBeenOpened BOOLEAN DEFAULT 0,"
        "rating REAL DEFAULT 0,currentPage INTEGER DEFAULT 1, bookmark1 INTEGER DEFAULT -1, "
        "bookmark2 INTEGER DEFAULT -1, bookmark3 INTEGER DEFAULT -1, brightness INTEGER DEFAULT -1, "
        "contrast INTEGER DEFAULT -1, gamma INTEGER DEFAULT -1, comicVineID TEXT,lastTimeOpened INTEGER,"
        "coverSizeRatio REAL,originalCoverSize STRING,manga BOOLEAN DEFAULT 0,added INTEGER,type INTEGER DEFAULT 0,"
        "editor TEXT,imprint TEXT,teams TEXT,locations TEXT,series TEXT,alternateSeries TEXT,alternateNumber TEXT,"
        "alternateCount INTEGER,languageISO TEXT,seriesGroup TEXT,mainCharacterOrTeam TEXT,review TEXT,tags TEXT,"
        "imageFiltersJson TEXT,lastTimeImageFiltersSet INTEGER DEFAULT 0,lastTimeCoverSet INTEGER DEFAULT 0,"
        "usesExternalCover BOOLEAN DEFAULT 0,lastTimeMetadataSet INTEGER DEFAULT 0)");

// Removes a database file this process created, with the files SQLite keeps beside it.
void removeCreatedDatabaseFiles(const QString &path)
{
    // The empty suffix stands for the database file itself. Files that are not there are skipped,
    // and one that cannot be removed is logged without keeping the others from being tried.
    for (const char *suffix : { "", "-journal", "-wal", "-shm" }) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo(file).isFile() && !QFile::remove(file)) {
            QLOG_ERROR().noquote() << QStringLiteral("Unable to remove the unfinished database file") << file;
        }
    }
}

} // namespace

QSqlDatabase DataBaseManagement::createDatabase(const QString &databaseFile)
{
    const QString path = QDir::cleanPath(databaseFile);
    // Asked before the open, because SQLite creates a missing file. The answer decides later
    // whether a failure may delete the file: one that was there before must survive.
    const bool fileExisted = QFileInfo::exists(path);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), databaseConnectionName(path));
    db.setDatabaseName(path);
    if (!db.open()) {
        QLOG_DEBUG().noquote() << QStringLiteral("Unable to open the new database") << path << db.lastError().text();
        if (!fileExisted)
            removeCreatedDatabaseFiles(path);
        // The handle goes back closed but still registered, so the caller sees the failure through
        // isOpen() and removes the connection by name as usual.
        return db;
    }
    QLOG_DEBUG().noquote() << QStringLiteral("Tables already in the new database:")
                           << db.tables().join(QLatin1String(", "));

    // foreign_keys is a no-op inside a transaction, so it goes first. The
    // schema itself is built in one transaction: a file stamped with the
    // version is a complete database, never a half-built one.
    bool created = run(db, QStringLiteral("PRAGMA foreign_keys = ON")) && db.transaction();
    // Kept apart because created goes false at any later failure, while the rollback below has to
    // know only whether the transaction was begun.
    const bool inTransaction = created;
    // The tables are created without IF NOT EXISTS. Pointed at a file that already holds a
    // library, this fails on the first table, and the rollback also takes back the version row
    // that createTables inserts regardless.
    created = created && createTables(db);
    if (created) {
        // The folder table is empty, so this row gets id 1 and its parentId of 1 points to itself.
        // SQLite checks the reference at the end of the statement, when the row is already there,
        // so the foreign key accepts it. The query lives in this block only, so it is gone before
        // the commit or the close.
        QSqlQuery root(db);
        root.prepare(
                QStringLiteral("INSERT INTO folder (parentId, name, path, added) VALUES (1, 'root', '/', :added)"));
        // Stored in whole seconds since 1970, not in milliseconds.
        root.bindValue(QStringLiteral(":added"), QDateTime::currentSecsSinceEpoch());
        created = root.exec();
        if (!created) {
            QLOG_ERROR().noquote() << QStringLiteral("Unable to add the root folder:") << root.lastError().text();
        }
    }
    if (created) {
        // A commit that fails can leave the transaction open. inTransaction is still true then, so
        // the rollback below ends it.
        created = db.commit();
        if (!created) {
            QLOG_ERROR().noquote() << QStringLiteral("Unable to commit the new database:") << db.lastError().text();
        }
    }
    if (created)
        return db;

    if (inTransaction)
        db.rollback();
    // Closed before the files are removed, since Windows does not delete a file that is still
    // open.
    db.close();
    // A file that was there before is left as it was: the rollback undid
    // everything this call did to it.
    if (!fileExisted)
        removeCreatedDatabaseFiles(path);
    QLOG_ERROR().noquote() << QStringLiteral("Unable to create the library database") << path;
    return db;
}

bool DataBaseManagement::createTables(const QSqlDatabase &db)
{
    // Deleting a folder takes its subfolders and their comics with it through the cascades. The
    // reference from comic to comic_info has no cascade: the information row outlives its comics,
    // and with foreign keys on it cannot be deleted while a comic still points to it.
    const bool tablesCreated = runChain(
            db,
            {
                    QStringLiteral("CREATE TABLE ") + QStringLiteral("comic_info") + comicInfoTableBody,
                    QStringLiteral(
                            "CREATE TABLE folder (id INTEGER PRIMARY KEY,parentId INTEGER NOT NULL,name TEXT NOT NULL,"
                            "path TEXT NOT NULL,finished BOOLEAN DEFAULT 0,completed BOOLEAN DEFAULT 1,"
                            "numChildren INTEGER,firstChildHash TEXT,customImage TEXT,manga BOOLEAN DEFAULT 0,"
                            "type INTEGER DEFAULT 0,added INTEGER,updated INTEGER,"
                            "FOREIGN KEY(parentId) REFERENCES folder(id) ON DELETE CASCADE)"),
                    QStringLiteral("CREATE TABLE comic (id INTEGER PRIMARY KEY, parentId INTEGER NOT NULL, "
                                   "comicInfoId INTEGER NOT NULL,  fileName TEXT NOT NULL, path TEXT, "
                                   "FOREIGN KEY(parentId) REFERENCES folder(id) ON DELETE CASCADE, "
                                   "FOREIGN KEY(comicInfoId) REFERENCES comic_info(id))"),
                    QStringLiteral("CREATE TABLE db_info (version TEXT NOT NULL)"),
            });
    // The version row goes in whatever the tables did; only the tables and the
    // functions below decide the result.
    run(db, QStringLiteral("INSERT INTO db_info (version) VALUES ('%1')").arg(QLatin1String(currentDatabaseVersion)));
    // The order matters: the indexes need the comic and folder tables, and migrateToEntryTables
    // reads and then drops membership tables that createV8Tables makes. In a new database those
    // are empty, so the migration copies no rows and only brings the tables to their final form.
    return tablesCreated && createParentIndexes(db) && createV8Tables(db) && migrateToEntryTables(db);
}

bool DataBaseManagement::createParentIndexes(const QSqlDatabase &db)
{
    // IF NOT EXISTS lets this run on a database that already has one or both indexes.
    return runChain(db,
                    {
                            QStringLiteral("CREATE INDEX IF NOT EXISTS comic_parent_id_index ON comic (parentId)"),
                            QStringLiteral("CREATE INDEX IF NOT EXISTS folder_parent_id_index ON folder (parentId)"),
                    });
}

bool DataBaseManagement::ensureParentIndexes(const QSqlDatabase &db)
{
    // A read first: the statements that create them take the write lock, which
    // every connection opened for a request would otherwise wait for.
    QSqlQuery query(db);
    // Counts the two indexes and the two tables in one read: 4 means nothing is missing, 2 may be
    // a library without its indexes, and 0 a file with none of them.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type = 'index' AND name IN "
                                   "('comic_parent_id_index', 'folder_parent_id_index')) OR (type = 'table' AND name "
                                   "IN ('comic', 'folder'))"))
        || !query.next())
        return false;
    const int found = query.value(0).toInt();
    // Ends the read, so that this statement holds no lock while the indexes are created below.
    query.finish();
    if (found == 4)
        return true;
    // A file without the two tables is not a library database to change.
    QSqlQuery tables(db);
    // The first count cannot tell which names it found: 2 may be both tables without an index, or
    // the comic table with its own index and no folder table. Counting the tables alone settles
    // it, and only a file with both goes on to be changed.
    if (!tables.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('comic', "
                                    "'folder')"))
        || !tables.next() || tables.value(0).toInt() != 2)
        return false;
    tables.finish();
    return createParentIndexes(db);
}

bool DataBaseManagement::createV8Tables(const QSqlDatabase &db)
{
    // The paired primary keys let a comic be in a label or list only once. comic_label and
    // comic_reading_list last only until migrateToEntryTables has turned their rows into entries;
    // the default lists keep their own membership table, tied to the comic's id, so a membership
    // there goes when its comic is deleted.
    return runChain(
            db,
            {
                    QStringLiteral(
                            "CREATE TABLE label (id INTEGER PRIMARY KEY, name TEXT NOT NULL, color TEXT NOT NULL, "
                            "ordering INTEGER NOT NULL); "),
                    QStringLiteral("CREATE INDEX label_ordering_index ON label (ordering)"),
                    QStringLiteral("CREATE TABLE comic_label (comic_id INTEGER, label_id INTEGER, ordering INTEGER, "
                                   "FOREIGN KEY(label_id) REFERENCES label(id) ON DELETE CASCADE, "
                                   "FOREIGN KEY(comic_id) REFERENCES comic(id) ON DELETE CASCADE, "
                                   "PRIMARY KEY(label_id, comic_id))"),
                    QStringLiteral("CREATE TABLE reading_list (id INTEGER PRIMARY KEY, parentId INTEGER, "
                                   "ordering INTEGER DEFAULT 0, name TEXT NOT NULL, finished BOOLEAN DEFAULT 0, "
                                   "completed BOOLEAN DEFAULT 1, manga BOOLEAN DEFAULT 0, "
                                   "FOREIGN KEY(parentId) REFERENCES reading_list(id) ON DELETE CASCADE)"),
                    QStringLiteral("CREATE TABLE comic_reading_list (reading_list_id INTEGER, comic_id INTEGER, "
                                   "ordering INTEGER, "
                                   "FOREIGN KEY(reading_list_id) REFERENCES reading_list(id) ON DELETE CASCADE, "
                                   "FOREIGN KEY(comic_id) REFERENCES comic(id) ON DELETE CASCADE, "
                                   "PRIMARY KEY(reading_list_id, comic_id))"),
                    QStringLiteral("CREATE TABLE default_reading_list (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"),
                    QStringLiteral("CREATE TABLE comic_default_reading_list (comic_id INTEGER, "
                                   "default_reading_list_id INTEGER, ordering INTEGER, "
                                   "FOREIGN KEY(default_reading_list_id) REFERENCES default_reading_list(id) "
                                   "ON DELETE CASCADE, FOREIGN KEY(comic_id) REFERENCES comic(id) ON DELETE CASCADE,"
                                   "PRIMARY KEY(default_reading_list_id, comic_id))"),
                    // SQLite takes the double-quoted word as a string; the favourites list is row 1.
                    QStringLiteral("INSERT INTO default_reading_list (name) VALUES (\"Favorites\")"),
            });
}

bool DataBaseManagement::createPlaceholderTable(const QSqlDatabase &db)
{
    // The metadata columns come from metadataColumnTable, so a column added there appears in each
    // placeholder table created afterwards, but this function does not add it to a table that
    // already exists. AUTOINCREMENT keeps the id of a deleted placeholder from being given to a
    // new one.
    QStringList definitions { QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT") };
    for (const MetadataColumn &row : metadataColumnTable())
        definitions.append(row.column + QLatin1Char(' ') + row.sqlType);
    definitions.append(QStringLiteral("coverKey TEXT"));
    return run(db,
               QStringLiteral("CREATE TABLE placeholder (") + definitions.join(QLatin1String(", ")) + QLatin1Char(')'));
}

bool DataBaseManagement::createReadingListEntryTable(const QSqlDatabase &db)
{
    // An entry points to a comic's information or to a placeholder, and the CHECK refuses a row
    // with both or with neither. RESTRICT keeps either target from being deleted while an entry
    // uses it, whereas deleting the list removes its entries. Nothing makes a pair of list and
    // comic unique, so one comic may stand in a list several times. The last two indexes find the
    // entries of a given comic or placeholder, which the RESTRICT checks also need.
    return runChain(
            db,
            {
                    QStringLiteral(
                            "CREATE TABLE reading_list_entry (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "reading_list_id INTEGER NOT NULL, ordering INTEGER NOT NULL, comic_info_id INTEGER, "
                            "placeholder_id INTEGER, last_known_name TEXT, last_known_path TEXT, source TEXT, "
                            "source_format TEXT, "
                            "FOREIGN KEY(reading_list_id) REFERENCES reading_list(id) ON DELETE CASCADE, "
                            "FOREIGN KEY(comic_info_id) REFERENCES comic_info(id) ON DELETE RESTRICT, "
                            "FOREIGN KEY(placeholder_id) REFERENCES placeholder(id) ON DELETE RESTRICT, "
                            "CHECK ((comic_info_id IS NOT NULL AND placeholder_id IS NULL) OR "
                            "(comic_info_id IS NULL AND placeholder_id IS NOT NULL)))"),
                    QStringLiteral("CREATE INDEX reading_list_entry_ordering_index ON reading_list_entry "
                                   "(reading_list_id, ordering)"),
                    QStringLiteral(
                            "CREATE INDEX reading_list_entry_comic_info_index ON reading_list_entry (comic_info_id)"),
                    QStringLiteral(
                            "CREATE INDEX reading_list_entry_placeholder_index ON reading_list_entry (placeholder_id)"),
            });
}

bool DataBaseManagement::createLabelEntryTable(const QSqlDatabase &db)
{
    // Follows the same rules as reading_list_entry, with exactly one target per row and RESTRICT
    // on both, but has no source columns. A change to the target rule has to be made in both
    // tables.
    return runChain(
            db,
            {
                    QStringLiteral("CREATE TABLE label_entry (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "label_id INTEGER NOT NULL, ordering INTEGER NOT NULL, comic_info_id INTEGER, "
                                   "placeholder_id INTEGER, last_known_name TEXT, last_known_path TEXT, "
                                   "FOREIGN KEY(label_id) REFERENCES label(id) ON DELETE CASCADE, "
                                   "FOREIGN KEY(comic_info_id) REFERENCES comic_info(id) ON DELETE RESTRICT, "
                                   "FOREIGN KEY(placeholder_id) REFERENCES placeholder(id) ON DELETE RESTRICT, "
                                   "CHECK ((comic_info_id IS NOT NULL AND placeholder_id IS NULL) OR "
                                   "(comic_info_id IS NULL AND placeholder_id IS NOT NULL)))"),
                    QStringLiteral("CREATE INDEX label_entry_ordering_index ON label_entry (label_id, ordering)"),
                    QStringLiteral("CREATE INDEX label_entry_comic_info_index ON label_entry (comic_info_id)"),
                    QStringLiteral("CREATE INDEX label_entry_placeholder_index ON label_entry (placeholder_id)"),
            });
}

bool DataBaseManagement::createListFolderTables(const QSqlDatabase &db)
{
    // Both list tables must exist by now, since each gets a folder column added. That is why
    // migrateToEntryTables creates smart_list before it calls this.
    const std::pair<QString, QString> pairs[] = {
        { QStringLiteral("reading_list_folder"), QStringLiteral("reading_list") },
        { QStringLiteral("smart_list_folder"), QStringLiteral("smart_list") },
    };
    for (const auto &[folderTable, listTable] : pairs) {
        // arg() replaces every %1, so for the first pair the table reading_list_folder refers to
        // itself by the same name. The folder table comes before the column that refers to it, and
        // the index on folder_id after that column. The new column has no default, as SQLite
        // requires for an added reference while foreign keys are on, so lists already there get
        // null and stand in no folder. Deleting a folder takes its subfolders and the lists in
        // them.
        const bool done
                = runChain(db,
                           { QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY AUTOINCREMENT, parent_id INTEGER, "
                                            "name TEXT NOT NULL, ordering INTEGER NOT NULL DEFAULT 0, "
                                            "FOREIGN KEY(parent_id) REFERENCES %1(id) ON DELETE CASCADE)")
                                     .arg(folderTable),
                             QStringLiteral("CREATE INDEX %1_parent_index ON %1 (parent_id)").arg(folderTable) })
                && addColumns(
                          listTable,
                          { QStringLiteral("folder_id INTEGER REFERENCES %1(id) ON DELETE CASCADE").arg(folderTable) },
                          db)
                && run(db, QStringLiteral("CREATE INDEX %1_folder_index ON %1 (folder_id)").arg(listTable));
        if (!done)
            return false;
    }
    return true;
}

// Expects the tables of createV8Tables and of the base schema, and runs once: a second run fails
// at the placeholder table, before anything is copied or dropped. It needs the caller's
// transaction, because a failure after the old membership tables are dropped would otherwise leave
// the database half converted. Entries refer to comic_info instead of comic, so they outlive the
// file's row; the trigger then writes the deleted comic's name and path into them, also when the
// comic goes through a folder's cascade.
bool DataBaseManagement::migrateToEntryTables(const QSqlDatabase &db)
{
    // The entry tables refer to placeholder, so that comes first, and the memberships are copied
    // before their tables are dropped. ROW_NUMBER() - 1 renumbers each list from 0 without gaps,
    // with null orderings last and ties in row order: orderings 5, null and 2 become 1, 2 and 0.
    // The inner joins leave out a membership whose list, comic or information is gone. The foreign
    // keys are checked at the end because that check finds broken rows even where enforcement was
    // off during the copy.
    return createPlaceholderTable(db) && createReadingListEntryTable(db) && createLabelEntryTable(db)
            && runChain(
                    db,
                    {
                            QStringLiteral(
                                    "INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id) "
                                    "SELECT crl.reading_list_id, ROW_NUMBER() OVER (PARTITION BY crl.reading_list_id "
                                    "ORDER BY crl.ordering IS NULL, crl.ordering, crl.rowid) - 1, c.comicInfoId "
                                    "FROM comic_reading_list crl INNER JOIN reading_list rl ON rl.id = "
                                    "crl.reading_list_id "
                                    "INNER JOIN comic c ON c.id = crl.comic_id INNER JOIN comic_info ci ON ci.id = "
                                    "c.comicInfoId "
                                    "ORDER BY crl.reading_list_id, crl.ordering IS NULL, crl.ordering, crl.rowid"),
                            QStringLiteral("INSERT INTO label_entry (label_id, ordering, comic_info_id) "
                                           "SELECT cl.label_id, ROW_NUMBER() OVER (PARTITION BY cl.label_id "
                                           "ORDER BY cl.ordering IS NULL, cl.ordering, cl.rowid) - 1, c.comicInfoId "
                                           "FROM comic_label cl INNER JOIN label l ON l.id = cl.label_id "
                                           "INNER JOIN comic c ON c.id = cl.comic_id INNER JOIN comic_info ci ON ci.id "
                                           "= c.comicInfoId "
                                           "ORDER BY cl.label_id, cl.ordering IS NULL, cl.ordering, cl.rowid"),
                            QStringLiteral("DROP TABLE comic_reading_list"),
                            QStringLiteral("DROP TABLE comic_label"),
                            QStringLiteral("CREATE INDEX comic_comic_info_id_index ON comic (comicInfoId)"),
                            QStringLiteral(
                                    "CREATE TRIGGER comic_delete_last_known_file AFTER DELETE ON comic BEGIN "
                                    "UPDATE reading_list_entry SET last_known_name = OLD.fileName, last_known_path = "
                                    "OLD.path "
                                    "WHERE comic_info_id = OLD.comicInfoId; "
                                    "UPDATE label_entry SET last_known_name = OLD.fileName, last_known_path = OLD.path "
                                    "WHERE comic_info_id = OLD.comicInfoId; END"),
                            QStringLiteral("CREATE TABLE smart_list (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT "
                                           "NOT NULL, "
                                           "query TEXT NOT NULL, ordering INTEGER NOT NULL)"),
                    })
            && createListFolderTables(db)
            && runChain(
                    db,
                    {
                            QStringLiteral("CREATE TABLE folder_placeholder (folder_id INTEGER NOT NULL, "
                                           "placeholder_id INTEGER NOT NULL, "
                                           "FOREIGN KEY(folder_id) REFERENCES folder(id) ON DELETE CASCADE, "
                                           "FOREIGN KEY(placeholder_id) REFERENCES placeholder(id) ON DELETE RESTRICT, "
                                           "PRIMARY KEY(folder_id, placeholder_id))"),
                            QStringLiteral("CREATE INDEX folder_placeholder_placeholder_index ON folder_placeholder "
                                           "(placeholder_id)"),
                    })
            && foreignKeysHold(db, QStringLiteral("reading_list_entry"))
            && foreignKeysHold(db, QStringLiteral("label_entry"));
}

// Does not stop at a failure as runChain does: if the first of three columns already exists, the
// other two are still added and the result is false. A caller that needs all or nothing has to
// roll back on false.
bool DataBaseManagement::addColumns(const QString &tableName, const QStringList &columnDefinitions,
                                    const QSqlDatabase &db)
{
    bool allAdded = true;
    for (const QString &definition : columnDefinitions) {
        QSqlQuery query(db);
        // One statement per column, since SQLite adds a single column per ALTER TABLE. The names
        // go into the text because identifiers cannot be bound.
        query.prepare(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(tableName, definition));
        if (!query.exec()) {
            QLOG_ERROR().noquote() << query.lastError().text();
            allAdded = false;
        }
    }
    return allAdded;
}
