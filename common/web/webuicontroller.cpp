/*
 * Routes a browser's requests to the pages under "/webui" and writes each reply in full.
 * WebUIController::service compares the path with the fixed addresses first and with the library
 * pattern last, and hands over to a free function that fills a built-in template. A page function
 * sets its headers, replaces the template's placeholders and then sends the text, an order that
 * has to hold because sending ends the response. Values from outside, such as library names, are
 * escaped as they go into a template. The list of libraries is loaded afresh for the requests that
 * need it, so what is shared between threads here is constant.
 */
#include "web/webuicontroller.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "library/tessarylibraries.h"
#include "web/qrcode.h"
#include "web/template.h"
#include "web/webpages.h"
#include "web/websettingsform.h"

#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>

namespace {

// Shown in place of a missing port, address or library initial. Built from the code point, so it
// does not depend on the encoding of the source file.
const QString emDash = QString(QChar(0x2014));
const QByteArray serverVersion = QByteArrayLiteral("2.3");
// The project version of the build ("10.5.1").
const QByteArray programVersion = QByteArrayLiteral(TESSARY_VERSION);

void writeNotFound(HttpResponse &response, const QByteArray &body)
{
    response.setStatus(404, "Not Found");
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.write(body, true);
}

QUrl hostUrl(const QByteArray &hostHeader)
{
    return QUrl(QStringLiteral("http://") + QString::fromUtf8(hostHeader), QUrl::TolerantMode);
}

void writePage(HttpResponse &response, const Template &page)
{
    response.write(page.toUtf8(), true);
}

// Groups: 1 library id, 2 item kind, 3 item id, 4 "read", 5 "missing", 6 a list view, which
// excludes 2 to 5. "/webui/library/3/comic/42/read" gives 3, "comic", 42 and "read". The number
// after "missing" must be there but is not captured. The pattern is compiled once, at first use.
const QRegularExpression &libraryPagePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
            "^/webui/library/([0-9]+)(?:/"
            "(folder|comic|reading_list_folder|reading_list|smart_list_folder|smart_list|tag)"
            "/([0-9]+)(?:/(read)|/(missing)/[0-9]+)?|/(reading_lists|smart_lists|tags|favorites|recent))?/?$"));
    return pattern;
}

void serveLibraryPage(HttpRequest &request, HttpResponse &response, const QRegularExpressionMatch &match)
{
    bool idOk = false;
    const int libraryId = match.captured(1).toInt(&idOk);
    TessaryLibraries libraries;
    libraries.load();
    // The pattern takes any run of digits, so an id too large for int, such as 99999999999, gets
    // here and fails in toInt. An empty path means that the list has no such library.
    if (!idOk || libraries.getPath(libraryId).isEmpty()) {
        writeNotFound(response, "404 library not found");
        return;
    }
    const QString kind = match.captured(2);
    const bool read = match.hasCaptured(4);
    const bool missing = match.hasCaptured(5);
    // The pattern allows "/read" after every kind, and "/missing/N" likewise; this check and the
    // next narrow them to the kinds that have such a page.
    if (read && kind != QLatin1String("comic")) {
        writeNotFound(response, "404 invalid reader path");
        return;
    }
    if (missing && kind != QLatin1String("folder") && kind != QLatin1String("reading_list")
        && kind != QLatin1String("tag")) {
        writeNotFound(response, "404 invalid missing comic path");
        return;
    }
    // The order matters: a reader or missing path has captured a kind too, so testing group 2
    // first would show the plain item instead. A bare library path falls through to "folder".
    QString view;
    if (read)
        view = QStringLiteral("reader");
    else if (missing)
        view = QStringLiteral("missing");
    else if (match.hasCaptured(6))
        view = match.captured(6);
    else if (match.hasCaptured(2))
        view = kind;
    else
        view = QStringLiteral("folder");

    // Sent when the path names no item, as for a bare library or a list view.
    quint64 itemId = 1;
    if (match.hasCaptured(3)) {
        bool itemOk = false;
        itemId = match.captured(3).toULongLong(&itemOk);
        // More digits than 64 bits can hold are refused here; whether the item exists in the
        // library is not looked up.
        if (!itemOk) {
            writeNotFound(response, "404 item not found");
            return;
        }
    }
    writeLibraryPage(request, response, libraryId, libraries.getName(libraryId), view, itemId);
}

void serveSettingsSubmission(HttpRequest &request, HttpResponse &response)
{
    QString error;
    int status = 400;
    if (saveSettings(request, error, status)) {
        // A redirect instead of a page, so that reloading the result does not submit the form
        // again.
        response.redirect("/webui/settings?saved=1");
        return;
    }
    const QByteArray reason = status == 403 ? QByteArrayLiteral("Forbidden")
            : status == 500                 ? QByteArrayLiteral("Internal Server Error")
                                            : QByteArrayLiteral("Bad Request");
    // Has to come before the page is written, which sends the reply with the status set so far.
    response.setStatus(status, reason);
    writeSettingsPage(request, response, error);
}

} // namespace

