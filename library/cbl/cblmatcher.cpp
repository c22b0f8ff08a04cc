#include "cbl/cblmatcher.h"

#include "cbl/cblmatchkeys.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The series keys of tiers 1 to 3 and the year key of tier 4, computed once
// per distinct series text while an index is built: a library repeats its
// series names many times.
struct SeriesKeySet
{
    QString tier1;
    QString tier2;
    QString tier3;
    QString tier4Year; // empty when the series ends in no "(year)"
};

SeriesKeySet seriesKeySet(const QString &series)
{
    SeriesKeySet keys;
    keys.tier1 = seriesKeys(1, series, QString()).value(0);
    keys.tier2 = seriesKeys(2, series, QString()).value(0);
    keys.tier3 = seriesKeys(3, series, QString()).value(0);
    keys.tier4Year = seriesKeys(4, series, QString()).value(0);
    return keys;
}

void appendOnce(QList<qint64> &positions, qint64 position)
{
    if (positions.isEmpty() || positions.last() != position)
        positions.append(position);
}

// What one record contributes to the tables, computed in a first pass.
struct RecordKeys
{
    qsizetype seriesKeys = -1; // into the distinct series' key sets; -1: blank series
    QString number; // the separator and the number key
    QString volume; // trimmed and case-folded; empty without a volume
};

// Large libraries fill their tables side by side: each table is written by
// one thread only, and all of them read the same finished first pass.
constexpr qsizetype parallelIndexRecords = 20000;

// Both lists ascending and without a common position (a record has one
// series); the result ascending.
QList<qint64> mergedPositions(const QList<qint64> &a, const QList<qint64> &b)
{
    QList<qint64> merged;
    merged.reserve(a.size() + b.size());
    std::merge(a.cbegin(), a.cend(), b.cbegin(), b.cend(), std::back_inserter(merged));
    return merged;
}

// The value of `cache` under `text`, made by `make` the first time.
template<typename Make> const QString &cachedKey(QHash<QString, QString> &cache, const QString &text, Make make)
{
    auto found = cache.constFind(text);
    if (found == cache.constEnd())
        found = cache.insert(text, make());
    return found.value();
}

