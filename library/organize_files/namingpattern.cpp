/*
 * Turns a naming pattern and a comic's metadata into a relative path, and checks patterns before
 * use. renderPath drives the work: renderText splits the pattern at "<" and ">", renderSegment
 * replaces the fields in each stretch, and renderField supplies the value with its fallback or
 * padding. The resulting text is then cut at "/" and each piece goes through sanitizePathPart.
 * Because the pattern is parsed rather than the rendered text, a "{" or "<" inside a metadata
 * value has no special meaning.
 */
#include "organize_files/namingpattern.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

namespace OrganizeFiles {

namespace {

const QSet<QString> &reservedDeviceNames()
{
    // Function-local statics are built once, thread-safely; read-only after.
    static const QSet<QString> names = [] {
        QSet<QString> set { QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                            QStringLiteral("NUL") };
        for (int i = 1; i <= 9; ++i) {
            set.insert(QStringLiteral("COM%1").arg(i));
            set.insert(QStringLiteral("LPT%1").arg(i));
        }
        return set;
    }();
    return names;
}

// The characters Windows refuses in file names, plus the control characters below 32.
// sanitizePathPart handles ":" before it asks here, so there the colon gets its own replacement.
bool isForbiddenCharacter(char16_t c)
{
    switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'/':
    case u'\\':
    case u'|':
    case u'?':
    case u'*':
        return true;
    default:
        return c < 32;
    }
}

// Matches one field without nested braces. Capture 0 is the field with its braces, capture 1 the
// text between them.
const QRegularExpression &fieldExpression()
{
    static const QRegularExpression expression(QStringLiteral("\\{([^{}]*)\\}"));
    return expression;
}

// The fields that may carry a padding spec. Year, month and volume are not among them, so
// "{year:0000}" is reported by patternErrors.
bool isNumberField(const QString &name)
{
    return name == QLatin1String("number") || name == QLatin1String("count") || name == QLatin1String("arcNumber");
}

// The comparison is case-sensitive. A new field has to be added here, in fieldValue and in
// fieldNames; without the fieldValue branch it would pass the check and render as nothing.
bool isFieldName(const QString &name)
{
    static const char *const names[] = { "publisher", "imprint", "series",   "volume",    "number", "count",   "title",
                                         "year",      "month",   "storyArc", "arcNumber", "writer", "filename" };
    for (const char *candidate : names) {
        if (name == QLatin1String(candidate))
            return true;
    }
    return false;
}

QString fieldValue(const QString &name, const ComicEntry &entry)
{
    if (name == QLatin1String("series"))
        return entry.series;
    if (name == QLatin1String("number"))
        return entry.number;
    if (name == QLatin1String("title"))
        return entry.title;
    if (name == QLatin1String("publisher"))
        return entry.publisher;
    if (name == QLatin1String("imprint"))
        return entry.imprint;
    if (name == QLatin1String("volume"))
        return entry.volume;
    if (name == QLatin1String("count"))
        return entry.count;
    if (name == QLatin1String("year"))
        return entry.year;
    if (name == QLatin1String("month"))
        return entry.month;
    if (name == QLatin1String("storyArc"))
        return entry.storyArc;
    if (name == QLatin1String("arcNumber"))
        return entry.arcNumber;
    if (name == QLatin1String("writer"))
        return entry.writer;
    if (name == QLatin1String("filename"))
        return entry.baseName;
    return {};
}

// The width a spec of zeros asks for; 0 for any other spec.
int paddingWidth(const QString &spec)
{
    if (spec.isEmpty())
        return 0;
    for (const QChar c : spec) {
        if (c != QLatin1Char('0'))
            return 0;
    }
    return int(spec.size());
}

void splitField(const QString &inner, QString *name, QString *spec)
{
    // Only the first colon splits: "number:000" gives "number" and "000". A bare "number:" leaves
    // an empty spec, the same as no colon at all.
    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
    *name = colon < 0 ? inner : inner.left(colon);
    *spec = colon < 0 ? QString() : inner.mid(colon + 1);
}

// Only the slashes a pattern writes make folders: a series "AC/DC" or a
// number "1/2" is one name, so its separators are forbidden characters like
// the others and never reach the split of the rendered text.
QString withoutSeparators(QString value)
{
    value.replace(QLatin1Char('/'), QLatin1Char('_'));
    value.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return value;
}

// Fallback texts apply outside optional parts only, and just to series, publisher and title; the
// other fields stay empty. Inside an optional part an empty value must stay empty, or the part
// could not vanish. missing may be null.
QString renderField(const QString &name, const QString &spec, const ComicEntry &entry, bool optional,
                    QStringList *missing)
{
    QString value = withoutSeparators(fieldValue(name, entry).trimmed());
    if (value.isEmpty() && !optional) {
        if (name == QLatin1String("series")) {
            value = QCoreApplication::translate("OrganizeFiles", "Unknown Series");
            if (missing)
                missing->append(QCoreApplication::translate("OrganizeFiles", "series"));
        } else if (name == QLatin1String("publisher")) {
            value = QCoreApplication::translate("OrganizeFiles", "Unknown Publisher");
            if (missing)
                missing->append(QCoreApplication::translate("OrganizeFiles", "publisher"));
        } else if (name == QLatin1String("title")) {
            value = withoutSeparators(entry.series.trimmed());
            if (value.isEmpty())
                value = QCoreApplication::translate("OrganizeFiles", "Unknown Series");
            if (missing)
                missing->append(QCoreApplication::translate("OrganizeFiles", "title"));
        }
    }
    if (value.isEmpty() || !isNumberField(name))
        return value;
    const int width = paddingWidth(spec);
    if (width == 0)
        return value;
    // Only the leading digits count towards the width, so with "000" the value "7" becomes "007"
    // and "1.5" becomes "001.5". A value that starts with no digit, such as "-1", is left alone,
    // and so is one already wide enough.
    int digits = 0;
    while (digits < value.size() && value.at(digits).isDigit())
        ++digits;
    if (digits == 0 || digits >= width)
        return value;
    return QString(width - digits, QLatin1Char('0')) + value;
}

// A piece of pattern text without optional parts. hasField and allEmpty tell
// an optional part whether it is to vanish.
QString renderSegment(QStringView text, const ComicEntry &entry, bool optional, QStringList *missing, bool *hasField,
                      bool *allEmpty)
{
    QString out;
    out.reserve(text.size() + 32);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('{')) {
            out.append(c);
            ++i;
            continue;
        }
        // An opening brace that is never closed is kept as plain text together with all that
        // follows it.
        const qsizetype close = text.indexOf(QLatin1Char('}'), i + 1);
        if (close < 0) {
            out.append(text.mid(i));
            break;
        }
        QString name;
        QString spec;
        splitField(text.mid(i + 1, close - i - 1).toString(), &name, &spec);
        const QString value = renderField(name, spec, entry, optional, missing);
        *hasField = true;
        // One non-empty field is enough to keep the whole part. Literal text does not touch the
        // flag.
        if (!value.isEmpty())
            *allEmpty = false;
        out.append(value);
        i = close + 1;
    }
    return out;
}

