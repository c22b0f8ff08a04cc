#pragma once

#include "http/httprequesthandler.h"

#include <QString>

// A cover file of the library's covers folder, with an entity tag. Paths that leave the covers folder are not found.
class CoverControllerV2 : public HttpRequestHandler
{
    Q_OBJECT

public:
    // libraryPath: the folder of the library the request names, when the
    // caller has looked it up already; empty, it is looked up by the id in
    // the request's path.
    explicit CoverControllerV2(const QString &libraryPath = QString(), QObject *parent = nullptr);

    void service(HttpRequest &request, HttpResponse &response) override;

private:
    QString m_libraryPath;
};
