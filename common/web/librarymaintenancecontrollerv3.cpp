/*
 * Answers two requests about library updates through the shared coordinator: its present status,
 * or the recovery of a library's maintenance lock, chosen by the flag given at construction. The
 * coordinator's state is read and changed only through runOnObjectThread, and the lambdas leave
 * their results in local variables from which the reply is then built. Where the coordinator is
 * absent, does not serve requests or cannot be reached that way, the answer is 503.
 */
#include "web/librarymaintenancecontrollerv3.h"

#include "http/httpreplies.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/runonobjectthread.h"
#include "library/librariesupdatecoordinator.h"

#include <QJsonDocument>

namespace {

void replyUnavailable(HttpResponse &response)
{
    replyJson(response, 503, "Service Unavailable",
              QJsonObject { { QStringLiteral("error"), QStringLiteral("updates_unavailable") } });
}

} // namespace

LibraryMaintenanceControllerV3::LibraryMaintenanceControllerV3(LibrariesUpdateCoordinator *coordinator, int libraryId,
                                                               bool recover)
    : m_coordinator(coordinator)
    , m_libraryId(libraryId)
    , m_recover(recover)
{
}

void LibraryMaintenanceControllerV3::service(HttpRequest &request, HttpResponse &response)
{
    LibrariesUpdateCoordinator *coordinator = m_coordinator;
    if (!coordinator || !coordinator->servesRequests()) {
        replyUnavailable(response);
        return;
    }

    if (!m_recover) {
        QJsonObject status;
        // Both values are taken in one call on the coordinator's thread, so they describe the same
        // moment.
        if (!runOnObjectThread(coordinator, [&] {
                status.insert(QStringLiteral("running"), coordinator->isUpdateRunning());
                status.insert(QStringLiteral("problems"), coordinator->librariesStatus());
            })) {
            replyUnavailable(response);
            return;
        }
        writeJsonObject(response, status);
        return;
    }

    // A body that is not a JSON object yields an empty object, and a missing or non-string token
    // an empty string, so all of these end in the 400 below.
    const QJsonObject body = QJsonDocument::fromJson(request.getBody()).object();
    const QString token = body.value(QStringLiteral("recovery_token")).toString();
    if (token.isEmpty()) {
        replyBadRequest(response);
        return;
    }
    // Starts as a failure, so that only an outcome set by the coordinator can report success.
    int result = LibrariesUpdateCoordinator::RecoveryFailed;
    QString error;
    const int libraryId = m_libraryId;
    if (!runOnObjectThread(coordinator,
                           [&] { result = coordinator->recoverMaintenanceLock(libraryId, token, &error); })) {
        replyUnavailable(response);
        return;
    }

    const QString statusKey = QStringLiteral("status");
    // Three outcomes share 409, so a client has to read the status text to tell a running update,
    // a disallowed one and an unrecoverable lock apart.
    switch (result) {
    case LibrariesUpdateCoordinator::Started:
        replyJson(response, 200, "OK", QJsonObject { { statusKey, QStringLiteral("recovered") } });
        return;
    case LibrariesUpdateCoordinator::AlreadyRunning:
        replyJson(
                response, 409, "Conflict",
                QJsonObject { { QStringLiteral("running"), true }, { statusKey, QStringLiteral("already_running") } });
        return;
    case LibrariesUpdateCoordinator::NotAllowed:
        replyJson(response, 409, "Conflict",
                  QJsonObject { { QStringLiteral("running"), false },
                                { statusKey, QStringLiteral("update_not_allowed") } });
        return;
    case LibrariesUpdateCoordinator::LibraryNotFound:
        replyNotFound(response);
        return;
    case LibrariesUpdateCoordinator::LockUnavailable:
        replyJson(response, 409, "Conflict", QJsonObject { { statusKey, QStringLiteral("not_recoverable") } });
        return;
    // Takes RecoveryFailed and any outcome without a case of its own; the error text filled in by
    // the coordinator goes out with the reply.
    default:
        replyJson(response, 500, "Internal Server Error",
                  QJsonObject { { QStringLiteral("error"), error }, { statusKey, QStringLiteral("recovery_failed") } });
        return;
    }
}
