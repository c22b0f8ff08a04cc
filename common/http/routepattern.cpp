/*
 * Matches request paths against regular expressions and finds the route a path belongs to. Each
 * pattern is compiled twice, anchored for exactMatch() and free for search(), and its leading
 * plain text is kept to turn most paths away before the expression runs. RouteTable tries its
 * routes in the order they were added, and the first exact match wins.
 */
#include "http/routepattern.h"

#include "http/httprequest.h"

#include <QUrl>

namespace {

bool isQuantifier(QChar c)
{
    return c == QLatin1Char('?') || c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('{');
}

// Whether a '|' outside every group and class lets the pattern begin in
// more than one way.
bool hasTopLevelAlternative(const QString &pattern)
{
    int depth = 0;
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\')) {
            // An escaped character is skipped, so "\|" or "\(" counts as plain text.
            ++i;
        } else if (inClass) {
            inClass = c != QLatin1Char(']');
        } else if (c == QLatin1Char('[')) {
            inClass = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char('|') && depth == 0) {
            return true;
        }
    }
    return false;
}

// The plain characters the pattern starts with, less one that a quantifier
// may leave out or repeat.
QString literalPrefix(const QString &pattern)
{
    // Otherwise "/a|/b" would give the prefix "/a", and exactMatch() would turn "/b" away.
    if (hasTopLevelAlternative(pattern))
        return {};
    static const QString special = QStringLiteral("\\.[](){}*+?|^$");
    qsizetype end = 0;
    while (end < pattern.size() && !special.contains(pattern.at(end)))
        ++end;
    // For "/comics?" the scan stops at the '?' with end 7; the 's' may be absent, so the prefix is
    // "/comic".
    if (end < pattern.size() && end > 0 && isQuantifier(pattern.at(end)))
        --end;
    return pattern.left(end);
}

} // namespace

RoutePattern::RoutePattern(const QString &pattern)
    : m_pattern(pattern)
    , m_literalPrefix(literalPrefix(pattern))
    , m_exact(QRegularExpression::anchoredPattern(pattern), QRegularExpression::DotMatchesEverythingOption)
    , m_search(pattern, QRegularExpression::DotMatchesEverythingOption)
{
}

namespace {

bool matchInto(const QRegularExpression &expression, const QString &path, QStringList *captures)
{
    const QRegularExpressionMatch match = expression.match(path);
    if (!match.hasMatch())
        return false;
    // Entry 0 is the whole matched text, the groups follow from 1. Without a match the caller's
    // list is left as it was.
    if (captures)
        *captures = match.capturedTexts();
    return true;
}

} // namespace

bool RoutePattern::exactMatch(const QString &path, QStringList *captures) const
{
    if (!path.startsWith(m_literalPrefix))
        return false;
    return matchInto(m_exact, path, captures);
}

bool RoutePattern::search(const QString &path, QStringList *captures) const
{
    // No prefix test here, as the match may begin anywhere in the path.
    return matchInto(m_search, path, captures);
}

void RouteTable::add(int routeId, const QString &pattern, const QByteArray &method)
{
    m_routes.append(Route { routeId, RoutePattern(pattern), method });
}

RouteTable::Match RouteTable::match(const QString &path) const
{
    for (const Route &route : m_routes) {
        QStringList captures;
        if (route.pattern.exactMatch(path, &captures))
            return Match { route.id, route.method, captures };
    }
    return {};
}

QString routingPath(const HttpRequest &request)
{
    // Patterns see the decoded path: "/a%20b" is matched as "/a b", and "%2F" as a slash.
    return QUrl::fromPercentEncoding(request.getPath());
}
