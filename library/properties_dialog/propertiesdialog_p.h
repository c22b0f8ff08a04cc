#pragma once

// What the concern files of PropertiesDialog share about records.

#include "db/comicitem.h"
#include "db/ownedconnection.h"

#include <QSqlDatabase>
#include <QVariant>

namespace PropertiesRecords {

// The comic information of a comic or a deleted comic; null for a placeholder.
inline const ComicInfo *infoOf(const ComicRecord &record)
{
    if (const auto *comic = std::get_if<ComicRecordCase::Comic>(&record))
        return &comic->comic.info;
    if (const auto *deleted = std::get_if<ComicRecordCase::DeletedComic>(&record))
        return &deleted->info;
    return nullptr;
}

inline ComicInfo *infoOf(ComicRecord &record)
{
    return const_cast<ComicInfo *>(infoOf(static_cast<const ComicRecord &>(record)));
}

inline const DescriptiveComicMetadata &metadataOf(const ComicRecord &record)
{
    if (const ComicInfo *info = infoOf(record))
        return *info;
    return std::get<ComicRecordCase::Placeholder>(record).placeholder;
}

inline DescriptiveComicMetadata &metadataOf(ComicRecord &record)
{
    return const_cast<DescriptiveComicMetadata &>(metadataOf(static_cast<const ComicRecord &>(record)));
}

inline bool isComic(const ComicRecord &record)
{
    return std::holds_alternative<ComicRecordCase::Comic>(record);
}

// A null value reads as empty text.
inline QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace PropertiesRecords
