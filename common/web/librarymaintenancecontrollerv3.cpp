#include "web/librarymaintenancecontrollerv3.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/runonobjectthread.h"
#include "server/httpreplies.h"
#include "server/librariesupdatecoordinator.h"
#include "web/v3replies.h"

#include <QJsonDocument>

namespace {

void replyWith(HttpResponse &response, int status, const QByteArray &reason, const QJsonObject &object)
{
    response.setStatus(status, reason);
    writeJsonObject(response, object);
}

void replyUnavailable(HttpResponse &response)
{
    replyWith(response, 503, "Service Unavailable",
              QJsonObject { { QStringLiteral("error"), QStringLiteral("updates_unavailable") } });
}

} // namespace

LibraryMaintenanceControllerV3::LibraryMaintenanceControllerV3(int libraryId, bool recover)
    : m_libraryId(libraryId)
    , m_recover(recover)
{
}

void LibraryMaintenanceControllerV3::service(HttpRequest &request, HttpResponse &response)
{
    LibrariesUpdateCoordinator *coordinator = LibrariesUpdateCoordinator::current();
    if (!coordinator) {
        replyUnavailable(response);
        return;
    }

    if (!m_recover) {
        QJsonObject status;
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

    const QJsonObject body = QJsonDocument::fromJson(request.getBody()).object();
    const QString token = body.value(QStringLiteral("recovery_token")).toString();
    if (token.isEmpty()) {
        replyBadRequest(response);
        return;
    }
    int result = LibrariesUpdateCoordinator::RecoveryFailed;
    QString error;
    const int libraryId = m_libraryId;
    if (!runOnObjectThread(coordinator, [&] { result = coordinator->recoverMaintenanceLock(libraryId, token, &error); })) {
        replyUnavailable(response);
        return;
    }

    const QString statusKey = QStringLiteral("status");
    switch (result) {
    case LibrariesUpdateCoordinator::Started:
        replyWith(response, 200, "OK", QJsonObject { { statusKey, QStringLiteral("recovered") } });
        return;
    case LibrariesUpdateCoordinator::AlreadyRunning:
        replyWith(response, 409, "Conflict",
                  QJsonObject { { QStringLiteral("running"), true }, { statusKey, QStringLiteral("already_running") } });
        return;
    case LibrariesUpdateCoordinator::NotAllowed:
        replyWith(response, 409, "Conflict",
                  QJsonObject { { QStringLiteral("running"), false }, { statusKey, QStringLiteral("update_not_allowed") } });
        return;
    case LibrariesUpdateCoordinator::LibraryNotFound:
        replyNotFound(response);
        return;
    case LibrariesUpdateCoordinator::LockUnavailable:
        replyWith(response, 409, "Conflict", QJsonObject { { statusKey, QStringLiteral("not_recoverable") } });
        return;
    default:
        replyWith(response, 500, "Internal Server Error",
                  QJsonObject { { QStringLiteral("error"), error }, { statusKey, QStringLiteral("recovery_failed") } });
        return;
    }
}
