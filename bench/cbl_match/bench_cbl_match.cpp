// Reading-list matching on a generated library of 100,000 comic_info rows
// (90% with a file) and 500 placeholders:
//  - loading both kinds of rows and building the matcher, beside the sqlite3
//    program running the loader's SELECT with its output sent to /dev/null
//    (target: at most 2x);
//  - matching a list of 2,000 books (target: at most 5% of the load);
//  - importing a list of 10,000 entries, half of them new placeholders,
//    beside a sqlite3 script inserting the same rows in one transaction
//    (target: at most 2x).
//
//   bench_cbl_match [comics]     (default 100000)

#include "benchtiming.h"
#include "cbl/cblimport.h"
#include "cbl/cbllibraryloader.h"
#include "cbl/cblmatcher.h"
#include "db/databasemanagement.h"
#include "db/sqlitestatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Sixteen words, so that seriesName can use the two lowest base-16 digits of n as indexes.
const QStringList seriesWords = { "Amazing", "Spider-Man", "Batman",   "Night",  "Iron",  "Silver", "Storm", "Legion",
                                  "Shadow",  "Knights",    "Avengers", "Wonder", "Crown", "Raven",  "Echo",  "Atlas" };

// The two words and the number together determine n, so no two of the 4,000 names are equal. For n
// = 37 the words are at 5 and 2 and the number is 0; 37 % 5 is 2, which adds the year 1960 + 37:
// "Silver Batman 0 (1997)".
QString seriesName(int n)
{
    // 4,000 series of one to three words, some "The ...", some "Vol. 2", some "(2016)".
    const QString base
            = seriesWords.at(n % 16) + u' ' + seriesWords.at((n / 16) % 16) + u' ' + QString::number(n / 256);
    switch (n % 5) {
    case 0:
        return QStringLiteral("The ") + base;
    case 1:
        return base + QStringLiteral(" Vol. 2");
    case 2:
        return base + QStringLiteral(" (%1)").arg(1960 + n % 60);
    default:
        return base;
    }
}

bool exec(QSqlQuery &query)
{
    if (query.exec())
        return true;
    out() << "statement failed: " << query.lastError().text() << Qt::endl;
    return false;
}

// Writes comics and placeholders in one transaction, and returns before the commit when a
// statement fails. The values are computed from the row number alone, so books() can work out what
// a given row holds without reading the database.
bool generate(QSqlDatabase &db, int comics)
{
    if (!db.transaction())
        return false;
    QSqlQuery info(db);
    info.prepare("INSERT INTO comic_info (hash, series, number, volume, date, format, comicVineID) VALUES (:hash, "
                 ":series, :number, :volume, :date, :format, :cv)");
    QSqlQuery comic(db);
    comic.prepare("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (1, :info, :name, :path)");
    for (int n = 0; n < comics; ++n) {
        // The series repeat every 4,000 rows and the number goes up by one each time: row 4037 is
        // number 2 of series 37. 100,000 rows give each series the numbers 1 to 25.
        const int series = n % 4000;
        info.bindValue(":hash", QStringLiteral("%1").arg(n, 40, 16, QLatin1Char('0')) + QString::number(1000 + n));
        info.bindValue(":series", seriesName(series));
        info.bindValue(":number", QString::number(n / 4000 + 1));
        // An empty QVariant binds NULL, so two rows in three have no volume. The format and the
        // Comic Vine id below are left out of some rows in the same way.
        info.bindValue(":volume", n % 3 == 0 ? QVariant(QString::number(1960 + series % 60)) : QVariant());
        // Day, month, year. Row 50000 belongs to series 2000 and gets month 1 + 8 and year 1960 +
        // 20 + 1, which makes "1/9/1981".
        info.bindValue(":date", QStringLiteral("1/%1/%2").arg(1 + n % 12).arg(1960 + series % 60 + n / 48000));
        info.bindValue(":format", n % 7 == 0 ? QVariant(QStringLiteral("TPB")) : QVariant());
        info.bindValue(":cv", n % 2 == 0 ? QVariant(QString::number(100000 + n)) : QVariant());
        if (!exec(info))
            return false;
        // The last row of every ten keeps its comic_info without a comic, which gives the 90% with
        // a file.
        if (n % 10 == 9)
            continue;
        comic.bindValue(":info", info.lastInsertId());
        comic.bindValue(":name", QStringLiteral("c%1.cbz").arg(n));
        comic.bindValue(":path", QStringLiteral("/c%1.cbz").arg(n));
        if (!exec(comic))
            return false;
    }
    QSqlQuery placeholder(db);
    placeholder.prepare("INSERT INTO placeholder (series, number, volume, date) VALUES (:series, :number, NULL, NULL)");
    for (int n = 0; n < 500; ++n) {
        // n * 7 stays below 4,000 for all 500 rows, so each placeholder has a series of its own.
        // The numbers start at 200, above those of the comics for libraries of up to 796,000 rows,
        // so a placeholder never doubles a comic.
        placeholder.bindValue(":series", seriesName(n * 7 % 4000));
        placeholder.bindValue(":number", QString::number(200 + n));
        if (!exec(placeholder))
            return false;
    }
    return db.commit();
}

