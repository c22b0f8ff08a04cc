#pragma once

#include "http/httprequesthandler.h"

// Folders holding matching comics, then up to 500 matching comics, for the search text in the JSON body's "query". A
// text the search language refuses, however deep or long, answers 200 with what could be found, never an error.
class SearchController : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
