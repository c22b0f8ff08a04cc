// Loads of a generated library of 100,000 comics: the comics of a folder that
// holds 10,000 of them, and the recent list. Prints the median time of each
// load, the query plan of its statement, and the same figures again once the
// indexes those statements could use are created.

#include "db/databasemanagement.h"
#include "db/dbhelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

// These give 91 folders: one of 10,000 comics and 90 of 1,000. One comic in 50 is recent.
constexpr int totalComics = 100000;
constexpr int bigFolderComics = 10000;
constexpr int comicsPerOtherFolder = 1000;
constexpr int recentComics = 2000; // added within the last week
constexpr int runs = 7;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Reports a failed statement and leaves stopping to the caller; generateLibrary then returns 0,
// which main takes as failure.
bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    out() << "statement failed: " << query.lastError().text() << Qt::endl;
    return false;
}

// Returns the id of the folder that holds 10,000 comics.
quint64 generateLibrary(QSqlDatabase &db)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A single transaction covers some 200,000 inserts. Without it SQLite would commit each one
    // separately, and generating the library would take far longer.
    db.transaction();
    QSqlQuery folder(db);
    // Every generated folder is a direct child of folder 1. The three statements are prepared once
    // and only rebound for each row.
    folder.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path, added) VALUES (1, :name, :path, :added)"));
    QSqlQuery info(db);
    info.prepare(QStringLiteral("INSERT INTO comic_info (hash, numPages, added, number, series, title) VALUES (:hash, "
                                "24, :added, :number, :series, :title)"));
    QSqlQuery comic(db);
    comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (:parentId, "
                                 ":comicInfoId, :fileName, :path)"));

    quint64 bigFolder = 0;
    quint64 folderId = 0;
    int leftInFolder = 0;
    int folderNumber = 0;
    for (int i = 0; i < totalComics; ++i) {
        // Opens the next folder when the current one is full. Comic 0 opens Series 0 for 10,000
        // comics, comic 10,000 opens Series 1, comic 11,000 opens Series 2, and the last, Series
        // 90, starts at 99,000. Folders are inserted one after another, so their ids follow on,
        // which measure relies on when it asks for bigFolder + 1.
        if (leftInFolder == 0) {
            const QString name = QStringLiteral("Series %1").arg(folderNumber);
            folder.bindValue(QStringLiteral(":name"), name);
            folder.bindValue(QStringLiteral(":path"), QStringLiteral("/") + name);
            folder.bindValue(QStringLiteral(":added"), now);
            if (!exec(folder))
                return 0;
            folderId = folder.lastInsertId().toULongLong();
            leftInFolder = folderNumber == 0 ? bigFolderComics : comicsPerOtherFolder;
            if (folderNumber == 0)
                bigFolder = folderId;
            ++folderNumber;
        }
        --leftInFolder;
        // The recent comics are spread over the library, not one folder.
        const bool recent = i % (totalComics / recentComics) == 0;
        // Recent comics are 1 to 6 days old, the others 30 to 329, so none lies near the 7-day
        // limit and the time the run takes cannot move one across it. Comic 50 is 50 % 6 + 1 = 3
        // days old, comic 51 is 30 + 51 = 81.
        const qint64 added = recent ? now - (i % 6 + 1) * 86400 : now - (30 + i % 300) * 86400;
        // The index in hexadecimal, padded to 40 digits and followed by a 1, keeps every hash
        // distinct: comic 255 gets 38 zeros, then ff1.
        info.bindValue(QStringLiteral(":hash"), QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')) + QStringLiteral("1"));
        info.bindValue(QStringLiteral(":added"), added);
        // Every third comic has a NULL number, so the issue-order load also has to place comics
        // without one. Comic 999 has none; comic 1000 gets 1000 % 997 = 3.
        info.bindValue(QStringLiteral(":number"), (i % 3 == 0) ? QVariant() : QVariant(QString::number(i % 997)));
        // folderNumber was already raised when the folder was opened, so the current folder is one
        // less.
        info.bindValue(QStringLiteral(":series"), QStringLiteral("Series %1").arg(folderNumber - 1));
        info.bindValue(QStringLiteral(":title"), QStringLiteral("Title of comic %1").arg(i));
        if (!exec(info))
            return 0;
        // The info row has to be inserted first, because the comic row refers to it by the id that
        // insert returned.
        comic.bindValue(QStringLiteral(":parentId"), folderId);
        comic.bindValue(QStringLiteral(":comicInfoId"), info.lastInsertId());
        comic.bindValue(QStringLiteral(":fileName"), QStringLiteral("comic %1.cbz").arg(i));
        comic.bindValue(QStringLiteral(":path"), QStringLiteral("/Series %1/comic %2.cbz").arg(folderNumber - 1).arg(i));
        if (!exec(comic))
            return 0;
    }
    db.commit();
    return bigFolder;
}

// The load returns only a count, so building and freeing its result both fall within the measured
// time. Of the 7 sorted times the fourth is returned, so a slow first run with cold caches does
// not decide the figure. rows keeps the count of the last run.
double medianMs(const std::function<qsizetype()> &load, qsizetype *rows)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        *rows = load();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(runs / 2);
}

