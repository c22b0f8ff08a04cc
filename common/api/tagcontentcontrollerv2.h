#pragma once

#include "http/httprequesthandler.h"

// The comics of a label (JSON labelled as plain text).
class TagContentControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
