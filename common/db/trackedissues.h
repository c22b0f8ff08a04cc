#pragma once

#include "db/descriptivecomicmetadata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The issue numbers a user tracks in a folder or a reading list, typed as
// numbers and ranges separated by commas ("1-3, 5, 12a"), and the
// placeholders made for the issues that are not there yet. Two numbers are one
// issue when their normalized forms are equal (normalizedNumber).

// The most issues one text may name, and the most gaps listed for a folder.
inline constexpr qint64 trackedIssuesLimit = 3000;

// One comma-separated part of the typed text.
struct IssueRange
{
    QString text; // the trimmed part when it is no range; empty for a range
    qint64 first = 0; // the bounds of a range; 0 and -1 for a part that is no range
    qint64 last = -1;

    bool operator==(const IssueRange &) const = default;
};

struct IssueRangeList
{
    QList<IssueRange> ranges; // in the order typed
    bool valid = true;
    bool tooLarge = false; // more than trackedIssuesLimit issues, or a bound beyond 64 bits
};

struct TrackedIssues
{
    QList<QString> numbers; // in the order typed, ranges expanded, each issue once
    int repeated = 0; // issues dropped as repeats
    bool valid = true; // valid and not too large
    bool tooLarge = false;

    // Never fails: bad text is reported through valid and tooLarge. The
    // numbers are given for invalid text too, but never for text too large.
    static TrackedIssues validate(const QString &text);
};

// Parsing stops at the first part that makes the text too large; the list
// then holds the parts read so far.
IssueRangeList parseIssueRanges(const QString &text);
// "1–3, 5" with an en dash; after eight parts ", …".
QString formatIssueRanges(const QList<QString> &numbers);
// The gaps below the highest positive whole number present, as "1, 3-4, 7-8";
// empty when there are none or when they add up to more than trackedIssuesLimit.
QString missingIssuesText(const QList<QString> &presentNumbers);

// Each opens its own transaction on the connection (none may be in progress)
// and undoes everything on failure. The placeholders get the fields set in
// the defaults, the issue number, and the cover key when one is given.
//
// In a folder: only for the numbers the folder's comics and placeholders do
// not hold yet. The number of placeholders created (0 when all were present);
// no value on failure.
std::optional<int> createTrackedIssuePlaceholders(quint64 folderId, const QList<QString> &numbers,
                                                  const DescriptiveComicMetadataUpdate &defaults,
                                                  const std::optional<QString> &coverKey, QSqlDatabase &db);
// At the end of a reading list, one for every number given.
std::optional<int> createTrackedIssuePlaceholdersInList(quint64 readingListId, const QList<QString> &numbers,
                                                        const DescriptiveComicMetadataUpdate &defaults,
                                                        const std::optional<QString> &coverKey, QSqlDatabase &db);
