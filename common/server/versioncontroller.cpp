/*
 * Replies with the bytes given at construction, whatever the request holds, so one class serves
 * several version texts.
 */
#include "server/versioncontroller.h"

#include "http/httpresponse.h"

VersionController::VersionController(const QByteArray &version, QObject *parent)
    : HttpRequestHandler(parent)
    , m_version(version)
{
}

void VersionController::service(HttpRequest &request, HttpResponse &response)
{
    Q_UNUSED(request);
    response.write(m_version, true);
}
