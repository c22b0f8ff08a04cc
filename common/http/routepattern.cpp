#include "http/routepattern.h"

#include "http/httprequest.h"

#include <QUrl>

RoutePattern::RoutePattern(const QString &pattern)
    : m_pattern(pattern)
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
    if (captures)
        *captures = match.capturedTexts();
    return true;
}

} // namespace

bool RoutePattern::exactMatch(const QString &path, QStringList *captures) const
{
    return matchInto(m_exact, path, captures);
}

bool RoutePattern::search(const QString &path, QStringList *captures) const
{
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
    return QUrl::fromPercentEncoding(request.getPath());
}
