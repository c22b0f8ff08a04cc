#pragma once

#include "http/httprequesthandler.h"

// Opens a comic of a reading list into the client's remote slot and answers with its text form and its neighbours in
// the list.
class ComicControllerInReadingListV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
