/*
 * Loads the libraries anew for each request and answers with a JSON array holding one object per
 * library, in the order of sortedLibraries().
 */
#include "api/librariescontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"

void LibrariesControllerV2::service(HttpRequest &, HttpResponse &response)
{
    response.setHeader("Content-Type", "application/json");
    TessaryLibraries libraries;
    libraries.load();
    QJsonArray array;
    for (const LibraryEntry &entry : libraries.sortedLibraries()) {
        QJsonObject library;
        library.insert(QStringLiteral("name"), entry.name);
        library.insert(QStringLiteral("id"), entry.id);
        // Unlike "library_uuid" in the item objects, this key is present even for a null UUID.
        library.insert(QStringLiteral("uuid"), uuidText(entry.uuid));
        array.append(library);
    }
    response.setStatus(200, "OK");
    writeJson(response, array, true);
}
