// The search queries of DBHelper. They live with the search language rather
// than with the rest of the access layer because they need the parser, and
// the parser needs the column lists of the access layer.
//
// Both throw what the parser and the binder throw (std::invalid_argument,
// std::out_of_range); a statement that fails to prepare or run is not
// reported, the returned query simply holds no rows.
#include "db/columnlists.h"
#include "db/dbhelper.h"
#include "db/dbhelper_p.h"
#include "db/sqlid.h"
#include "search/queryparser.h"

#include <QSqlQuery>
#include <QVariant>

#include <string>

namespace {

const char *const comicOrdering
        = " ORDER BY (ci.series IS NULL OR TRIM(ci.series) = ''), TRIM(ci.series) COLLATE NOCASE, "
          "(ci.volume IS NOT NULL AND TRIM(ci.volume) <> ''), TRIM(ci.volume) COLLATE NOCASE, ci.number IS NULL, "
          "CAST(ci.number AS REAL), ci.number COLLATE NOCASE, c.fileName COLLATE NOCASE, c.path";

// A term on a field that does not exist matches nothing; the statement keeps
// its shape (and its columns) with a condition that is never true.
const char *const matchesNothing = "0 ";

struct SearchCondition
{
    QueryParser::Node tree;
    std::string sql;
    bool bindTree = true;
};

SearchCondition conditionFor(const QString &searchText)
{
    SearchCondition condition;
    QueryParser parser;
    condition.tree = parser.parse(searchText.toStdString());
    if (QueryParser::hasUnlistedField(condition.tree)) {
        condition.sql = matchesNothing;
        condition.bindTree = false;
    } else {
        QueryParser::buildSqlFilter(condition.tree, condition.sql, 0);
    }
    return condition;
}

} // namespace

QSqlQuery DBHelper::foldersSearchQuery(const QSqlDatabase &db, const QString &searchText)
{
    const SearchCondition condition = conditionFor(searchText);

    const std::string statement = "SELECT DISTINCT " + selectColumns(QStringLiteral("f"), folderColumns()).toStdString()
            + " FROM folder f LEFT JOIN comic c ON (f.id = c.parentId) INNER JOIN comic_info ci ON (c.comicInfoId = "
              "ci.id) WHERE "
            + condition.sql + " AND f.id <> 1 ORDER BY f.parentId,f.name";

    QSqlQuery query(db);
    query.prepare(QString::fromStdString(statement));
    if (condition.bindTree)
        QueryParser::bindValues(condition.tree, query, 0);
    // The caller reads the failure in the query (lastError()).
    DBHelperPrivate::execLogged(query, QStringLiteral("Unable to run a search:"));
    return query;
}

QSqlQuery DBHelper::comicsSearchQuery(const QSqlDatabase &db, const QString &searchText, std::optional<int> limit,
                                      std::optional<qulonglong> folderId)
{
    const SearchCondition condition = conditionFor(searchText);

    std::string statement = "SELECT " + selectColumns(QStringLiteral("c"), comicFileColumns()).toStdString() + ", "
            + selectColumns(QStringLiteral("ci"), comicInfoColumns()).toStdString()
            + " FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) LEFT JOIN folder f ON (f.id == "
              "c.parentId) WHERE "
            + condition.sql;
    if (folderId)
        statement += " AND c.parentId = :folder_id";
    statement += comicOrdering;
    if (limit)
        statement += " LIMIT :limit";

    QSqlQuery query(db);
    query.prepare(QString::fromStdString(statement));
    if (limit)
        query.bindValue(QStringLiteral(":limit"), *limit);
    if (folderId)
        query.bindValue(QStringLiteral(":folder_id"), sqlId(*folderId));
    if (condition.bindTree)
        QueryParser::bindValues(condition.tree, query, 0);
    // The caller reads the failure in the query (lastError()).
    DBHelperPrivate::execLogged(query, QStringLiteral("Unable to run a search:"));
    return query;
}
