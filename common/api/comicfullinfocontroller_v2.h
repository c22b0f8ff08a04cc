#pragma once

#include "http/httprequesthandler.h"

// The full comic object of one comic; 404 "Not Found" with an empty body when there is none.
class ComicFullinfoController_v2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
