#pragma once

#include "http/httprequesthandler.h"

#include <QUuid>

// A request handler whose requests change libraries and that says so. The
// HTTP server forwards these signals as its own when its request handler is
// one of these; they are emitted on the request's handler thread.
class ReportingRequestHandler : public HttpRequestHandler
{
    Q_OBJECT

public:
    explicit ReportingRequestHandler(QObject *parent = nullptr);
    ~ReportingRequestHandler() override;

signals:
    // A request changed the reading state of one comic.
    void comicUpdated(qulonglong libraryId, qulonglong comicId);
    // A request changed the content of the library with this UUID.
    void libraryContentChanged(QUuid libraryId);
};
