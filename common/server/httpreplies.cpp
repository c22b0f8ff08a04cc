/*
 * Fills in complete error replies; status and headers are set before the body, since HTTP sends
 * them ahead of it.
 */
#include "server/httpreplies.h"

#include "http/httpresponse.h"

void replyNotFound(HttpResponse &response)
{
    response.setStatus(404, "not found");
    response.write("404 not found", true);
}

void replyMethodNotAllowed(HttpResponse &response, const QByteArray &allowedMethods)
{
    response.setStatus(405, "Method Not Allowed");
    response.setHeader("Allow", allowedMethods);
    response.write("405 method not allowed", true);
}
