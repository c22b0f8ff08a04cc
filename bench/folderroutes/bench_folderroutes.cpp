// Prints, for a generated library of 20,000 comics, the time of
// - the content of a folder that holds 10,000 comics (v2 and v3), and
// - the info of a folder whose 100 subfolders hold 10,000 comics (v2 and v3),
// and the info of the root (all 20,000), each the median of several warm runs
// through the route's controller, beside the SELECT that gives the same
// fields (for the content and v3 info routes, the columns their objects
// show; for v2 info, the five fields of its lines over the recursive folder
// query) read by the sqlite3 program with JSON output ("sqlite3 -json"),
// started once per run like a request. Target: at most 2 x the sqlite3
// program.
//
//   bench_folderroutes [runs]

#include "benchsupport.h"
#include "benchtiming.h"

#include "api/foldercontentcontrollerv2.h"
#include "api/folderinfocontrollerv2.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "util/librarypaths.h"
#include "web/foldercontrollersv3.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using Bench::median;

namespace {

// The comics come to 10,000 + 100 * 100 = 20,000, half of them directly in one folder and half
// spread over subfolders.
constexpr int bigFolderComics = 10000;
constexpr int subfolders = 100;
constexpr int comicsPerSubfolder = 100;

// Creates the database and fills it in one transaction. Returns false if a statement or the commit
// fails, and main then stops before any timing.
bool fill(const QString &databaseFile)
{
    QString connection;
    bool ok = false;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(databaseFile);
        connection = db.connectionName();
        ok = db.isOpen() && db.transaction();
        QSqlQuery query(db);
        // The ids are fixed because the request paths and the reference statements in main name
        // folders 2 and 3 directly.
        ok = ok && query.exec(QStringLiteral("INSERT INTO folder (id, parentId, name, path) VALUES (2, 1, 'Big', '/Big'), "
                                             "(3, 1, 'Tree', '/Tree')"));
        QSqlQuery folder(db);
        folder.prepare(QStringLiteral("INSERT INTO folder (parentId, name, path) VALUES (3, :name, :path)"));
        // Keeps the ids the subfolders got, in order of creation, for the comics added to them
        // further down.
        QList<qint64> treeFolders;
        for (int i = 0; ok && i < subfolders; ++i) {
            folder.bindValue(QStringLiteral(":name"), QStringLiteral("Sub %1").arg(i));
            folder.bindValue(QStringLiteral(":path"), QStringLiteral("/Tree/Sub %1").arg(i));
            ok = folder.exec();
            treeFolders.append(folder.lastInsertId().toLongLong());
        }
        QSqlQuery info(db);
        info.prepare(QStringLiteral("INSERT INTO comic_info (hash, title, number, numPages, added, coverSizeRatio) "
                                    "VALUES (:hash, :title, :number, 24, 1700000000, 0.66)"));
        QSqlQuery comic(db);
        comic.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (:parent, :info, "
                                     ":name, :path)"));
        // Adds one comic as two rows. The comic_info row goes first, because the comic row stores
        // its id.
        const auto add = [&](int index, qint64 parent, const QString &folderPath) {
            // The index as 40 hexadecimal digits, followed by 1000 + index in decimal, gives a
            // distinct hash per comic. Index 255 becomes 38 zeros, then ff, then 1255.
            info.bindValue(QStringLiteral(":hash"), QStringLiteral("%1%2").arg(index, 40, 16, QLatin1Char('0')).arg(1000 + index));
            info.bindValue(QStringLiteral(":title"), QStringLiteral("Title %1").arg(index));
            // Numbers repeat after 500 comics, so in the big folder each of 0 to 499 occurs 20
            // times.
            info.bindValue(QStringLiteral(":number"), QString::number(index % 500));
            if (!info.exec())
                return false;
            const QString name = QStringLiteral("Comic %1.cbz").arg(index);
            comic.bindValue(QStringLiteral(":parent"), parent);
            comic.bindValue(QStringLiteral(":info"), info.lastInsertId().toLongLong());
            comic.bindValue(QStringLiteral(":name"), name);
            comic.bindValue(QStringLiteral(":path"), folderPath + QLatin1Char('/') + name);
            return comic.exec();
        };
        // The index runs on across both loops, which keeps hashes and titles distinct in the whole
        // library. The big folder takes 0 to 9999, and the subfolder at position 3, for example,
        // takes 10300 to 10399.
        int index = 0;
        for (int i = 0; ok && i < bigFolderComics; ++i)
            ok = add(index++, 2, QStringLiteral("/Big"));
        for (int f = 0; ok && f < subfolders; ++f) {
            for (int i = 0; ok && i < comicsPerSubfolder; ++i)
                ok = add(index++, treeFolders.at(f), QStringLiteral("/Tree/Sub %1").arg(f));
        }
        ok = ok && db.commit();
        if (!ok)
            std::fprintf(stderr, "filling failed: %s\n", qPrintable(db.lastError().text()));
    }
    // Runs after the block has destroyed the handle and the queries, as Qt requires for removing a
    // connection.
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// Runs one request through a controller without a network: the response goes to a memory buffer,
// whose size is returned in bytes. The request and the buffer are built before the clock starts,
// and so is the handler, which the caller passes in.
double timeRoute(HttpRequestHandler &handler, const QByteArray &target, qint64 *bytes)
{
    HttpRequest request("GET", target, "HTTP/1.1", {}, {});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QElapsedTimer clock;
    clock.start();
    {
        // The inner block destroys the response before the clock is read, so its teardown is part
        // of the time and the buffer is read after it is finished.
        HttpResponse response(&buffer, &request);
        handler.service(request, response);
        // Ends the response for a handler that returned without sending its last part.
        if (!response.hasSentLastPart())
            response.write(QByteArray(), true);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    *bytes = buffer.size();
    return ms;
}

// The time covers starting the program, running the statement and collecting its whole output, so
// the reference carries the cost of a process and of opening the database in each run.
double timeSqlite(const QString &databaseFile, const QString &statement, qint64 *bytes)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(QStringLiteral("sqlite3"), { QStringLiteral("-json"), QStringLiteral("-readonly"), databaseFile, statement });
    // A timeout of -1 waits as long as the statement takes. QProcess collects the output
    // meanwhile, so a large result does not block the program on a full pipe.
    process.waitForFinished(-1);
    const QByteArray output = process.readAllStandardOutput();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    *bytes = output.size();
    return ms;
}

