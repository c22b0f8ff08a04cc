/*
 * Looks up one comic and replies with its full JSON object, or with an empty 404.
 */
#include "api/comicfullinfocontroller_v2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"

void ComicFullinfoController_v2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "application/json");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const QUuid uuid = libraryUuidById(libraryId);
    const std::optional<ComicDB> comic = DBHelper::getComicInfo(libraryId, path.uint64At(5));
    if (!comic) {
        response.setStatus(404, "Not Found");
        response.write(QByteArray(), true);
        return;
    }
    response.setStatus(200, "OK");
    // The JSON is written as a part that isn't the last; the empty write after it ends the reply.
    writeJson(response, fullComicToJson(libraryId, uuid, *comic), false);
    response.write(QByteArray(), true);
}
