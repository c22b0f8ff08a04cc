/*
 * Brings an older library database up to the current version, and can rehearse that on a file
 * without keeping the outcome. One ordered list of steps drives it: applyUpgrade runs those newer
 * than the version found, then adds the parent indexes and writes the version row. The real
 * upgrade makes a backup first and commits everything in one transaction or nothing; the trial
 * rolls the same work back. walkUpgradeSchemas runs the list on an empty database and shows a
 * visitor the layout after each step. Foreign keys are switched off before either transaction,
 * because steps drop and rebuild tables.
 */
#include "lifecycle/lifecycledetail.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "lifecycle/databaselifecycle.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

// Logs only the error text, not the statement. The result lets callers chain several statements
// into one success flag.
bool execute(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    QLOG_ERROR().noquote() << query.lastError().text();
    return false;
}

// Width over height of every stored cover, read from the image header only.
// Updates that fail are left alone: the ratio is refilled when covers change.
void fillCoverSizeRatios(const QString &libraryPath, const QSqlDatabase &db)
{
    QSqlQuery rows(db);
    // A failed query ends the fill without telling the caller, since the ratios are not essential
    // to an upgrade.
    if (!rows.exec(QStringLiteral("SELECT id, hash FROM comic_info")))
        return;
    QImageReader reader;
    while (rows.next()) {
        reader.setFileName(comicCoverPath(libraryPath, rows.value(1).toString()));
        // Only the size is asked for, so the picture is not decoded. A cover of 800 by 1200 gives
        // about 0.67; the check for height 0 keeps the division defined.
        const QSize size = reader.size();
        // An unreadable cover reports -1 by -1, which gives the neutral ratio 1.
        const float ratio = size.height() != 0 ? float(size.width()) / float(size.height()) : 1.0f;
        // The select reads only id and hash, and the update changes neither, so writing to the
        // table does not disturb the rows still to be read.
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE comic_info SET coverSizeRatio = :coverSizeRatio WHERE id = :id"));
        update.bindValue(QStringLiteral(":coverSizeRatio"), ratio);
        update.bindValue(QStringLiteral(":id"), rows.value(0));
        update.exec();
    }
}

// Bis issues became the next half number ("5" bis is 5.5). Only numbers that
// are numbers: "Annual" or "12A" plus 0.5 would turn into 0.5 or 12.5.
bool moveBisIssuesToHalfNumbers(const QSqlDatabase &db)
{
    // Accepts an optional sign, digits and a decimal part with a point, with spaces around: "5", "
    // -1 " and "1.5" pass, while "1,5", "12A" and an empty or null number do not and keep their
    // value.
    static const QRegularExpression numeric(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d+)?\\s*$"));
    QSqlQuery rows(db);
    if (!rows.exec(QStringLiteral("SELECT id, number FROM comic_info WHERE isBis = 1"))) {
        QLOG_ERROR().noquote() << rows.lastError().text();
        return false;
    }
    bool result = true;
    while (rows.next()) {
        if (!numeric.match(rows.value(1).toString()).hasMatch())
            continue;
        QSqlQuery update(db);
        // The column is TEXT; SQLite turns the text into a number for the sum and stores the
        // result as text again, so "5" becomes "5.5" and "1.5" becomes "2.0".
        update.prepare(QStringLiteral("UPDATE comic_info SET number = number + 0.5 WHERE id = :id"));
        update.bindValue(QStringLiteral(":id"), rows.value(0));
        if (!update.exec()) {
            QLOG_ERROR().noquote() << update.lastError().text();
            // The remaining rows are still tried so that their errors are logged too, but the
            // false result makes applyUpgrade fail as a whole.
            result = false;
        }
    }
    return result;
}

