#pragma once

#include "db/comicitem.h"
#include "db/entrytable.h"

#include <QHashFunctions>

// What the comic models, views and coordinators read of a row without
// switching on its case themselves. Pure: none of these touches the database.

// Comic: the comic id; the cases in a list: the entry; a placeholder in a
// folder: the placeholder id. So a comic listed twice in one reading list is
// two rows, while in a folder it is one.
ComicRowId comicRowIdOf(const ComicItem &item);
// The entry of the cases in a list; null for a comic and a placeholder in a folder.
const ListEntry *listEntryOf(const ComicItem &item);
// The comic's or deleted comic's information; null for placeholders.
const ComicInfo *comicItemInfoOf(const ComicItem &item);
// What the dialogs and coordinators take of a row: the comic, the deleted
// comic with its entry's last known file, or the placeholder.
ComicRecord comicRecordOf(const ComicItem &item);
bool comicRowIdsEqual(const ComicItem &a, const ComicItem &b);
// Whether a reloaded row is the same as the shown one in everything a view
// shows or an operation reads: case and row id, the entry, the comic's file,
// then the placeholder's fields or the whole comic information.
bool comicItemsEqual(const ComicItem &a, const ComicItem &b);

// Consistent with the variant's equality: the index, then the ids.
inline size_t qHash(const ComicRowId &rowId, size_t seed = 0) noexcept
{
    if (const auto *entry = std::get_if<ListItemId>(&rowId))
        return qHashMulti(seed, rowId.index(), entry->kind, entry->id);
    if (const auto *comic = std::get_if<ComicId>(&rowId))
        return qHashMulti(seed, rowId.index(), comic->value);
    return qHashMulti(seed, rowId.index(), std::get<PlaceholderId>(rowId).value);
}
