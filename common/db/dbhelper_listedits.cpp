/*
 * Reads and changes the favourites, the default lists, reading list names, smart lists and the
 * library's type on the connection the caller passes in. The reads return no value when their
 * statement fails, so a false or empty answer means that the database was really read. Edits that
 * take several statements open a transaction first and roll it back at the first failure. Edits of
 * a single statement run without a transaction of their own.
 */
#include "db/dbhelper_p.h"

#include "db/sqlid.h"
#include "log/logger.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace DBHelperPrivate;

std::optional<bool> DBHelper::isFavorite(quint64 comicId, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM comic_default_reading_list cl WHERE cl.comic_id = :comic_id AND "
                                 "cl.default_reading_list_id = 1"));
    query.bindValue(QStringLiteral(":comic_id"), sqlId(comicId));
    if (!query.exec()) {
        logQueryError(QStringLiteral("Unable to read whether a comic is a favourite:"), query);
        return std::nullopt;
    }
    // A row means favourite, no row means not. Failure has already returned no value above, so the
    // caller can tell "not a favourite" from "unknown".
    return query.next();
}

bool DBHelper::removeComicsFromFavorites(const QList<quint64> &comicIds, QSqlDatabase &db)
{
    if (!beginTransaction(db))
        return false;
    {
        const QString failure = QStringLiteral("Unable to remove comics from the favourites:");
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("DELETE FROM comic_default_reading_list WHERE comic_id = :comic_id AND "
                                          "default_reading_list_id = 1")))
            return rollBackAfterFailure(failure, query, db);
        // One prepared statement serves the whole list. A comic that is not a favourite deletes no
        // row and is no failure, so repeated ids do no harm. The enclosing block ends the query's
        // life before the commit.
        for (const quint64 comicId : comicIds) {
            query.bindValue(QStringLiteral(":comic_id"), sqlId(comicId));
            if (!query.exec())
                return rollBackAfterFailure(failure, query, db);
        }
    }
    return commitTransaction(db);
}

std::optional<QList<DefaultReadingList>> DBHelper::getDefaultReadingLists(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT id, name FROM default_reading_list ORDER BY id,name"))) {
        logQueryError(QStringLiteral("Unable to load the special lists:"), query);
        return std::nullopt;
    }
    QList<DefaultReadingList> lists;
    while (query.next())
        lists.append({ query.value(0).toULongLong(), query.value(1).toString() });
    return lists;
}

bool DBHelper::renameReadingList(quint64 readingListId, const QString &name, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    const QString failure = QStringLiteral("Unable to rename a reading list:");
    if (!prepareLogged(query, QStringLiteral("UPDATE reading_list SET name = :name WHERE id = :id"), failure))
        return false;
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":id"), sqlId(readingListId));
    if (!execLogged(query, failure))
        return false;
    // An id that matches no row raises no SQL error, so the row count is what tells a renamed list
    // from a missing one.
    return query.numRowsAffected() == 1;
}

bool DBHelper::removeSmartList(quint64 smartListId, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // The error of a statement that did not prepare is the one to tell.
    if (query.prepare(QStringLiteral("DELETE FROM smart_list WHERE id = :id"))) {
        query.bindValue(QStringLiteral(":id"), sqlId(smartListId));
        if (query.exec() && query.numRowsAffected() == 1)
            return true;
    }
    QLOG_WARN().noquote() << "Unable to remove a smart list:" << query.lastError().text();
    return false;
}

bool DBHelper::setLibraryType(Tessary::FileType type, QSqlDatabase &db)
{
    if (!beginTransaction(db))
        return false;
    // Neither statement has a WHERE, so every row of both tables takes the type. The shared
    // transaction keeps folders and comics from disagreeing when the second update fails.
    for (const QString &statement :
         { QStringLiteral("UPDATE folder SET type = :type"), QStringLiteral("UPDATE comic_info SET type = :type") }) {
        QSqlQuery query(db);
        const QString failure = QStringLiteral("Unable to set the library's type:");
        if (!query.prepare(statement))
            return rollBackAfterFailure(failure, query, db);
        query.bindValue(QStringLiteral(":type"), static_cast<int>(type));
        if (!query.exec())
            return rollBackAfterFailure(failure, query, db);
    }
    return commitTransaction(db);
}
