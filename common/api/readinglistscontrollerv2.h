#pragma once

#include "http/httprequesthandler.h"

// The top-level reading lists (JSON labelled as plain text).
class ReadingListsControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