bool rebuildComicInfoTable(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // SQLite ignores this inside a transaction, so the upgrade and the trial switch foreign keys
    // off before they begin theirs. With them on, dropping comic_info would first delete its rows,
    // which rows of comic still refer to.
    if (!query.exec(QStringLiteral("PRAGMA foreign_keys = OFF")))
        return false;
    // The number and order of these columns must equal those of comic_info after the 9.13.0 step.
    // A column added to an earlier step needs its place here too, or the copy fails or puts values
    // under the wrong names.
    const QString columns = QStringLiteral(
            " (id INTEGER PRIMARY KEY,title TEXT,coverPage INTEGER DEFAULT 1,numPages INTEGER,number TEXT,isBis "
            "BOOLEAN,count INTEGER,volume TEXT,storyArc TEXT,arcNumber TEXT,arcCount INTEGER,genere TEXT,writer "
            "TEXT,penciller TEXT,inker TEXT,colorist TEXT,letterer TEXT,coverArtist TEXT,date TEXT,publisher "
            "TEXT,format TEXT,color BOOLEAN,ageRating TEXT,synopsis TEXT,characters TEXT,notes TEXT,hash TEXT "
            "UNIQUE NOT NULL,edited BOOLEAN DEFAULT 0,read BOOLEAN DEFAULT 0,hasBeenOpened BOOLEAN DEFAULT 0,rating "
            "REAL DEFAULT 0,currentPage INTEGER DEFAULT 1, bookmark1 INTEGER DEFAULT -1, bookmark2 INTEGER DEFAULT "
            "-1, bookmark3 INTEGER DEFAULT -1, brightness INTEGER DEFAULT -1, contrast INTEGER DEFAULT -1, gamma "
            "INTEGER DEFAULT -1, comicVineID TEXT,lastTimeOpened INTEGER,coverSizeRatio REAL,originalCoverSize "
            "STRING,manga BOOLEAN DEFAULT 0,added INTEGER,type INTEGER DEFAULT 0,editor TEXT,imprint TEXT,teams "
            "TEXT,locations TEXT,series TEXT,alternateSeries TEXT,alternateNumber TEXT,alternateCount "
            "INTEGER,languageISO TEXT,seriesGroup TEXT,mainCharacterOrTeam TEXT,review TEXT,tags TEXT)");
    if (!execute(db, QStringLiteral("CREATE TABLE ") + QStringLiteral("comic_info_migration") + columns))
        return false;
    // A copy by position: the earlier steps added the columns in this order.
    if (!execute(db, QStringLiteral("INSERT INTO comic_info_migration SELECT * FROM comic_info")))
        return false;
    // The old table goes first to free its name. Moving it aside by a rename instead could make
    // SQLite rewrite the references in other tables to follow it; this way they still say
    // comic_info and find the new table.
    QSqlQuery drop(db);
    if (!drop.exec(QStringLiteral("DROP TABLE comic_info"))) {
        QLOG_ERROR().noquote() << "Migration failed1:" << drop.lastError().text();
        return false;
    }
    QSqlQuery rename(db);
    if (!rename.exec(QStringLiteral("ALTER TABLE comic_info_migration RENAME TO comic_info"))) {
        QLOG_ERROR().noquote() << "Migration failed2:" << rename.lastError().text();
        return false;
    }
    return true;
}

// The ordering indexes that programs of 8.0.0 up to 10.5.0 made beside the
// 8.0.0 tables (index, table); createV8Tables never made them, the 10.5.0
// step drops them.
struct OrderingIndex
{
    const char *index;
    const char *table;
};
constexpr OrderingIndex orderingIndexesOf8[] = {
    { "comic_label_ordering_index", "comic_label" },
    { "reading_list_ordering_index", "reading_list" },
    { "comic_reading_list_ordering_index", "comic_reading_list" },
    { "comic_default_reading_list_ordering_index", "comic_default_reading_list" },
};

