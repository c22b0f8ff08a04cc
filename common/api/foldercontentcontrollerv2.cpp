#include "api/foldercontentcontrollerv2.h"

#include "api/apirequestsupport.h"
#include "api/itemjson.h"
#include "http/httpresponse.h"
#include "util/naturalsort.h"

#include <algorithm>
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
    for (const Folder &folder : DBHelper::getFolderSubfoldersFromLibrary(libraryId, folderId))
        items.append(folder);
    for (const ComicDB &comic : DBHelper::getFolderComicsFromLibrary(libraryId, folderId))
        items.append(comic);

    // Folders are not put first: one natural order over folder and file names.
    auto nameOf = [](const Item &item) {
        return std::holds_alternative<Folder>(item) ? std::get<Folder>(item).name : std::get<ComicDB>(item).name;
    };
    std::stable_sort(items.begin(), items.end(),
                     [&](const Item &a, const Item &b) { return naturalCompare(nameOf(a), nameOf(b)) < 0; });

    QJsonArray array;
    for (const Item &item : items) {
        if (const Folder *folder = std::get_if<Folder>(&item))
            array.append(folderToJson(libraryId, uuid, *folder));
        else
            array.append(comicToJson(libraryId, uuid, std::get<ComicDB>(item)));
    }
    writeJson(response, array, false);
    response.write(QByteArray(), true);
}
