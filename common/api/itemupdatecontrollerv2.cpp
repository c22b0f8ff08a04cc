/*
 * Turns a PATCH request into one call of updateComic() or updateFolder() and writes the result as
 * compact JSON. updateItem() checks method, content type, body and library in that order, and
 * opens a connection only when all of them pass. service() then keeps the library's UUID for
 * changedLibraries(), which is meant to be read after it returns.
 */
#include "api/itemupdatecontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemupdate.h"
#include "db/libraryconnection.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "util/librarypaths.h"

namespace {

void sendResult(HttpResponse &response, const UpdateResult &result)
{
    response.setStatus(result.status, result.reason);
    response.setHeader("Content-Type", "application/json");
    response.write(result.body.toJson(QJsonDocument::Compact), true);
}

UpdateResult updateItem(const HttpRequest &request, QUuid *libraryUuid)
{
    if (request.getMethod() != "PATCH")
        return UpdateResult::error(405, "Method Not Allowed", QStringLiteral("method_not_allowed"));
    // The prefix test lets parameters through, as in "application/json; charset=utf-8".
    if (!request.getHeader("content-type").toLower().startsWith("application/json"))
        return UpdateResult::error(415, "Unsupported Media Type", QStringLiteral("json_required"));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.getBody(), &parseError);
    // An array such as [1] parses without error, but object() would make an empty object of it.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return UpdateResult::error(400, "Bad Request", QStringLiteral("invalid_json"));

    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    // Any element other than "comic" is handled as a folder below.
    const QString kind = path.element(4);
    const quint64 itemId = path.uint64At(5);
    const std::optional<LibraryEntry> library = libraryEntryById(libraryId);
    if (!library || library->path.isEmpty())
        return UpdateResult::error(503, "Service Unavailable", QStringLiteral("database_unavailable"));
    *libraryUuid = library->uuid;

    // Declared outside the block so that it outlives the connection, which ends with the block.
    UpdateResult result;
    {
        LibraryConnection connection(library->path);
        QSqlDatabase &db = connection.db();
        if (!db.isOpen())
            result = UpdateResult::error(503, "Service Unavailable", QStringLiteral("database_unavailable"));
        else if (kind == QLatin1String("comic"))
            result = updateComic(db, libraryId, library->uuid, itemId, document.object());
        else
            result = updateFolder(db, libraryId, library->uuid, itemId, document.object());
    }
    return result;
}

} // namespace

void ItemUpdateControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    QUuid libraryUuid;
    const UpdateResult result = updateItem(request, &libraryUuid);
    // HTTP requires a 405 answer to name the allowed methods.
    if (result.status == 405)
        response.setHeader("Allow", "PATCH");
    // A 404 from the update has already filled libraryUuid, so the status decides. Any failure
    // also clears what an earlier request left here.
    m_libraryUuid = result.status == 200 ? libraryUuid : QUuid();
    sendResult(response, result);
}

QList<QUuid> ItemUpdateControllerV2::changedLibraries() const
{
    if (m_libraryUuid.isNull())
        return {};
    return { m_libraryUuid };
}
