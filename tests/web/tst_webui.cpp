// The web interface over HTTP: the redirect from "/", the method and path
// checks, the page headers, the home page with its libraries and connection
// addresses, the library page's paths, and the QR code and address helpers.

#include "webtestserver.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "library/tessarylibraries.h"
#include "web/qrcode.h"
#include "web/webuicontroller.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <qrcodegen.hpp>

using namespace WebTest;

namespace {

// checkPageHeaders() compares the header with this text exactly, so order and spacing count,
// including the blank that ends the first literal. A change to the policy the server sends has to
// be made here as well.
const QByteArray policy = "default-src 'self'; img-src 'self' blob:; style-src 'self'; script-src 'self'; "
                          "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// The value of attribute name on the body element.
QByteArray bodyAttribute(const QByteArray &page, const QByteArray &name)
{
    // The search stays inside the body tag, and the white space before the name keeps a longer
    // attribute with the same ending from matching. The value comes back still escaped, so callers
    // compare with entities such as &amp;. The name goes into the pattern as it is and must not
    // contain pattern characters.
    const QRegularExpression body(QStringLiteral("<body[^>]*\\s%1=\"([^\"]*)\"").arg(QString::fromLatin1(name)));
    return body.match(QString::fromUtf8(page)).captured(1).toUtf8();
}

// The home page as writeStatusPage writes it for these addresses.
QByteArray statusPageWith(const QStringList &addresses)
{
    // The buffer takes the place of the connection, so the page can be written for chosen
    // addresses instead of those of the machine that runs the test.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    HttpRequest request("GET", "/webui", "HTTP/1.1", { { "host", "127.0.0.1:8080" } }, QByteArray());
    {
        // The inner block ends the response's life before the buffer is read, so that nothing it
        // may still write at its end is missed.
        HttpResponse response(&buffer, &request);
        writeStatusPage(request, response, addresses);
    }
    return buffer.data();
}

} // namespace

