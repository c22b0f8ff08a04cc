#pragma once

#include "http/httprequesthandler.h"

// The comics of a reading list and of its child lists, in list order, repetitions included (JSON labelled as plain
// text).
class ReadingListContentControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
