/*
 * Turns typed issue text into a list of distinct numbers, and lists of numbers back into short
 * text. parseIssueRanges() only splits and bounds the text; TrackedIssues::validate() then expands
 * the ranges and drops repeats, relying on the parser's limit to keep that expansion small. In the
 * other direction, formatIssueRanges() and missingIssuesText() share decimalInteger() to tell
 * whole numbers from entries such as 12a.
 */
#include "db/trackedissues.h"

#include "db/issuenumber.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace {

// Optional minus and ASCII digits only, within 64 bits.
std::optional<qint64> decimalInteger(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^-?[0-9]+$"));
    // The pattern is tested first because toLongLong() alone would also accept a plus sign or
    // surrounding spaces.
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

IssueRangeList parseIssueRanges(const QString &text)
{
    IssueRangeList result;
    if (text.trimmed().isEmpty())
        return result;
    // Without Unicode properties \d and \s are ASCII only, as ranges must be.
    static const QRegularExpression rangePattern(QStringLiteral("^(\\d+)\\s*-\\s*(\\d+)$"));
    qint64 count = 0;
    // Empty parts are kept so that "1,,3" is marked invalid instead of passing as "1,3"; the parts
    // around the gap are still read.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &rawPart : parts) {
        const QString part = rawPart.trimmed();
        if (part.isEmpty()) {
            result.valid = false;
            continue;
        }
        // Only digits on both sides of a hyphen make a range. "-5" and "1-3a" do not match and are
        // kept whole as single issue numbers.
        const QRegularExpressionMatch range = rangePattern.match(part);
        if (range.hasMatch()) {
            bool firstFits = false;
            bool lastFits = false;
            const qint64 first = range.captured(1).toLongLong(&firstFits, 10);
            const qint64 last = range.captured(2).toLongLong(&lastFits, 10);
            if (!firstFits || !lastFits) {
                result.tooLarge = true;
                return result;
            }
            if (last < first) {
                result.valid = false;
                continue;
            }
            result.ranges.append({ QString(), first, last });
            // Both bounds are non-negative, so the difference fits; the size
            // is compared against what is left so the sum never wraps.
            const quint64 size = static_cast<quint64>(last - first) + 1;
            // With 2990 issues counted, 10 are left: 5-14 still fits, while 5-15 makes the text
            // too large.
            if (size > static_cast<quint64>(trackedIssuesLimit - count)) {
                result.tooLarge = true;
                return result;
            }
            count += static_cast<qint64>(size);
        } else {
            result.ranges.append({ part, 0, -1 });
            // Repeats are counted here as well, so "1-3000, 1" is too large although it names only
            // 3000 different issues.
            ++count;
            if (count > trackedIssuesLimit) {
                result.tooLarge = true;
                return result;
            }
        }
    }
    return result;
}

TrackedIssues TrackedIssues::validate(const QString &text)
{
    const IssueRangeList parsed = parseIssueRanges(text);
    TrackedIssues result;
    result.tooLarge = parsed.tooLarge;
    result.valid = parsed.valid && !parsed.tooLarge;
    if (parsed.tooLarge)
        return result;

    QSet<QString> taken;
    const auto add = [&](const QString &number) {
        // Issues are compared by their normalized form but stored as typed, so the first spelling
        // of an issue is the one that stays.
        const QString normal = normalizedNumber(number);
        if (taken.contains(normal)) {
            ++result.repeated;
            return;
        }
        taken.insert(normal);
        result.numbers.append(number);
    };
    for (const IssueRange &range : parsed.ranges) {
        // An empty text marks a range, which is unambiguous because the parser never stores a
        // blank part.
        if (!range.text.isEmpty()) {
            add(range.text);
            continue;
        }
        for (qint64 number = range.first; number <= range.last; ++number) {
            add(QString::number(number));
            // The last number of a range may be the largest qint64.
            if (number == range.last)
                break;
        }
    }
    return result;
}

// Joins runs in the order given, without sorting: 1, 2, 3, 5 becomes a range and a single number,
// while 3, 2, 1 stays three parts. An entry that is no whole number stands alone and ends a run.
QString formatIssueRanges(const QList<QString> &numbers)
{
    QStringList parts;
    qsizetype i = 0;
    while (i < numbers.size()) {
        qsizetype end = i;
        if (const std::optional<qint64> start = decimalInteger(numbers.at(i))) {
            while (end + 1 < numbers.size()) {
                const QString &next = numbers.at(end + 1);
                const std::optional<qint64> value = decimalInteger(next);
                const qint64 distance = end + 1 - i;
                // A number with a leading zero does not continue a run, since its spelling would
                // be lost inside the range. The test against the largest qint64 comes before the
                // addition, which could otherwise overflow.
                const bool follows = value && !next.startsWith(QLatin1Char('0'))
                        && *start <= std::numeric_limits<qint64>::max() - distance && *value == *start + distance;
                if (!follows)
                    break;
                ++end;
            }
        }
        if (end == i)
            parts.append(numbers.at(i));
        else
            parts.append(QStringLiteral("%1\u2013%2").arg(numbers.at(i), numbers.at(end)));
        i = end + 1;
        // Only the first eight are shown: a ninth says there are more.
        if (parts.size() > 8)
            break;
    }
    if (parts.size() > 8)
        return QStringList(parts.mid(0, 8)).join(QStringLiteral(", ")) + QStringLiteral(", \u2026");
    return parts.join(QStringLiteral(", "));
}

// Collects the positive whole numbers, sorts them and walks the gaps between neighbours. Since
// previous starts at 0, issues missing before the first one count too: 2, 5, 6, 9 gives "1, 3-4,
// 7-8".
QString missingIssuesText(const QList<QString> &presentNumbers)
{
    QList<qint64> present;
    for (const QString &entry : presentNumbers) {
        const std::optional<qint64> value = decimalInteger(entry.trimmed());
        if (value && *value > 0)
            present.append(*value);
    }
    std::sort(present.begin(), present.end());

    QStringList parts;
    qint64 total = 0;
    qint64 previous = 0;
    for (const qint64 number : std::as_const(present)) {
        // A duplicate equals previous and so opens no gap.
        if (number > previous && number - previous > 1) {
            const qint64 missing = number - previous - 1;
            // Compared with what is left of the limit, so that a huge gap cannot overflow total.
            if (missing > trackedIssuesLimit - total)
                return QString();
            total += missing;
            if (missing == 1)
                parts.append(QString::number(previous + 1));
            else
                parts.append(QStringLiteral("%1-%2").arg(previous + 1).arg(number - 1));
        }
        previous = number;
    }
    return parts.join(QStringLiteral(", "));
}
