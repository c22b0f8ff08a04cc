/*
 * Fills page texts by searching for markers and replacing them in place, the object being its own
 * string. Since rows only get their numbered names from expandLoop(), a caller expands a loop
 * before it resolves the conditions and substitutes the values of its rows. Each method rescans
 * the text from the start and returns how many markers or blocks it handled; zero is logged when
 * warnings are on. Text inserted by one call is visible to the next, so the order of calls
 * matters.
 */
#include "web/template.h"

#include <QtDebug>

namespace {

// The "%s" of qWarning needs a char pointer. The temporary byte array lives until the end of the
// calling statement, which covers the use of constData().
QByteArray local8(const QString &text)
{
    return text.toLocal8Bit();
}

} // namespace

Template::Template(const QString &text, const QString &templateName)
    : QString(text)
    , m_templateName(templateName)
{
}

int Template::substitute(const QString &name, const QString &value)
{
    const QString marker = QLatin1Char('{') + name + QLatin1Char('}');
    int count = 0;
    qsizetype position = indexOf(marker);
    while (position >= 0) {
        replace(position, marker.size(), value);
        ++count;
        // The search goes on behind the inserted value. With "{a}" replaced by "x{a}" at position
        // 0 it resumes at 4; resuming at 0 would find the marker again and not end.
        position = indexOf(marker, position + value.size());
    }
    if (count == 0 && m_warningsEnabled)
        qWarning("Template: missing variable %s in %s", local8(marker).constData(), local8(m_templateName).constData());
    return count;
}

int Template::resolveCondition(const QString &name, bool value)
{
    const QString ifMarker = QStringLiteral("{if ") + name + QLatin1Char('}');
    const QString ifNotMarker = QStringLiteral("{ifnot ") + name + QLatin1Char('}');
    const QString elseMarker = QStringLiteral("{else ") + name + QLatin1Char('}');
    const QString endMarker = QStringLiteral("{end ") + name + QLatin1Char('}');

    // Both passes share the else and end markers, so the same name closes an if block and an ifnot
    // block alike.
    int count = resolveConditionPass(ifMarker, elseMarker, endMarker, false, value);
    count += resolveConditionPass(ifNotMarker, elseMarker, endMarker, true, value);
    if (count == 0 && m_warningsEnabled)
        qWarning("Template: missing condition %s or %s in %s", local8(ifMarker).constData(),
                 local8(ifNotMarker).constData(), local8(m_templateName).constData());
    return count;
}

int Template::resolveConditionPass(const QString &start, const QString &elseMarker, const QString &end, bool inverted,
                                   bool value)
{
    int count = 0;
    qsizetype position = indexOf(start);
    while (position >= 0) {
        const qsizetype bodyStart = position + start.size();
        const qsizetype endPosition = indexOf(end, bodyStart);
        if (endPosition < 0) {
            qWarning("Template: missing condition end %s in %s", local8(end).constData(),
                     local8(m_templateName).constData());
            // Moving past the start marker is what ends the loop here; the text is unchanged, and
            // the same position would be found again.
            position = indexOf(start, bodyStart);
            continue;
        }
        const qsizetype elsePosition = indexOf(elseMarker, bodyStart);
        // An else marker behind the end marker belongs to a later block of the same name and must
        // not be used for this one.
        const bool hasElse = elsePosition >= 0 && elsePosition < endPosition;

        // The part between the start and the else (or the end) marker stands
        // when the condition holds; an ifnot block holds when the value is false.
        const bool firstPart = inverted ? !value : value;
        // Stays empty when the condition fails and there is no else part, which removes the block
        // entirely.
        QString replacement;
        if (hasElse) {
            replacement = firstPart
                    ? mid(bodyStart, elsePosition - bodyStart)
                    : mid(elsePosition + elseMarker.size(), endPosition - elsePosition - elseMarker.size());
        } else if (firstPart) {
            replacement = mid(bodyStart, endPosition - bodyStart);
        }
        // The markers go along with the part not kept. In "{if a}X{else a}Y{end a}" with a false
        // value, the body starts at 6, the else is at 7 and the end at 16, so mid(15, 1) gives "Y"
        // and it replaces all 23 characters.
        replace(position, endPosition + end.size() - position, replacement);
        ++count;
        position = indexOf(start, position);
    }
    return count;
}

int Template::expandLoop(const QString &name, int repetitions)
{
    const QString start = QStringLiteral("{loop ") + name + QLatin1Char('}');
    const QString elseMarker = QStringLiteral("{else ") + name + QLatin1Char('}');
    const QString end = QStringLiteral("{end ") + name + QLatin1Char('}');
    // The dot at the end limits the renumbering to fields of this loop: for the name "row",
    // "{row.title}" matches but "{rows.title}" does not.
    static const QStringList prefixes
            = { QStringLiteral("{%1."),      QStringLiteral("{if %1."),  QStringLiteral("{ifnot %1."),
                QStringLiteral("{else %1."), QStringLiteral("{end %1."), QStringLiteral("{loop %1.") };

    int count = 0;
    qsizetype position = indexOf(start);
    while (position >= 0) {
        const qsizetype bodyStart = position + start.size();
        const qsizetype endPosition = indexOf(end, bodyStart);
        if (endPosition < 0) {
            qWarning("Template: missing loop end %s in %s", local8(end).constData(),
                     local8(m_templateName).constData());
            position = indexOf(start, bodyStart);
            continue;
        }
        ++count;
        const qsizetype elsePosition = indexOf(elseMarker, bodyStart);
        const bool hasElse = elsePosition >= 0 && elsePosition < endPosition;
        const QString body = mid(bodyStart, (hasElse ? elsePosition : endPosition) - bodyStart);

        QString replacement;
        if (repetitions < 1) {
            if (hasElse)
                replacement = mid(elsePosition + elseMarker.size(), endPosition - elsePosition - elseMarker.size());
        } else {
            for (int i = 0; i < repetitions; ++i) {
                QString copy = body;
                const QString numbered = name + QString::number(i);
                // For "row" with two repetitions, "{row.title}" becomes "{row0.title}" and
                // "{row1.title}". A nested "{loop row.tag}" becomes "{loop row0.tag}" along with
                // its fields and end marker, so it can be expanded afterwards under the name
                // "row0.tag".
                for (const QString &prefix : prefixes)
                    copy.replace(prefix.arg(name), prefix.arg(numbered));
                replacement += copy;
            }
        }
        replace(position, endPosition + end.size() - position, replacement);
        // Resumes at the start of the inserted text, not behind it, so block starts inside the
        // copies are examined too.
        position = indexOf(start, position);
    }
    if (count == 0 && m_warningsEnabled)
        qWarning("Template: missing loop %s in %s", local8(start).constData(), local8(m_templateName).constData());
    return count;
}

// Works through the source once, character by character, so the "&" of a reference just written is
// not escaped again: "<b>" becomes "&lt;b&gt;".
QString htmlEscapedValue(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        case '\'':
            escaped += QLatin1String("&#39;");
            break;
        case '{':
            escaped += QLatin1String("&#123;");
            break;
        case '}':
            escaped += QLatin1String("&#125;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