// The tables of the first library databases, which the first upgrade step
// starts from.
const char *const firstLibraryTables[] = {
    "CREATE TABLE comic_info (id INTEGER PRIMARY KEY, title TEXT, coverPage INTEGER DEFAULT 1, numPages INTEGER, "
    "number TEXT, isBis BOOLEAN, count INTEGER, volume TEXT, storyArc TEXT, arcNumber TEXT, arcCount INTEGER, "
    "genere TEXT, writer TEXT, penciller TEXT, inker TEXT, colorist TEXT, letterer TEXT, coverArtist TEXT, "
    "date TEXT, publisher TEXT, format TEXT, color BOOLEAN, ageRating TEXT, synopsis TEXT, characters TEXT, "
    "notes TEXT, hash TEXT UNIQUE NOT NULL, edited BOOLEAN DEFAULT 0, read BOOLEAN DEFAULT 0)",
    "CREATE TABLE folder (id INTEGER PRIMARY KEY, parentId INTEGER NOT NULL, name TEXT NOT NULL, path TEXT NOT "
    "NULL, FOREIGN KEY(parentId) REFERENCES folder(id) ON DELETE CASCADE)",
    "CREATE TABLE comic (id INTEGER PRIMARY KEY, parentId INTEGER NOT NULL, comicInfoId INTEGER NOT NULL,  "
    "fileName TEXT NOT NULL, path TEXT, FOREIGN KEY(parentId) REFERENCES folder(id) ON DELETE CASCADE, "
    "FOREIGN KEY(comicInfoId) REFERENCES comic_info(id))",
    "CREATE TABLE db_info (version TEXT NOT NULL)",
};

// A step applies to databases with a version lower than its own, and returns false when it fails.
// The library path is needed only to find the cover files.
struct UpgradeStep
{
    const char *version;
    std::function<bool(const QSqlDatabase &db, const QString &libraryPath)> apply;
};

