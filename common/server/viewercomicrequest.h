#pragma once

#include "db/comicdb.h"
#include "db/listrecords.h"

#include <QList>

// What the local socket server answers a viewer that opened a comic: the
// comic as stored and the comics around it. Each call opens the library on
// the calling thread (through DBHelper) and closes it again.
namespace ViewerComicRequest {

struct Siblings
{
    QList<ComicDB> comics;
    int position = -1; // of the requested comic among them
};

// The stored comic, or a record carrying only the requested id when the
// comic (or the library) is not found.
ComicDB loadComicForViewer(int libraryId, quint64 comicId);
// The comics of the reading list and its child lists, in list order.
Siblings loadReadingListSiblings(int libraryId, quint64 listId, quint64 entryId, quint64 comicId);
// The comics of the folder, in issue-number order.
Siblings loadFolderSiblings(int libraryId, quint64 folderId, quint64 comicId);

// The first position holding the requested entry of the comic (a list may
// hold one comic several times), else the first holding the comic, else -1.
// entries runs parallel to comics.
int readingListPosition(const QList<ComicDB> &comics, const QList<ListEntry> &entries, quint64 entryId,
                        quint64 comicId);
int comicPosition(const QList<ComicDB> &comics, quint64 comicId);

} // namespace ViewerComicRequest
