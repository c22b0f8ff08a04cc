#include "api/searchcontroller.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "db/columnlists.h"
#include "db/databasemanagement.h"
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

QString queryTextOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return QString();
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
    response.setHeader("Content-Type", "application/json");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const QString text = queryTextOf(request.getBody());
    response.setStatus(200, "OK");

    QJsonArray array;
    const std::optional<LibraryEntry> library = libraryEntryById(libraryId);
    if (library && !library->path.isEmpty()) {
        QString connection;
        {
            const QSqlDatabase db = DataBaseManagement::loadDatabase(libraryDataFolderPath(library->path));
            connection = db.connectionName();
            if (db.isOpen()) {
                appendFolders(array, db, text, libraryId, library->uuid);
                appendComics(array, db, text, libraryId, library->uuid);
            }
        }
        if (!connection.isEmpty())
            QSqlDatabase::removeDatabase(connection);
    }
    writeJson(response, array, false);
}
