#pragma once

#include "cbl/cblbook.h"
#include "cbl/cblmatchresult.h"

#include <QMetaType>

#include <optional>

// One book of a list being imported or matched again, with its automatic
// match and what the user settled on.
struct CblImportEntry
{
    CblBook book;
    CblMatchResult result;
    // What the book will be linked to; starts as result.match.
    std::optional<CblCandidate> chosen;
    bool changed = false; // the user changed the entry
    // For a list matched again: what its entry is linked to now.
    std::optional<CblCandidate> existingLink;

    bool operator==(const CblImportEntry &) const = default;
};

Q_DECLARE_METATYPE(CblImportEntry)