// Runs the route and the reference in turns, so that a change in the load of the machine touches
// both. The sizes printed are those of the last run, the times are medians. With medians of 60 ms
// and 40 ms the line shows 1.50 x.
void report(const char *label, const std::function<double(qint64 *)> &ours, const std::function<double(qint64 *)> &reference,
            int runs)
{
    QList<double> oursMs;
    QList<double> referenceMs;
    qint64 oursBytes = 0;
    qint64 referenceBytes = 0;
    for (int i = 0; i < runs; ++i) {
        oursMs.append(ours(&oursBytes));
        referenceMs.append(reference(&referenceBytes));
    }
    const double a = median(oursMs);
    const double b = median(referenceMs);
    std::printf("%-34s %8.1f ms (%6.2f MB)   sqlite3 -json %8.1f ms (%6.2f MB)   %5.2f x (target 2)\n", label, a,
                double(oursBytes) / 1e6, b, double(referenceBytes) / 1e6, b > 0 ? a / b : 0.0);
    // Shows the line as soon as its measurement ends, even when the output goes to a pipe or a
    // file.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The library list this registers goes to a folder of its own, never
    // the user's.
    QTemporaryDir home;
    // These have to be set before any code asks for the standard folders, hence before the
    // application object and the library list are created.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qInstallMessageHandler(Bench::dropDebugMessages);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    const QString library = home.filePath(QStringLiteral("library"));
    QDir().mkpath(libraryDataFolderPath(library));
    const QString databaseFile = libraryDbFilePath(library);
    // Progress goes to stderr, so stdout holds just the results.
    std::fprintf(stderr, "generating %d comics...\n", bigFolderComics + subfolders * comicsPerSubfolder);
    if (!fill(databaseFile))
        return 1;
    // The v2 requests name the library by its id in the path, so it has to be registered and saved
    // before the first of them is served.
    TessaryLibraries libraries;
    libraries.load();
    libraries.addLibrary(QStringLiteral("Bench"), library);
    if (!libraries.save())
        return 1;
    const int id = libraries.getId(QStringLiteral("Bench"));
    installLibraryListForDatabaseAccess();
    const QByteArray prefix = "/v2/library/" + QByteArray::number(id);

    // The routes' own statements, with the folder in place of the parameter.
    const auto forParent = [](QString statement, const QString &parent) {
        // The statement is taken by value, so the replacement changes a copy. The parent may be a
        // number, such as 2, or a column, such as s.id further down.
        return statement.replace(QStringLiteral(":parentId"), parent);
    };
    const QString contentV2 = forParent(DBHelper::comicSummariesStatement(false), QStringLiteral("2"));
    const QString contentV3 = forParent(DBHelper::comicSummariesStatement(true), QStringLiteral("2"));
    // Starts at folder 3 and adds the children of the folders found so far, which gives 101 ids:
    // the folder and its 100 subfolders. UNION drops ids already found, so the recursion ends even
    // if folders formed a loop.
    const QString subtree = QStringLiteral(
            "WITH RECURSIVE subtree(id) AS (SELECT 3 UNION SELECT f.id FROM folder f INNER JOIN subtree s ON f.parentId = "
            "s.id WHERE f.id <> 1) ");
    const QString linesBelow = QStringLiteral(
            "SELECT c.id, c.path, ci.read, ci.hash FROM subtree s INNER JOIN comic c ON c.parentId = s.id INNER JOIN "
            "comic_info ci ON (c.comicInfoId = ci.id)");
    const QString comicsBelow = subtree + linesBelow;
    // The same query started at folder 1. It reaches both branches, and with them all 20,000
    // comics.
    const QString comicsBelowRoot = QStringLiteral(
            "WITH RECURSIVE subtree(id) AS (SELECT 1 UNION SELECT f.id FROM folder f INNER JOIN subtree s ON f.parentId = "
            "s.id WHERE f.id <> 1) ") + linesBelow;
    // Turns the statement for one folder into one for the subtree by editing its text. The
    // parameter becomes s.id, the subtree is joined in front of comic, and the WHERE that now
    // repeats the join condition is removed. The last step matches only after the first, and all
    // three need the exact wording and spaces of comicSummariesStatement, so a change there has to
    // be followed here.
    const QString summariesBelow = subtree
            + forParent(DBHelper::comicSummariesStatement(true), QStringLiteral("s.id"))
                      .replace(QStringLiteral(" FROM comic c "), QStringLiteral(" FROM subtree s INNER JOIN comic c ON c.parentId = s.id "))
                      .replace(QStringLiteral(" WHERE c.parentId = s.id"), QString());

    std::printf("%d comics in one folder, %d in %d subfolders of another; median of %d warm runs\n", bigFolderComics,
                subfolders * comicsPerSubfolder, subfolders, runs);
    // Prints the statements after the replacements, to check them or to run them by hand.
    if (qEnvironmentVariableIsSet("TESSARY_BENCH_SHOW_SQL"))
        std::printf("%s\n%s\n%s\n", qPrintable(contentV2), qPrintable(contentV3), qPrintable(summariesBelow));
    // A new controller is made for each run, outside the time that timeRoute takes. The other
    // reports do the same.
    report(
            "v2 content, 10,000-comic folder",
            [&](qint64 *bytes) {
                FolderContentControllerV2 handler;
                return timeRoute(handler, prefix + "/folder/2/content", bytes);
            },
            [&](qint64 *bytes) { return timeSqlite(databaseFile, contentV2, bytes); }, runs);
    // Here the library and the folder are given to the constructor, and the path carries no
    // library id.
    report(
            "v3 content, 10,000-comic folder",
            [&](qint64 *bytes) {
                FolderContentControllerV3 handler(id, 2);
                return timeRoute(handler, "/v3/library/folder/2/content", bytes);
            },
            [&](qint64 *bytes) { return timeSqlite(databaseFile, contentV3, bytes); }, runs);
    // Folder 3 holds no comics itself, so the 10,000 counted here come from its subfolders.
    report(
            "v2 info, 10,000-comic subtree",
            [&](qint64 *bytes) {
                FolderInfoControllerV2 handler;
                return timeRoute(handler, prefix + "/folder/3/info", bytes);
            },
            [&](qint64 *bytes) { return timeSqlite(databaseFile, comicsBelow, bytes); }, runs);
    report(
            "v2 info, the root (20,000 comics)",
            [&](qint64 *bytes) {
                FolderInfoControllerV2 handler;
                return timeRoute(handler, prefix + "/folder/1/info", bytes);
            },
            [&](qint64 *bytes) { return timeSqlite(databaseFile, comicsBelowRoot, bytes); }, runs);
    // Compared with the full summary columns over the subtree, where the v2 info above is compared
    // with a few fields per comic.
    report(
            "v3 info, 10,000-comic subtree",
            [&](qint64 *bytes) {
                FolderInfoControllerV3 handler(id, 3);
                return timeRoute(handler, "/v3/library/folder/3/info", bytes);
            },
            [&](qint64 *bytes) { return timeSqlite(databaseFile, summariesBelow, bytes); }, runs);
    return 0;
}
