/*
 * Writes the JSON and plain-text error replies shared by the v3 handlers, each call sending one
 * complete body.
 */
#include "web/v3replies.h"

#include "http/httpresponse.h"

#include <QJsonDocument>

void writeJsonArray(HttpResponse &response, const QJsonArray &array)
{
    response.setHeader("Content-Type", "application/json");
    // An empty array goes out as "[]", so a client gets valid JSON even when there is nothing to
    // list.
    response.write(QJsonDocument(array).toJson(QJsonDocument::Compact), true);
}

void writeJsonObject(HttpResponse &response, const QJsonObject &object)
{
    response.setHeader("Content-Type", "application/json");
    response.write(QJsonDocument(object).toJson(QJsonDocument::Compact), true);
}

void replyBadRequest(HttpResponse &response)
{
    response.setStatus(400, "Bad Request");
    response.write("400 bad request", true);
}

void replyInternalError(HttpResponse &response)
{
    response.setStatus(500, "Internal Server Error");
    response.write("500 internal server error", true);
}
