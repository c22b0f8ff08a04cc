/*
 * Builds the table that ties each descriptive field to its database column and SQL type. The rows
 * are plain literals, turned into strings on the first call and shared by reference from then on.
 * A row's position is its only link to the MetadataField enum.
 */
#include "db/metadatacolumns.h"

const std::array<MetadataColumn, metadataFieldCount> &metadataColumnTable()
{
    static const std::array<MetadataColumn, metadataFieldCount> table = [] {
        struct Row
        {
            const char *column;
            const char *sqlType;
        };
        // Must follow the enum's order: row 3, "count", becomes MetadataField::Count, whose value
        // is 3. Two swapped rows would still compile and send values to the wrong columns. A row
        // too many does not compile, but one too few does, leaving null names at the end.
        static constexpr Row rows[metadataFieldCount] = {
            { "title", "TEXT" },
            { "number", "TEXT" },
            { "isBis", "BOOLEAN" },
            { "count", "INTEGER" },
            { "volume", "TEXT" },
            { "storyArc", "TEXT" },
            { "arcNumber", "TEXT" },
            { "arcCount", "INTEGER" },
            { "genere", "TEXT" },
            { "writer", "TEXT" },
            { "penciller", "TEXT" },
            { "inker", "TEXT" },
            { "colorist", "TEXT" },
            { "letterer", "TEXT" },
            { "coverArtist", "TEXT" },
            { "date", "TEXT" },
            { "publisher", "TEXT" },
            { "format", "TEXT" },
            { "color", "BOOLEAN" },
            { "ageRating", "TEXT" },
            { "synopsis", "TEXT" },
            { "characters", "TEXT" },
            { "notes", "TEXT" },
            { "comicVineID", "TEXT" },
            { "editor", "TEXT" },
            { "imprint", "TEXT" },
            { "teams", "TEXT" },
            { "locations", "TEXT" },
            { "series", "TEXT" },
            { "alternateSeries", "TEXT" },
            { "alternateNumber", "TEXT" },
            { "alternateCount", "INTEGER" },
            { "languageISO", "TEXT" },
            { "seriesGroup", "TEXT" },
            { "mainCharacterOrTeam", "TEXT" },
            { "review", "TEXT" },
            { "tags", "TEXT" },
        };
        std::array<MetadataColumn, metadataFieldCount> built;
        // The field is taken from the index, so it matches the position even where a column name
        // is out of place.
        for (std::size_t i = 0; i < metadataFieldCount; ++i)
            built[i] = { QString::fromLatin1(rows[i].column), QString::fromLatin1(rows[i].sqlType),
                         static_cast<MetadataField>(i) };
        return built;
    }();
    return table;
}
