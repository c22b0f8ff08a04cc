#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

class HttpResponse;

// The replies the route handlers of the API and the web interface share.
// Each one but writeJson sends its body as the last part, so that the kit
// gives it a length.
//
// The plain error replies carry the status, its phrase and a body of the
// number and the phrase in lower case ("404 not found"), without a type of
// their own. JSON goes out compact.

// status, reason and the body "<status> <reason in lower case>".
void replyStatus(HttpResponse &response, int status, const QByteArray &reason);
// 404 "not found", body "404 not found".
void replyNotFound(HttpResponse &response);
// 400 "Bad Request", body "400 bad request".
void replyBadRequest(HttpResponse &response);
// 405 "Method Not Allowed" with the "Allow" header listing allowedMethods
// (comma-separated), as a 405 must.
void replyMethodNotAllowed(HttpResponse &response, const QByteArray &allowedMethods);
// 500 "Internal Server Error", body "500 internal server error".
void replyInternalError(HttpResponse &response);

// Compact UTF-8 JSON as one part, without a type (the caller sets one when
// the route has it).
void writeJson(HttpResponse &response, const QJsonArray &array, bool lastPart);
void writeJson(HttpResponse &response, const QJsonObject &object, bool lastPart);
// The same as the last part with the type "application/json".
void writeJsonArray(HttpResponse &response, const QJsonArray &array);
void writeJsonObject(HttpResponse &response, const QJsonObject &object);
// status and reason with a JSON object of the type "application/json".
void replyJson(HttpResponse &response, int status, const QByteArray &reason, const QJsonObject &object);
