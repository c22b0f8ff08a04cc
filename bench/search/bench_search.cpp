// Times library searches on a generated library of 100,000 comics and the same
// statements, with the same bound values, run straight through SQLite's C
// interface on the same file. Both sides read every column of every row.
//
//   bench_search [comics]     (default 100000)

#include "db/columnlists.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Word list that titles, series, publishers, synopses, tags and folder names are drawn from. The
// bare-word search in main looks for one of these words, "lantern", so removing it here would
// leave that search with nothing to match.
const QStringList words = {
    "moon", "star", "shadow", "iron", "silver", "night", "storm", "river", "ember", "glass", "crown", "wolf",
    "raven", "frost", "echo", "harbor", "lantern", "comet", "thorn", "atlas", "vault", "signal", "tide", "ash",
    "orbit", "marrow", "citadel", "drift", "hollow", "quill", "spire", "canyon", "nova", "relic", "ward", "cipher",
};
const QStringList people = { "Alex Smith", "Taylor Reed", "Morgan Lane", "Casey Brooks", "Jordan Blake",
                             "Avery Stone", "Riley Quinn", "Harper Cole", "Rowan Vale", "Emerson Gray" };

// Draws an index from 0 to size - 1, so the list must not be empty.
QString pick(QRandomGenerator &random, const QStringList &list)
{
    return list.at(int(random.bounded(quint32(list.size()))));
}

// Words are drawn independently, so one phrase can hold the same word twice.
QString phrase(QRandomGenerator &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts.append(pick(random, words));
    return parts.join(u' ');
}

// Fills the open database in a single transaction and returns false at the first statement that
// fails, before anything is committed. Each comic takes three steps in a fixed order: a folder
// when a new one is due, then the comic_info row, then the comic row that refers to both by id.
bool generateLibrary(const QSqlDatabase &db, int comics)
{
    // The fixed seed repeats the same sequence of draws on each run, so timings from different
    // runs are over like data.
    QRandomGenerator random(20261221);
    // Dates are stored as offsets back from the current time, so searches by age find rows of the
    // same age whenever the benchmark runs.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // transaction() and commit() are not const. The copy is another handle to the same connection,
    // so the queries below, made from db, run inside this transaction.
    QSqlDatabase handle = db;
    // Without a surrounding transaction SQLite would commit each insert on its own, which is far
    // slower for this many rows.
    if (!handle.transaction())
        return false;

    QSqlQuery folder(db);
    // The :t placeholder appears twice, so one bound value sets both added and updated.
    folder.prepare("INSERT INTO folder (parentId, name, path, added, updated) VALUES (1, :name, :path, :t, :t)");
    QSqlQuery info(db);
    info.prepare("INSERT INTO comic_info (hash, title, series, number, volume, writer, penciller, publisher, synopsis, "
                 "tags, rating, read, added, numPages, type) VALUES (:hash, :title, :series, :number, :volume, :writer, "
                 ":penciller, :publisher, :synopsis, :tags, :rating, :read, :added, :numPages, :type)");
    QSqlQuery comic(db);
    comic.prepare("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (:parent, :info, :file, :path)");

    const int perFolder = 100;
    qulonglong folderId = 1;
    for (int i = 0; i < comics; ++i) {
        // Comics 0 to 99 go into the first folder and comic 100 opens the second, so 100,000
        // comics make 1,000 folders. Comic 0 already opens one, so the starting value of folderId
        // is replaced before any comic uses it.
        if (i % perFolder == 0) {
            const QString name = QStringLiteral("Folder %1 %2").arg(i / perFolder).arg(phrase(random, 1));
            folder.bindValue(":name", name);
            folder.bindValue(":path", "/" + name);
            // Between 0 and 399 days ago, at 86400 seconds a day.
            folder.bindValue(":t", now - qint64(random.bounded(400)) * 86400);
            if (!folder.exec())
                return false;
            folderId = folder.lastInsertId().toULongLong();
        }
        // One series in a thousand is the one searched for by name.
        const QString series = i % 1000 == 7 ? QStringLiteral("Starfall Chronicles")
                                             : QStringLiteral("%1 %2 %3").arg(pick(random, words), pick(random, words)).arg(i % 997);
        // The index padded to 40 digits, then "1000": comic 7 gets 39 zeros, a 7 and "1000". The
        // index keeps the hash different for each comic.
        info.bindValue(":hash", QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('0')) + "1000");
        info.bindValue(":title", phrase(random, 3));
        info.bindValue(":series", series);
        // Stored as text, from "1" to "150".
        info.bindValue(":number", QString::number(1 + random.bounded(150)));
        // About one comic in five gets a volume from 1 to 3; the others get null, so the readers
        // meet null columns too.
        info.bindValue(":volume", random.bounded(5) == 0 ? QVariant(QString::number(1 + random.bounded(3))) : QVariant());
        info.bindValue(":writer", pick(random, people));
        info.bindValue(":penciller", pick(random, people));
        info.bindValue(":publisher", pick(random, words) + " Press");
        info.bindValue(":synopsis", phrase(random, 12));
        info.bindValue(":tags", phrase(random, 2));
        info.bindValue(":rating", int(random.bounded(6)));
        info.bindValue(":read", random.bounded(2) == 0);
        info.bindValue(":added", now - qint64(random.bounded(730)) * 86400);
        info.bindValue(":numPages", int(10 + random.bounded(200)));
        info.bindValue(":type", int(random.bounded(5)));
        if (!info.exec())
            return false;
        // The comic row goes last because it needs the id of the info row just inserted.
        comic.bindValue(":parent", folderId);
        comic.bindValue(":info", info.lastInsertId());
        comic.bindValue(":file", QStringLiteral("comic %1.cbz").arg(i));
        comic.bindValue(":path", QStringLiteral("/f/comic %1.cbz").arg(i));
        if (!comic.exec())
            return false;
    }
    return handle.commit();
}

