/*
 * Reads a comic row by trying its variant cases in turn and answering from the first one that
 * fits. Row identity builds on the entry lookup, and the full comparison builds on identity, entry
 * and information, leaving the whole information for last. The pointers handed out point into the
 * item passed in, so they last no longer than it does.
 */
#include "models/comicitemaccessors.h"

ComicRowId comicRowIdOf(const ComicItem &item)
{
    if (const auto *comic = std::get_if<ComicItemCase::Comic>(&item))
        return ComicId(comic->comic.id);
    if (const ListEntry *entry = listEntryOf(item))
        return entry->id;
    // With the comic and the list cases gone, a folder placeholder is what is left; std::get
    // throws on any other case.
    return PlaceholderId(std::get<ComicItemCase::PlaceholderInFolder>(item).placeholder.id);
}

const ListEntry *listEntryOf(const ComicItem &item)
{
    if (const auto *inList = std::get_if<ComicItemCase::ComicInList>(&item))
        return &inList->entry;
    if (const auto *deleted = std::get_if<ComicItemCase::DeletedComicInList>(&item))
        return &deleted->entry;
    if (const auto *placeholder = std::get_if<ComicItemCase::PlaceholderInList>(&item))
        return &placeholder->entry;
    return nullptr;
}

const ComicInfo *comicItemInfoOf(const ComicItem &item)
{
    if (const ComicDB *comic = item.comicRecord())
        return &comic->info;
    if (const auto *deleted = std::get_if<ComicItemCase::DeletedComicInList>(&item))
        return &deleted->info;
    return nullptr;
}

ComicRecord comicRecordOf(const ComicItem &item)
{
    if (const ComicDB *comic = item.comicRecord())
        return ComicRecordCase::Comic { *comic };
    if (const auto *deleted = std::get_if<ComicItemCase::DeletedComicInList>(&item)) {
        ComicRecordCase::DeletedComic record { deleted->info, std::nullopt };
        // The last known file is optional in the entry; without one the record keeps nullopt,
        // which differs from a file with empty names.
        if (deleted->entry.lastKnown)
            record.lastKnown = std::make_pair(deleted->entry.lastKnown->name, deleted->entry.lastKnown->path);
        return record;
    }
    if (const auto *placeholder = std::get_if<ComicItemCase::PlaceholderInList>(&item))
        return ComicRecordCase::Placeholder { placeholder->placeholder };
    return ComicRecordCase::Placeholder { std::get<ComicItemCase::PlaceholderInFolder>(item).placeholder };
}

bool comicRowIdsEqual(const ComicItem &a, const ComicItem &b)
{
    return comicRowIdOf(a) == comicRowIdOf(b);
}

namespace {

const Placeholder *placeholderOf(const ComicItem &item)
{
    if (const auto *inList = std::get_if<ComicItemCase::PlaceholderInList>(&item))
        return &inList->placeholder;
    if (const auto *inFolder = std::get_if<ComicItemCase::PlaceholderInFolder>(&item))
        return &inFolder->placeholder;
    return nullptr;
}

bool sameComicFile(const ComicDB &a, const ComicDB &b)
{
    // ComicDB's own equality looks at the id alone.
    return a.id == b.id && a.parentId == b.parentId && a.comicInfoId == b.comicInfoId && a.name == b.name
            && a.path == b.path;
}

} // namespace

bool comicItemsEqual(const ComicItem &a, const ComicItem &b)
{
    if (a.index() != b.index() || !comicRowIdsEqual(a, b))
        return false;
    // The row ids are equal by now, but an id holds just part of an entry, so the entries are
    // compared whole.
    const ListEntry *entryA = listEntryOf(a);
    const ListEntry *entryB = listEntryOf(b);
    if (entryA && entryB && *entryA != *entryB)
        return false;
    const ComicDB *comicA = a.comicRecord();
    const ComicDB *comicB = b.comicRecord();
    if (comicA && comicB && !sameComicFile(*comicA, *comicB))
        return false;
    // Equal variant indexes make placeholderB non-null here. Returning from this branch also
    // leaves the last line to comics and deleted comics, which both have information to
    // dereference.
    if (const Placeholder *placeholderA = placeholderOf(a)) {
        const Placeholder *placeholderB = placeholderOf(b);
        return placeholderA->sameDescriptiveValues(*placeholderB) && placeholderA->id == placeholderB->id
                && placeholderA->coverKey == placeholderB->coverKey;
    }
    return *comicItemInfoOf(a) == *comicItemInfoOf(b);
}
