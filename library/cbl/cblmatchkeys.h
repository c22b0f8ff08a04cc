#pragma once

#include "cbl/cblbook.h"
#include "cbl/cbllibraryrecords.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The keys and comparisons by which reading-list books meet library records.
// Pure functions, safe on any thread; the patterns are compiled once.

// Separates the parts of a composed key.
inline constexpr QChar cblKeySeparator = QChar(0x1F);

// Trimmed, case-folded, without zeros in front of a digit ("007" is "7",
// "-05" is "-5", "0.5" stays).
QString numberKey(const QString &number);
// Without "V2", "Vol. 3", "volume 12", whitespace simplified, case-folded.
QString seriesWithoutVolume(const QString &series);
// The letters and digits of the series without the volume, accents on Latin
// letters dropped, and the words "the" and "and" left out, with no
// separator: "The Amazing Spider-Man" is "amazingspiderman".
QString seriesLetters(const QString &series);
// A series ending in a four-digit year in parentheses: capture 1 is the
// series before it, capture 2 the year.
const QRegularExpression &seriesYearPattern();
// The series keys of a tier (1 to 4); tier 4 has up to two keys, any other
// tier none.
QStringList seriesKeys(int tier, const QString &series, const QString &volume);

// The year of a library date (day/month/year); 0 when not a positive number.
int yearOfLibraryDate(const QString &date);
// The book's year, else the year of its cover date; 0 when neither is positive.
int bookYear(const CblBook &book);
bool isComicVineDatabase(const CblDatabaseId &databaseId);
// The issue of the book's first Comic Vine id that has one; else empty.
QString firstComicVineIssue(const CblBook &book);

// The record's trimmed volume, else the year its series ends with; else empty.
template<typename Record> QString volumeOrSeriesYear(const Record &record)
{
    const QString volume = record.volume.trimmed();
    if (!volume.isEmpty())
        return volume;
    const QRegularExpressionMatch match = seriesYearPattern().match(record.series);
    return match.hasMatch() ? match.captured(2) : QString();
}

// Keeps the candidates that pass, but only when one does: a tie-break never
// empties the list.
template<typename Record, typename Test> void narrowCandidates(QList<Record> &candidates, Test test)
{
    QList<Record> passing;
    for (const Record &candidate : candidates) {
        if (test(candidate))
            passing.append(candidate);
    }
    if (!passing.isEmpty())
        candidates = std::move(passing);
}

// Narrows by volume, then by year (at most 1 apart), then by format.
template<typename Record> void breakTies(const CblBook &book, QList<Record> &candidates)
{
    if (candidates.size() < 2)
        return;
    const QString volume = book.volume.trimmed().toCaseFolded();
    if (!volume.isEmpty())
        narrowCandidates(candidates,
                         [&](const Record &record) { return volumeOrSeriesYear(record).toCaseFolded() == volume; });
    const int year = bookYear(book);
    if (year > 0) {
        narrowCandidates(candidates, [&](const Record &record) {
            const int recordYear = yearOfLibraryDate(record.date);
            return recordYear > 0 && qAbs(recordYear - year) <= 1;
        });
    }
    const QString format = book.format.trimmed();
    if (!format.isEmpty()) {
        narrowCandidates(candidates, [&](const Record &record) {
            return record.format.trimmed().compare(format, Qt::CaseInsensitive) == 0;
        });
    }
}

// Comics with a file before those without: keeps the former when there are any.
void preferFiles(QList<CblLibraryComic> &candidates);

// Whether a single series-tier candidate may be taken as the match: the
// volumes or the years must be known to agree, and none known to differ.
template<typename Record> bool volumeAndYearAgree(const CblBook &book, const Record &candidate)
{
    const QString bookVolume = book.volume.trimmed();
    const QString recordVolume = volumeOrSeriesYear(candidate);
    const bool volumesKnown = !bookVolume.isEmpty() && !recordVolume.isEmpty();
    const bool volumesSame = volumesKnown && bookVolume.compare(recordVolume, Qt::CaseInsensitive) == 0;
    const int year = bookYear(book);
    const int recordYear = yearOfLibraryDate(candidate.date);
    const bool yearsKnown = year > 0 && recordYear > 0;
    const bool yearsClose = yearsKnown && qAbs(year - recordYear) <= 1;
    if (volumesKnown && !volumesSame)
        return false;
    if (yearsKnown && !yearsClose)
        return false;
    return volumesSame || yearsClose;
}