// The page tests go through one running server, while the connect dialog, address, port and QR
// tests call the functions directly with fixed input. The saved library list outlives a test, so a
// test that depends on it begins with saveLibraries() and looks up the ids it needs afterwards.
class TestWebUi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The library folders are created below this directory, so without it the run stops here
        // and no test starts.
        QVERIFY(m_folders.isValid());
        m_server = startServer();
        QVERIFY(m_server);
        m_port = port(*m_server);
    }

    void cleanupTestCase() { m_server.reset(); }

    // Each row gives a request and its complete plain body. The allow column stays empty where the
    // reply must not have an Allow header with content.
    void redirectsAndMethods_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("allow");

        const QByteArray notAllowed = "405 method not allowed";
        QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << 303 << QByteArray("Redirect") << QByteArray();
        // The root redirects whatever the method is, here GET and POST alike, while the pages
        // below it answer a wrong method with 405.
        QTest::newRow("root by POST") << QByteArray("POST") << QByteArray("/") << 303 << QByteArray("Redirect") << QByteArray();
        QTest::newRow("home by POST") << QByteArray("POST") << QByteArray("/webui") << 405 << notAllowed << QByteArray("GET");
        QTest::newRow("home slash by DELETE") << QByteArray("DELETE") << QByteArray("/webui/") << 405 << notAllowed << QByteArray("GET");
        // Settings is the one page in these rows that also takes POST, for its form, so its Allow
        // header names both methods.
        QTest::newRow("settings by PUT") << QByteArray("PUT") << QByteArray("/webui/settings") << 405 << notAllowed
                                         << QByteArray("GET, POST");
        QTest::newRow("library by POST") << QByteArray("POST") << QByteArray("/webui/library/1") << 405 << notAllowed
                                         << QByteArray("GET");
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/webui/nothing") << 404 << QByteArray("404 not found")
                                      << QByteArray();
        QTest::newRow("case matters") << QByteArray("GET") << QByteArray("/webui/Settings") << 404 << QByteArray("404 not found")
                                      << QByteArray();
        // The body is that of an unknown path, not "404 library not found": a path of the wrong
        // shape is refused as such, whether or not there is a library 3.
        QTest::newRow("comic without id") << QByteArray("GET") << QByteArray("/webui/library/3/comic") << 404
                                          << QByteArray("404 not found") << QByteArray();
    }

    void redirectsAndMethods()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, allow);

        const HttpTest::Reply reply = fetch(m_port, method, path);
        // Checked first, so that a failed connection is reported with its own error and not as a
        // wrong status.
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.header("allow"), allow);
        if (status == 303)
            QCOMPARE(reply.header("location"), QByteArray("/webui"));
        // Errors are short plain texts, not pages, and so come without the content security policy
        // that checkPageHeaders() expects of pages.
        if (status == 405 || status == 404) {
            QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
            QVERIFY(reply.header("content-security-policy").isEmpty());
        }
    }

    // With no libraries the page says so; the count follows the list.
    void homePageLibraries()
    {
        saveLibraries({});
        // The last argument is the Host header. Its port 8123 is not the one the server listens on
        // in m_port, so the ":8123" expected below can only come from the header.
        HttpTest::Reply reply = fetch(m_port, "GET", "/webui", {}, {}, "127.0.0.1:8123");
        QCOMPARE(reply.status, 200);
        checkPageHeaders(reply);
        QVERIFY(reply.body.contains("<title>Home · TessaryLibrary</title>"));
        QVERIFY(reply.body.contains("Libraries <span class=\"count\">0</span>"));
        QVERIFY(reply.body.contains("No libraries yet. Add one in TessaryLibrary on this computer, or run <code>"
                                    "TessaryLibraryServer add-library &lt;name&gt; &lt;path&gt;</code> on a headless server."));
        QVERIFY(reply.body.contains("Server 2.3 · :8123"));
        QVERIFY(reply.body.contains("<p class=\"info-label\">Tessary</p><p class=\"info-value\">10.5.1</p>"));
        QVERIFY(reply.body.contains("<p class=\"info-label\">Server</p><p class=\"info-value\">2.3</p>"));
        QVERIFY(!reply.body.contains("data-library-card"));

        // A name that looks like markup and like a marker of a later row
        // stays text.
        const QString hostile = QStringLiteral("<b>x</b> & {Library1.Path}");
        // The first name begins with blanks and a lower-case umlaut, and its initial must still be
        // "Ä": blanks skipped, the letter read as one character and not as a byte, then
        // upper-cased.
        saveLibraries({ { QStringLiteral("  ärger"), QStringLiteral("one") }, { hostile, QStringLiteral("two") } });
        reply = fetch(m_port, "GET", "/webui/");
        QCOMPARE(reply.status, 200);
        const QByteArray page = reply.body;
        QVERIFY(page.contains("Libraries <span class=\"count\">2</span>"));
        QVERIFY(!page.contains("No libraries yet"));
        QCOMPARE(page.count("data-library-card data-library-id="), 2);
        // The ids are given out when the libraries are added, so the saved list is loaded again to
        // learn them instead of assuming 1 and 2.
        TessaryLibraries libraries;
        libraries.load();
        const QByteArray firstId = QByteArray::number(libraries.getId(QStringLiteral("  ärger")));
        const QByteArray secondId = QByteArray::number(libraries.getId(hostile));
        QVERIFY(page.contains("data-library-id=\"" + firstId + "\""));
        // Braces are escaped along with the markup characters. If they were not, the name's text
        // {Library1.Path} could be taken for a marker and replaced by a path.
        QVERIFY(page.contains("<a class=\"library-name\" href=\"/webui/library/" + secondId + "\" title=\"&lt;b&gt;x&lt;/b&gt; "
                              "&amp; &#123;Library1.Path&#125;\">&lt;b&gt;x&lt;/b&gt; &amp; &#123;Library1.Path&#125;</a>"));
        QVERIFY(page.contains("<div class=\"library-initial\" aria-hidden=\"true\">Ä</div>"));
        QVERIFY(page.contains("<div class=\"library-initial\" aria-hidden=\"true\">&lt;</div>"));
        QVERIFY(page.contains(QDir(m_folders.filePath(QStringLiteral("two"))).absolutePath().toUtf8()));
        QVERIFY(page.contains("data-update-library=\"" + firstId + "\""));
        QVERIFY(page.contains("aria-label=\"Actions for &lt;b&gt;x&lt;/b&gt; &amp; &#123;Library1.Path&#125;\""));
        // The braces of the hostile name appear as entities, so a plain brace here could only be a
        // marker that was not filled in.
        QVERIFY(!page.contains("{"));
        QVERIFY(page.contains("<a class=\"nav-link is-active\" href=\"/webui\" aria-current=\"page\">"));
        QVERIFY(!page.contains(">Library</span>"));
    }

    void homePageConnectDialog()
    {
        saveLibraries({});
        // The first address is the one shown on the page itself; the dialog offers both, each with
        // its own QR code and option.
        const QByteArray page = statusPageWith({ QStringLiteral("192.168.1.5:8080"), QStringLiteral("10.0.0.2:8080") });
        QVERIFY(page.contains("data-connect-open aria-haspopup=\"dialog\""));
        QVERIFY(page.contains("<template id=\"connect-dialog-template\">"));
        QVERIFY(page.contains("<p class=\"info-value\" title=\"192.168.1.5:8080\">192.168.1.5:8080</p>"));
        QCOMPARE(page.count("data-connect-qr="), 2);
        // The code of the second address starts hidden, so that the dialog does not open with both
        // codes visible.
        QVERIFY(page.contains("<div class=\"connect-qr-item\" data-connect-qr=\"10.0.0.2:8080\" hidden><svg "
                              "class=\"connect-qr-image\""));
        QVERIFY(page.contains("aria-label=\"QR code for 10.0.0.2:8080\""));
        QVERIFY(page.contains("<option value=\"192.168.1.5:8080\">192.168.1.5:8080</option>"));
        QVERIFY(page.contains("<option value=\"10.0.0.2:8080\">10.0.0.2:8080</option>"));

        // Without an address there is nothing to connect to: the button and the dialog template
        // must both be absent, and a dash (U+2014) takes the place of the address in the text and
        // in the title.
        const QByteArray none = statusPageWith({});
        QVERIFY(!none.contains("data-connect-open"));
        QVERIFY(!none.contains("connect-dialog-template"));
        QVERIFY(none.contains(QString(QStringLiteral("<p class=\"info-value\" title=\"%1\">%1</p>")).arg(QChar(0x2014)).toUtf8()));
        QVERIFY(!none.contains("{"));
    }

    // The suffix follows "/webui/library/" and the id. Rows with status 200 fill view and itemId,
    // which are read from the body element; rows with 404 fill only the plain error text.
    void libraryPages_data()
    {
        QTest::addColumn<QByteArray>("suffix");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("view");
        QTest::addColumn<QByteArray>("itemId");
        QTest::addColumn<QByteArray>("body");

        // A path that names no item gets item id 1 with the folder view; the favorites row below
        // expects the same id.
        QTest::newRow("library") << QByteArray("") << 200 << QByteArray("folder") << QByteArray("1") << QByteArray();
        QTest::newRow("library slash") << QByteArray("/") << 200 << QByteArray("folder") << QByteArray("1") << QByteArray();
        QTest::newRow("folder") << QByteArray("/folder/7") << 200 << QByteArray("folder") << QByteArray("7") << QByteArray();
        QTest::newRow("reader") << QByteArray("/comic/12/read") << 200 << QByteArray("reader") << QByteArray("12") << QByteArray();
        // The item id is the 7 of the folder, where the user comes from, and not the 9 of the
        // missing comic.
        QTest::newRow("missing") << QByteArray("/folder/7/missing/9") << 200 << QByteArray("missing") << QByteArray("7")
                                 << QByteArray();
        QTest::newRow("missing in a list") << QByteArray("/reading_list/4/missing/1/") << 200 << QByteArray("missing")
                                           << QByteArray("4") << QByteArray();
        QTest::newRow("favorites") << QByteArray("/favorites") << 200 << QByteArray("favorites") << QByteArray("1") << QByteArray();
        QTest::newRow("smart list folder") << QByteArray("/smart_list_folder/3") << 200 << QByteArray("smart_list_folder")
                                           << QByteArray("3") << QByteArray();
        // The ending "read" is accepted after a comic only. After a folder the path gets its own
        // error text, different from that of an unknown path.
        QTest::newRow("read after folder") << QByteArray("/folder/12/read") << 404 << QByteArray() << QByteArray()
                                           << QByteArray("404 invalid reader path");
        QTest::newRow("missing after comic") << QByteArray("/comic/12/missing/4") << 404 << QByteArray() << QByteArray()
                                             << QByteArray("404 invalid missing comic path");
        // The id has twenty nines, above the largest unsigned 64-bit number of about 1.8 * 10^19.
        // It must be answered as an item that does not exist, not cut down to some other id.
        QTest::newRow("item id beyond 64 bits") << QByteArray("/folder/99999999999999999999") << 404 << QByteArray()
                                                << QByteArray() << QByteArray("404 item not found");
    }

    void libraryPages()
    {
        QFETCH(QByteArray, suffix);
        QFETCH(int, status);
        QFETCH(QByteArray, view);
        QFETCH(QByteArray, itemId);
        QFETCH(QByteArray, body);

        // The ampersand and the quotes test the escaping inside attributes: a raw quote would end
        // data-browser-library-name early.
        saveLibraries({ { QStringLiteral("Marvel & \"DC\""), QStringLiteral("one") } });
        TessaryLibraries libraries;
        libraries.load();
        const QByteArray id = QByteArray::number(libraries.getId(QStringLiteral("Marvel & \"DC\"")));

        const HttpTest::Reply reply = fetch(m_port, "GET", "/webui/library/" + id + suffix, {}, {}, "192.168.0.9:9000");
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, status);
        // An error reply has no body element to look into, so these rows end after the text and
        // the reason.
        if (status != 200) {
            QCOMPARE(reply.body, body);
            QCOMPARE(reply.reason, QByteArray("Not Found"));
            return;
        }
        checkPageHeaders(reply);
        QCOMPARE(bodyAttribute(reply.body, "data-browser-library-id"), id);
        QCOMPARE(bodyAttribute(reply.body, "data-browser-library-name"), QByteArray("Marvel &amp; &quot;DC&quot;"));
        QCOMPARE(bodyAttribute(reply.body, "data-browser-initial-view"), view);
        QCOMPARE(bodyAttribute(reply.body, "data-browser-initial-item-id"), itemId);
        QVERIFY(reply.body.contains("<title>Marvel &amp; &quot;DC&quot; · TessaryLibrary</title>"));
        QVERIFY(reply.body.contains("<a class=\"nav-link is-active\" href=\"/webui/library/" + id + "\" aria-current=\"page\">"));
        QVERIFY(reply.body.contains("Server 2.3 · :9000"));
        QVERIFY(reply.body.contains("data-browser-root aria-live=\"polite\""));
        QVERIFY(!reply.body.contains("{"));
    }

    void unknownLibrary()
    {
        saveLibraries({});
        // The second id is larger than 2147483647, the most a signed 32-bit number holds. It must
        // get the same answer as the plain unknown id 99 and not wrap round to another library.
        for (const QByteArray &path : { QByteArray("/webui/library/99"), QByteArray("/webui/library/99999999999") }) {
            const HttpTest::Reply reply = fetch(m_port, "GET", path);
            QCOMPARE(reply.status, 404);
            QCOMPARE(reply.body, QByteArray("404 library not found"));
        }
    }

    void addresses_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QStringList>("expected");

        const QStringList interfaces = { QStringLiteral("127.0.0.1"), QStringLiteral("10.1.2.3"),
                                         QStringLiteral("169.254.3.3"), QStringLiteral("192.168.7.7"),
                                         QStringLiteral("fd00::1"), QStringLiteral("172.16.0.4"),
                                         QStringLiteral("192.168.1.20") };
        QTest::newRow("loopback host") << QByteArray("127.0.0.1:8080") << interfaces
                                       << QStringList { "192.168.7.7:8080", "192.168.1.20:8080", "10.1.2.3:8080",
                                                        "172.16.0.4:8080" };
        QTest::newRow("LAN host first and once") << QByteArray("172.16.0.4:9000") << interfaces
                                                 << QStringList { "172.16.0.4:9000", "192.168.7.7:9000",
                                                                  "192.168.1.20:9000", "10.1.2.3:9000" };
        // A host name is not an address and is left out of the result. As no port is given, 80 is
        // used, the default of HTTP.
        QTest::newRow("name host, no port") << QByteArray("server.local") << interfaces
                                            << QStringList { "192.168.7.7:80", "192.168.1.20:80", "10.1.2.3:80",
                                                             "172.16.0.4:80" };
        QTest::newRow("no host header") << QByteArray() << QStringList { QStringLiteral("10.0.0.1") }
                                        << QStringList { "10.0.0.1:80" };
        // The host and the only interface are both loopback, which no other device can reach. The
        // result is an empty list, the case in which the home page drops its connect dialog.
        QTest::newRow("nothing usable") << QByteArray("[::1]:8080") << QStringList { QStringLiteral("127.0.0.1") }
                                        << QStringList();
    }

    void addresses()
    {
        QFETCH(QByteArray, host);
        QFETCH(QStringList, interfaces);
        QFETCH(QStringList, expected);
        QList<QHostAddress> list;
        for (const QString &text : interfaces)
            list.append(QHostAddress(text));
        // The interfaces are handed in, so the result depends only on the row and not on the
        // network of the machine.
        QCOMPARE(serverAddresses(host, list), expected);
    }

    // The port is shown as the client wrote it. Without a port, or without a Host header at all,
    // the text is a dash; the default 80 that serverAddresses() fills in is not used here.
    void portText()
    {
        const HttpRequest withPort("GET", "/", "HTTP/1.1", { { "host", "10.0.0.1:8181" } }, QByteArray());
        QCOMPARE(requestPortText(withPort), QStringLiteral("8181"));
        const HttpRequest withoutPort("GET", "/", "HTTP/1.1", { { "host", "10.0.0.1" } }, QByteArray());
        QCOMPARE(requestPortText(withoutPort), QString(QChar(0x2014)));
        const HttpRequest noHost("GET", "/", "HTTP/1.1", {}, QByteArray());
        QCOMPARE(requestPortText(noHost), QString(QChar(0x2014)));
    }

    // The SVG's modules are the symbol's, drawn with a quiet zone of four.
    void qrCode()
    {
        const QString text = QStringLiteral("192.168.1.5:8080");
        const QString svg = qrCodeSvg(text);
        const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText("192.168.1.5:8080", qrcodegen::QrCode::Ecc::LOW);
        // The text fits the smallest symbol, 21 modules wide. With four light modules on either
        // side the drawing is 21 + 2 * 4 = 29 wide, the size expected in the viewBox below.
        QCOMPARE(code.getSize(), 21);
        QVERIFY(svg.startsWith(QStringLiteral("<svg class=\"connect-qr-image\"")));
        // Module 0,0 is a dark corner and is drawn at 4 4 because of the quiet zone; its right
        // neighbour follows at 5 4. The path thus runs row by row.
        QVERIFY(svg.contains(QStringLiteral("viewBox=\"0 0 29 29\" role=\"img\" aria-label=\"QR code for 192.168.1.5:8080\" "
                                            "shape-rendering=\"crispEdges\"><rect width=\"29\" height=\"29\" fill=\"#fff\"/>"
                                            "<path fill=\"#000\" d=\"M4 4h1v1h-1zM5 4h1v1h-1z")));
        const QRegularExpression module(QStringLiteral("M(\\d+) (\\d+)h1v1h-1z"));
        int dark = 0;
        for (int y = 0; y < code.getSize(); ++y) {
            for (int x = 0; x < code.getSize(); ++x)
                dark += code.getModule(x, y) ? 1 : 0;
        }
        int drawn = 0;
        auto it = module.globalMatch(svg);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Taking off the quiet zone of 4 leads back to the symbol's own coordinates: "M4 4" is
            // module 0,0. A square drawn where the symbol is light fails here.
            QVERIFY(code.getModule(m.captured(1).toInt() - 4, m.captured(2).toInt() - 4));
            ++drawn;
        }
        // The loop above finds squares that should not be there; comparing the counts finds dark
        // modules that were not drawn.
        QCOMPARE(drawn, dark);
        QVERIFY(svg.endsWith(QStringLiteral("\"/></svg>")));
        // The text also goes into the label attribute, so its angle brackets have to be escaped
        // there.
        QVERIFY(qrCodeSvg(QStringLiteral("<a>")).contains(QStringLiteral("aria-label=\"QR code for &lt;a&gt;\"")));
    }

    // The one encoder: the modules of the library's symbol, light beyond the
    // edges, and no code (an empty drawing) for a text no version holds.
    void qrEncoder()
    {
        const std::optional<QrCode> code = QrCode::encode("192.168.1.5:8080");
        QVERIFY(code);
        const qrcodegen::QrCode reference = qrcodegen::QrCode::encodeText("192.168.1.5:8080", qrcodegen::QrCode::Ecc::LOW);
        QCOMPARE(code->size(), reference.getSize());
        // The loops run from -1 up to and including the size, for this text -1 to 21, and so cover
        // one ring outside the symbol. The reference library gives light for such positions, and
        // isDark() must do so too instead of reading past its data.
        for (int y = -1; y <= code->size(); ++y) {
            for (int x = -1; x <= code->size(); ++x)
                QCOMPARE(code->isDark(x, y), reference.getModule(x, y));
        }
        // The largest QR symbol holds 2953 bytes at the lowest error correction, so 8000 cannot
        // fit. The encoder then gives no value, and the drawing is an empty string.
        const QByteArray tooLong(8000, 'x');
        QVERIFY(!QrCode::encode(tooLong));
        QCOMPARE(qrCodeSvg(QString::fromLatin1(tooLong)), QString());
    }

