/*
 * Turns HTTP requests into calls on the update coordinator and its answers into a status code with
 * a small JSON object. The path picks the action: status and cancel are handled at once, while the
 * update requests are first packed into a callable that runs on the coordinator's thread. Each
 * path through the handler sends one reply, so the helpers that refuse a request have already
 * answered it when they return.
 */
#include "api/updatelibrariescontrollerv2.h"

#include "api/apirequestsupport.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/routepattern.h"
#include "http/runonobjectthread.h"
#include "library/librariesupdatecoordinator.h"

#include <QMetaObject>

namespace {

void replyError(HttpResponse &response, int status, const QByteArray &reason, const QString &code)
{
    replyJson(response, status, reason, QJsonObject { { QStringLiteral("error"), code } });
}

void replyUnavailable(HttpResponse &response)
{
    replyError(response, 503, "Service Unavailable", QStringLiteral("updates_unavailable"));
}

// On false the 405 reply, with the Allow header it needs, is already out: the caller must return
// without writing anything more.
bool requireMethod(const HttpRequest &request, HttpResponse &response, const QByteArray &method)
{
    if (request.getMethod() == method)
        return true;
    response.setHeader("Allow", method);
    replyError(response, 405, "Method Not Allowed", QStringLiteral("method_not_allowed"));
    return false;
}

void replyRequestResult(HttpResponse &response, LibrariesUpdateCoordinator::UpdateRequestResult result)
{
    const QString status = QStringLiteral("status");
    const QString running = QStringLiteral("running");
    switch (result) {
    case LibrariesUpdateCoordinator::Started:
        replyJson(response, 202, "Accepted", QJsonObject { { status, QStringLiteral("started") }, { running, true } });
        return;
    case LibrariesUpdateCoordinator::AlreadyRunning:
        replyJson(response, 409, "Conflict",
                  QJsonObject { { status, QStringLiteral("already_running") }, { running, true } });
        return;
    case LibrariesUpdateCoordinator::NotAllowed:
        replyJson(response, 409, "Conflict",
                  QJsonObject { { status, QStringLiteral("update_not_allowed") }, { running, false } });
        return;
    case LibrariesUpdateCoordinator::LibraryNotFound:
        replyError(response, 404, "Not Found", QStringLiteral("library_not_found"));
        return;
    default:
        // Lock answers belong to lock recovery; an update never gives them.
        replyUnavailable(response);
        return;
    }
}

} // namespace

UpdateLibrariesControllerV2::UpdateLibrariesControllerV2(LibrariesUpdateCoordinator *coordinator)
    : m_coordinator(coordinator)
{
}

void UpdateLibrariesControllerV2::service(HttpRequest &request, HttpResponse &response)
{
    LibrariesUpdateCoordinator *coordinator = m_coordinator;
    if (!coordinator || !coordinator->servesRequests()) {
        replyUnavailable(response);
        return;
    }
    const QString path = routingPath(request);

    // Status and cancel are matched anywhere in the path and come before the POST check further
    // down, which would refuse the GET that status needs.
    if (path.contains(QLatin1String("/update/status"))) {
        if (requireMethod(request, response, "GET"))
            replyJson(response, 200, "OK",
                      QJsonObject { { QStringLiteral("running"), coordinator->isUpdateRunning() } });
        return;
    }
    if (path.contains(QLatin1String("/update/cancel"))) {
        if (!requireMethod(request, response, "POST"))
            return;
        // Queued, so cancel runs later on the coordinator's thread and this handler does not wait
        // for it. The 202 therefore says only that cancelling was asked for; an update may still
        // be running when the client reads it.
        QMetaObject::invokeMethod(coordinator, &LibrariesUpdateCoordinator::cancel, Qt::QueuedConnection);
        replyJson(response, 202, "Accepted", QJsonObject { { QStringLiteral("status"), QStringLiteral("canceling") } });
        return;
    }
    if (!requireMethod(request, response, "POST"))
        return;

    QStringList captures;
    std::function<LibrariesUpdateCoordinator::UpdateRequestResult()> call;
    if (RoutePattern(QStringLiteral("/v2/library/([0-9]+)/rescan-xml/?")).exactMatch(path, &captures)) {
        // The pattern lets only digits through, but a number too large for an int converts to 0:
        // 4294967296 asks for library 0.
        const int libraryId = captures.value(1).toInt();
        call = [coordinator, libraryId] { return coordinator->rescanLibraryXml(libraryId); };
    } else if (RoutePattern(QStringLiteral("/v2/library/([0-9]+)/update/?")).exactMatch(path, &captures)) {
        const int libraryId = captures.value(1).toInt();
        call = [coordinator, libraryId] { return coordinator->updateSingleLibrary(libraryId); };
    } else {
        // Whatever POST path matches neither pattern ends up here and updates all libraries.
        call = [coordinator] { return coordinator->updateLibraries(); };
    }

    // The coordinator's requests run on its own thread; the handler waits.
    LibrariesUpdateCoordinator::UpdateRequestResult result = LibrariesUpdateCoordinator::LockUnavailable;
    // The lambda refers to result and call on this stack frame, which holds only because this call
    // blocks until it has run. On false there is no answer to translate, so the reply is 503.
    if (!runOnObjectThread(coordinator, [&] { result = call(); })) {
        replyUnavailable(response);
        return;
    }
    replyRequestResult(response, result);
}
