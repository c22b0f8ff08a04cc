/*
 * Answers with a JSON array of the comics of one label, taking the library id and the label id
 * from positions 3 and 5 of the path.
 */
#include "api/tagcontentcontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"

void TagContentControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const QUuid uuid = libraryUuidById(libraryId);
    QJsonArray array;
    for (const auto &item : DBHelper::getLabelComics(libraryId, path.uint64At(5)))
        array.append(comicToJson(libraryId, uuid, item));
    // The array does not end the reply yet; the empty write after it does.
    writeJson(response, array, false);
    response.write(QByteArray(), true);
}
