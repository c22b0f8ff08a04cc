// Runs a smart list's stored search, so it is built with the search queries
// (common/search) rather than with the rest of the database access.
#include "db/dbhelper.h"

#include "log/logger.h"

#include <QSqlError>
#include <QSqlQuery>

#include <exception>

std::optional<QList<ComicItem>> DBHelper::getSmartListItems(quint64 smartListId, const QSqlDatabase &db)
{
    const std::optional<SmartList> smartList = loadSmartList(smartListId, db);
    if (!smartList)
        return std::nullopt;
    try {
        QSqlQuery query = comicsSearchQuery(db, smartList->query, std::nullopt, std::nullopt);
        // A statement that failed (a locked database) is an error, not an
        // empty list.
        if (query.lastError().isValid()) {
            QLOG_ERROR().noquote() << "Unable to load the smart list" << smartListId << ":" << query.lastError().text();
            return std::nullopt;
        }
        return sortComicItems(readComicItems(query));
    } catch (const std::exception &error) {
        // A stored query that no longer parses shows an empty list.
        QLOG_WARN().noquote() << "The query of the smart list" << smartListId << "does not parse:" << error.what();
        return QList<ComicItem>();
    }
}