template<typename Record> CblMatcher::Index buildIndex(const QList<Record> &records)
{
    CblMatcher::Index index;
    // Keys are computed once per distinct text: a library repeats its
    // series, numbers and volumes many times, and each key costs a case
    // fold or more. A blank series maps to -1.
    QHash<QString, qsizetype> seriesPosition;
    std::vector<SeriesKeySet> seriesKeySets;
    std::vector<QList<qint64>> seriesRecords; // the positions of each distinct series
    QHash<QString, QString> numberKeys;
    QHash<QString, QString> volumeKeys;
    std::vector<RecordKeys> keys(records.size());
    for (qsizetype position = 0; position < records.size(); ++position) {
        const Record &record = records.at(position);
        auto known = seriesPosition.constFind(record.series);
        if (known == seriesPosition.constEnd()) {
            const bool blank = record.series.trimmed().isEmpty();
            known = seriesPosition.insert(record.series, blank ? -1 : qsizetype(seriesKeySets.size()));
            if (!blank) {
                seriesKeySets.push_back(seriesKeySet(record.series));
                seriesRecords.emplace_back();
            }
        }
        if (known.value() < 0)
            continue;
        RecordKeys &recordKeys = keys[position];
        recordKeys.seriesKeys = known.value();
        seriesRecords[recordKeys.seriesKeys].append(position);
        recordKeys.number
                = cachedKey(numberKeys, record.number, [&] { return cblKeySeparator + numberKey(record.number); });
        recordKeys.volume
                = cachedKey(volumeKeys, record.volume, [&] { return record.volume.trimmed().toCaseFolded(); });
    }

    // Sized once: most series-and-number keys are new, so these tables grow
    // to about one key per record and would otherwise rehash again and again.
    const auto fillSeriesAndNumber = [&](int tier) {
        QHash<QString, QList<qint64>> &table = index.bySeriesAndNumber[tier];
        table.reserve(records.size());
        for (qsizetype position = 0; position < records.size(); ++position) {
            const RecordKeys &recordKeys = keys[position];
            if (recordKeys.seriesKeys < 0)
                continue;
            const SeriesKeySet &series = seriesKeySets[recordKeys.seriesKeys];
            if (tier < 3) {
                const QString &key = tier == 0 ? series.tier1 : tier == 1 ? series.tier2 : series.tier3;
                appendOnce(table[key + recordKeys.number], position);
                continue;
            }
            if (!series.tier4Year.isEmpty())
                appendOnce(table[series.tier4Year + recordKeys.number], position);
            if (!recordKeys.volume.isEmpty())
                appendOnce(table[series.tier3 + cblKeySeparator + recordKeys.volume + recordKeys.number], position);
        }
    };
    const auto fillComicVineIds = [&] {
        for (qsizetype position = 0; position < records.size(); ++position) {
            const QString comicVineId = records.at(position).comicVineId.trimmed();
            if (!comicVineId.isEmpty())
                index.byComicVineId[comicVineId].append(position);
        }
    };
    // One entry per distinct series: series texts that share a key share
    // its list, merged in order.
    const auto fillSeries = [&] {
        for (int tier = 0; tier < 3; ++tier) {
            QHash<QString, QList<qint64>> &table = index.bySeries[tier];
            for (std::size_t slot = 0; slot < seriesKeySets.size(); ++slot) {
                const SeriesKeySet &series = seriesKeySets[slot];
                QList<qint64> &positions = table[tier == 0 ? series.tier1 : tier == 1 ? series.tier2 : series.tier3];
                positions = positions.isEmpty() ? seriesRecords[slot] : mergedPositions(positions, seriesRecords[slot]);
            }
        }
    };
    if (records.size() < parallelIndexRecords) {
        fillComicVineIds();
        fillSeries();
        for (int tier = 0; tier < 4; ++tier)
            fillSeriesAndNumber(tier);
        return index;
    }
    std::vector<std::thread> fillers;
    for (int tier = 0; tier < 4; ++tier)
        fillers.emplace_back(fillSeriesAndNumber, tier);
    fillers.emplace_back(fillComicVineIds);
    fillSeries();
    for (std::thread &filler : fillers)
        filler.join();
    return index;
}

// The book's keys, each tier computed when a lookup first needs it and then
// shared by the lookups over comics and over placeholders.
class BookKeys
{
public:
    explicit BookKeys(const CblBook &book)
        : m_book(book)
    {
    }

    const QString &number()
    {
        if (!m_number)
            m_number = cblKeySeparator + numberKey(m_book.number);
        return *m_number;
    }
    const QStringList &series(int tier)
    {
        std::optional<QStringList> &keys = m_series[tier - 1];
        if (!keys)
            keys = seriesKeys(tier, m_book.series, m_book.volume);
        return *keys;
    }

private:
    const CblBook &m_book;
    std::optional<QString> m_number;
    std::array<std::optional<QStringList>, 4> m_series;
};

void collect(const QHash<QString, QList<qint64>> &table, const QString &key, QList<qint64> &positions)
{
    const auto found = table.constFind(key);
    if (found == table.constEnd())
        return;
    for (const qint64 position : found.value()) {
        if (!positions.contains(position))
            positions.append(position);
    }
}

template<typename Record> struct Lookup
{
    QList<Record> candidates; // empty: not found
    std::optional<Record> match;
    int tier = 0;
};

template<typename Record> void finishLookup(const CblBook &book, Lookup<Record> &lookup)
{
    if (lookup.tier > 0)
        breakTies(book, lookup.candidates);
    if constexpr (std::is_same_v<Record, CblLibraryComic>)
        preferFiles(lookup.candidates);
    if (lookup.candidates.size() == 1 && (lookup.tier == 0 || volumeAndYearAgree(book, lookup.candidates.first())))
        lookup.match = lookup.candidates.first();
}

