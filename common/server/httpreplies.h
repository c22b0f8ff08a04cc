#pragma once

#include <QByteArray>

class HttpResponse;

// The plain error replies of the API routes: the status, its phrase and a body
// of the number and the phrase in lower case, sent as the last part so that
// the kit gives it a length.

// 404 "not found".
void replyNotFound(HttpResponse &response);
// 405 "Method Not Allowed" with the "Allow" header listing allowedMethods
// (comma-separated), as a 405 must.
void replyMethodNotAllowed(HttpResponse &response, const QByteArray &allowedMethods);