// The search as the programs run it: build, prepare, bind, run, read every row.
int runSearch(const QSqlDatabase &db, const QString &search)
{
    QSqlQuery query = DBHelper::comicsSearchQuery(db, search, 500, std::nullopt);
    // Positions are worked out once per search and reused for each row. That cost falls inside the
    // timed part, as it does in a real search.
    const ColumnPositions comicPositions = resolveColumnPositions(query.record(), "c", comicFileColumns());
    const ColumnPositions infoPositions = resolveColumnPositions(query.record(), "ci", comicInfoColumns());
    int rows = 0;
    while (query.next()) {
        const ComicDB comic = DBHelper::readComic(query, comicPositions, infoPositions);
        // Counts comics read with a non-zero id. Using the result ties the count to what readComic
        // produced, and main compares it with the count from runRaw.
        rows += comic.id != 0 ? 1 : 0;
    }
    return rows;
}

struct Statement {
    QByteArray sql;
    std::vector<std::pair<QByteArray, QVariant>> binds; // SQLite parameter name -> value
};

// The statement text and bound values of a search, taken from the query that
// the search itself prepared.
Statement statementOf(const QSqlDatabase &db, const QString &search, sqlite3 *raw)
{
    QSqlQuery query = DBHelper::comicsSearchQuery(db, search, 500, std::nullopt);
    Statement statement;
    statement.sql = query.lastQuery().toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // On failure the binds stay empty. runRaw then fails on the same text and returns -1, which no
    // row count can equal, so main stops.
    if (sqlite3_prepare_v2(raw, statement.sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return statement;
    // SQLite numbers parameters from 1. A name used several times in the statement has one index,
    // so it is listed once.
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
        // The name comes with its leading colon, the form boundValue expects. It is copied because
        // SQLite's pointer is good only until the statement is finalized.
        const QByteArray name = sqlite3_bind_parameter_name(stmt, i);
        statement.binds.emplace_back(name, query.boundValue(QString::fromUtf8(name)));
    }
    sqlite3_finalize(stmt);
    return statement;
}

// Keeps the column reads of the straight run from being optimised away.
volatile qint64 checksumSink = 0;

// Prepares, binds, steps and finalizes on each call, so that the cost of preparing is counted here
// as it is in runSearch. Returns the number of rows, or -1 if the statement can't be prepared.
int runRaw(sqlite3 *raw, const Statement &statement)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(raw, statement.sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    for (const auto &[name, value] : statement.binds) {
        const int index = sqlite3_bind_parameter_index(stmt, name.constData());
        // Null is tested before the type, since a null string variant would otherwise be bound as
        // empty text, which SQLite treats differently in comparisons.
        if (value.isNull()) {
            sqlite3_bind_null(stmt, index);
        } else if (value.typeId() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy; text is destroyed at the end of
            // this branch, before the statement is stepped.
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, index, value.toLongLong());
        }
    }
    int rows = 0;
    qint64 checksum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // Reads each column by its stored type. Text is converted to QString so that this side
            // also pays for decoding UTF-8; nulls and blobs add nothing to the sum.
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                checksum += qint64(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                checksum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                              sqlite3_column_bytes(stmt, c)).size();
                break;
            default:
                break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    checksumSink = checksum;
    return rows;
}

