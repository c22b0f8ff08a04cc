#pragma once

#include <QString>
#include <QStringList>

// Reading order of the page images of an archive. Natural order first, then
// double-page spreads (one image holding two facing pages, named with both
// numbers, such as p1112.jpg for pages 11 and 12) are moved back beside the
// pages they belong between. Only the last path component of a name counts.
// Pure functions.

// Sorts the names in place into reading order; 1000 names or more keep the
// natural order.
void sortPageNames(QStringList &names);

// The name prefix most pages share, or empty when it is made of digits only
// or fewer than 60% of the names share it.
QString commonPageNamePrefix(const QStringList &names);

// Whether the name, after the prefix, starts with two consecutive page
// numbers written together (an even count of at least 3 and at most
// maxDigits digits, neither half zero, the second one more than the first).
bool isDoublePageName(const QString &name, const QString &prefix, int maxDigits);

// A two-way merge by case-insensitive text order; on a tie the double comes
// first.
QStringList mergeSortedNames(const QStringList &singles, const QStringList &doubles);
