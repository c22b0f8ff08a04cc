/*
 * Puts page names in natural order, then moves spread images in among the single pages.
 * sortPageNames() drives the rest: commonPageNamePrefix() finds the text before the page numbers,
 * isDoublePageName() uses it to split the list in two, and mergeSortedNames() joins both parts.
 * The prefix search compares neighbours only, so it relies on sorted names.
 */
#include "pageorder.h"

#include "util/naturalsort.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QString lastComponent(const QString &name)
{
    return name.split(QLatin1Char('/')).last();
}

qsizetype commonBeginning(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(i) == b.at(i))
        ++i;
    return i;
}

} // namespace

void sortPageNames(QStringList &names)
{
    std::sort(names.begin(), names.end(), naturalLessThan);

    const qsizetype n = names.size();
    if (n == 0 || n >= 1000)
        return;

    // Twice the digits of the name count: 200 names give 2 * int(3.30) = 6, three digits a page.
    // Below 10 names the limit is 2, which no spread can meet.
    const int maxDigits = 2 * int(std::log10(double(n)) + 1.0);
    const QString prefix = commonPageNamePrefix(names);

    QStringList singles;
    QStringList doubles;
    for (const QString &name : std::as_const(names)) {
        if (isDoublePageName(lastComponent(name), prefix, maxDigits))
            doubles.append(name);
        else
            singles.append(name);
    }
    if (!doubles.isEmpty())
        names = mergeSortedNames(singles, doubles);
}

QString commonPageNamePrefix(const QStringList &names)
{
    if (names.isEmpty())
        return QString();

    // f is the length of the beginning the current run shares, g the names in it. For p01, p02,
    // p10 the map gets p01 = 1, p0 = 2 and at last p = 3, so p is picked.
    QMap<QString, int> counts;
    QString previous = lastComponent(names.first());
    qsizetype f = previous.size();
    int g = 1;
    for (qsizetype i = 1; i < names.size(); ++i) {
        const QString current = lastComponent(names.at(i));
        const qsizetype c = commonBeginning(previous, current);
        if (c > 0 && c < f) {
            counts.insert(previous.left(f), g);
            f = c;
            ++g;
        } else if (c >= f && c > 0) {
            ++g;
        } else {
            counts.insert(previous.left(f), g);
            f = current.size();
            g = 1;
        }
        previous = current;
    }
    counts.insert(previous.left(f), g);

    QString picked;
    int pickedCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > pickedCount) {
            picked = it.key();
            pickedCount = it.value();
        }
    }

    // A prefix of digits would swallow part of the page number: after 0, the name 0102 would leave
    // only 102.
    static const QRegularExpression digitsOnly(QStringLiteral("\\A\\d+\\z"));
    if (digitsOnly.match(picked).hasMatch())
        return QString();
    if (double(names.size()) * 0.6 > double(pickedCount))
        return QString();
    return picked;
}

bool isDoublePageName(const QString &name, const QString &prefix, int maxDigits)
{
    if (!name.startsWith(prefix))
        return false;
    qsizetype end = prefix.size();
    while (end < name.size() && name.at(end).isDigit())
        ++end;
    const qsizetype d = end - prefix.size();
    // The even count makes 4 digits the real minimum, so p12 is not read as pages 1 and 2.
    if (d < 3 || d > maxDigits || d % 2 != 0)
        return false;
    const QString digits = name.mid(prefix.size(), d);
    // Digits outside ASCII do not read as numbers and count as 0.
    const int first = digits.left(d / 2).toInt();
    const int second = digits.right(d / 2).toInt();
    return first != 0 && second != 0 && second - first == 1;
}

QStringList mergeSortedNames(const QStringList &singles, const QStringList &doubles)
{
    QStringList merged;
    merged.reserve(singles.size() + doubles.size());
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < singles.size() && j < doubles.size()) {
        // Plain text order puts the spread in place: p1112 comes before p13 here, but after it in
        // natural order, as 1112 is greater than 13.
        if (QString::compare(singles.at(i), doubles.at(j), Qt::CaseInsensitive) < 0)
            merged.append(singles.at(i++));
        else
            merged.append(doubles.at(j++));
    }
    while (i < singles.size())
        merged.append(singles.at(i++));
    while (j < doubles.size())
        merged.append(doubles.at(j++));
    return merged;
}