// Shows how SQLite would run the statement, without running it. The statement must have exactly
// one placeholder, filled by position. Column 3 of each plan row is the readable description. The
// text is written out by the caller, so a change to a query in DBHelper does not reach the plan by
// itself.
void printPlan(QSqlDatabase &db, const QString &label, const QString &statement, const QVariant &value)
{
    QSqlQuery plan(db);
    plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
    plan.bindValue(0, value);
    plan.exec();
    out() << "    plan of " << label << ":";
    while (plan.next())
        out() << " [" << plan.value(3).toString() << "]";
    out() << Qt::endl;
}

// Runs the same loads and plans each time it is called, so the two reports from main can be
// compared line by line.
void measure(QSqlDatabase &db, quint64 bigFolder, const QString &title)
{
    out() << title << Qt::endl;
    qsizetype rows = 0;
    double ms = medianMs([&] { return DBHelper::getFolderItems(bigFolder, db).size(); }, &rows);
    out() << QStringLiteral("  folder items of a %1-comic folder:      %2 ms (%3 items)")
                     .arg(bigFolderComics)
                     .arg(ms, 0, 'f', 1)
                     .arg(rows)
          << Qt::endl;
    ms = medianMs([&] { return DBHelper::getComicsFromParent(bigFolder, db).size(); }, &rows);
    out() << QStringLiteral("  comics of that folder, issue order:     %1 ms (%2 comics)").arg(ms, 0, 'f', 1).arg(rows)
          << Qt::endl;
    // The folder after the big one holds 1,000 comics.
    ms = medianMs([&] { return DBHelper::getFolderItems(bigFolder + 1, db).size(); }, &rows);
    out() << QStringLiteral("  folder items of a %1-comic folder:       %2 ms (%3 items)")
                     .arg(comicsPerOtherFolder)
                     .arg(ms, 0, 'f', 1)
                     .arg(rows)
          << Qt::endl;
    ms = medianMs([&] { return DBHelper::getComicsFromParentAsItems(bigFolder, db, false).size(); }, &rows);
    out() << QStringLiteral("  comics of that folder, row order:       %1 ms (%2 comics)").arg(ms, 0, 'f', 1).arg(rows)
          << Qt::endl;
    ms = medianMs([&] { return DBHelper::getRecentComics(7, db).size(); }, &rows);
    out() << QStringLiteral("  recent list (7 days) of %1 comics:   %2 ms (%3 comics)")
                     .arg(totalComics)
                     .arg(ms, 0, 'f', 1)
                     .arg(rows)
          << Qt::endl;

    printPlan(db, QStringLiteral("folder comics"),
              QStringLiteral("SELECT c.id FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE "
                             "c.parentId = ?"),
              bigFolder);
    // The limit is the same 7 days that getRecentComics is given above, here in seconds: 7 * 86400
    // = 604800 before now.
    printPlan(db, QStringLiteral("recent comics"),
              QStringLiteral("SELECT c.id FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE "
                             "ci.added > ? ORDER BY ci.added DESC"),
              QDateTime::currentSecsSinceEpoch() - 7 * 86400);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the database, so the directory is removed only after the connection has been
    // closed at the end of main.
    QTemporaryDir dir;
    QSqlDatabase db = DataBaseManagement::createDatabase(dir.filePath(QStringLiteral("library.tdb")));
    // Kept now because the handle is cleared before the connection is removed by name.
    const QString connectionName = db.connectionName();
    if (!db.isOpen()) {
        out() << "could not create the database" << Qt::endl;
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    const quint64 bigFolder = generateLibrary(db);
    if (bigFolder == 0)
        return 1;
    out() << "generated " << totalComics << " comics in " << timer.elapsed() << " ms" << Qt::endl;

    // Index names as a new database gets them, when it gets them.
    QSqlQuery check(db);
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY constraints have no SQL text, so
    // the last condition leaves them out. With no index left the query still returns one row,
    // holding NULL, which prints as nothing.
    check.exec(QStringLiteral("SELECT group_concat(name, ', ') FROM sqlite_master WHERE type = 'index' AND tbl_name IN "
                              "('comic', 'comic_info') AND sql IS NOT NULL"));
    check.next();
    out() << "indexes on comic and comic_info: " << check.value(0).toString() << Qt::endl;
    // Ends the read, so the open statement does not stand in the way of creating the indexes
    // below.
    check.finish();

    measure(db, bigFolder, QStringLiteral("with the schema as created:"));

    QSqlQuery index(db);
    // If the schema already has indexes of these names, both statements do nothing, and the second
    // report differs only by what ANALYZE brings.
    index.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS comic_parent_id_index ON comic (parentId)"));
    index.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS comic_info_added_index ON comic_info (added)"));
    // Gathers the statistics the query planner uses to choose between indexes, so the second
    // report shows the effect of indexes and statistics together.
    index.exec(QStringLiteral("ANALYZE"));
    index.finish();
    measure(db, bigFolder, QStringLiteral("with comic(parentId) and comic_info(added) indexed:"));

    // Qt wants no query or handle to use a connection when it is removed, so the queries go first,
    // then the handle, then the connection.
    check = QSqlQuery();
    index = QSqlQuery();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    return 0;
}
