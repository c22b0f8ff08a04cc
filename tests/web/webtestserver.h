#pragma once

// A real HTTP server on a free loopback port for the web interface tests,
// with the requests of "/" and "/webui..." going to the web interface and
// the rest to the handler given (the static files by default), and a client
// that sends one request a connection.

#include "support/freeport.h"
#include "http/httptestclient.h"

#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httpresponse.h"
#include "http/staticfilecontroller.h"
#include "http/tessaryhttpserver.h"
#include "web/webuicontroller.h"

#include <QSettings>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace WebTest {

using OtherRoutes = std::function<void(HttpRequest &, HttpResponse &)>;

class Dispatcher : public HttpRequestHandler
{
public:
    Dispatcher(OtherRoutes other, QObject *parent)
        : HttpRequestHandler(parent)
        , m_other(std::move(other))
    {
    }

    void service(HttpRequest &request, HttpResponse &response) override
    {
        const QByteArray path = request.getPath();
        if (path == "/" || path.startsWith("/webui")) {
            WebUIController controller;
            controller.service(request, response);
        } else if (m_other) {
            m_other(request, response);
        } else if (StaticFileController *files = TessaryHttpServer::staticFileController()) {
            files->service(request, response);
        }
    }

private:
    OtherRoutes m_other;
};

using TestSupport::freePort;

// Starts listening on 127.0.0.1; null when it could not.
inline std::unique_ptr<TessaryHttpServer> startServer(OtherRoutes other = {})
{
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("listener/port"), freePort());
    settings.sync();
    auto server = std::make_unique<TessaryHttpServer>(
            [other](QObject *parent) -> HttpRequestHandler * { return new Dispatcher(other, parent); });
    server->start();
    if (!server->isListening())
        return nullptr;
    return server;
}

inline quint16 port(const TessaryHttpServer &server)
{
    return quint16(server.portText().toUInt());
}

// One request on a connection of its own; the host header is host when given.
inline HttpTest::Reply fetch(quint16 port, const QByteArray &method, const QByteArray &target,
                             const QByteArray &body = QByteArray(), const QByteArray &extraHeaders = QByteArray(),
                             const QByteArray &host = QByteArrayLiteral("127.0.0.1"))
{
    QByteArray bytes = method + " " + target + " HTTP/1.1\r\n";
    if (!host.isEmpty())
        bytes += "Host: " + host + "\r\n";
    bytes += extraHeaders;
    if (!body.isEmpty() || method == "POST" || method == "PUT")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    bytes += "\r\n" + body;
    return HttpTest::requestOnce(port, bytes, method == "HEAD");
}

inline HttpTest::Reply postForm(quint16 port, const QByteArray &target, const QByteArray &form)
{
    return fetch(port, "POST", target, form, "Content-Type: application/x-www-form-urlencoded\r\n");
}

} // namespace WebTest
