#pragma once

#include "http/httprequesthandler.h"

// The list of libraries, in the natural order of their names.
class LibrariesControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
