/*
 * Orders names so that numbers inside them compare by value, "page 2" before "page 10". On first
 * use a probe of the collator picks the method for the rest of the process: collatorCompare when
 * the collator handles numbers and ignores case, else builtInNaturalCompare, which cuts both names
 * into runs of digits and of other text and compares them in pairs. naturalCompare and the helpers
 * above it go through that choice, and NaturalSortKey follows it, so sorting by key and by name
 * agree.
 */
#include "naturalsort.h"

#include "log/logger.h"

#include <QCollator>
#include <QLocale>

namespace {

// Qt ignores the collator's numeric mode under the C locale, which is what
// tests, services and CI run with: fall back to English there so that
// numbers still order by value.
QLocale collationLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QCollator makeNaturalCollator(Qt::CaseSensitivity cs)
{
    QCollator collator(collationLocale());
    collator.setNumericMode(true);
    collator.setIgnorePunctuation(false);
    collator.setCaseSensitivity(cs);
    return collator;
}

// QCollator::compare is const and reentrant for ICU collators, so the two
// process-wide collators are shared by every thread once built.
const QCollator &caseInsensitiveCollator()
{
    static const QCollator collator = makeNaturalCollator(Qt::CaseInsensitive);
    return collator;
}

const QCollator &caseSensitiveCollator()
{
    static const QCollator collator = makeNaturalCollator(Qt::CaseSensitive);
    return collator;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Reads the code point at position i, with the number of code units it takes.
char32_t codePointAt(const QString &s, qsizetype i, qsizetype *units)
{
    const QChar c = s.at(i);
    // A lone surrogate counts as one code point of one unit, so a scan always moves forward and
    // never reads past the end.
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

bool isDigitAt(const QString &s, qsizetype i)
{
    qsizetype units = 0;
    return QChar::isDigit(codePointAt(s, i, &units));
}

// Returns the index just after the run that begins at start. The caller passes the kind it found
// at start, so the run holds at least one code point and the comparison loop moves on each time.
qsizetype scanRunEnd(const QString &s, qsizetype start, bool digits)
{
    qsizetype i = start;
    while (i < s.size()) {
        qsizetype units = 0;
        const char32_t cp = codePointAt(s, i, &units);
        if (QChar::isDigit(cp) != digits)
            break;
        i += units;
    }
    return i;
}

// Works with digit values instead of characters, so digits of different scripts compare by what
// they count.
QList<int> digitValues(QStringView run)
{
    QList<int> values;
    const QString text = run.toString();
    for (qsizetype i = 0; i < text.size();) {
        qsizetype units = 0;
        const char32_t cp = codePointAt(text, i, &units);
        values.append(QChar::digitValue(cp));
        i += units;
    }
    return values;
}

// Compares numbers of any length without converting them, so nothing can overflow. Leading zeros
// go first, then the longer number is larger, then the first differing digit decides: "12" beats
// "9" by length, and "007" equals "7".
int compareDigitRuns(QStringView a, QStringView b)
{
    QList<int> da = digitValues(a);
    QList<int> db = digitValues(b);
    const auto significant = [](const QList<int> &digits) {
        qsizetype first = 0;
        while (first < digits.size() && digits.at(first) == 0)
            ++first;
        return digits.mid(first);
    };
    da = significant(da);
    db = significant(db);
    if (da.size() != db.size())
        return da.size() < db.size() ? -1 : 1;
    for (qsizetype i = 0; i < da.size(); ++i) {
        if (da.at(i) != db.at(i))
            return da.at(i) < db.at(i) ? -1 : 1;
    }
    return 0;
}

using Comparator = int (*)(const QString &, const QString &, Qt::CaseSensitivity);

Comparator chosenComparator()
{
    // The static keeps the probe, and the warning it may log, to one run here.
    static const Comparator comparator = collatorSupportsNaturalSort() ? &collatorCompare : &builtInNaturalCompare;
    return comparator;
}

} // namespace

bool collatorSupportsNaturalSort()
{
    const QCollator &collator = caseInsensitiveCollator();
    const bool numbers = collator.compare(QStringLiteral("a2"), QStringLiteral("a10")) < 0;
    const bool caseless = collator.compare(QStringLiteral("a"), QStringLiteral("A")) == 0;
    if (numbers && caseless)
        return true;
    QLOG_WARN() << "QCollator does not support natural sorting in this Qt build, most likely because Qt was built "
                   "without ICU. Falling back to the built in comparison.";
    return false;
}

int collatorCompare(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? caseSensitiveCollator().compare(a, b) : caseInsensitiveCollator().compare(a, b);
}

int builtInNaturalCompare(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    qsizetype ia = 0;
    qsizetype ib = 0;
    for (;;) {
        if (ib >= b.size()) {
            if (ia < a.size())
                return 1;
            break;
        }
        if (ia >= a.size())
            break;
        const bool digitA = isDigitAt(a, ia);
        const bool digitB = isDigitAt(b, ib);
        // At the same place a number sorts before other text, so "1a" comes before "a1".
        if (digitA != digitB)
            return digitA ? -1 : 1;
        const qsizetype endA = scanRunEnd(a, ia, digitA);
        const qsizetype endB = scanRunEnd(b, ib, digitB);
        const QStringView runA = QStringView(a).mid(ia, endA - ia);
        const QStringView runB = QStringView(b).mid(ib, endB - ib);
        int result = 0;
        if (digitA) {
            result = compareDigitRuns(runA, runB);
        } else if (cs == Qt::CaseSensitive) {
            result = sign(caseSensitiveCollator().compare(runA, runB));
        } else {
            // Folding both runs removes the case differences before the case-sensitive collator
            // sees them.
            result = sign(
                    caseSensitiveCollator().compare(runA.toString().toCaseFolded(), runB.toString().toCaseFolded()));
        }
        if (result != 0)
            return result;
        ia = endA;
        ib = endB;
        if (ia >= a.size())
            break;
    }
    // Reached when a has ended: if b has text left, a is its beginning and sorts first.
    if (ib < b.size())
        return -1;
    // All runs were equal, so code units break the tie: "a01" comes before "a1", and "A" before
    // "a" even when cs ignores case. Only identical strings give 0 here, whereas collatorCompare
    // can give 0 for names that differ in case.
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

int naturalCompare(const QString &a, const QString &b)
{
    return chosenComparator()(a, b, Qt::CaseInsensitive);
}

bool naturalLessThan(const QString &a, const QString &b)
{
    return naturalCompare(a, b) < 0;
}

bool naturalFileInfoLessThan(const QFileInfo &a, const QFileInfo &b)
{
    return naturalLessThan(a.fileName(), b.fileName());
}

bool naturalVariantLessThan(const QVariant &a, const QString &aName, const QVariant &b, const QString &bName)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull && bNull)
        return naturalLessThan(aName, bName);
    // With just one null the answer is true only when b is the null one, so null values sort last.
    if (aNull != bNull)
        return bNull;
    return naturalLessThan(a.toString(), b.toString());
}

NaturalSortKey::NaturalSortKey(const QString &name)
{
    // The collator's key is computed once per name, which makes repeated comparisons in a sort
    // cheaper. Just one of the two members is filled, and compare uses the keys only when both
    // sides have one.
    if (chosenComparator() == &collatorCompare)
        m_key = caseInsensitiveCollator().sortKey(name);
    else
        m_name = name;
}

int NaturalSortKey::compare(const NaturalSortKey &other) const
{
    if (m_key && other.m_key)
        return m_key->compare(*other.m_key);
    return builtInNaturalCompare(m_name, other.m_name, Qt::CaseInsensitive);
}