// The steps must stay in ascending order, since later ones build on the columns and tables of
// earlier ones. The place of the last step matters as well: applyUpgrade skips it after a failure,
// so a step appended behind 10.5.0 would take over that protection and the entry migration would
// lose it.
const QList<UpgradeStep> &upgradeSteps()
{
    static const QList<UpgradeStep> steps {
        { "7.0.0",
          [](const QSqlDatabase &db, const QString &) {
              return DataBaseManagement::addColumns(
                      QStringLiteral("comic_info"),
                      { QStringLiteral("hasBeenOpened BOOLEAN DEFAULT 0"), QStringLiteral("rating INTEGER DEFAULT 0"),
                        QStringLiteral("currentPage INTEGER DEFAULT 1"), QStringLiteral("bookmark1 INTEGER DEFAULT -1"),
                        QStringLiteral("bookmark2 INTEGER DEFAULT -1"), QStringLiteral("bookmark3 INTEGER DEFAULT -1"),
                        QStringLiteral("brightness INTEGER DEFAULT -1"), QStringLiteral("contrast INTEGER DEFAULT -1"),
                        QStringLiteral("gamma INTEGER DEFAULT -1") },
                      db);
          } },
        { "7.0.3",
          [](const QSqlDatabase &db, const QString &) {
              bool result = DataBaseManagement::addColumns(
                      QStringLiteral("folder"),
                      { QStringLiteral("finished BOOLEAN DEFAULT 0"), QStringLiteral("completed BOOLEAN DEFAULT 1") },
                      db);
              // The call stands before "&& result" so that it runs even when the folder columns
              // failed. The other way round, a false result would skip it and its errors would not
              // show. Later steps use the same order.
              result = DataBaseManagement::addColumns(QStringLiteral("comic_info"),
                                                      { QStringLiteral("comicVineID TEXT DEFAULT NULL") }, db)
                      && result;
              return result;
          } },
        { "8.0.0", [](const QSqlDatabase &db, const QString &) { return DataBaseManagement::createV8Tables(db); } },
        { "9.5.0",
          [](const QSqlDatabase &db, const QString &libraryPath) {
              bool result = DataBaseManagement::addColumns(QStringLiteral("folder"),
                                                           { QStringLiteral("numChildren INTEGER"),
                                                             QStringLiteral("firstChildHash TEXT"),
                                                             QStringLiteral("customImage TEXT") },
                                                           db);
              result = DataBaseManagement::addColumns(QStringLiteral("comic_info"),
                                                      { QStringLiteral("lastTimeOpened INTEGER"),
                                                        QStringLiteral("coverSizeRatio REAL"),
                                                        QStringLiteral("originalCoverSize TEXT") },
                                                      db)
                      && result;
              // There is no IF NOT EXISTS, so an index of this name that is already there fails
              // the step.
              result = execute(db,
                               QStringLiteral("CREATE INDEX last_time_opened_index ON comic_info "
                                              "(lastTimeOpened)"))
                      && result;
              // The folder child information is computed once the chain is
              // through (see upgradeLibraryDatabase): the folder loads read
              // columns that later steps add.
              fillCoverSizeRatios(libraryPath, db);
              // The cover ratios have no part in the result: covers that are missing or unreadable
              // do not block an upgrade.
              return result;
          } },
        { "9.8.0",
          [](const QSqlDatabase &db, const QString &) {
              bool result = DataBaseManagement::addColumns(QStringLiteral("comic_info"),
                                                           { QStringLiteral("manga BOOLEAN DEFAULT 0") }, db);
              result = DataBaseManagement::addColumns(QStringLiteral("folder"),
                                                      { QStringLiteral("manga BOOLEAN DEFAULT 0") }, db)
                      && result;
              return result;
          } },
        { "9.13.0",
          [](const QSqlDatabase &db, const QString &) {
              bool result = DataBaseManagement::addColumns(
                      QStringLiteral("comic_info"),
                      { QStringLiteral("added INTEGER"), QStringLiteral("type INTEGER DEFAULT 0"),
                        QStringLiteral("editor TEXT"), QStringLiteral("imprint TEXT"), QStringLiteral("teams TEXT"),
                        QStringLiteral("locations TEXT"), QStringLiteral("series TEXT"),
                        QStringLiteral("alternateSeries TEXT"), QStringLiteral("alternateNumber TEXT"),
                        QStringLiteral("alternateCount INTEGER"), QStringLiteral("languageISO TEXT"),
                        QStringLiteral("seriesGroup TEXT"), QStringLiteral("mainCharacterOrTeam TEXT"),
                        QStringLiteral("review TEXT"), QStringLiteral("tags TEXT") },
                      db);
              // The new type column takes over the old flag: a row with manga 1 gets type 1, one
              // with 0 gets type 0. The column has to be added first, and manga stays as it is.
              result = execute(db, QStringLiteral("UPDATE comic_info SET type = manga")) && result;
              // This may run only once per database, as a second run would turn 5.5 into 6. The
              // version row, written in the same transaction, keeps the step from being applied
              // again.
              result = moveBisIssuesToHalfNumbers(db) && result;
              result = DataBaseManagement::addColumns(QStringLiteral("folder"),
                                                      { QStringLiteral("added INTEGER"),
                                                        QStringLiteral("updated INTEGER"),
                                                        QStringLiteral("type INTEGER DEFAULT 0") },
                                                      db)
                      && result;
              result = execute(db, QStringLiteral("UPDATE folder SET type = manga")) && result;
              return result;
          } },
        { "9.14.0", [](const QSqlDatabase &db, const QString &) { return rebuildComicInfoTable(db); } },
        { "9.16.0",
          [](const QSqlDatabase &db, const QString &) {
              // These columns must be added after the 9.14.0 rebuild. Its column list does not
              // have them, so its copy by position would fail on a table that does.
              return DataBaseManagement::addColumns(QStringLiteral("comic_info"),
                                                    { QStringLiteral("imageFiltersJson TEXT"),
                                                      QStringLiteral("lastTimeImageFiltersSet INTEGER DEFAULT 0"),
                                                      QStringLiteral("lastTimeCoverSet INTEGER DEFAULT 0"),
                                                      QStringLiteral("usesExternalCover BOOLEAN DEFAULT 0"),
                                                      QStringLiteral("lastTimeMetadataSet INTEGER DEFAULT 0") },
                                                    db);
          } },
        { "10.5.0",
          [](const QSqlDatabase &db, const QString &) {
              if (!DataBaseManagement::migrateToEntryTables(db))
                  return false;
              // The names are dropped with IF EXISTS because a database may have come through
              // 8.0.0 without these indexes.
              for (const OrderingIndex &ordering : orderingIndexesOf8) {
                  if (!execute(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(QLatin1String(ordering.index))))
                      return false;
              }
              return true;
          } },
    };
    return steps;
}

