#pragma once

#include <QCollatorSortKey>
#include <QFileInfo>
#include <QString>
#include <QVariant>

#include <optional>

// The natural order of names: "page2" before "page10", without regard to case.
// The one entry point the whole system orders names by.
int naturalCompare(const QString &a, const QString &b);
bool naturalLessThan(const QString &a, const QString &b);
bool naturalFileInfoLessThan(const QFileInfo &a, const QFileInfo &b);

// Orders items by a metadata value with the item's name as tie-break: null
// values go last, two null values fall back to the names.
bool naturalVariantLessThan(const QVariant &a, const QString &aName, const QVariant &b, const QString &bName);

// Whether the locale collator orders numbers ("a2" before "a10") and ignores
// case; decides once per process which comparator naturalCompare uses.
bool collatorSupportsNaturalSort();

// The numeric-mode collators' comparison.
int collatorCompare(const QString &a, const QString &b, Qt::CaseSensitivity cs);

// Our own digit-run comparator for toolkits whose collator cannot order
// numbers. Returns 0 only for identical strings.
int builtInNaturalCompare(const QString &a, const QString &b, Qt::CaseSensitivity cs);

// The natural order of a name as a key: keys compare as naturalCompare compares
// their names, only faster, so a sort of many names computes one key each and
// compares keys rather than names.
class NaturalSortKey
{
public:
    explicit NaturalSortKey(const QString &name);
    // Below, equal to or above 0 as naturalCompare of the two names.
    int compare(const NaturalSortKey &other) const;

private:
    std::optional<QCollatorSortKey> m_key; // when the collator orders numbers
    QString m_name; // otherwise, for the built-in comparator
};
