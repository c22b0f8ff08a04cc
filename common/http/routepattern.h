#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class HttpRequest;

// A route of the request tables: a case-sensitive regular expression, matched
// against the whole path or searched for in it. "." matches every character,
// as the routes have always been read. Matching is reentrant but not
// thread-safe on one object: make the patterns per request (or per thread).
class RoutePattern
{
public:
    explicit RoutePattern(const QString &pattern);

    const QString &pattern() const { return m_pattern; }
    bool isValid() const { return m_exact.isValid(); }

    // The whole path matches; captures receives the whole match followed by
    // the groups (left alone when there is no match).
    bool exactMatch(const QString &path, QStringList *captures = nullptr) const;
    // The first occurrence anywhere in the path.
    bool search(const QString &path, QStringList *captures = nullptr) const;

private:
    QString m_pattern;
    // What every path the pattern matches whole begins with: most paths are
    // turned away by a comparison instead of a run of the expression.
    QString m_literalPrefix;
    QRegularExpression m_exact;
    QRegularExpression m_search;
};

// An ordered table of routes; the first whose pattern matches the whole path
// wins. Each route has an id for the caller's switch and the one method it
// accepts (empty: any).
class RouteTable
{
public:
    struct Match
    {
        int routeId = -1;
        QByteArray method; // the route's method, empty for any
        QStringList captures; // whole match, then the groups
        explicit operator bool() const { return routeId >= 0; }
        // Whether the route takes requests of this method (byte for byte).
        bool allowsMethod(const QByteArray &requestMethod) const { return method.isEmpty() || method == requestMethod; }
    };

    void add(int routeId, const QString &pattern, const QByteArray &method = QByteArray());
    Match match(const QString &path) const;

private:
    struct Route
    {
        int id;
        RoutePattern pattern;
        QByteArray method;
    };
    QList<Route> m_routes;
};

// The path the routing tables match: the kit's decoded path percent-decoded
// once more and read as UTF-8.
QString routingPath(const HttpRequest &request);
