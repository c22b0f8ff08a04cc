/*
 * Serves three read-only requests on one library: a cover file, the labels and the recent comics.
 * Each handler opens the library for the single request and lets go of it once the data is read.
 * The labels are collected into one array before the reply, while the recent comics are streamed
 * as the query delivers them.
 */
#include "web/librarycontrollersv3.h"

#include "api/coverfileserving.h"
#include "api/itemjson.h"
#include "db/dbhelper.h"
#include "http/httpreplies.h"
#include "http/httprequest.h"
#include "http/jsonarraystream.h"
#include "web/v3librarydatabase.h"

CoverControllerV3::CoverControllerV3(int libraryId, const QString &coverPath)
    : m_libraryId(libraryId)
    , m_coverPath(coverPath)
{
}

void CoverControllerV3::service(HttpRequest &request, HttpResponse &response)
{
    QString libraryPath;
    {
        // The block ends the library object's life before the file is served, as only the path is
        // needed from it.
        V3LibraryDatabase library(m_libraryId);
        libraryPath = library.path();
    }
    if (libraryPath.isEmpty() || !serveCoverFile(request, response, libraryPath, m_coverPath))
        replyNotFound(response);
}

TagsControllerV3::TagsControllerV3(int libraryId)
    : m_libraryId(libraryId)
{
}

void TagsControllerV3::service(HttpRequest &, HttpResponse &response)
{
    V3LibraryDatabase library(m_libraryId);
    const std::optional<QList<Label>> labels = DBHelper::getLabelItems(library.db());
    library.close();
    // No value means the query failed and gives 500; a library without labels still answers with
    // an empty array.
    if (!labels) {
        replyInternalError(response);
        return;
    }
    QJsonArray array;
    for (const Label &label : *labels)
        array.append(labelToJson(m_libraryId, library.uuid(), label));
    writeJsonArray(response, array);
}

RecentControllerV3::RecentControllerV3(int libraryId)
    : m_libraryId(libraryId)
{
}

void RecentControllerV3::service(HttpRequest &request, HttpResponse &response)
{
    int days = 7;
    if (request.hasParameter("days")) {
        bool ok = false;
        days = request.getParameter("days").toInt(&ok, 10);
        // Values such as "abc", "0" or "-3" get 400 here, before the library is opened or the
        // stream made.
        if (!ok || days < 1) {
            replyBadRequest(response);
            return;
        }
    }
    V3LibraryDatabase library(m_libraryId);
    // Row by row as they are read: right after a large scan every comic is
    // recent, and the whole list would take many times its JSON.
    JsonArrayStream stream(response);
    DBHelper::forEachRecentComic(days, library.db(), [&](const ComicItem &comic) {
        stream.append(comicItemToJson(m_libraryId, library.uuid(), comic));
    });
    // The close has to follow the query, whose callback runs while rows are still being read.
    library.close();
    stream.finish();
}
