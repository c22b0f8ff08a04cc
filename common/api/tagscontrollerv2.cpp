/*
 * Answers with a JSON array of one library's labels, each object built with the library's id and
 * UUID; writing the array also ends the reply.
 */
#include "api/tagscontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"

void TagsControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const QUuid uuid = libraryUuidById(libraryId);
    QJsonArray array;
    for (const Label &label : DBHelper::getLabels(libraryId))
        array.append(labelToJson(libraryId, uuid, label));
    writeJson(response, array, true);
}