// Every step the version is older than, the parent indexes and the new
// version row, inside the caller's transaction; the caller commits or rolls
// back.
bool applyUpgrade(const QSqlDatabase &db, const QString &version, const QString &libraryPath)
{
    // With version "9.8.0" the steps up to and including 9.8.0 are skipped, and 9.13.0, 9.14.0,
    // 9.16.0 and 10.5.0 run. An empty version compares as 0 and gets the whole list.
    bool result = true;
    const QList<UpgradeStep> &steps = upgradeSteps();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const UpgradeStep &step = steps.at(i);
        if (DatabaseLifecycle::compareVersions(version, QLatin1String(step.version)) >= 0)
            continue;
        // The entry migration converts complete old tables only.
        if (i == steps.size() - 1 && !result)
            continue;
        // The step runs even after an earlier one failed, which brings more errors into the log in
        // one go; the result stays false, so the caller rolls everything back. Only the last step
        // is held back by the check above.
        result = step.apply(db, libraryPath) && result;
    }

    // Whatever the version: a database of this version made before the
    // parent indexes existed gets them here.
    if (result)
        result = DataBaseManagement::createParentIndexes(db);

    // Databases from before 9.5.0 got the child columns empty in that step, so they are filled
    // here, when the columns of the later steps exist as well. This gives no result and cannot
    // fail the upgrade.
    if (result && DatabaseLifecycle::compareVersions(version, QStringLiteral("9.5.0")) < 0)
        DBHelper::updateChildrenInfo(db);

    if (result) {
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE db_info SET version = :version"));
        update.bindValue(QStringLiteral(":version"), QLatin1String(DataBaseManagement::currentDatabaseVersion));
        // An update that matches no row is not an error for SQLite. Without the count, a db_info
        // without a row would pass as upgraded while the database still had no version, and the
        // next upgrade would start from the first step again.
        result = update.exec() && update.numRowsAffected() > 0;
    }
    return result;
}

} // namespace

// Needs an empty database, because the first tables are created without IF NOT EXISTS. The walk
// ends with false as soon as a statement, a step or the visitor fails. The parent indexes and the
// version row, which applyUpgrade adds after the steps, are not made by the walk itself.
bool LifecycleDetail::walkUpgradeSchemas(const QSqlDatabase &db, const std::function<bool(const QString &)> &visit)
{
    for (const char *statement : firstLibraryTables) {
        if (!execute(db, QLatin1String(statement)))
            return false;
    }
    // The empty name stands for the first layout, before any step; later visits get the version of
    // the step just applied.
    if (!visit(QString()))
        return false;
    for (const UpgradeStep &step : upgradeSteps()) {
        // The empty library path does no harm here: comic_info has no rows, so no cover is looked
        // up.
        if (!step.apply(db, QString()))
            return false;
        // Made right after the 8.0.0 step, before its visit, so that the visitor sees the indexes
        // in the layouts from 8.0.0 to 9.16.0. The 10.5.0 step then has real indexes to drop.
        if (qstrcmp(step.version, "8.0.0") == 0) {
            for (const OrderingIndex &ordering : orderingIndexesOf8) {
                if (!execute(db,
                             QStringLiteral("CREATE INDEX %1 ON %2 (ordering)")
                                     .arg(QLatin1String(ordering.index), QLatin1String(ordering.table))))
                    return false;
            }
        }
        if (!visit(QLatin1String(step.version)))
            return false;
    }
    return true;
}

// Returns the version text and not a verdict. It is empty when the file cannot be opened, when
// db_info is missing or has no row, and when there is no version column; compareVersions ranks an
// empty version below the first step.
QString DatabaseLifecycle::checkValidDB(const QString &databaseFile)
{
    QString version;
    OwnedConnection connection = OwnedConnection::forFile(databaseFile);
    if (connection.isOpen()) {
        QSqlQuery query(connection.db());
        if (query.exec(QStringLiteral("SELECT * FROM db_info")) && query.next())
            version = query.value(query.record().indexOf(QStringLiteral("version"))).toString();
    }
    return version;
}

