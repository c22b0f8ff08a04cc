#pragma once

#include <QJsonArray>
#include <QJsonObject>

class HttpResponse;

// The replies of API v3. JSON goes out compact as the last part with the
// type "application/json"; the error replies are plain text without a type
// of their own. 404 is replyNotFound of server/httpreplies.h.

void writeJsonArray(HttpResponse &response, const QJsonArray &array);
void writeJsonObject(HttpResponse &response, const QJsonObject &object);
// 400 "Bad Request", body "400 bad request".
void replyBadRequest(HttpResponse &response);
// 500 "Internal Server Error", body "500 internal server error".
void replyInternalError(HttpResponse &response);
