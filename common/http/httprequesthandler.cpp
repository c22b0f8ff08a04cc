/*
 * Supplies the fallbacks behind the virtual methods, so a subclass overrides only what it needs:
 * service() completes the reply in one last write, and answerWhereRead() leaves the response
 * untouched so that service() can still answer.
 */
#include "http/httprequesthandler.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"

HttpRequestHandler::HttpRequestHandler(QObject *parent)
    : QObject(parent)
{
}

HttpRequestHandler::~HttpRequestHandler() = default;

void HttpRequestHandler::service(HttpRequest &request, HttpResponse &response)
{
    Q_UNUSED(request);
    response.setStatus(501, "not implemented");
    response.write("501 not implemented", true);
}

bool HttpRequestHandler::answerWhereRead(HttpRequest &request, HttpResponse &response)
{
    Q_UNUSED(request);
    Q_UNUSED(response);
    return false;
}

void HttpRequestHandler::requestThreadStarted() { }

void HttpRequestHandler::requestThreadFinished() { }