// Compares part by part as numbers, so "9.13.0" is newer than "9.8.0" although it sorts lower as
// text. Gives -1, 0 or 1 for an older, equal or newer first version. An empty text splits into one
// empty part and counts as 0.
int DatabaseLifecycle::compareVersions(const QString &first, const QString &second)
{
    const QStringList a = first.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList b = second.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        // A part that is not a number counts as 0 (toInt gives 0 then).
        const int x = a.at(i).toInt();
        const int y = b.at(i).toInt();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With equal common parts the longer version is the newer one, even if the extra parts are
    // zeros: "9.8" is older than "9.8.0".
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool DatabaseLifecycle::updateToCurrentVersion(const QString &libraryPath)
{
    return LifecycleDetail::upgradeLibraryDatabase(libraryPath, true);
}

// The order matters: settle an interrupted restore, read the version, refuse a newer database,
// back up, and only then open the file for changes. With recoverInterruptedRestore false a pending
// restore is not looked at here.
bool LifecycleDetail::upgradeLibraryDatabase(const QString &libraryPath, bool recoverInterruptedRestore)
{
    QString message;
    // Comes before the version is read, since finishing a restore can replace the database file.
    if (recoverInterruptedRestore && !DatabaseLifecycle::resumeInterruptedRestore(libraryPath, &message, true)) {
        QLOG_ERROR().noquote() << "Database upgrade recovery failed:" << message;
        return false;
    }

    const QString databaseFile = libraryDbFilePath(libraryPath);
    // Every decision comes from the version found before any change.
    const QString version = DatabaseLifecycle::checkValidDB(databaseFile);
    // No step applies to a newer database; rewriting its version row would
    // only make an older program take it for one of its own. Refused before
    // the backup, whose pruning could take a useful older backup away.
    if (DatabaseLifecycle::compareVersions(version, QLatin1String(DataBaseManagement::currentDatabaseVersion)) > 0) {
        QLOG_ERROR().noquote() << "Database upgrade refused: the database version" << version << "is newer than"
                               << DataBaseManagement::currentDatabaseVersion;
        return false;
    }

    // Without a backup there is no upgrade: nothing in the database has been changed by the steps
    // yet, so returning here leaves the old version usable.
    if (!DatabaseLifecycle::backupDatabase(libraryPath, DatabaseLifecycle::BackupKind::BeforeUpgrade, &message)) {
        QLOG_ERROR().noquote() << "Database upgrade blocked:" << message;
        return false;
    }

    OwnedConnection connection = OwnedConnection::forFile(databaseFile);
    QSqlDatabase &db = connection.db();
    if (!connection.isOpen()) {
        QLOG_ERROR().noquote() << "Database upgrade failed: unable to open" << databaseFile;
        return false;
    }
    // Outside the transaction: SQLite ignores this pragma inside one.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    bool result = false;
    if (!db.transaction()) {
        QLOG_ERROR().noquote() << "Failed to start transaction for database update";
        db.rollback();
    } else {
        result = applyUpgrade(db, version, libraryPath);
        // A failed commit is turned into a failed upgrade, so that the rollback below also ends
        // this transaction.
        if (result && !db.commit()) {
            QLOG_ERROR().noquote() << "Failed to commit transaction for database update";
            result = false;
        }
        if (!result)
            db.rollback();
    }
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return result;
}

// Answers whether an upgrade would go through by running the same applyUpgrade and throwing its
// work away. The file must be writable for that, and a commit is not tried. A database of the
// current version passes too, if the parent indexes and the version row can be written. No backup
// is made, and a newer version gives false without a log entry.
bool LifecycleDetail::upgradeSucceedsOn(const QString &databaseFile, const QString &libraryPath)
{
    const QString version = DatabaseLifecycle::checkValidDB(databaseFile);
    if (DatabaseLifecycle::compareVersions(version, QLatin1String(DataBaseManagement::currentDatabaseVersion)) > 0)
        return false;
    OwnedConnection connection = OwnedConnection::forFile(databaseFile);
    QSqlDatabase &db = connection.db();
    if (!connection.isOpen())
        return false;
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    bool result = db.transaction();
    if (result)
        result = applyUpgrade(db, version, libraryPath);
    // A trial only: nothing of it stays.
    db.rollback();
    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return result;
}
