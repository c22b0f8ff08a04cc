#include "server/requestorigin.h"

#include "http/httpreplies.h"
#include "http/httprequest.h"

#include <QUrl>

namespace {

bool isReadOnlyMethod(const QByteArray &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

// The origin names the host and port the browser sent this request to, as
// the "host" header has them. An opaque origin ("null") names nothing.
bool originMatchesHost(const QByteArray &origin, const QByteArray &host)
{
    const QUrl originUrl(QString::fromLatin1(origin), QUrl::StrictMode);
    const QString scheme = originUrl.scheme().toLower();
    if (!originUrl.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || originUrl.host().isEmpty() || !originUrl.path().isEmpty() || host.isEmpty())
        return false;
    const QUrl hostUrl(QStringLiteral("http://") + QString::fromLatin1(host), QUrl::StrictMode);
    if (!hostUrl.isValid() || hostUrl.host().isEmpty() || !hostUrl.path().isEmpty())
        return false;
    return originUrl.host().compare(hostUrl.host(), Qt::CaseInsensitive) == 0
            && originUrl.port(defaultPort(scheme)) == hostUrl.port(defaultPort(scheme));
}

} // namespace

bool isForeignOriginChange(const HttpRequest &request)
{
    if (isReadOnlyMethod(request.getMethod()))
        return false;
    const QList<QByteArray> origins = request.getHeaders("origin");
    const QByteArray host = request.getHeader("host").trimmed();
    for (const QByteArray &origin : origins) {
        if (!originMatchesHost(origin.trimmed(), host))
            return true;
    }
    return false;
}

void replyForeignOrigin(HttpResponse &response)
{
    replyStatus(response, 403, QByteArrayLiteral("Forbidden"));
}
