#pragma once

class HttpRequest;
class HttpResponse;

// Browsers send any page's form posts and simple fetches to this server on
// the local network, and they say which page sent them in "Origin". Reading
// apps send no Origin; the web interface's own pages send this server's. A
// request that can change something (any method but GET, HEAD and OPTIONS)
// whose Origin names another host or port is none of this server's pages.
bool isForeignOriginChange(const HttpRequest &request);

// 403 "Forbidden", body "403 forbidden".
void replyForeignOrigin(HttpResponse &response);
