#pragma once

#include "db/descriptivecomicmetadata.h"

#include <QString>

#include <optional>

// One issue of a Comic Vine volume that is to stand in a folder as a
// placeholder of a missing comic.
struct MissingIssue
{
    QString comicVineID; // the issue's Comic Vine id as text
    DescriptiveComicMetadataUpdate metadata; // the fields to write into the placeholder
    // The key of a cover already saved for the issue in the placeholder covers folder.
    std::optional<QString> coverKey;
};
