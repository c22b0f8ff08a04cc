#pragma once

#include "http/httprequesthandler.h"

#include <QByteArray>

// Answers with the API version text ("2.3" under /v2, "3.0" under /v3) as the
// whole body, with no content type.
class VersionController : public HttpRequestHandler
{
    Q_OBJECT

public:
    explicit VersionController(const QByteArray &version, QObject *parent = nullptr);

    void service(HttpRequest &request, HttpResponse &response) override;

private:
    QByteArray m_version;
};
