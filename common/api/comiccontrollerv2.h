#pragma once

#include "http/httprequesthandler.h"

// Opens a comic of a folder into the client's session (the download slot, or the remote slot for a path ending in
// "remote") and answers with its text form; a remote request also names its neighbours in the folder.
class ComicControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    using HttpRequestHandler::HttpRequestHandler;

    void service(HttpRequest &request, HttpResponse &response) override;
};
