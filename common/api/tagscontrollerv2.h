#pragma once

#include "http/httprequesthandler.h"

// The labels of a library as label objects (JSON labelled as plain text).
class TagsControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
