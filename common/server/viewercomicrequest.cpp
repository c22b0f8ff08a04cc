/*
 * Looks up the comic a viewer has open and the list it sits in, then finds the comic's index there
 * by scanning from the front. Both sibling loaders pass the list they fetched to a position
 * function, so the index always refers to that same list.
 */
#include "server/viewercomicrequest.h"

#include "db/dbhelper.h"

namespace ViewerComicRequest {

ComicDB loadComicForViewer(int libraryId, quint64 comicId)
{
    if (std::optional<ComicDB> stored = DBHelper::getComicInfo(libraryId, comicId))
        return *stored;
    ComicDB missing;
    missing.id = comicId;
    return missing;
}

Siblings loadReadingListSiblings(int libraryId, quint64 listId, quint64 entryId, quint64 comicId)
{
    Siblings siblings;
    QList<ListEntry> entries;
    siblings.comics = DBHelper::getReadingListFullContent(libraryId, listId, &entries);
    siblings.position = readingListPosition(siblings.comics, entries, entryId, comicId);
    return siblings;
}

Siblings loadFolderSiblings(int libraryId, quint64 folderId, quint64 comicId)
{
    Siblings siblings;
    siblings.comics = DBHelper::getFolderComicsFromLibraryAsComics(libraryId, folderId);
    siblings.position = comicPosition(siblings.comics, comicId);
    return siblings;
}

int readingListPosition(const QList<ComicDB> &comics, const QList<ListEntry> &entries, quint64 entryId, quint64 comicId)
{
    // Bounds the scan by the shorter list: with 5 comics and 3 entries only indexes 0 to 2 are
    // compared.
    const qsizetype count = qMin(comics.size(), entries.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (entries.at(i).id.id == entryId && comics.at(i).id == comicId)
            return int(i);
    }
    // For comics 7, 9, 7 with entries 1, 2, 3, entry 3 of comic 7 gives 2; an unmatched entry 8
    // ends here and gives 0.
    return comicPosition(comics, comicId);
}

int comicPosition(const QList<ComicDB> &comics, quint64 comicId)
{
    for (qsizetype i = 0; i < comics.size(); ++i) {
        if (comics.at(i).id == comicId)
            return int(i);
    }
    return -1;
}

} // namespace ViewerComicRequest