// Books that hit at every tier, by Comic Vine id, by placeholders, and miss.
QList<CblBook> books(int count, int comics)
{
    // The fixed seed picks the same books in every run with the same library size.
    QRandomGenerator random(20261227);
    QList<CblBook> list;
    for (int i = 0; i < count; ++i) {
        // The row this book is modelled on; its series and number follow from n by the same
        // arithmetic as in generate().
        const int n = int(random.bounded(quint32(comics)));
        const int series = n % 4000;
        CblBook book;
        book.number = QString::number(n / 4000 + 1);
        switch (i % 6) {
        case 0:
            book.series = seriesName(series);
            break;
        case 1:
            book.series = seriesName(series).toUpper();
            // The same year that generate() writes as the volume of this series, in the rows that
            // have one.
            book.year = QString::number(1960 + series % 60);
            break;
        case 2:
            // Changes only the names that begin with "The ", one series in five; the others stay
            // exact.
            book.series = seriesName(series).remove(QStringLiteral("The "));
            break;
        case 3:
            book.series = QStringLiteral("Other");
            // Only even rows have a Comic Vine id, so n is rounded down to even: 4001 gives
            // "104000". No generated series is called "Other", which leaves the id as the way to a
            // match.
            book.databaseIds = { { "cv", "", QString::number(100000 + (n & ~1)) } };
            break;
        case 4:
            // For i below 500 these are the series and number of placeholder i: book 10 asks for
            // series 70, number 210.
            book.series = seriesName(i * 7 % 4000);
            book.number = QString::number(200 + i % 500);
            break;
        default:
            book.series = QStringLiteral("Nothing like it %1").arg(i);
            break;
        }
        list.append(book);
    }
    return list;
}

// The subquery takes the path of the comic with the lowest id, and NULL for a row without a comic.
// All generated rows have a series, so the WHERE clause lets every one of them through.
const char loaderSelect[]
        = "SELECT ci.id, (SELECT c.path FROM comic c WHERE c.comicInfoId = ci.id ORDER BY c.id LIMIT 1), ci.series, "
          "ci.number, ci.volume, ci.date, ci.format, ci.comicVineID, ci.hash FROM comic_info ci WHERE "
          "COALESCE(ci.series, "
          "'') <> '' OR COALESCE(ci.comicVineID, '') <> '';";

