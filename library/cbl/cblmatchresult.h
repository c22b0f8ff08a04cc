#pragma once

#include "cbl/cbllibraryrecords.h"

#include <QList>

#include <optional>

// The outcome of matching one book: the record it stands for when exactly
// one fits, every record that survived the tie-breaks (the match among them),
// and the tier that found them (0 Comic Vine id, 1 to 4 ever looser series
// keys); no tier when nothing was found.
struct CblMatchResult
{
    std::optional<CblCandidate> match;
    QList<CblCandidate> candidates;
    std::optional<int> tier;

    bool operator==(const CblMatchResult &) const = default;
};
