#include "cbl/cbltext.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Compiled once per process (thread-safe statics) and only read afterwards.
// No Unicode properties: \s and the digit classes stay ASCII.
const QRegularExpression &entityPattern()
{
    static const QRegularExpression re(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);"));
    return re;
}

// The value of an entity match; 0 for one that must stay in the text.
char32_t entityValue(QStringView body)
{
    if (body == u"amp")
        return U'&';
    if (body == u"lt")
        return U'<';
    if (body == u"gt")
        return U'>';
    if (body == u"quot")
        return U'"';
    if (body == u"apos")
        return U'\'';
    const bool hex = body.size() > 1 && (body.at(1) == u'x' || body.at(1) == u'X');
    bool ok = false;
    const uint value = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || value == 0 || value > 0x10FFFF)
        return 0;
    // A surrogate code point is no character: replaced it would leave a lone
    // surrogate in the text.
    if (value >= 0xD800 && value <= 0xDFFF)
        return 0;
    return char32_t(value);
}

} // namespace

QString decodeHtmlEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype done = 0;
    QRegularExpressionMatchIterator matches = entityPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const char32_t value = entityValue(match.capturedView(1));
        if (value == 0)
            continue;
        result.append(QStringView(text).mid(done, match.capturedStart() - done));
        const char32_t units[] = { value };
        result.append(QString::fromUcs4(units, 1));
        done = match.capturedEnd();
    }
    result.append(QStringView(text).mid(done));
    return result;
}

std::optional<int> parseCblInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

namespace {

bool isWholeNumber(double value)
{
    return std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.2e18; // within a 64-bit integer
}

} // namespace

QString cblJsonStringText(QString text)
{
    // Trimmed in place: the text is the caller's copy.
    return decodeHtmlEntities(std::move(text).trimmed());
}

QString cblJsonNumberText(double number)
{
    if (isWholeNumber(number))
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 6);
}

QString cblJsonText(const QJsonValue &value)
{
    if (value.isString())
        return cblJsonStringText(value.toString());
    if (value.isDouble())
        return cblJsonNumberText(value.toDouble());
    return QString();
}

std::optional<int> cblJsonInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!isWholeNumber(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(number);
    }
    if (value.isString())
        return parseCblInt(value.toString());
    return std::nullopt;
}

QStringList cblJsonStringList(const QJsonValue &value)
{
    QStringList texts;
    for (const QJsonValue &element : value.toArray()) {
        QString text = cblJsonText(element);
        if (!text.isEmpty())
            texts.append(std::move(text));
    }
    return texts;
}
