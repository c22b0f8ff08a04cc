#pragma once

#include "http/httprequesthandler.h"

// One comic list line per comic of a label.
class TagInfoControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
