#include "cbl/cbllibraryloader.h"

#include "log/logger.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString text(const QSqlQuery &query, int column)
{
    return query.value(column).toString();
}

} // namespace

std::optional<QList<CblLibraryComic>> loadCblLibraryComics(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The file of a row is that of its comic with the lowest id; the
    // subquery walks comic_comic_info_id_index.
    if (!query.exec(QStringLiteral(
                "SELECT ci.id, (SELECT c.path FROM comic c WHERE c.comicInfoId = ci.id ORDER BY c.id LIMIT 1), "
                "ci.series, ci.number, ci.volume, ci.date, ci.format, ci.comicVineID, ci.hash FROM comic_info ci "
                "WHERE COALESCE(ci.series, '') <> '' OR COALESCE(ci.comicVineID, '') <> ''"))) {
        QLOG_ERROR() << "Unable to load comics for CBL matching:" << query.lastError().text();
        return std::nullopt;
    }
    QList<CblLibraryComic> comics;
    while (query.next()) {
        CblLibraryComic comic;
        comic.id = query.value(0).toULongLong();
        const QVariant path = query.value(1);
        comic.hasFile = !path.isNull();
        comic.path = path.toString();
        comic.series = text(query, 2);
        comic.number = text(query, 3);
        comic.volume = text(query, 4);
        comic.date = text(query, 5);
        comic.format = text(query, 6);
        comic.comicVineId = text(query, 7);
        comic.hash = text(query, 8);
        comics.append(std::move(comic));
    }
    if (query.lastError().isValid()) {
        QLOG_ERROR() << "Unable to load comics for CBL matching:" << query.lastError().text();
        return std::nullopt;
    }
    return comics;
}

std::optional<QList<CblLibraryPlaceholder>> loadCblLibraryPlaceholders(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(
                QStringLiteral("SELECT id, series, number, volume, date, format, comicVineID, coverKey FROM "
                               "placeholder WHERE COALESCE(series, '') <> '' OR COALESCE(comicVineID, '') <> ''"))) {
        QLOG_ERROR() << "Unable to load placeholders for CBL matching:" << query.lastError().text();
        return std::nullopt;
    }
    QList<CblLibraryPlaceholder> placeholders;
    while (query.next()) {
        CblLibraryPlaceholder placeholder;
        placeholder.id = query.value(0).toULongLong();
        placeholder.series = text(query, 1);
        placeholder.number = text(query, 2);
        placeholder.volume = text(query, 3);
        placeholder.date = text(query, 4);
        placeholder.format = text(query, 5);
        placeholder.comicVineId = text(query, 6);
        placeholder.coverKey = text(query, 7);
        placeholders.append(std::move(placeholder));
    }
    if (query.lastError().isValid()) {
        QLOG_ERROR() << "Unable to load placeholders for CBL matching:" << query.lastError().text();
        return std::nullopt;
    }
    return placeholders;
}
