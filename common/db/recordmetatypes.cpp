/*
 * Registers the library's record and id types with Qt's meta-type system under fixed names. Queued
 * signals and lookups by name can then find them at run time.
 */
#include "db/recordmetatypes.h"

#include "db/comicdb.h"
#include "db/comicinfo.h"
#include "db/comicreadstatus.h"
#include "db/descriptivecomicmetadata.h"
#include "db/entrytable.h"
#include "db/filetype.h"
#include "db/folder.h"
#include "db/listitemid.h"
#include "db/listrecords.h"
#include "db/placeholder.h"
#include "db/tableid.h"

#include <QList>
#include <QMetaType>

// Call this before the first queued connection or lookup that relies on these names. Calling it
// again does no harm, as Qt returns the existing ids.
void registerLibraryRecordMetaTypes()
{
    qRegisterMetaType<ComicDB>("ComicDB");
    // A list is a type of its own to Qt, so it gets its own entry under the spelling used to look
    // it up.
    qRegisterMetaType<QList<ComicDB>>("QList<ComicDB>");
    qRegisterMetaType<ComicInfo>("ComicInfo");
    qRegisterMetaType<Folder>("Folder");
    qRegisterMetaType<QList<Folder>>("QList<Folder>");
    qRegisterMetaType<DescriptiveComicMetadata>("DescriptiveComicMetadata");
    qRegisterMetaType<Tessary::FileType>("Tessary::FileType");
    qRegisterMetaType<Placeholder>("Placeholder");
    qRegisterMetaType<SmartList>("SmartList");
    qRegisterMetaType<ReadingList>("ReadingList");
    qRegisterMetaType<Label>("Label");
    qRegisterMetaType<ListFolderId>("ListFolderId");
    qRegisterMetaType<ListFolder>("ListFolder");
    qRegisterMetaType<ListEntry>("ListEntry");
    qRegisterMetaType<ListItemId>("ListItemId");
    qRegisterMetaType<ComicId>("ComicId");
    qRegisterMetaType<ComicInfoId>("ComicInfoId");
    qRegisterMetaType<FolderId>("FolderId");
    qRegisterMetaType<PlaceholderId>("PlaceholderId");
    qRegisterMetaType<ReadingListId>("ReadingListId");
    qRegisterMetaType<Tessary::TessaryComicReadStatus>("Tessary::TessaryComicReadStatus");
    qRegisterMetaType<QList<Tessary::TessaryComicReadStatus>>("QList<Tessary::TessaryComicReadStatus>");
    qRegisterMetaType<ComicRowRef>("ComicRowRef");
    // The same type under a second name, so that either spelling leads to one type id; the list
    // below is registered twice for the same reason.
    qRegisterMetaType<ComicRowRef>("ComicRowId");
    qRegisterMetaType<QList<ComicRowRef>>("QList<ComicRowRef>");
    qRegisterMetaType<QList<ComicRowRef>>("QList<ComicRowId>");
}