// Takes a copy, so the caller's order is kept. With 7 values it returns index 3, the fourth
// smallest; an even count gives the upper of the middle two. The list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Generates the library on one connection, drops it, then opens the file twice, through the
// library and through SQLite, and times both on each search. A failure to generate or open, or
// differing row counts, returns 1; a slow result only changes the last line printed.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int comics = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    // Declared outside the database blocks, so the directory is removed only after the connections
    // in them have gone.
    QTemporaryDir dir;
    const QString file = dir.filePath("library.tdb");

    QElapsedTimer timer;
    timer.start();
    {
        QSqlDatabase created = DataBaseManagement::createDatabase(file);
        const QString name = created.connectionName();
        const bool generated = created.isOpen() && generateLibrary(created, comics);
        created.close();
        // removeDatabase expects no handle to the connection to remain, so the last one is dropped
        // first. The name was saved above because an empty handle no longer has it.
        created = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (!generated) {
            std::fprintf(stderr, "could not generate the library\n");
            return 1;
        }
    }
    std::printf("generated %d comics in %.1f s\n", comics, double(timer.elapsed()) / 1000.0);

    // Kept outside the block so that the connection can be removed by name once db has been
    // destroyed.
    QString connectionName;
    {
        const QSqlDatabase db = DataBaseManagement::loadDatabase(dir.path());
        connectionName = db.connectionName();
        sqlite3 *raw = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "could not open the library with SQLite\n");
            return 1;
        }

        // With 100,000 comics the series search has 100 matches (7, 1007, 2007 and so on), while
        // ratings 4 and 5 cover about a third of the library and numbers from 140 to 150 about 7
        // percent.
        const QList<std::pair<const char *, QString>> searches = {
            { "bare word", "lantern" },
            { "series", "series:\"Starfall Chronicles\"" },
            { "integer comparison", "rating>=4" },
            { "number comparison", "number>=140" },
            { "day field", "added>30" },
        };
        const int runs = 7;
        bool allWithin = true;
        std::printf("%-20s %6s %12s %12s %7s\n", "search", "rows", "search ms", "sqlite ms", "ratio");
        for (const auto &[label, search] : searches) {
            const Statement statement = statementOf(db, search, raw);
            // This first pass is not timed. It checks that both sides return the same number of
            // rows, and warms the caches before measuring starts.
            const int rows = runSearch(db, search);
            if (runRaw(raw, statement) != rows) {
                std::fprintf(stderr, "%s: row counts differ\n", label);
                return 1;
            }
            std::vector<double> ours;
            std::vector<double> straight;
            // The two sides take turns within each round, so a change in machine speed affects
            // both alike.
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                runSearch(db, search);
                ours.push_back(double(t.nsecsElapsed()) / 1e6);
                t.restart();
                runRaw(raw, statement);
                straight.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            // Medians keep one slow round from deciding the result: 3.0 ms against 2.0 ms gives
            // 1.50, within the limit of 2.0. A single search above it turns the final verdict.
            const double ratio = median(ours) / median(straight);
            allWithin = allWithin && ratio <= 2.0;
            std::printf("%-20s %6d %12.2f %12.2f %7.2f\n", label, rows, median(ours), median(straight), ratio);
        }
        std::printf("%s\n", allWithin ? "every search within twice the time of SQLite"
                                      : "SLOWER than twice the time of SQLite");
        sqlite3_close(raw);
    }
    QSqlDatabase::removeDatabase(connectionName);
    return 0;
}
