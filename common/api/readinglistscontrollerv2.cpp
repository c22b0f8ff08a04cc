/*
 * Builds one JSON array from the reading lists of the library named in the path, looking its uuid
 * up once for all of them, and ends the reply with an empty last write.
 */
#include "api/readinglistscontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"

void ReadingListsControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const QUuid uuid = libraryUuidById(libraryId);
    QJsonArray array;
    for (const auto &item : DBHelper::getReadingLists(libraryId))
        array.append(readingListToJson(libraryId, uuid, item));
    writeJson(response, array, false);
    response.write(QByteArray(), true);
}
