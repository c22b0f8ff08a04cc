// Routing of the HTTP API: the v2 and v3 tables in their order, the library
// guard and checks, method checks, sessions by request id, the change
// signals, and what falls through to the static files. Served over loopback
// by a real server whose empty table rows are filled with echoing handlers,
// so the real patterns and their order are what is tested.

#include "support/freeport.h"
#include "http/httptestclient.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/tessaryhttpserver.h"
#include "http/tessaryhttpsession.h"
#include "http/tessaryhttpsessionstore.h"
#include "library/tessarylibraries.h"
#include "api/librarychangereport.h"
#include "server/requestmapper.h"
#include "server/requestroutes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace HttpTest;

namespace {

// Sends raw requests to one TessaryHttpServer whose RequestMapper works on the standard route
// tables, and compares status, headers and body with expected rows. EchoHandler answers with the
// pattern of its row, the library id and the captures, so a wrong row or a wrong value shows in
// the text. initTestCase() must come first: it registers the library, writes the static files and
// the listener settings, and then starts the server that the routing, session and signal tests
// share. rowsWithoutControllers() needs no server and calls a mapper directly on a buffer.
const QUuid syncedLibrary = QUuid::fromString(QStringLiteral("{0f0e0d0c-0b0a-0908-0706-050403020100}"));

// Writes which route took the request and the values it was made with.
class EchoHandler : public HttpRequestHandler, public LibraryChangeReport
{
    Q_OBJECT

public:
    EchoHandler(QByteArray route, RouteValues values)
        : m_route(std::move(route))
        , m_values(std::move(values))
    {
    }

    void service(HttpRequest &, HttpResponse &response) override
    {
        // mid(1) drops the whole match at index 0 and leaves the groups:
        // /v3/library/([0-9]+)/folder/([0-9]+)/content/? with library 5 and folder 2 gives
        // "captures 5,2". The order of route, library and captures lets an expected text stop
        // early, since routes() compares only the start of the body.
        response.write("route " + m_route + " library " + QByteArray::number(m_values.libraryId) + " captures "
                           + m_values.captures.mid(1).join(QLatin1Char(',')).toUtf8(),
                       true);
    }

    QList<QUuid> changedLibraries() const override
    {
        // Two equal ids with a null one between them. changeSignals() expects exactly two signals
        // from this list, so the null id must be dropped and the repeated one must not be merged.
        if (m_route == "/v2/sync")
            return { syncedLibrary, QUuid(), syncedLibrary };
        return {};
    }

    std::optional<UpdatedComic> updatedComic() const override
    {
        // Tests the pattern, not the requested path. The library update row also ends in /update/?
        // but has no "comic" in it, so it reports nothing. The fixed 42 differs from the 9 in the
        // path that changeSignals() posts, which proves that the signal carries the reported id
        // and not one read from the path.
        if (m_route.endsWith("/update/?") && m_route.contains("comic"))
            return UpdatedComic { qulonglong(m_values.libraryId), 42 };
        return std::nullopt;
    }

private:
    QByteArray m_route;
    RouteValues m_values;
};

RouteHandlerFactory echo(const char *pattern)
{
    // The QByteArray owns a copy of the text and the lambda keeps it by value, so the factory does
    // not depend on the pointer after echo() returns.
    const QByteArray route(pattern);
    return [route](const RouteValues &values) { return std::make_unique<EchoHandler>(route, values); };
}

// The standard tables with every row but the version rows answered by an echo
// of its first pattern, so that routing is tested apart from the controllers.
RequestRoutes::RouteSet echoingRoutes()
{
    RequestRoutes::RouteSet routes = RequestRoutes::standardRoutes(nullptr);
    // The version rows keep the handlers they come with, because the tests expect their real
    // answers 2.3 and 3.0. An echo there would hide them.
    const auto isVersion = [](const char *pattern) { return QByteArray(pattern).contains("/version"); };
    // Holds pointers so that the inner loop changes the tables inside routes; a list of the tables
    // themselves would hold copies, and the new handlers would be lost.
    for (QList<RequestRoutes::V2Route> *table : { &routes.v2Open, &routes.v2Library }) {
        for (RequestRoutes::V2Route &route : *table) {
            if (!isVersion(route.pattern))
                route.handler = echo(route.pattern);
        }
    }
    routes.v2Patch.handler = echo(routes.v2Patch.pattern);
    for (RequestRoutes::V3Route &route : routes.v3) {
        if (!isVersion(route.pattern))
            route.handler = echo(route.pattern);
    }
    routes.webUi = echo("webui");
    return routes;
}

using TestSupport::freePort;

// The target goes in as it stands, with no encoding, so a test can send sequences such as %2573
// unchanged. An empty requestId leaves the header out, which is how routes() sends its rows.
QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &requestId = QByteArray())
{
    QByteArray bytes = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!requestId.isEmpty())
        bytes += "x-request-id: " + requestId + "\r\n";
    if (method == "POST" || method == "PATCH")
        bytes += "Content-Length: 0\r\n";
    return bytes + "\r\n";
}

} // namespace

