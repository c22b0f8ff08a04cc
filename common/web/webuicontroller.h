#pragma once

#include "http/httprequesthandler.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

class HttpRequest;
class HttpResponse;

// The HTML interface for a browser on the local network: "/" sends the
// browser to "/webui", the home page shows the server, its libraries and the
// addresses (with QR codes) a device can connect to, a page per library hosts
// the script's library browser, and "/webui/settings" holds the settings form.
// The pages load their style sheet, script and images from the document root.
//
// Made per request on the handler thread; keeps nothing between requests.
// Reads the list of libraries and the network interfaces for every page.
class WebUIController : public HttpRequestHandler
{
    Q_OBJECT

public:
    explicit WebUIController(QObject *parent = nullptr);

    void service(HttpRequest &request, HttpResponse &response) override;
};

// The headers of every HTML page: type, no caching, and a content policy that
// lets the page load only its own files.
void setHtmlHeaders(HttpResponse &response);
// The port of the request's "host" header in decimal, or "—" when it names none.
QString requestPortText(const HttpRequest &request);
// 405 with the allowed methods ("GET", "GET, POST").
void writeMethodNotAllowed(HttpResponse &response, const QByteArray &allowedMethods);

// "address:port" texts a device on the network can use: the IPv4 address of
// the "host" header first unless it is a loopback address, then the global
// IPv4 interface addresses (those in 192.168 first), each once; the port is
// the host header's, 80 when it has none.
QStringList serverAddresses(const QByteArray &hostHeader, const QList<QHostAddress> &interfaceAddresses);
// The same with this host's interfaces. Reads the system's network interfaces.
QStringList serverAddresses(const HttpRequest &request);

// The QR code of text as one SVG element (four modules of quiet zone); empty
// when the text does not fit in a QR code.
QString qrCodeSvg(const QString &text);

// The home page. Reads the list of libraries and the network interfaces.
void writeStatusPage(HttpRequest &request, HttpResponse &response);
// The home page with these connection addresses.
void writeStatusPage(HttpRequest &request, HttpResponse &response, const QStringList &addresses);
// The library browser page for a library of the list.
void writeLibraryPage(HttpRequest &request, HttpResponse &response, int libraryId, const QString &libraryName,
                      const QString &view, quint64 itemId);
