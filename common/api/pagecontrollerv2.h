#pragma once

#include "http/httprequesthandler.h"

// Serves a page of the comic that an earlier comic request opened into the client's session, as soon as the comic
// has extracted it. Reads no database.
class PageControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