class TestRequestMapper : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. Library list, document root and settings are on disk before
    // the server is created, so it finds them from its first request, and the library id is known
    // before the data functions build their paths.
    void initTestCase()
    {
        QVERIFY(m_libraries.isValid());
        QVERIFY(QDir().mkpath(m_libraries.filePath(QStringLiteral("comics/.tessarylibrary"))));
        TessaryLibraries libraries;
        libraries.load();
        libraries.addLibrary(QStringLiteral("Comics"), m_libraries.filePath(QStringLiteral("comics")));
        QVERIFY(libraries.save());
        m_libraryId = libraries.getId(QStringLiteral("Comics"));
        QVERIFY(m_libraryId >= 0);
        m_lib = QByteArray::number(m_libraryId);

        // The server serves its document root from beside the program.
        m_docroot = QCoreApplication::applicationDirPath() + QStringLiteral("/server/docroot");
        QDir(m_docroot).removeRecursively();
        writeDocrootFile(QStringLiteral("index.html"), "static index");
        // Static files placed under API paths make the fall-through visible: a request passed on
        // to them answers 200 with this text, where a missing file would look the same as an
        // unmatched route.
        writeDocrootFile(QStringLiteral("v2/library/7777/favs"), "static favs of 7777");
        writeDocrootFile(QStringLiteral("v2/library/99999999999/favs"), "static favs of a huge id");
        writeDocrootFile(QStringLiteral("v2/libraries/index.html"), "static libraries folder");

        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("listener/port"), freePort());
        settings.sync();

        const RequestRoutes::RouteSet routes = echoingRoutes();
        m_server = std::make_unique<TessaryHttpServer>(
                [routes](QObject *parent) -> HttpRequestHandler * { return new RequestMapper(routes, parent); });
        m_server->start();
        QVERIFY(m_server->isListening());
        m_port = quint16(m_server->portText().toUInt());
    }

    void cleanupTestCase()
    {
        // The server goes first, so that it no longer serves from the folder that is deleted next.
        m_server.reset();
        QDir(m_docroot).removeRecursively();
    }

    // In each row body is only the start of the expected reply body, while allow is the exact
    // Allow header, where an empty value also checks that the reply carries none.
    void routes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("allow");

        const QByteArray lib = QByteArray::number(libraryIdForData());
        const QByteArray notFound = "404 not found";
        const QByteArray notAllowed = "405 method not allowed";

        QTest::newRow("v2 version") << QByteArray("GET") << QByteArray("/v2/version") << 200 << QByteArray("2.3") << QByteArray();
        QTest::newRow("v2 version slash") << QByteArray("GET") << QByteArray("/v2/version/") << 200 << QByteArray("2.3") << QByteArray();
        QTest::newRow("v2 version any method") << QByteArray("POST") << QByteArray("/v2/version") << 200 << QByteArray("2.3") << QByteArray();
        QTest::newRow("v3 version") << QByteArray("GET") << QByteArray("/v3/version") << 200 << QByteArray("3.0") << QByteArray();
        QTest::newRow("v3 version by POST") << QByteArray("POST") << QByteArray("/v3/version") << 405 << notAllowed << QByteArray("GET");
        QTest::newRow("libraries") << QByteArray("GET") << QByteArray("/v2/libraries") << 200
                                   << QByteArray("route /v2/libraries library -1") << QByteArray();
        // This row's pattern has no optional final slash, so the request falls through and is
        // answered with the index.html of the v2/libraries folder.
        QTest::newRow("libraries slash goes to static files")
                << QByteArray("GET") << QByteArray("/v2/libraries/") << 200 << QByteArray("static libraries folder") << QByteArray();
        QTest::newRow("update status") << QByteArray("GET") << QByteArray("/v2/libraries/update/status/") << 200
                                       << QByteArray("route /v2/libraries/update/status/?") << QByteArray();
        QTest::newRow("unknown library goes to static files")
                << QByteArray("GET") << QByteArray("/v2/library/7777/favs") << 200 << QByteArray("static favs of 7777") << QByteArray();
        // 99999999999 does not fit in 32 bits. Cut to its low 32 bits it would become 1215752191,
        // which looks like the id of some other library, so the expected answer is that of an
        // unknown one.
        QTest::newRow("library id beyond 32 bits is unknown")
                << QByteArray("GET") << QByteArray("/v2/library/99999999999/favs") << 200
                << QByteArray("static favs of a huge id") << QByteArray();
        // The static files take only GET and HEAD for a file that is there.
        QTest::newRow("unknown library by PATCH goes to static files")
                << QByteArray("PATCH") << QByteArray("/v2/library/7777/favs") << 405 << notAllowed << QByteArray("GET, HEAD");
        // A reading app posting to a library that is gone learns so.
        QTest::newRow("unknown library by POST is not found")
                << QByteArray("POST") << QByteArray("/v2/library/7777/comic/3/update") << 404 << notFound << QByteArray();
        // This path has the form the PATCH row accepts, comic or folder and a number, and is
        // answered 404. The PATCH of favs above does not have it and is left to the static files,
        // hence 405 there.
        QTest::newRow("unknown library by PATCH is not found")
                << QByteArray("PATCH") << QByteArray("/v2/library/7777/comic/3") << 404 << notFound << QByteArray();
        QTest::newRow("favs") << QByteArray("GET") << "/v2/library/" + lib + "/favs" << 200
                              << "route /v2/library/.+/favs/? library " + lib << QByteArray();
        // (comic|folder) is the only group in the pattern; the two numbers are not captured, so
        // the captures are just "comic".
        QTest::newRow("PATCH comic") << QByteArray("PATCH") << "/v2/library/" + lib + "/comic/2" << 200
                                     << "route /v2/library/[0-9]+/(comic|folder)/[0-9]+/? library " + lib + " captures comic"
                                     << QByteArray();
        QTest::newRow("PATCH favs") << QByteArray("PATCH") << "/v2/library/" + lib + "/favs" << 405 << notAllowed
                                    << QByteArray("GET, HEAD, POST");
        QTest::newRow("comic info before comic") << QByteArray("GET") << "/v2/library/" + lib + "/comic/5/info" << 200
                                                 << QByteArray("route /v2/library/.+/comic/[0-9]+/info/?") << QByteArray();
        // The echo names the first pattern of a row, so a path with /remote can be answered with a
        // text that does not mention it. The rescan-xml request further down works the same way
        // and shows the update row.
        QTest::newRow("remote comic") << QByteArray("GET") << "/v2/library/" + lib + "/comic/5/remote" << 200
                                      << QByteArray("route /v2/library/.+/comic/[0-9]+/?") << QByteArray();
        // The .+ in the comic patterns can also span a library id followed by /reading_list/3, so
        // more than one row may fit this path. The expected text ties it to the reading list row,
        // which keeps that row ahead in the table.
        QTest::newRow("reading list comic") << QByteArray("GET") << "/v2/library/" + lib + "/reading_list/3/comic/5/remote" << 200
                                            << QByteArray("route /v2/library/.+/reading_list/[0-9]+/comic/[0-9]+/remote/?")
                                            << QByteArray();
        QTest::newRow("remote page") << QByteArray("GET") << "/v2/library/" + lib + "/comic/2/page/3/remote" << 200
                                     << QByteArray("route /v2/library/.+/comic/[0-9]+/page/[0-9]+/?") << QByteArray();
        QTest::newRow("remote page with slash") << QByteArray("GET") << "/v2/library/" + lib + "/comic/2/page/3/remote/"
                                                << 404 << notFound << QByteArray();
        QTest::newRow("library update") << QByteArray("POST") << "/v2/library/" + lib + "/rescan-xml" << 200
                                        << QByteArray("route /v2/library/[0-9]+/update/?") << QByteArray();
        // Decoded twice: fav%2573 becomes fav%73, since %25 is a percent sign, and then favs,
        // since %73 is an s. With one decoding the path would not match the favs row.
        QTest::newRow("percent-encoded path") << QByteArray("GET") << "/v2/library/" + lib + "/fav%2573" << 200
                                              << QByteArray("route /v2/library/.+/favs/?") << QByteArray();
        // Ids beyond 64 bits name nothing, like any other id that names nothing.
        QTest::newRow("v2 comic id beyond 64 bits") << QByteArray("GET") << "/v2/library/" + lib + "/comic/18446744073709551616/info"
                                                    << 404 << notFound << QByteArray();
        QTest::newRow("v2 folder id beyond 64 bits")
                << QByteArray("GET") << "/v2/library/" + lib + "/folder/99999999999999999999999/content" << 404 << notFound
                << QByteArray();
        // 18446744073709551615 is 2^64 - 1, the last id that fits in 64 bits. The comic row above
        // goes one past it and gets 404, so the two mark the limit from both sides.
        QTest::newRow("v2 largest 64-bit id is routed") << QByteArray("GET") << "/v2/library/" + lib + "/comic/18446744073709551615/info"
                                                        << 200 << QByteArray("route /v2/library/.+/comic/[0-9]+/info/?") << QByteArray();
        QTest::newRow("v3 folder id beyond 64 bits") << QByteArray("GET") << "/v3/library/" + lib + "/folder/18446744073709551616/content"
                                                     << 404 << notFound << QByteArray();
        QTest::newRow("v2 unknown route") << QByteArray("GET") << "/v2/library/" + lib + "/nothing" << 404 << notFound << QByteArray();
        QTest::newRow("v3 recover by GET") << QByteArray("GET") << "/v3/library/" + lib + "/maintenance/recover" << 405
                                           << notAllowed << QByteArray("POST");
        QTest::newRow("v3 recover") << QByteArray("POST") << "/v3/library/" + lib + "/maintenance/recover" << 200
                                    << "route /v3/library/([0-9]+)/maintenance/recover/? library " + lib + " captures " + lib
                                    << QByteArray();
        // Both the library and the method are wrong here. 404 rather than 405 shows that the
        // library is checked before the method.
        QTest::newRow("v3 recover of unknown library") << QByteArray("GET") << QByteArray("/v3/library/7777/maintenance/recover")
                                                       << 404 << notFound << QByteArray();
        QTest::newRow("v3 recover of unknown library by POST")
                << QByteArray("POST") << QByteArray("/v3/library/7777/maintenance/recover") << 404 << notFound << QByteArray();
        QTest::newRow("v3 folder by POST") << QByteArray("POST") << "/v3/library/" + lib + "/folder/2/content" << 405
                                           << notAllowed << QByteArray("GET");
        QTest::newRow("v3 folder") << QByteArray("GET") << "/v3/library/" + lib + "/folder/2/content/" << 200
                                   << "route /v3/library/([0-9]+)/folder/([0-9]+)/content/? library " + lib + " captures " + lib
                        + ",2"
                                   << QByteArray();
        QTest::newRow("v3 maintenance without library") << QByteArray("GET") << QByteArray("/v3/libraries/maintenance") << 200
                                                        << QByteArray("route /v3/libraries/maintenance/? library -1")
                                                        << QByteArray();
        QTest::newRow("v3 unknown route") << QByteArray("GET") << QByteArray("/v3/nothing") << 404 << notFound << QByteArray();
        QTest::newRow("root is the web interface") << QByteArray("GET") << QByteArray("/") << 200 << QByteArray("route webui")
                                                   << QByteArray();
        // The x at the end shows that a path only has to begin with /webui to reach the web
        // interface.
        QTest::newRow("webuix is the web interface") << QByteArray("GET") << QByteArray("/webuix") << 200
                                                     << QByteArray("route webui") << QByteArray();
        QTest::newRow("index.html is a static file") << QByteArray("GET") << QByteArray("/index.html") << 200
                                                     << QByteArray("static index") << QByteArray();
    }

    void routes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, allow);

        const Reply reply = requestOnce(m_port, request(method, path));
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, status);
        QVERIFY2(reply.body.startsWith(body), reply.body.constData());
        QCOMPARE(reply.header("allow"), allow);
        if (status == 405)
            QCOMPARE(reply.reason, QByteArray("Method Not Allowed"));
    }

    void sessionsByRequestId()
    {
        const auto store = TessaryHttpSessionStore::current();
        QVERIFY(store);
        const QList<Reply> replies = onClientThread([&] {
            QList<Reply> results;
            Client client;
            if (!client.connectTo(m_port))
                return results;
            results << client.request(request("POST", "/v2/sync", "sync-only"));
            // The ids a and A differ in case alone and must give two separate sessions.
            results << client.request(request("GET", "/v2/version", "a"));
            results << client.request(request("GET", "/v2/version", "A"));
            // This request and the next end in a 404, and the last one in a static file. They
            // create sessions all the same, so a session does not depend on a route being found.
            results << client.request(request("GET", "/v2/library/" + m_lib + "/nothing", "ends-in-404"));
            results << client.request(request("GET", "/v3/nothing", "v3-404"));
            results << client.request(request("GET", "/v2/library/7777/favs", "static"));
            return results;
        });
        QCOMPARE(replies.size(), 6);
        QVERIFY(!store->sessionForRequestId("sync-only"));
        QVERIFY(store->sessionForRequestId("a"));
        QVERIFY(store->sessionForRequestId("A"));
        QVERIFY(store->sessionForRequestId("a") != store->sessionForRequestId("A"));
        QVERIFY(store->sessionForRequestId("ends-in-404"));
        QVERIFY(store->sessionForRequestId("v3-404"));
        QVERIFY(store->sessionForRequestId("static"));
        QVERIFY(!store->sessionForRequestId("/index.html"));

        // Sends the id of the sync request again, now with a route that does create a session. It
        // proves that the missing session above was due to the route and not to the id.
        const Reply later = onClientThread([&] {
            Client client;
            return client.connectTo(m_port) ? client.request(request("GET", "/v2/version", "sync-only")) : Reply {};
        });
        QVERIFY(later.ok);
        QVERIFY(store->sessionForRequestId("sync-only"));
    }

    void changeSignals()
    {
        QSignalSpy contentChanged(m_server.get(), &TessaryHttpServer::libraryContentChanged);
        QSignalSpy comicUpdated(m_server.get(), &TessaryHttpServer::comicUpdated);
        const bool done = onClientThread([&] {
            Client client;
            return client.connectTo(m_port) && client.request(request("POST", "/v2/sync")).ok
                && client.request(request("POST", "/v2/library/" + m_lib + "/comic/9/update")).ok;
        });
        QVERIFY(done);
        // Waits with QTRY, because a signal may reach this thread only after the client has its
        // reply. Of the three reported ids two remain, as the null one is dropped.
        QTRY_COMPARE(contentChanged.size(), 2);
        QCOMPARE(contentChanged.at(0).at(0).value<QUuid>(), syncedLibrary);
        QCOMPARE(contentChanged.at(1).at(0).value<QUuid>(), syncedLibrary);
        QTRY_COMPARE(comicUpdated.size(), 1);
        QCOMPARE(comicUpdated.at(0).at(0).toULongLong(), qulonglong(m_libraryId));
        QCOMPARE(comicUpdated.at(0).at(1).toULongLong(), 42u);
    }

    // A row without a controller is left out of its table: its requests take
    // the not-found path (405 for the PATCH route).
    void rowsWithoutControllers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        const QByteArray lib = QByteArray::number(libraryIdForData());
        QTest::newRow("version") << QByteArray("GET") << QByteArray("/v2/version") << 200 << QByteArray("2.3");
        QTest::newRow("v3 version") << QByteArray("GET") << QByteArray("/v3/version/") << 200 << QByteArray("3.0");
        QTest::newRow("favs") << QByteArray("GET") << "/v2/library/" + lib + "/favs" << 404 << QByteArray("404 not found");
        QTest::newRow("v3 folder") << QByteArray("GET") << "/v3/library/" + lib + "/folder/1/content" << 404
                                   << QByteArray("404 not found");
        QTest::newRow("PATCH comic") << QByteArray("PATCH") << "/v2/library/" + lib + "/comic/2" << 405
                                     << QByteArray("405 method not allowed");
        QTest::newRow("web interface") << QByteArray("GET") << QByteArray("/webui") << 404 << QByteArray("404 not found");
    }

    void rowsWithoutControllers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);

        // Starts from the standard tables without echoes and clears the tested rows itself, so the
        // result does not depend on what standardRoutes() put there. The version rows are left
        // alone and must go on answering.
        RequestRoutes::RouteSet routes = RequestRoutes::standardRoutes(nullptr);
        for (RequestRoutes::V2Route &route : routes.v2Library) {
            if (QByteArray(route.pattern).contains("/favs"))
                route.handler = nullptr;
        }
        routes.v2Patch.handler = nullptr;
        for (RequestRoutes::V3Route &route : routes.v3) {
            if (QByteArray(route.pattern).contains("/folder/"))
                route.handler = nullptr;
        }
        routes.webUi = nullptr;
        // Called directly, with no server or parent. The rows with a library use the one that
        // initTestCase() registered, so a 404 here comes from the missing handler and not from an
        // unknown library.
        RequestMapper mapper(routes);
        HttpRequest httpRequest(method, path, "HTTP/1.1", {}, QByteArray());
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // The inner scope ends the response before the buffer is read below. hasSentLastPart()
            // makes sure that the mapper completed the reply itself even when no handler ran.
            HttpResponse response(&buffer, &httpRequest);
            mapper.service(httpRequest, response);
            QVERIFY(response.hasSentLastPart());
            QCOMPARE(response.getStatusCode(), status);
        }
        // Stricter than routes(): the body must follow the blank line after the headers directly
        // and be the last thing written.
        QVERIFY2(buffer.data().endsWith("\r\n\r\n" + body), buffer.data().constData());
    }

private:
    void writeDocrootFile(const QString &relative, const QByteArray &content)
    {
        const QString path = m_docroot + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // _data() functions run after initTestCase.
    int libraryIdForData() const { return m_libraryId; }

    QTemporaryDir m_libraries;
    // Stays -1 until initTestCase() has registered the library; that slot checks for an id of 0 or
    // more.
    int m_libraryId = -1;
    QByteArray m_lib;
    QString m_docroot;
    std::unique_ptr<TessaryHttpServer> m_server;
    quint16 m_port = 0;
};

QTEST_GUILESS_MAIN(TestRequestMapper)
#include "tst_requestmapper.moc"
