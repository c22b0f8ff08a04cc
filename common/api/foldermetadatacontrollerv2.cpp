/*
 * Looks up one folder by the library and folder ids in the request's path and writes its JSON
 * object, or replies 404 before the JSON content type is set.
 */
#include "api/foldermetadatacontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"

void FolderMetadataControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const std::optional<Folder> folder = DBHelper::getFolderInfo(libraryId, path.uint64At(5));
    if (!folder) {
        replyNotFound(response);
        return;
    }
    response.setHeader("Content-Type", "application/json");
    writeJson(response, folderToJson(libraryId, libraryUuidById(libraryId), *folder), false);
}
