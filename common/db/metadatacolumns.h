#pragma once

#include <QString>

#include <array>
#include <cstddef>

// The descriptive fields of a comic, in the one order that the comic_info and
// placeholder schemas, the select lists, the binders, the partial updates and
// the stream format all share. Every consumer walks the table below instead
// of naming the fields by hand, so adding a field means adding one row here.
enum class MetadataField : int {
    Title = 0,
    Number,
    IsBis,
    Count,
    Volume,
    StoryArc,
    ArcNumber,
    ArcCount,
    Genere,
    Writer,
    Penciller,
    Inker,
    Colorist,
    Letterer,
    CoverArtist,
    Date,
    Publisher,
    Format,
    Color,
    AgeRating,
    Synopsis,
    Characters,
    Notes,
    ComicVineID,
    Editor,
    Imprint,
    Teams,
    Locations,
    Series,
    AlternateSeries,
    AlternateNumber,
    AlternateCount,
    LanguageISO,
    SeriesGroup,
    MainCharacterOrTeam,
    Review,
    Tags,
};

inline constexpr std::size_t metadataFieldCount = 37;

struct MetadataColumn
{
    QString column; // the database column, "genere" spelt as the schema has it
    QString sqlType; // "TEXT", "INTEGER" or "BOOLEAN"
    MetadataField field = MetadataField::Title; // row i names field i
};

// The 37 rows in their binding order; built once, thread-safe, never changed.
const std::array<MetadataColumn, metadataFieldCount> &metadataColumnTable();

inline const MetadataColumn &metadataColumn(MetadataField field)
{
    return metadataColumnTable()[static_cast<std::size_t>(field)];
}
