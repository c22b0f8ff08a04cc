#pragma once

#include "cbl/cblbook.h"
#include "cbl/cbllibraryrecords.h"
#include "db/comicitem.h"
#include "db/listitemid.h"
#include "db/listrecords.h"

// One existing entry of a reading list or label, described for the export
// and for matching the list again: what it points to now, and its book.
struct CblListEntry
{
    ListItemId item;
    quint64 listId = 0; // the reading list or label holding it
    CblCandidate link; // a deleted comic is a library comic without a file
    CblBook book;

    bool operator==(const CblListEntry &) const = default;
};

// The entry's current link, and its book: the stored source read back, else
// one made from the record's metadata.
CblListEntry cblEntryForRecord(const ComicRecord &record, const ListEntry &entry);
