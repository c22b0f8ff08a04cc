#pragma once

#include "http/httprequesthandler.h"

// The comics of the favourites list, in its order (JSON labelled as plain text).
class FavoritesControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
