/*
 * Describes an existing list entry as a CblListEntry. cblEntryForRecord turns whichever case the
 * record holds into a library comic or placeholder link, with setLinkFields filling the texts both
 * share, and then adds the book.
 */
#include "cbl/cbllistentry.h"

#include "cbl/cblreader.h"
#include "cbl/cblwriters.h"

namespace {

template<typename Record> void setLinkFields(Record &link, const DescriptiveComicMetadata &metadata)
{
    // The positions must follow the order cblLinkFields returns. All six are plain texts, so a
    // swap of number and volume would still compile and only show up as wrong matches.
    const std::array<QString, 6> fields = cblLinkFields(metadata);
    link.series = fields[0];
    link.number = fields[1];
    link.volume = fields[2];
    link.date = fields[3];
    link.format = fields[4];
    link.comicVineId = fields[5];
}

} // namespace

CblListEntry cblEntryForRecord(const ComicRecord &record, const ListEntry &entry)
{
    CblListEntry listEntry;
    listEntry.item = entry.id;
    listEntry.listId = entry.listId;
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record)) {
        CblLibraryComic link;
        setLinkFields(link, comic->comic.info);
        link.id = comic->comic.info.id;
        link.hasFile = true;
        link.path = comic->comic.path;
        link.hash = comic->comic.info.hash;
        listEntry.link = link;
    } else if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record)) {
        CblLibraryComic link;
        setLinkFields(link, deleted->info);
        link.id = deleted->info.id;
        link.hasFile = false;
        link.hash = deleted->info.hash;
        listEntry.link = link;
    } else {
        // Takes whatever case is left: std::get throws if the record holds anything but a
        // placeholder here.
        const ::Placeholder &placeholder = std::get<ComicRecordCase::Placeholder>(record).placeholder;
        CblLibraryPlaceholder link;
        setLinkFields(link, placeholder);
        link.id = placeholder.id;
        link.coverKey = placeholder.coverKey.value_or(QString());
        listEntry.link = link;
    }
    std::optional<CblBook> book;
    // A stored source that cannot be parsed leaves book empty as well, so it too falls back to the
    // metadata.
    if (entry.source)
        book = parseCblBookSource(entry.source->source, entry.source->format);
    listEntry.book = book ? *book : cblBookFromMetadata(comicRecordMetadata(record));
    return listEntry;
}