template<typename Record>
Lookup<Record> lookUp(const CblBook &book, BookKeys &keys, const QList<Record> &records, const CblMatcher::Index &index)
{
    Lookup<Record> lookup;
    QList<qint64> positions;
    for (const CblDatabaseId &databaseId : book.databaseIds) {
        if (isComicVineDatabase(databaseId) && !databaseId.issue.isEmpty())
            collect(index.byComicVineId, databaseId.issue, positions);
    }
    int tier = 0;
    if (positions.isEmpty()) {
        if (book.series.trimmed().isEmpty())
            return lookup;
        for (tier = 1; tier <= 4 && positions.isEmpty(); ++tier) {
            for (const QString &key : keys.series(tier))
                collect(index.bySeriesAndNumber[tier - 1], key + keys.number(), positions);
        }
        if (positions.isEmpty())
            return lookup;
        --tier;
    }
    lookup.tier = tier;
    lookup.candidates.reserve(positions.size());
    for (const qint64 position : positions)
        lookup.candidates.append(records.at(position));
    finishLookup(book, lookup);
    return lookup;
}

template<typename Record> void appendCandidates(const QList<Record> &records, QList<CblCandidate> &candidates)
{
    for (const Record &record : records)
        candidates.append(CblCandidate(record));
}

template<typename Record> CblMatchResult resultOf(const Lookup<Record> &lookup)
{
    CblMatchResult result;
    appendCandidates(lookup.candidates, result.candidates);
    if (lookup.match)
        result.match = CblCandidate(*lookup.match);
    result.tier = lookup.tier;
    return result;
}

} // namespace

CblMatcher::CblMatcher(QList<CblLibraryComic> comics, QList<CblLibraryPlaceholder> placeholders)
    : m_comics(std::move(comics))
    , m_placeholders(std::move(placeholders))
    , m_comicIndex(buildIndex(m_comics))
    , m_placeholderIndex(buildIndex(m_placeholders))
{
}

CblMatchResult CblMatcher::match(const CblBook &book) const
{
    BookKeys keys(book);
    const Lookup<CblLibraryComic> comics = lookUp(book, keys, m_comics, m_comicIndex);
    if (comics.match)
        return resultOf(comics);
    const Lookup<CblLibraryPlaceholder> placeholders = lookUp(book, keys, m_placeholders, m_placeholderIndex);
    if (comics.candidates.isEmpty())
        return placeholders.candidates.isEmpty() ? CblMatchResult() : resultOf(placeholders);
    if (placeholders.candidates.isEmpty())
        return resultOf(comics);
    CblMatchResult result = resultOf(comics);
    appendCandidates(placeholders.candidates, result.candidates);
    if (placeholders.match) {
        result.match = CblCandidate(*placeholders.match);
        result.tier = placeholders.tier;
    }
    return result;
}

QList<CblLibraryComic> CblMatcher::closestSeries(const CblBook &book) const
{
    QList<CblLibraryComic> comics;
    if (book.series.trimmed().isEmpty())
        return comics;
    for (int tier = 1; tier <= 3 && comics.isEmpty(); ++tier) {
        const auto found
                = m_comicIndex.bySeries[tier - 1].constFind(seriesKeys(tier, book.series, book.volume).value(0));
        if (found == m_comicIndex.bySeries[tier - 1].constEnd())
            continue;
        for (const qint64 position : found.value())
            comics.append(m_comics.at(position));
    }
    const QString volume = book.volume.trimmed().toCaseFolded();
    if (!volume.isEmpty())
        narrowCandidates(comics, [&](const CblLibraryComic &comic) {
            return volumeOrSeriesYear(comic).toCaseFolded() == volume;
        });
    return comics;
}