// Runs a script file in the sqlite3 program and waits for it without a time limit. Starting the
// program and opening the database are part of what the callers time.
void runSqlite(const QString &database, const QString &script)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("sqlite3"), { database, QStringLiteral(".read ") + script });
    process.waitForFinished(-1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int comics = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString dataFolder = dir.filePath(QStringLiteral(".tessarylibrary"));
    QDir().mkpath(dataFolder);
    const QString file = dataFolder + QStringLiteral("/library.tdb");
    {
        QSqlDatabase created = DataBaseManagement::createDatabase(file);
        const QString name = created.connectionName();
        // Drops the handle first, since a connection still in use cannot be removed cleanly. The
        // database is then opened afresh by its folder.
        created = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
    if (!db.isOpen() || !generate(db, comics)) {
        out() << "could not generate the library" << Qt::endl;
        return 1;
    }
    const QString selectScript = dir.filePath(QStringLiteral("select.sql"));
    {
        // Closed at the end of the block, so the text is complete on disk before sqlite3 reads it.
        QFile script(selectScript);
        if (!script.open(QIODevice::WriteOnly))
            return 1;
        script.write(loaderSelect);
    }

    // The matchers built are kept until the timing is over: freeing one is
    // no part of loading, and in the dialog it happens when the list is done.
    std::vector<std::unique_ptr<CblMatcher>> built;
    const auto [selectMs, loadMs] = Bench::alternatingMediansMs(
            7, [&] { runSqlite(file, selectScript); },
            [&] {
                auto loadedComics = loadCblLibraryComics(db);
                auto loadedPlaceholders = loadCblLibraryPlaceholders(db);
                // The lists are moved in, so that no copy made here adds to the load time.
                built.push_back(std::make_unique<CblMatcher>(std::move(*loadedComics), std::move(*loadedPlaceholders)));
            });
    // Eight matchers exist by now, one from the warm-up and seven timed. The last serves the rest
    // of the benchmark and the others are freed outside any timing.
    std::unique_ptr<CblMatcher> matcher = std::move(built.back());
    built.clear();
    out() << "library of " << comics << " comic_info rows (" << matcher->comics().size() << " loaded) and "
          << matcher->placeholders().size() << " placeholders" << Qt::endl;
    out() << QStringLiteral("sqlite3 loader SELECT to /dev/null: %1 ms").arg(selectMs, 0, 'f', 1) << Qt::endl;
    out() << QStringLiteral("load and index: %1 ms = %2x the SELECT (target: at most 2x)")
                     .arg(loadMs, 0, 'f', 1)
                     .arg(loadMs / selectMs, 0, 'f', 2)
          << Qt::endl;

    // Where the load's time goes: the rows alone, and the indexes alone.
    std::optional<QList<CblLibraryComic>> rows;
    const double rowsMs = Bench::medianMs(5, [&] { rows = loadCblLibraryComics(db); });
    // Steps through the result without reading a column, which shows how much of the load is
    // SQLite's own work.
    const double stepMs = Bench::medianMs(5, [&] {
        SqliteStatement statement(db, QString::fromLatin1(loaderSelect));
        while (statement.next()) { }
    });
    out() << QStringLiteral("  (SQLite stepping through the rows alone: %1 ms)").arg(stepMs, 0, 'f', 1) << Qt::endl;
    std::vector<std::unique_ptr<CblMatcher>> indexed;
    // The rows are passed without a move because each run needs them again; QList shares its data,
    // so passing it on is cheap. The indexes are kept until the timing is over, as with the
    // matchers above.
    const double indexMs = Bench::medianMs(
            5, [&] { indexed.push_back(std::make_unique<CblMatcher>(*rows, QList<CblLibraryPlaceholder>())); });
    indexed.clear();
    out() << QStringLiteral("  of which reading the comic rows: %1 ms, building the comic index: %2 ms")
                     .arg(rowsMs, 0, 'f', 1)
                     .arg(indexMs, 0, 'f', 1)
          << Qt::endl;

    const QList<CblBook> list = books(2000, comics);
    int matched = 0;
    const double matchMs = Bench::medianMs(9, [&] {
        // Starts again in each of the ten runs, so the printed count is that of one pass over the
        // list.
        matched = 0;
        for (const CblBook &book : list)
            matched += matcher->match(book).match ? 1 : 0;
    });
    out() << QStringLiteral("match 2,000 books: %1 ms = %2% of the load (target: at most 5%), %3 matched")
                     .arg(matchMs, 0, 'f', 2)
                     .arg(100.0 * matchMs / loadMs, 0, 'f', 2)
                     .arg(matched)
          << Qt::endl;

    // The import: 10,000 entries, every other one a new missing book.
    CblReadingList importList;
    // Runs parallel to importList.books: choice i belongs to book i, and an empty one stands for a
    // new placeholder.
    QList<std::optional<CblCandidate>> choices;
    const QList<CblLibraryComic> &libraryComics = matcher->comics();
    // Every run of the script adds another list called "Script", and its entries find the newest
    // one by the highest id.
    QString script = QStringLiteral("BEGIN;\nINSERT INTO reading_list (name) VALUES ('Script');\n");
    // Builds the import's input and the script side by side, so that both insert the same rows.
    // Series have 50 books each: book 120 is number 120 of "Missing series 2". The generated texts
    // contain no single quotes, so they can go into the SQL as they are.
    for (int i = 0; i < 10000; ++i) {
        CblBook book;
        book.series = QStringLiteral("Missing series %1").arg(i / 50);
        book.number = QString::number(i);
        book.year = QStringLiteral("2011");
        book.source = QStringLiteral("<Book Series=\"%1\" Number=\"%2\" Year=\"2011\"/>").arg(book.series, book.number);
        importList.books.append(book);
        if (i % 2 == 0) {
            choices.append(std::nullopt);
            // last_insert_rowid() is the placeholder inserted just before. The entry's own insert
            // changes that value, which is why the list is looked up with MAX(id) instead.
            script += QStringLiteral("INSERT INTO placeholder (series, number, date) VALUES ('%1', '%2', '//2011');\n"
                                     "INSERT INTO reading_list_entry (reading_list_id, ordering, placeholder_id, "
                                     "source, source_format) VALUES ((SELECT MAX(id) FROM reading_list), %3, "
                                     "last_insert_rowid(), '%4', 'xml');\n")
                              .arg(book.series, book.number)
                              .arg(i)
                              .arg(book.source);
        } else {
            // The index wraps around when fewer than 10,000 comics were loaded, so a small library
            // uses the same comic for several entries.
            const quint64 id = libraryComics.at(i % libraryComics.size()).id;
            choices.append(CblCandidate(libraryComics.at(i % libraryComics.size())));
            script += QStringLiteral(
                              "INSERT INTO reading_list_entry (reading_list_id, ordering, comic_info_id, source, "
                              "source_format) VALUES ((SELECT MAX(id) FROM reading_list), %1, %2, '%3', 'xml');\n")
                              .arg(i)
                              .arg(id)
                              .arg(book.source);
        }
    }
    // One transaction for all rows; without it sqlite3 would commit, and sync to disk, after each
    // statement.
    script += QStringLiteral("COMMIT;\n");
    const QString importScript = dir.filePath(QStringLiteral("import.sql"));
    {
        QFile scriptFile(importScript);
        if (!scriptFile.open(QIODevice::WriteOnly))
            return 1;
        scriptFile.write(script.toUtf8());
    }
    bool imported = true;
    // Both sides write to the same database, six times each with the warm-up, so it grows during
    // the timing. Taking turns lets both meet it at nearly the same size.
    const auto [scriptMs, importMs] = Bench::alternatingMediansMs(
            5, [&] { runSqlite(file, importScript); },
            [&] {
                // The import stands before the && so that it runs every time, while one failure
                // keeps the flag false for the report.
                imported = importCblReadingList(QStringLiteral("Bench"), importList, choices, db).has_value()
                        && imported;
            });
    out() << QStringLiteral("sqlite3 script of the same 10,000 entries and 5,000 placeholders: %1 ms")
                     .arg(scriptMs, 0, 'f', 1)
          << Qt::endl;
    out() << QStringLiteral("import 10,000 entries: %1 ms = %2x the script (target: at most 2x)%3")
                     .arg(importMs, 0, 'f', 1)
                     .arg(importMs / scriptMs, 0, 'f', 2)
                     .arg(imported ? QString() : QStringLiteral(", FAILED"))
          << Qt::endl;
    // Copied before the handle is reset, since removeDatabase needs the name once nothing uses the
    // connection any more.
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return 0;
}
