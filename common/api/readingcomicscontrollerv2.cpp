/*
 * Answers with one JSON array: the library id in the request path selects the rows, each becomes
 * an object built with the library's uuid, and an empty last write ends the reply.
 */
#include "api/readingcomicscontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"

void ReadingComicsControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "application/json");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const QUuid uuid = libraryUuidById(libraryId);
    QJsonArray array;
    for (const auto &item : DBHelper::getReading(libraryId))
        array.append(comicToJson(libraryId, uuid, item));
    writeJson(response, array, false);
    response.write(QByteArray(), true);
}