// Alternates between plain stretches and optional parts. For "{series}< #{number:000}>" with
// series "Saga" and number "7" the result is "Saga #007"; without a number the part goes, blank
// and "#" included, leaving "Saga". Optional parts do not nest: the first ">" closes.
QString renderText(const QString &pattern, const ComicEntry &entry, QStringList *missing)
{
    QString out;
    qsizetype pos = 0;
    const QStringView view(pattern);
    while (pos < view.size()) {
        bool hasField = false;
        bool allEmpty = true;
        const qsizetype open = view.indexOf(QLatin1Char('<'), pos);
        if (open < 0) {
            out += renderSegment(view.mid(pos), entry, false, missing, &hasField, &allEmpty);
            break;
        }
        out += renderSegment(view.mid(pos, open - pos), entry, false, missing, &hasField, &allEmpty);
        const qsizetype close = view.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) {
            // An unmatched "<" is dropped; the rest is ordinary text.
            out += renderSegment(view.mid(open + 1), entry, false, missing, &hasField, &allEmpty);
            break;
        }
        // The plain stretch before has used the same flags, so they must be reset or its fields
        // would decide the fate of this part.
        hasField = false;
        allEmpty = true;
        const QString optionalText
                = renderSegment(view.mid(open + 1, close - open - 1), entry, true, nullptr, &hasField, &allEmpty);
        // A part without any field is kept, so "<abc>" renders as "abc".
        if (!(hasField && allEmpty))
            out += optionalText;
        pos = close + 1;
    }
    return out;
}

} // namespace

