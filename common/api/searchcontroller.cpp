/*
 * Searches one library for a text posted as JSON and answers with a single array, folders ahead of
 * comics. The body is checked first, so a malformed one is refused before the library is looked
 * up. Both searches then run on one connection opened for this request and append to the same
 * array. Each catches standard exceptions itself, so a refused folder search does not stop the
 * comic search.
 */
#include "api/searchcontroller.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "db/columnlists.h"
#include "db/libraryconnection.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>

#include <exception>

namespace {

constexpr int comicLimit = 500;

// None when the body is no JSON object: the request is malformed, which a
// query the search language rejects is not.
std::optional<QString> queryTextOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    // A body such as {"limit":5} or {"query":7} gives an empty text here, not none, so it goes on
    // to the search instead of being answered as malformed.
    return document.object().value(QStringLiteral("query")).toString();
}

// The search language throws for a text it cannot parse, or one beyond its
// bounds of terms and nesting; that part of the answer stays empty.
void appendFolders(QJsonArray &array, const QSqlDatabase &db, const QString &text, int libraryId, const QUuid &uuid)
{
    try {
        QSqlQuery query = DBHelper::foldersSearchQuery(db, text);
        const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
        while (query.next())
            array.append(folderToJson(libraryId, uuid, DBHelper::readFolder(query, positions)));
    } catch (const std::exception &error) {
        QLOG_DEBUG() << "Search of folders refused:" << error.what();
    }
}

void appendComics(QJsonArray &array, const QSqlDatabase &db, const QString &text, int libraryId, const QUuid &uuid)
{
    try {
        QSqlQuery query = DBHelper::comicsSearchQuery(db, text, comicLimit, std::nullopt);
        const QSqlRecord record = query.record();
        // Each row carries the comic's file columns and its info columns side by side, so each set
        // gets its own positions, resolved once before the rows are read.
        const ColumnPositions comicPositions = resolveColumnPositions(record, QStringLiteral("c"), comicFileColumns());
        const ColumnPositions infoPositions = resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns());
        while (query.next())
            array.append(comicToJson(libraryId, uuid, DBHelper::readComic(query, comicPositions, infoPositions)));
    } catch (const std::exception &error) {
        QLOG_DEBUG() << "Search of comics refused:" << error.what();
    }
}

} // namespace

void SearchController::service(HttpRequest &request, HttpResponse &response)
{
    const std::optional<QString> query = queryTextOf(request.getBody());
    if (!query) {
        replyBadRequest(response);
        return;
    }
    const QString &text = *query;
    response.setHeader("Content-Type", "application/json");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    response.setStatus(200, "OK");

    QJsonArray array;
    const std::optional<LibraryEntry> library = libraryEntryById(libraryId);
    // An unknown library, one without a path or one whose connection does not open leaves the
    // array empty, and the answer is still 200.
    if (library && !library->path.isEmpty()) {
        const LibraryConnection connection(library->path);
        if (connection.isOpen()) {
            appendFolders(array, connection.db(), text, libraryId, library->uuid);
            appendComics(array, connection.db(), text, libraryId, library->uuid);
        }
    }
    writeJson(response, array, false);
}