WebUIController::WebUIController(QObject *parent)
    : HttpRequestHandler(parent)
{
}

// The path is judged before the method: an unknown path gives 404 for any method, a known one with
// the wrong method 405. HEAD counts as a wrong method, and "/" redirects whatever the method.
void WebUIController::service(HttpRequest &request, HttpResponse &response)
{
    const QByteArray path = request.getPath();
    const QByteArray method = request.getMethod();
    const bool get = method == "GET";

    if (path == "/") {
        response.redirect("/webui");
        return;
    }
    if (path == "/webui" || path == "/webui/") {
        if (get)
            writeStatusPage(request, response);
        else
            writeMethodNotAllowed(response, "GET");
        return;
    }
    if (path == "/webui/settings" || path == "/webui/settings/") {
        if (get)
            writeSettingsPage(request, response, QString());
        else if (method == "POST")
            serveSettingsSubmission(request, response);
        else
            writeMethodNotAllowed(response, "GET, POST");
        return;
    }
    const QRegularExpressionMatch match = libraryPagePattern().match(QString::fromUtf8(path));
    if (match.hasMatch()) {
        if (get)
            serveLibraryPage(request, response, match);
        else
            writeMethodNotAllowed(response, "GET");
        return;
    }
    writeNotFound(response, "404 not found");
}

void setHtmlHeaders(HttpResponse &response)
{
    response.setHeader("Content-Type", "text/html; charset=utf-8");
    response.setHeader("Connection", "close");
    response.setHeader("Cache-Control", "no-store");
    // Inline scripts and style attributes are blocked, so a template must load both from files.
    // "blob:" admits images that the script builds in memory. The QR code's SVG gets by with
    // presentation attributes, which the policy does not restrict.
    response.setHeader("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' blob:; style-src 'self'; script-src 'self'; "
                       "base-uri 'none'; form-action 'self'; frame-ancestors 'none'");
    response.setHeader("Referrer-Policy", "no-referrer");
    response.setHeader("X-Content-Type-Options", "nosniff");
    response.setHeader("X-Frame-Options", "DENY");
}

// Port 80 is not assumed here, unlike in serverAddresses: "myhost" gives the dash.
QString requestPortText(const HttpRequest &request)
{
    const int port = hostUrl(request.getHeader("host")).port();
    return port > 0 ? QString::number(port) : emDash;
}

void writeMethodNotAllowed(HttpResponse &response, const QByteArray &allowedMethods)
{
    response.setStatus(405, "Method Not Allowed");
    response.setHeader("Allow", allowedMethods);
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.write("405 method not allowed", true);
}

QStringList serverAddresses(const QByteArray &hostHeader, const QList<QHostAddress> &interfaceAddresses)
{
    const QUrl url = hostUrl(hostHeader);
    const int port = url.port(80);

    QStringList addresses;
    // A host name such as "localhost" does not parse as an address and leaves this null, so the
    // list then starts with the interfaces.
    const QHostAddress requested(url.host());
    if (requested.protocol() == QAbstractSocket::IPv4Protocol && !requested.isLoopback())
        addresses.append(requested.toString());

    QStringList collected;
    for (const QHostAddress &address : interfaceAddresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address.isGlobal())
            collected.append(address.toString());
    }
    // Stable, so that within both groups the order of the interfaces is kept.
    std::stable_partition(collected.begin(), collected.end(),
                          [](const QString &address) { return address.startsWith(QLatin1String("192.168.")); });
    for (const QString &address : std::as_const(collected)) {
        if (!addresses.contains(address))
            addresses.append(address);
    }

    // Added last, because the duplicate check above compares bare addresses.
    for (QString &address : addresses)
        address += QLatin1Char(':') + QString::number(port);
    return addresses;
}

QStringList serverAddresses(const HttpRequest &request)
{
    return serverAddresses(request.getHeader("host"), QNetworkInterface::allAddresses());
}