QStringList fieldNames()
{
    return { QStringLiteral("publisher"), QStringLiteral("imprint"),   QStringLiteral("series"),
             QStringLiteral("volume"),    QStringLiteral("number"),    QStringLiteral("count"),
             QStringLiteral("title"),     QStringLiteral("year"),      QStringLiteral("month"),
             QStringLiteral("storyArc"),  QStringLiteral("arcNumber"), QStringLiteral("writer"),
             QStringLiteral("filename") };
}

QString renderPath(const QString &pattern, const ComicEntry &entry, QStringList *missing)
{
    QString text = renderText(pattern, entry, missing);
    // Backslashes left at this point come from the pattern or a translated fallback, since
    // withoutSeparators has replaced those in field values; they divide folders just as "/" does.
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString path;
    path.reserve(text.size() + entry.suffix.size() + 16);
    bool lastEmpty = true;
    for (const QStringView piece : QStringView(text).tokenize(QLatin1Char('/'))) {
        const QString safe = sanitizePathPart(piece);
        lastEmpty = safe.isEmpty();
        // Empty pieces add no folder level. A piece of ".." also ends here, because sanitizing
        // strips its dots.
        if (lastEmpty)
            continue;
        if (!path.isEmpty())
            path += QLatin1Char('/');
        path += safe;
    }
    // An empty last piece means the pattern gave folders but no file name. With
    // "{series}/<{title}>", series "Saga", no title and base name "scan01", the text is "Saga/"
    // and the path becomes "Saga/scan01" plus the suffix. Without this the folder's name would
    // become the file's.
    if (path.isEmpty() || lastEmpty) {
        QString name = sanitizePathPart(entry.baseName);
        if (name.isEmpty())
            name = sanitizePathPart(entry.title);
        if (name.isEmpty())
            name = QCoreApplication::translate("OrganizeFiles", "Unknown Comic");
        if (!path.isEmpty())
            path += QLatin1Char('/');
        path += name;
    }
    return path + entry.suffix;
}

QString sanitizePathPart(const QString &text)
{
    // The explicit view selects the other overload; passing the string itself would call this
    // function again without end.
    return sanitizePathPart(QStringView(text));
}

QString sanitizePathPart(QStringView text)
{
    // Steps 1 to 3 in one pass: ":" becomes " - ", forbidden and control
    // characters "_", runs of white space one blank, none at the ends.
    QString out;
    out.reserve(text.size() + 8);
    bool pendingSpace = false;
    // A blank is only remembered and gets written before the next visible character, which
    // collapses runs and drops blanks at both ends. "Batman: Year One" thus becomes "Batman - Year
    // One", although the colon's own blank meets the one already there.
    auto put = [&out, &pendingSpace](QChar c) {
        if (c.isSpace()) {
            pendingSpace = !out.isEmpty();
            return;
        }
        if (pendingSpace)
            out += QLatin1Char(' ');
        pendingSpace = false;
        out += c;
    };
    for (const QChar c : text) {
        if (c == QLatin1Char(':')) {
            put(QLatin1Char(' '));
            put(QLatin1Char('-'));
            put(QLatin1Char(' '));
        } else if (isForbiddenCharacter(c.unicode())) {
            put(QLatin1Char('_'));
        } else {
            put(c);
        }
    }
    auto is = [](QChar c, char a, char b) { return c == QLatin1Char(a) || c == QLatin1Char(b); };
    while (!out.isEmpty() && is(out.back(), '.', ' '))
        out.chop(1);
    qsizetype start = 0;
    // Removes separators left over when the fields before them were empty: "{number:000}< -
    // {title}>" without a number and with title "Origins" gives " - Origins", and this leaves
    // "Origins".
    while (start < out.size() && (is(out.at(start), '-', '_') || is(out.at(start), '.', ' ')))
        ++start;
    if (start > 0)
        out.remove(0, start);
    // Taking off a final dash can expose a blank, as in "Saga -", which is why the trimming below
    // follows.
    while (!out.isEmpty() && is(out.back(), '-', '_'))
        out.chop(1);
    // Step 7: what the steps before left at the ends.
    qsizetype begin = 0;
    while (begin < out.size() && out.at(begin).isSpace())
        ++begin;
    qsizetype end = out.size();
    while (end > begin && out.at(end - 1).isSpace())
        --end;
    if (begin > 0 || end < out.size())
        out = out.mid(begin, end - begin);
    if (!out.isEmpty() && isReservedDeviceName(out))
        out += QLatin1Char('_');
    return out;
}

