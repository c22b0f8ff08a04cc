#pragma once

#include "cbl/cblbook.h"
#include "cbl/cbllibraryrecords.h"
#include "cbl/cblmatchresult.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>

// Matches reading-list books to a library's comics and placeholders: first by
// Comic Vine id (tier 0), then by four ever looser series keys with the issue
// number (tiers 1 to 4), narrowing ties by volume, year and format and, among
// comics, preferring those with a file. A unique comic always wins; a unique
// placeholder is matched only when no comic is unique.
//
// Every key of every record is computed once, when the matcher is built; a
// book costs a few key computations and hash lookups, never a scan. A built
// matcher never changes and may be used from several threads at once.
class CblMatcher
{
public:
    // Positions into the list an index was built from, ascending.
    struct Index
    {
        QHash<QString, QList<qint64>> byComicVineId;
        std::array<QHash<QString, QList<qint64>>, 4> bySeriesAndNumber; // tiers 1 to 4
        std::array<QHash<QString, QList<qint64>>, 3> bySeries; // tiers 1 to 3, for closestSeries
    };

    CblMatcher(QList<CblLibraryComic> comics, QList<CblLibraryPlaceholder> placeholders);

    CblMatchResult match(const CblBook &book) const;
    // The comics of the first series tier whose key alone hits, narrowed by
    // the book's volume when it has one; empty for a blank series.
    QList<CblLibraryComic> closestSeries(const CblBook &book) const;

    const QList<CblLibraryComic> &comics() const { return m_comics; }
    const QList<CblLibraryPlaceholder> &placeholders() const { return m_placeholders; }

private:
    QList<CblLibraryComic> m_comics;
    QList<CblLibraryPlaceholder> m_placeholders;
    Index m_comicIndex;
    Index m_placeholderIndex;
};
