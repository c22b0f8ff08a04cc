/*
 * Turns series, number and date texts into the keys and years that books and library records are
 * compared by. The series keys loosen step by step: tier 1 evens out case and spacing, tier 2 also
 * drops a volume marker, tier 3 keeps little more than letters and digits, and tier 4 joins the
 * tier 3 form with a year or volume. CblMatcher uses these functions for its records and for the
 * books, so a change here shifts both sides together.
 */
#include "cbl/cblmatchkeys.h"

#include "db/issuenumber.h"

namespace {

// No Unicode properties: \d, \s and \b keep their ASCII meaning.
const QRegularExpression &volumePattern()
{
    // "Batman Vol. 2" loses "Vol. 2", while the leading \b keeps a word such as "Rev2" whole.
    static const QRegularExpression re(QStringLiteral("\\bv(ol(ume)?)?\\.?\\s?\\d+\\b\\s*"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Only a text with a v and a digit can hold a volume; most series have none,
// and the pattern costs more than the look.
bool mayHoldVolume(const QString &series)
{
    bool hasV = false;
    bool hasDigit = false;
    for (const QChar c : series) {
        const char16_t unit = c.unicode();
        hasV = hasV || unit == u'v' || unit == u'V';
        hasDigit = hasDigit || (unit >= u'0' && unit <= u'9');
    }
    return hasV && hasDigit;
}

bool isCombiningMark(QChar::Category category)
{
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
}

// Expects case-folded text, as the comparison is exact. An empty word adds nothing, so runs of
// punctuation do no harm.
void endWord(QString &word, QString &result)
{
    if (word != u"the" && word != u"and")
        result.append(word);
    word.clear();
}

// Gives 0 for text that is no number, for zero or less and for overflow; callers read 0 as no
// year.
int positiveInt(QStringView text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok && value > 0 ? value : 0;
}

} // namespace

QString numberKey(const QString &number)
{
    return normalizedNumber(number);
}

QString seriesWithoutVolume(const QString &series)
{
    if (!mayHoldVolume(series))
        return series.simplified().toCaseFolded();
    QString text = series;
    // Removal can leave stray spaces, so simplified() comes after it: "Batman Vol. 2 Annual"
    // becomes "batman annual".
    text.remove(volumePattern());
    return text.simplified().toCaseFolded();
}

// Splits the text at anything that is not a letter, number or mark and joins the words again: "The
// Amazing Spider-Man" becomes "amazingspiderman". The KD form separates accents from their
// letters, so that they can be dropped below.
QString seriesLetters(const QString &series)
{
    const QString text = seriesWithoutVolume(series).normalized(QString::NormalizationForm_KD);
    QString result;
    QString word;
    result.reserve(text.size());
    bool lastBaseLatin = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text.at(i).unicode();
        qsizetype units = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const QStringView unitsView = QStringView(text).mid(i, units);
        // The loop's own ++i covers one unit; this skips the second half of a surrogate pair.
        i += units - 1;
        if (isCombiningMark(QChar::category(codePoint))) {
            // Marks on Latin letters are dropped, so "é" equals "e". In other scripts a mark can
            // make a different letter, as in Japanese か and が, so it stays.
            if (!lastBaseLatin)
                word.append(unitsView);
            continue;
        }
        lastBaseLatin = QChar::script(codePoint) == QChar::Script_Latin;
        if (QChar::isLetterOrNumber(codePoint))
            word.append(unitsView);
        else
            endWord(word, result);
    }
    // The last word has no separator after it to end it.
    endWord(word, result);
    return result;
}

const QRegularExpression &seriesYearPattern()
{
    // "Batman (2016)" gives "Batman" and "2016". The \S demands some text before the year, so
    // "(2016)" alone does not match.
    static const QRegularExpression re(QStringLiteral("^(.*\\S)\\s*\\((\\d{4})\\)\\s*$"));
    return re;
}

QStringList seriesKeys(int tier, const QString &series, const QString &volume)
{
    switch (tier) {
    case 1:
        return { series.simplified().toCaseFolded() };
    case 2:
        return { seriesWithoutVolume(series) };
    case 3:
        return { seriesLetters(series) };
    // Yields none, one or two keys. The series "Batman" with volume "2016" gives the same key as
    // "Batman (2016)" does through its year, which is how the two spellings meet.
    case 4: {
        QStringList keys;
        if (series.contains(u'(')) {
            const QRegularExpressionMatch match = seriesYearPattern().match(series);
            if (match.hasMatch())
                keys.append(seriesLetters(match.captured(1)) + cblKeySeparator + match.captured(2));
        }
        const QString trimmedVolume = volume.trimmed();
        // CblMatcher's index puts this key together itself from the tier 3 key, the separator and
        // the folded volume, so both places must keep the same form.
        if (!trimmedVolume.isEmpty())
            keys.append(seriesLetters(series) + cblKeySeparator + trimmedVolume.toCaseFolded());
        return keys;
    }
    default:
        return {};
    }
}

int yearOfLibraryDate(const QString &date)
{
    // Without a slash this is -1 and the whole text is read, so "2017" and "1/5/2017" both give
    // 2017.
    const qsizetype slash = date.lastIndexOf(u'/');
    return positiveInt(QStringView(date).mid(slash + 1));
}

int bookYear(const CblBook &book)
{
    // A usable year field wins over the cover date, of which the part before the first dash
    // counts: "2017-05-01" gives 2017.
    const int year = positiveInt(book.year);
    if (year > 0)
        return year;
    const qsizetype dash = book.coverDate.indexOf(u'-');
    return positiveInt(dash < 0 ? QStringView(book.coverDate) : QStringView(book.coverDate).left(dash));
}

bool isComicVineDatabase(const CblDatabaseId &databaseId)
{
    return databaseId.name.compare(QLatin1String("cv"), Qt::CaseInsensitive) == 0
            || databaseId.name.compare(QLatin1String("comicvine"), Qt::CaseInsensitive) == 0;
}

QString firstComicVineIssue(const CblBook &book)
{
    for (const CblDatabaseId &databaseId : book.databaseIds) {
        if (isComicVineDatabase(databaseId) && !databaseId.issue.isEmpty())
            return databaseId.issue;
    }
    return QString();
}

// The matcher runs this after its tie-breaks and for comics alone, as placeholders have no
// hasFile.
void preferFiles(QList<CblLibraryComic> &candidates)
{
    narrowCandidates(candidates, [](const CblLibraryComic &comic) { return comic.hasFile; });
}
