#pragma once

// Entries and records for the tests of the import model, the detail panel
// and the find-comic page.

#include "cbl/cblimportentry.h"

namespace CblEntries {

inline CblLibraryComic comic(quint64 id, const QString &series, const QString &number, bool hasFile = true,
                             const QString &path = QString())
{
    CblLibraryComic c;
    c.id = id;
    c.series = series;
    c.number = number;
    c.hasFile = hasFile;
    c.path = hasFile ? (path.isEmpty() ? QStringLiteral("/%1 %2.cbz").arg(series, number) : path) : QString();
    c.hash = QStringLiteral("hash%1").arg(id);
    return c;
}

inline CblLibraryPlaceholder placeholder(quint64 id, const QString &series, const QString &number)
{
    CblLibraryPlaceholder p;
    p.id = id;
    p.series = series;
    p.number = number;
    return p;
}

inline CblBook book(const QString &series, const QString &number, const QString &volume = QString(),
                    const QString &year = QString())
{
    CblBook b;
    b.series = series;
    b.number = number;
    b.volume = volume;
    b.year = year;
    return b;
}

// An entry as the import dialog makes it: chosen is the automatic match.
inline CblImportEntry entry(const CblBook &book, const QList<CblCandidate> &candidates, bool matched,
                            std::optional<int> tier = 1)
{
    CblImportEntry e;
    e.book = book;
    e.result.candidates = candidates;
    if (matched && candidates.size() == 1)
        e.result.match = candidates.first();
    e.result.tier = candidates.isEmpty() ? std::nullopt : tier;
    e.chosen = e.result.match;
    return e;
}

} // namespace CblEntries
