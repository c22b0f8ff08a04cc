#pragma once

#include "db/comicdb.h"
#include "db/comicinfo.h"
#include "db/listrecords.h"
#include "db/placeholder.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

// The kinds of row a comic list shows.
namespace ComicItemCase {

// A comic found outside any list: folder, search, recent comics, favourites.
struct Comic
{
    ComicDB comic;
    bool operator==(const Comic &) const = default;
};

// An entry of a reading list or label whose comic_info has a comic row (the
// one with the smallest id when several share it).
struct ComicInList
{
    ComicDB comic;
    ListEntry entry;
    bool operator==(const ComicInList &) const = default;
};

// An entry whose comic_info no longer has any comic row; the entry keeps the
// file's last known name and path.
struct DeletedComicInList
{
    ComicInfo info;
    ListEntry entry;
    bool operator==(const DeletedComicInList &) const = default;
};

struct PlaceholderInList
{
    Placeholder placeholder;
    ListEntry entry;
    bool operator==(const PlaceholderInList &) const = default;
};

struct PlaceholderInFolder
{
    Placeholder placeholder;
    quint64 folderId = 0; // the folder that shows it
    bool operator==(const PlaceholderInFolder &) const = default;
};

} // namespace ComicItemCase

// One row of a comic list: the variant index is the case, in declaration order.
struct ComicItem
    : std::variant<ComicItemCase::Comic, ComicItemCase::ComicInList, ComicItemCase::DeletedComicInList,
                   ComicItemCase::PlaceholderInList, ComicItemCase::PlaceholderInFolder>
{
    using variant::variant;

    // The comic's info, the deleted comic's info or the placeholder's own fields.
    const DescriptiveComicMetadata &metadata() const;
    // The comic of the cases Comic and ComicInList; null for the others.
    const ComicDB *comicRecord() const;
    // The comic's file name; a deleted comic's last known name; empty otherwise.
    QString fileName() const;
};

// One comic, deleted comic or placeholder handed to the dialogs.
namespace ComicRecordCase {

struct Comic
{
    ComicDB comic;
    bool operator==(const Comic &) const = default;
};

struct DeletedComic
{
    ComicInfo info;
    std::optional<std::pair<QString, QString>> lastKnown; // name, path
    bool operator==(const DeletedComic &) const = default;
};

struct Placeholder
{
    ::Placeholder placeholder;
    bool operator==(const Placeholder &) const = default;
};

} // namespace ComicRecordCase

using ComicRecord = std::variant<ComicRecordCase::Comic, ComicRecordCase::DeletedComic, ComicRecordCase::Placeholder>;

// The name a record is shown by: the last component of a comic's file path,
// the file name last known for a deleted comic (empty when none is known),
// and an empty text for a placeholder.
QString comicRecordFileName(const ComicRecord &record);
// The descriptive fields of a record: the comic's or deleted comic's info, or the placeholder's own.
const DescriptiveComicMetadata &comicRecordMetadata(const ComicRecord &record);

// What an item list is sorted by, computed once per item.
struct ComicItemSortKey
{
    QString series; // trimmed
    QString volume; // trimmed
    std::optional<QString> number; // untrimmed; none when the field is null
    QString fileName;
    QString path; // comics only

    static ComicItemSortKey of(const ComicItem &item);
    // Below, equal to or above 0: series (named first), volume (none first),
    // number (numbered first), file name, path; natural order throughout.
    static int compare(const ComicItemSortKey &a, const ComicItemSortKey &b);
};

// Folder order: numbered items first in natural order of number, then the
// others in natural order of file name.
bool compareComicItems(const ComicItem &a, const ComicItem &b);
// A new list of the same items in sort-key order; equal keys keep their order.
QList<ComicItem> sortComicItems(const QList<ComicItem> &items);

// Items compare equal but have no order; the variant's operator< would not
// compile for them, so the meta-type system is told not to look for one.
namespace QTypeTraits {
template<> struct has_operator_less_than<ComicItem> : std::false_type
{
};
template<> struct has_operator_less_than<ComicRecord> : std::false_type
{
};
} // namespace QTypeTraits

Q_DECLARE_METATYPE(ComicItem)
Q_DECLARE_METATYPE(ComicRecord)
Q_DECLARE_METATYPE(QList<ComicRecord>)
