#include "api/foldercontentcontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"
#include "util/naturalsort.h"

#include <algorithm>
#include <numeric>
#include <variant>

void FolderContentControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    response.setHeader("Content-Type", "application/json");
    const ApiPath path(request);
    const int libraryId = path.intAt(3);
    const quint64 folderId = path.uint64At(5);
    const QUuid uuid = libraryUuidById(libraryId);

    using Item = std::variant<Folder, ComicDB>;
    QList<Item> items;
    QList<Folder> folders = DBHelper::getFolderSubfoldersFromLibrary(libraryId, folderId);
    QList<ComicDB> comics = DBHelper::getFolderComicsFromLibrary(libraryId, folderId);
    items.reserve(folders.size() + comics.size());
    for (Folder &folder : folders)
        items.append(std::move(folder));
    for (ComicDB &comic : comics)
        items.append(std::move(comic));

    // Folders are not put first: one natural order over folder and file names.
    // The positions are sorted, not the records, which are large to move.
    QList<QString> names;
    names.reserve(items.size());
    for (const Item &item : std::as_const(items))
        names.append(std::holds_alternative<Folder>(item) ? std::get<Folder>(item).name : std::get<ComicDB>(item).name);
    QList<qsizetype> order(items.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return naturalCompare(names.at(a), names.at(b)) < 0; });

    QJsonArray array;
    for (qsizetype index : std::as_const(order)) {
        const Item &item = items.at(index);
        if (const Folder *folder = std::get_if<Folder>(&item))
            array.append(folderToJson(libraryId, uuid, *folder));
        else
            array.append(comicToJson(libraryId, uuid, std::get<ComicDB>(item)));
    }
    writeJson(response, array, false);
    response.write(QByteArray(), true);
}
