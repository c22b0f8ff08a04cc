#pragma once

#include <QString>

// Issue numbers as the whole system compares them: trimmed, case-folded and
// stripped of leading zeros before a digit ("007" and "7" are one issue, as are
// "12A" and "12a"; "-007" becomes "-7", "000" becomes "0", "00.5" becomes "0.5").
QString normalizedNumber(const QString &number);
// True when both texts have the same normal form.
bool sameNumber(const QString &a, const QString &b);
