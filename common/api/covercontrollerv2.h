#pragma once

#include "http/httprequesthandler.h"

// A cover file of the library's covers folder, with an entity tag. Paths that leave the covers folder are not found.
class CoverControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
