// Runs a smart list's stored search, so it is built with the search queries
// (common/search) rather than with the rest of the database access.
#include "db/dbhelper.h"

#include <QSqlQuery>

#include <exception>

std::optional<QList<ComicItem>> DBHelper::getSmartListItems(quint64 smartListId, const QSqlDatabase &db)
{
    const std::optional<SmartList> smartList = loadSmartList(smartListId, db);
    if (!smartList)
        return std::nullopt;
    try {
        QSqlQuery query = comicsSearchQuery(db, smartList->query, std::nullopt, std::nullopt);
        return sortComicItems(readComicItems(query));
    } catch (const std::exception &) {
        // A stored query that no longer parses shows an empty list.
        return QList<ComicItem>();
    }
}