bool isReservedDeviceName(const QString &name)
{
    // Only the part before the first dot counts, so "aux.backup" is reserved. The length test
    // spares the set lookup for other names; every entry has three or four characters.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    if (stem.size() < 3 || stem.size() > 4)
        return false;
    return reservedDeviceNames().contains(stem.toUpper());
}

QStringList patternErrors(const QString &pattern)
{
    QStringList errors;
    QRegularExpressionMatchIterator it = fieldExpression().globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        QString name;
        QString spec;
        splitField(match.captured(1), &name, &spec);
        // An empty spec is fine for any field. "{title:000}" fails because title is no number
        // field, "{number:0a}" because its spec is not all zeros.
        const bool badSpec = !spec.isEmpty() && !(isNumberField(name) && paddingWidth(spec) > 0);
        if (!isFieldName(name) || badSpec)
            errors.append(match.captured(0));
    }
    // The expression skips a stray brace, as in "{{number}", so the totals are compared as well.
    // One entry stands for the imbalance, however large.
    if (pattern.count(QLatin1Char('{')) != pattern.count(QLatin1Char('}')))
        errors.append(QStringLiteral("{"));
    if (pattern.count(QLatin1Char('<')) != pattern.count(QLatin1Char('>')))
        errors.append(QStringLiteral("<"));
    return errors;
}

// Only the display names are translated; the patterns keep the fixed field names the parser knows.
// The first pattern of each list is repeated in defaultPattern, so both have to change together.
// In the imprint preset the slash sits inside the optional part and goes with it.
QList<QPair<QString, QString>> builtInPresets(bool pathPresets)
{
    if (pathPresets) {
        return {
            { QCoreApplication::translate("OrganizeFiles", "Publisher / Series / Series #Number - Title"),
              QStringLiteral("{publisher}/{series}/{series}< #{number:000}>< - {title}>") },
            { QCoreApplication::translate("OrganizeFiles", "Publisher / Imprint / Series / Series #Number - Title"),
              QStringLiteral("{publisher}/<{imprint}/>{series}/{series}< #{number:000}>< - {title}>") },
            { QCoreApplication::translate("OrganizeFiles", "Series / Series #Number"),
              QStringLiteral("{series}/{series}< #{number:000}>") },
            { QCoreApplication::translate("OrganizeFiles", "Publisher / Series / Series #Number (Year)"),
              QStringLiteral("{publisher}/{series}/{series}< #{number:000}>< ({year})>") },
            { QCoreApplication::translate("OrganizeFiles", "Series / original file name"),
              QStringLiteral("{series}/{filename}") },
        };
    }
    return {
        { QCoreApplication::translate("OrganizeFiles", "Series #Number - Title"),
          QStringLiteral("{series}< #{number:000}>< - {title}>") },
        { QCoreApplication::translate("OrganizeFiles", "Series #Number"), QStringLiteral("{series}< #{number:000}>") },
        { QCoreApplication::translate("OrganizeFiles", "Series #Number (of Count)"),
          QStringLiteral("{series}< #{number:000}>< (of {count})>") },
        { QCoreApplication::translate("OrganizeFiles", "Number - Title"), QStringLiteral("{number:000}< - {title}>") },
        { QCoreApplication::translate("OrganizeFiles", "Series #Number (Year)"),
          QStringLiteral("{series}< #{number:000}>< ({year})>") },
    };
}

QString defaultPattern(bool pathPattern)
{
    return pathPattern ? QStringLiteral("{publisher}/{series}/{series}< #{number:000}>< - {title}>")
                       : QStringLiteral("{series}< #{number:000}>< - {title}>");
}

} // namespace OrganizeFiles
