#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QtGlobal>

#include <compare>

// A row id with the table it belongs to in its type, so that a folder id can
// not be handed where a placeholder id is expected. Construction is explicit;
// `value` is the 64-bit row id.
template<typename Tag> struct TableId
{
    quint64 value = 0;

    constexpr TableId() = default;
    constexpr explicit TableId(quint64 rowId)
        : value(rowId)
    {
    }

    constexpr bool isValid() const { return value != 0; }
    friend constexpr bool operator==(TableId, TableId) = default;
    friend constexpr auto operator<=>(TableId, TableId) = default;
};

template<typename Tag> size_t qHash(TableId<Tag> id, size_t seed = 0) noexcept
{
    return qHash(id.value, seed);
}

struct ComicIdTag;
struct ComicInfoIdTag;
struct FolderIdTag;
struct PlaceholderIdTag;
struct ReadingListIdTag;

using ComicId = TableId<ComicIdTag>;
using ComicInfoId = TableId<ComicInfoIdTag>;
using FolderId = TableId<FolderIdTag>;
using PlaceholderId = TableId<PlaceholderIdTag>;
using ReadingListId = TableId<ReadingListIdTag>;

Q_DECLARE_METATYPE(ComicId)
Q_DECLARE_METATYPE(ComicInfoId)
Q_DECLARE_METATYPE(FolderId)
Q_DECLARE_METATYPE(PlaceholderId)
Q_DECLARE_METATYPE(ReadingListId)
