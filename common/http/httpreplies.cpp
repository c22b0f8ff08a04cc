/*
 * Builds complete replies from a status, headers and one body. The fixed error replies all go
 * through replyStatus(), and the typed JSON replies through writeJson(). Status and headers are
 * set before the body is written, as they precede it on the wire; keep that order when adding a
 * reply.
 */
#include "http/httpreplies.h"

#include "http/httpresponse.h"

#include <QJsonDocument>

void replyStatus(HttpResponse &response, int status, const QByteArray &reason)
{
    response.setStatus(status, reason);
    // The reason goes into the status as given and only the body is lowered: 405 with "Method Not
    // Allowed" writes "405 method not allowed".
    response.write(QByteArray::number(status) + ' ' + reason.toLower(), true);
}

void replyNotFound(HttpResponse &response)
{
    replyStatus(response, 404, QByteArrayLiteral("not found"));
}

void replyBadRequest(HttpResponse &response)
{
    replyStatus(response, 400, QByteArrayLiteral("Bad Request"));
}

void replyMethodNotAllowed(HttpResponse &response, const QByteArray &allowedMethods)
{
    response.setHeader("Allow", allowedMethods);
    replyStatus(response, 405, QByteArrayLiteral("Method Not Allowed"));
}

void replyInternalError(HttpResponse &response)
{
    replyStatus(response, 500, QByteArrayLiteral("Internal Server Error"));
}

// With lastPart false the reply stays open for further parts, so a caller can send several pieces
// of JSON.
void writeJson(HttpResponse &response, const QJsonArray &array, bool lastPart)
{
    response.write(QJsonDocument(array).toJson(QJsonDocument::Compact), lastPart);
}

void writeJson(HttpResponse &response, const QJsonObject &object, bool lastPart)
{
    response.write(QJsonDocument(object).toJson(QJsonDocument::Compact), lastPart);
}

void writeJsonArray(HttpResponse &response, const QJsonArray &array)
{
    response.setHeader("Content-Type", "application/json");
    writeJson(response, array, true);
}

void writeJsonObject(HttpResponse &response, const QJsonObject &object)
{
    response.setHeader("Content-Type", "application/json");
    writeJson(response, object, true);
}

// Only the status is set here; writeJsonObject() adds the type and finishes the reply.
void replyJson(HttpResponse &response, int status, const QByteArray &reason, const QJsonObject &object)
{
    response.setStatus(status, reason);
    writeJsonObject(response, object);
}
