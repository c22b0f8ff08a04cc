#pragma once

#include "http/httprequesthandler.h"

// What a reading app needs to download a comic: file name, size, library id and the comic's text form.
class ComicDownloadInfoControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
