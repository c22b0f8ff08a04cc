#pragma once

#include "http/httprequesthandler.h"

// The comics being read (opened and not read), the most recently opened first.
class ReadingComicsControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
