#pragma once

#include "http/httprequesthandler.h"

// One comic list line per comic of a reading list and its child lists.
class ReadingListInfoControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