private:
    // Holds the headers common to the HTML pages. A failing QCOMPARE leaves only this helper: the
    // test is marked as failed, but the calling function goes on with its next line.
    void checkPageHeaders(const HttpTest::Reply &reply)
    {
        QCOMPARE(reply.header("content-type"), QByteArray("text/html; charset=utf-8"));
        QCOMPARE(reply.header("connection"), QByteArray("close"));
        QCOMPARE(reply.header("cache-control"), QByteArray("no-store"));
        QCOMPARE(reply.header("content-security-policy"), policy);
        QCOMPARE(reply.header("referrer-policy"), QByteArray("no-referrer"));
        QCOMPARE(reply.header("x-content-type-options"), QByteArray("nosniff"));
        QCOMPARE(reply.header("x-frame-options"), QByteArray("DENY"));
    }

    // Starts from a new list without loading the old one, so the save replaces the libraries of
    // earlier tests, and an empty argument leaves none. The folder names are relative to
    // m_folders.
    void saveLibraries(const QList<QPair<QString, QString>> &namesAndFolders)
    {
        TessaryLibraries libraries;
        for (const auto &[name, folder] : namesAndFolders) {
            const QString path = m_folders.filePath(folder);
            // mkpath() also succeeds when the folder is already there, so several tests can use
            // the name "one".
            QVERIFY(QDir().mkpath(path + QStringLiteral("/.tessarylibrary")));
            libraries.addLibrary(name, path);
        }
        // The server is not handed this object; it learns of the libraries only through what is
        // saved here, so this has to come before the request.
        QVERIFY(libraries.save());
    }

    // Removes the folders when it is destroyed. It is declared before the server and so is
    // destroyed after it, should cleanupTestCase() not have ended the server already.
    QTemporaryDir m_folders;
    std::unique_ptr<TessaryHttpServer> m_server;
    quint16 m_port = 0;
};

QTEST_GUILESS_MAIN(TestWebUi)
#include "tst_webui.moc"