QString qrCodeSvg(const QString &text)
{
    const std::optional<QrCode> code = QrCode::encode(text.toUtf8());
    if (!code)
        return QString();
    const int size = code->size();
    QString path;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Each dark module is a closed unit square moved in by the quiet zone: module (0, 0)
            // becomes "M4 4h1v1h-1z".
            if (code->isDark(x, y))
                path += QStringLiteral("M%1 %2h1v1h-1z").arg(x + 4).arg(y + 4);
        }
    }
    // Four modules of margin on both sides: a code of 21 modules gives a side of 29.
    const QString side = QString::number(size + 8);
    // The three texts go in with one arg call, which replaces in a single pass, so a "%1" inside
    // text stays as it is. crispEdges keeps hairlines from showing between neighbouring squares.
    return QStringLiteral("<svg class=\"connect-qr-image\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %1\" "
                          "role=\"img\" aria-label=\"QR code for %2\" shape-rendering=\"crispEdges\">"
                          "<rect width=\"%1\" height=\"%1\" fill=\"#fff\"/><path fill=\"#000\" d=\"%3\"/></svg>")
            .arg(side, htmlEscapedValue(text), path);
}

void writeStatusPage(HttpRequest &request, HttpResponse &response)
{
    writeStatusPage(request, response, serverAddresses(request));
}

void writeStatusPage(HttpRequest &request, HttpResponse &response, const QStringList &addresses)
{
    setHtmlHeaders(response);
    Template page(builtInPageText(WebPage::Status), builtInPageName(WebPage::Status));
    page.setWarningsEnabled(true);

    page.substitute(QStringLiteral("os.name"), htmlEscapedValue(QSysInfo::prettyProductName()));
    page.substitute(QStringLiteral("os.port"), requestPortText(request));
    page.substitute(QStringLiteral("server.version"), QString::fromLatin1(serverVersion));
    page.substitute(QStringLiteral("ts.version"), QString::fromLatin1(programVersion));

    page.resolveCondition(QStringLiteral("connect.available"), !addresses.isEmpty());
    page.substitute(QStringLiteral("connect.address"),
                    addresses.isEmpty() ? emDash : htmlEscapedValue(addresses.constFirst()));
    // Without addresses the condition above has already taken the loops away.
    if (!addresses.isEmpty())
        page.expandLoop(QStringLiteral("Address"), int(addresses.size()));
    // Expanding the loop numbers its placeholders from 0, so the second address goes into
    // "Address1.Value" and "Address1.Svg". These names exist only after the expansion.
    for (int i = 0; i < addresses.size(); ++i) {
        const QString row = QStringLiteral("Address%1.").arg(i);
        page.substitute(row + QStringLiteral("Value"), htmlEscapedValue(addresses.at(i)));
        // Goes in unescaped because it is markup; qrCodeSvg has escaped the address inside it.
        page.substitute(row + QStringLiteral("Svg"), qrCodeSvg(addresses.at(i)));
    }

    TessaryLibraries libraries;
    libraries.load();
    const QStringList names = libraries.getNames();
    page.substitute(QStringLiteral("library.count"), QString::number(names.size()));
    page.expandLoop(QStringLiteral("Library"), int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QString row = QStringLiteral("Library%1.").arg(i);
        const QString trimmed = name.trimmed();
        // Id and path are looked up by the name exactly as listed; the trimmed form serves only
        // the initial.
        page.substitute(row + QStringLiteral("Id"), QString::number(libraries.getId(name)));
        // The first character, not the first half of a surrogate pair.
        const QString initial = trimmed.left(trimmed.isEmpty() || !trimmed.at(0).isHighSurrogate() ? 1 : 2);
        // A blank name gets the dash. Upper case can be longer than one character: "ß" becomes
        // "SS".
        page.substitute(row + QStringLiteral("Initial"),
                        htmlEscapedValue(trimmed.isEmpty() ? emDash : initial.toUpper()));
        page.substitute(row + QStringLiteral("Name"), htmlEscapedValue(name));
        page.substitute(row + QStringLiteral("Path"), htmlEscapedValue(libraries.getPath(name)));
    }
    writePage(response, page);
}

// Passes the library, view and item to the page's script through placeholders. The arguments are
// not checked here; serveLibraryPage has done that for the library and the view.
void writeLibraryPage(HttpRequest &request, HttpResponse &response, int libraryId, const QString &libraryName,
                      const QString &view, quint64 itemId)
{
    setHtmlHeaders(response);
    Template page(builtInPageText(WebPage::LibraryBrowser), builtInPageName(WebPage::LibraryBrowser));
    page.setWarningsEnabled(true);
    page.substitute(QStringLiteral("library.id"), QString::number(libraryId));
    page.substitute(QStringLiteral("library.name"), htmlEscapedValue(libraryName));
    page.substitute(QStringLiteral("browser.view"), htmlEscapedValue(view));
    page.substitute(QStringLiteral("browser.item.id"), QString::number(itemId));
    page.substitute(QStringLiteral("os.port"), requestPortText(request));
    page.substitute(QStringLiteral("server.version"), QString::fromLatin1(serverVersion));
    writePage(response, page);
}
