/*
 * Replies with one JSON array holding a folder's subfolders and comics, mixed by name. The rows
 * are read once, a sort key is made for each name, and a list of indices is sorted instead of the
 * rows themselves. The body is then built in that order, folders through folderToJson() and comics
 * through ComicSummaryJson, and sent as a single part.
 */
#include "api/foldercontentcontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/comicsummaryjson.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"
#include "util/naturalsort.h"

#include <QJsonDocument>

#include <algorithm>
#include <numeric>

void FolderContentControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "application/json");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const quint64 folderId = path.uint64At(5);
    const QUuid uuid = libraryUuidById(libraryId);

    // Only what the objects show is read of the comics; each object is
    // written straight from its row, in order.
    const DBHelper::FolderContentSummaries content = DBHelper::getFolderContentSummaries(libraryId, folderId);
    const qsizetype folders = content.folders.size();

    // Folders are not put first: one natural order over folder and file
    // names, through one key per name.
    QList<NaturalSortKey> keys;
    keys.reserve(folders + content.comics.size());
    for (const Folder &folder : content.folders)
        keys.append(NaturalSortKey(folder.name));
    for (const ComicSummary &comic : content.comics)
        keys.append(NaturalSortKey(comic.fileName));
    // Positions follow the keys: folders first, then comics. With 2 folders and 3 comics, index 1
    // is the second folder and index 3 is comic 3 - 2 = 1.
    QList<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Stable, so a folder and a comic whose names compare equal keep the folder first.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys.at(a).compare(keys.at(b)) < 0; });

    const ComicSummaryJson comics(libraryId, uuid);
    QByteArray body;
    // Only an estimate to spare reallocations, with 2 bytes for the brackets; longer objects still
    // fit, as the array grows.
    body.reserve(order.size() * 512 + 2);
    body.append('[');
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0)
            body.append(',');
        const qsizetype index = order.at(i);
        if (index < folders)
            body.append(QJsonDocument(folderToJson(libraryId, uuid, content.folders.at(index)))
                                .toJson(QJsonDocument::Compact));
        else
            comics.append(body, content.comics.at(index - folders), false);
    }
    body.append(']');
    response.write(body, false);
    response.write(QByteArray(), true);
}
