#include "cbl/cbllibraryloader.h"

#include "db/ownedconnection.h"
#include "db/sqlitestatement.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// A cell as text, the same from either kind of result.
QString textOf(const QSqlQuery &query, int column)
{
    return query.value(column).toString();
}

QString textOf(const SqliteStatement &statement, int column)
{
    return statement.text(column);
}

// The columns a comic and a placeholder are matched by, in this order from
// the result's column `first` on (of a QSqlQuery or a SqliteStatement).
template<typename Result, typename Row> void readMatchFields(const Result &result, int first, Row &row)
{
    QString *const fields[] = { &row.series, &row.number, &row.volume, &row.date, &row.format, &row.comicVineId };
    for (QString *field : fields)
        *field = textOf(result, first++);
}

void logLoadFailure(const char *what, const QString &error)
{
    QLOG_ERROR() << "Unable to load" << what << "for CBL matching:" << error;
}

// Runs the statement and reads a row of each result; none, logged, when it
// fails ("what": the rows it loads, for the log).
template<typename Row, typename ReadRow>
std::optional<QList<Row>> loadRows(QSqlDatabase &db, const QString &statement, const char *what, ReadRow readRow)
{
    // Straight from SQLite: the driver copying every cell of a large library
    // into its cache of values took longer than the statement itself. A
    // connection the statement cannot be prepared on takes the driver's way,
    // which reports why.
    {
        SqliteStatement direct(db, statement);
        if (direct.isPrepared()) {
            QList<Row> rows;
            while (direct.next())
                rows.append(readRow(direct));
            if (!direct.failed())
                return rows;
            logLoadFailure(what, direct.errorText());
            return std::nullopt;
        }
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    QList<Row> rows;
    if (query.exec(statement)) {
        while (query.next())
            rows.append(readRow(query));
    }
    if (query.lastError().isValid()) {
        logLoadFailure(what, query.lastError().text());
        return std::nullopt;
    }
    return rows;
}

} // namespace

std::optional<QList<CblLibraryComic>> loadCblLibraryComics(QSqlDatabase &db)
{
    // The file of a row is that of its comic with the lowest id; the
    // subquery walks comic_comic_info_id_index.
    return loadRows<CblLibraryComic>(
            db,
            QStringLiteral(
                    "SELECT ci.id, (SELECT c.path FROM comic c WHERE c.comicInfoId = ci.id ORDER BY c.id LIMIT 1), "
                    "ci.series, ci.number, ci.volume, ci.date, ci.format, ci.comicVineID, ci.hash FROM comic_info ci "
                    "WHERE COALESCE(ci.series, '') <> '' OR COALESCE(ci.comicVineID, '') <> ''"),
            "comics", [](const auto &query) {
                CblLibraryComic comic;
                comic.id = query.value(0).toULongLong();
                const QVariant path = query.value(1);
                comic.hasFile = !path.isNull();
                comic.path = path.toString();
                readMatchFields(query, 2, comic);
                comic.hash = textOf(query, 8);
                return comic;
            });
}

std::optional<QList<CblLibraryPlaceholder>> loadCblLibraryPlaceholders(QSqlDatabase &db)
{
    return loadRows<CblLibraryPlaceholder>(
            db,
            QStringLiteral("SELECT id, series, number, volume, date, format, comicVineID, coverKey FROM "
                           "placeholder WHERE COALESCE(series, '') <> '' OR COALESCE(comicVineID, '') <> ''"),
            "placeholders", [](const auto &query) {
                CblLibraryPlaceholder placeholder;
                placeholder.id = query.value(0).toULongLong();
                readMatchFields(query, 1, placeholder);
                placeholder.coverKey = textOf(query, 7);
                return placeholder;
            });
}

std::optional<QStringList> readTopLevelListNames(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT name FROM reading_list WHERE parentId IS NULL"))) {
        QLOG_ERROR() << "Unable to load the reading list names:" << query.lastError().text();
        return std::nullopt;
    }
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

namespace {

std::optional<CblLibrary> readCblLibrary(QSqlDatabase &db, CblLibraryScope scope)
{
    if (!db.isOpen())
        return std::nullopt;
    CblLibrary library;
    std::optional<QList<CblLibraryComic>> comics = loadCblLibraryComics(db);
    if (!comics)
        return std::nullopt;
    if (scope == CblLibraryScope::Import) {
        library.comics = std::move(*comics);
        std::optional<QList<CblLibraryPlaceholder>> placeholders = loadCblLibraryPlaceholders(db);
        std::optional<QStringList> names = placeholders ? readTopLevelListNames(db) : std::nullopt;
        if (!names)
            return std::nullopt;
        library.placeholders = std::move(*placeholders);
        library.listNames = std::move(*names);
    } else {
        for (CblLibraryComic &comic : *comics) {
            if (comic.hasFile)
                library.comics.append(std::move(comic));
        }
    }
    std::optional<QList<CblFolderRow>> folders = loadCblFolders(db);
    if (!folders)
        return std::nullopt;
    library.folders = std::move(*folders);
    return library;
}

} // namespace

std::optional<CblLibrary> loadCblLibrary(const QString &libraryPath, CblLibraryScope scope)
{
    OwnedConnection connection(libraryDataFolderPath(libraryPath));
    return readCblLibrary(connection.db(), scope);
}
