// API v2 over HTTP through the request mapper, against a generated library:
// the road of one page, routes reaching their handlers, the change
// announcements, and library update requests through the update coordinator.

#include "support/freeport.h"
#include "apifixture.h"
#include "http/httptestclient.h"

#include "api/updatelibrariescontrollerv2.h"
#include "http/tessaryhttpserver.h"
#include "library/librariesupdatecoordinator.h"
#include "server/requestmapper.h"

#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

using namespace ApiTest;

namespace {

using TestSupport::freePort;

// Builds the raw bytes of one request. Each line in headers must bring its own "\r\n". POST and
// PATCH get a Content-Length even when the body is empty, so the server knows that nothing
// follows; a three-byte body gives "Content-Length: 3", the blank line and the bytes.
QByteArray requestBytes(const QByteArray &method, const QByteArray &target, const QByteArray &headers = {},
                        const QByteArray &body = {})
{
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
    if (!body.isEmpty() || method == "POST" || method == "PATCH")
        bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return bytes + "\r\n" + body;
}

} // namespace

// Each test, and each data row, gets a fresh library and a fresh server from init(), and talks to
// that server over a real connection on the loopback address. The server starts without an update
// coordinator; updateRequests() replaces it with one that has a coordinator.
class TestApiRoutes : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Settings left by an earlier test must not reach this one. The file is then written anew
        // with the loopback host and synced, so that the value is on disk before the server
        // starts.
        QFile::remove(TessaryHttpServer::settingsFilePath());
        QDir().mkpath(QFileInfo(TessaryHttpServer::settingsFilePath()).absolutePath());
        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
        settings.sync();
        m_library = std::make_unique<Library>();
        startServer(nullptr);
        QVERIFY(m_server->isListening());
    }

    // A server whose update routes are handed coordinator (none when null).
    void startServer(LibrariesUpdateCoordinator *coordinator)
    {
        // The old server goes first: assigning the new one directly would construct it while the
        // old one still existed. The coordinator is captured as a bare pointer, so it must outlive
        // the server.
        m_server.reset();
        m_server = std::make_unique<TessaryHttpServer>(
                [coordinator](QObject *parent) { return new RequestMapper(coordinator, parent); });
        m_port = freePort();
        m_server->start(m_port);
    }

    void cleanup()
    {
        // The server is taken down before the library it serves.
        m_server.reset();
        m_library.reset();
        TessaryHttpSessionStore::setCurrent(nullptr);
        QTest::qWait(50);
        // Objects given to deleteLater() are normally deleted only by an event loop. Sending the
        // DeferredDelete events explicitly, for all receivers, clears them out before the next
        // test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Uses the port of the latest startServer(). Qt Test runs only slots without parameters, so
    // this helper and startServer() are not taken for tests although they stand among the slots.
    HttpTest::Reply send(const QByteArray &bytes) { return HttpTest::requestOnce(m_port, bytes); }

    void pageOverTheWire()
    {
        // Two pages of very different size; the 250001 bytes of the first must later come back
        // chunked and unchanged.
        QList<QByteArray> pages { noiseBytes(1, 250001), noiseBytes(2, 17) };
        const quint64 comic = m_library->addComic(1, QStringLiteral("wire.cbz"), pages);
        const QByteArray prefix = m_library->prefix();
        const QByteArray client = "X-Request-Id: wire-client\r\n";

        // The page is requested before the comic itself, and without a client id, so the server
        // has nothing open to take it from and answers 424.
        HttpTest::Reply reply = send(requestBytes("GET", prefix + "/comic/" + QByteArray::number(comic) + "/page/0"));
        QCOMPARE(reply.status, 424);
        reply = send(requestBytes("GET", prefix + "/comic/" + QByteArray::number(comic), client));
        QVERIFY(reply.ok);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("comicid:" + QByteArray::number(comic) + "\r\n"));

        // The page may not be ready right after the comic is opened. The macro evaluates its
        // expression again and again, so each try sends a new request until one is answered with
        // 200 or the time runs out.
        QTRY_COMPARE(send(requestBytes("GET", prefix + "/comic/" + QByteArray::number(comic) + "/page/0", client)).status,
                     200);
        // The polling above keeps only the status, so the page is fetched once more to check its
        // headers and bytes.
        reply = send(requestBytes("GET", prefix + "/comic/" + QByteArray::number(comic) + "/page/0", client));
        QVERIFY(reply.ok);
        QVERIFY(reply.chunked);
        QCOMPARE(reply.header("content-type"), QByteArray("image/jpeg"));
        QCOMPARE(reply.body, pages.at(0));
        // The page route without a trailing slash only.
        reply = send(requestBytes("GET", prefix + "/comic/" + QByteArray::number(comic) + "/page/1/remote/", client));
        QCOMPARE(reply.status, 404);
    }

    void routesReachTheirHandlers()
    {
        const QByteArray prefix = m_library->prefix();
        const quint64 folder = m_library->addFolder(1, QStringLiteral("F"));
        m_library->addComicRow(folder, QStringLiteral("c.cbz"));

        HttpTest::Reply reply = send(requestBytes("GET", "/v2/libraries"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        QCOMPARE(QJsonDocument::fromJson(reply.body).array().size(), 1);

        reply = send(requestBytes("GET", prefix + "/folder/" + QByteArray::number(folder) + "/content"));
        QCOMPARE(QJsonDocument::fromJson(reply.body).array().size(), 1);
        reply = send(requestBytes("GET", prefix + "/favs"));
        // An empty favourites list is still a JSON array, but this route labels it as plain text,
        // unlike the list of libraries above.
        QCOMPARE(reply.body, QByteArray("[]"));
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        // Deeply nested parentheses must not upset the query handling: the answer is still 200
        // with an array.
        reply = send(requestBytes("POST", prefix + "/search", "Content-Type: application/json\r\n",
                                  "{\"query\":\"((((((((((((((((((((((((a))))))))))))))))))))))))\"}"));
        QCOMPARE(reply.status, 200);
        QVERIFY(QJsonDocument::fromJson(reply.body).isArray());

        // Covers: the data folder beside the covers folder stays out of reach.
        QDir().mkpath(m_library->dataFolder() + QStringLiteral("/covers"));
        QFile cover(m_library->dataFolder() + QStringLiteral("/covers/abc.jpg"));
        QVERIFY(cover.open(QIODevice::WriteOnly));
        cover.write("jpeg bytes");
        cover.close();
        reply = send(requestBytes("GET", prefix + "/cover/abc.jpg"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("jpeg bytes"));
        // Four spellings of the same climb out of the covers folder: plain dots, dots encoded
        // once, dots encoded twice (%252e becomes %2e and only then a dot) and an encoded slash.
        // Each has to end in 404.
        for (const QByteArray &path : { QByteArray("/cover/../library.tdb"), QByteArray("/cover/%2e%2e/library.tdb"),
                                        QByteArray("/cover/%252e%252e/library.tdb"),
                                        QByteArray("/cover/..%2Flibrary.tdb") }) {
            reply = send(requestBytes("GET", prefix + path));
            QVERIFY2(reply.ok, path.constData());
            QCOMPARE(reply.status, 404);
            // A SQLite database file begins with the text "SQLite format 3", so this word in a
            // body would show that the database had been served.
            QVERIFY2(!reply.body.contains("SQLite"), path.constData());
        }
    }

    void changesAreAnnounced()
    {
        // The spies watch the server made by init(), so a test that restarted the server would
        // need new ones.
        QSignalSpy contentChanged(m_server.get(), &TessaryHttpServer::libraryContentChanged);
        QSignalSpy comicUpdated(m_server.get(), &TessaryHttpServer::comicUpdated);
        const QByteArray prefix = m_library->prefix();
        const quint64 comic = m_library->addComicRow(1, QStringLiteral("c.cbz"));

        HttpTest::Reply reply = send(requestBytes("PATCH", prefix + "/comic/" + QByteArray::number(comic),
                                                  "Content-Type: application/json\r\n", "{\"read\":true}"));
        QCOMPARE(reply.status, 200);
        // The signal may arrive after the reply has been read, hence the polling instead of a
        // plain comparison.
        QTRY_COMPARE(contentChanged.size(), 1);
        QCOMPARE(contentChanged.at(0).at(0).value<QUuid>(), m_library->uuid());
        // PATCH elsewhere is not allowed.
        reply = send(requestBytes("PATCH", prefix + "/favs", "Content-Type: application/json\r\n", "{}"));
        QCOMPARE(reply.status, 405);

        reply = send(requestBytes("POST", prefix + "/comic/" + QByteArray::number(comic) + "/update", {},
                                  "currentPage:4"));
        QCOMPARE(reply.body, QByteArray("OK"));
        QTRY_COMPARE(comicUpdated.size(), 1);
        QCOMPARE(comicUpdated.at(0).at(1).toULongLong(), comic);
        // An update for a comic that does not exist is answered like a successful one, but must
        // not be announced.
        reply = send(requestBytes("POST", prefix + "/comic/987654/update", {}, "currentPage:4"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("OK"));
        // The absence of a signal cannot be polled for, so a late one is given 100 ms to show up
        // before the count is checked to be still 1.
        QTest::qWait(100);
        QCOMPARE(comicUpdated.size(), 1);

        const ComicDB stored = *m_library->comic(comic);
        // A sync line is separated by tabs and begins with the library id, the comic id and the
        // comic's hash. The hash is read back from the stored comic so that the line fits it. The
        // expected total of 2 is the PATCH above plus this sync.
        reply = send(requestBytes("POST", "/v2/sync", {},
                                  QByteArray::number(m_library->id()) + '\t' + QByteArray::number(comic) + '\t'
                                          + stored.info.hash.toUtf8() + "\t2\t0\t0"));
        QCOMPARE(reply.status, 200);
        QTRY_COMPARE(contentChanged.size(), 2);
    }

    void changesFromOtherWebPages_data()
    {
        // The "%1" stays in the rows because Qt Test calls this function before init(), when the
        // port of the server under test has not been chosen yet.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("host"); // %1: the server's port
        QTest::addColumn<QByteArray>("origin"); // empty: none sent
        QTest::addColumn<bool>("refused");

        QTest::newRow("reading app, no origin") << QByteArray("POST") << QByteArray("127.0.0.1:%1") << QByteArray() << false;
        QTest::newRow("own page") << QByteArray("POST") << QByteArray("127.0.0.1:%1")
                                  << QByteArray("http://127.0.0.1:%1") << false;
        // Host names are compared without regard to case.
        QTest::newRow("own page, host in capitals") << QByteArray("POST") << QByteArray("localhost:%1")
                                                    << QByteArray("http://LocalHost:%1") << false;
        // Neither header names a port, so both mean the default of http. The test server really
        // listens elsewhere, which shows that the two headers are compared with each other and not
        // with the listening address.
        QTest::newRow("own page on port 80") << QByteArray("POST") << QByteArray("192.168.1.5")
                                             << QByteArray("http://192.168.1.5") << false;
        QTest::newRow("other site") << QByteArray("POST") << QByteArray("127.0.0.1:%1")
                                    << QByteArray("http://evil.example") << true;
        QTest::newRow("other port") << QByteArray("POST") << QByteArray("127.0.0.1:%1")
                                    << QByteArray("http://127.0.0.1:1") << true;
        QTest::newRow("other host, same port") << QByteArray("POST") << QByteArray("127.0.0.1:%1")
                                               << QByteArray("http://192.168.1.5:%1") << true;
        // Browsers send the word "null" when a page has no origin they can name, for example in a
        // sandboxed frame. It matches no host and is refused.
        QTest::newRow("opaque origin") << QByteArray("POST") << QByteArray("127.0.0.1:%1") << QByteArray("null") << true;
        QTest::newRow("no host to compare with") << QByteArray("POST") << QByteArray()
                                                 << QByteArray("http://127.0.0.1:%1") << true;
        // Reading changes nothing, so a GET passes whatever its origin.
        QTest::newRow("reading from another site") << QByteArray("GET") << QByteArray("127.0.0.1:%1")
                                                   << QByteArray("http://evil.example") << false;
    }

    // A page of another site can make the browser post to this server but
    // cannot hide where it comes from.
    void changesFromOtherWebPages()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, host);
        QFETCH(QByteArray, origin);
        QFETCH(bool, refused);
        const QByteArray port = QByteArray::number(m_port);
        host.replace("%1", port);
        origin.replace("%1", port);
        const QByteArray headers = (host.isEmpty() ? QByteArray() : "Host: " + host + "\r\n")
                + (origin.isEmpty() ? QByteArray() : "Origin: " + origin + "\r\n");
        // requestBytes() is no help here since it always writes its own Host line, while these
        // rows must be able to change it or leave it out.
        const auto request = [&](const QByteArray &requestMethod, const QByteArray &target, const QByteArray &more,
                                 const QByteArray &body) {
            // HTTP/1.1 without Host is refused by the kit itself (400); only an
            // HTTP/1.0 request reaches the origin check without one.
            QByteArray bytes = requestMethod + ' ' + target + (host.isEmpty() ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n")
                    + headers + more;
            bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
            return send(bytes);
        };

        const quint64 comic = m_library->addComicRow(1, QStringLiteral("c.cbz"));
        const QByteArray comicPath = m_library->prefix() + "/comic/" + QByteArray::number(comic);
        // The single reading row ends here; the rest of the test is about requests that change
        // something.
        if (method == "GET") {
            const HttpTest::Reply reply = request("GET", "/v2/libraries", {}, {});
            QCOMPARE(reply.status, 200);
            return;
        }

        HttpTest::Reply reply = request("POST", comicPath + "/update", {}, "currentPage:4");
        QCOMPARE(reply.status, refused ? 403 : 200);
        // The comic is new for each row and starts at page 1, so a refused update must leave 1 and
        // an accepted one must store 4. Checking the stored value proves that a 403 also stopped
        // the change itself.
        QCOMPARE(m_library->comic(comic)->info.currentPage, refused ? 1 : 4);
        reply = request("PATCH", comicPath, "Content-Type: application/json\r\n", "{\"read\":true}");
        QCOMPARE(reply.status, refused ? 403 : 200);
        QCOMPARE(m_library->comic(comic)->info.read, !refused);
        // Without a coordinator an update that gets through is 503.
        reply = request("POST", "/v2/libraries/update", "Content-Type: text/plain\r\n", "x");
        QCOMPARE(reply.status, refused ? 403 : 503);
        // The body "x" is no valid sync line, yet an accepted request still gets 200, so the
        // status depends on the origin alone.
        reply = request("POST", "/v2/sync", "Content-Type: text/plain\r\n", "x");
        QCOMPARE(reply.status, refused ? 403 : 200);
        // The settings form refuses a post without its token by itself.
        reply = request("POST", "/webui/settings", "Content-Type: application/x-www-form-urlencoded\r\n", "a=1");
        // Compared by body, because the form's own refusal would also be an error: only the origin
        // check answers with exactly this text.
        QCOMPARE(reply.body == "403 forbidden", refused);
        if (refused)
            QCOMPARE(reply.reason, QByteArray("Forbidden"));
    }

    // Walks one server through the states of the update routes: no coordinator, idle, running,
    // canceling, not allowed, unknown library and withdrawn. The steps build on each other, so
    // their order matters.
    void updateRequests()
    {
        const QByteArray prefix = m_library->prefix();
        HttpTest::Reply reply = send(requestBytes("GET", "/v2/libraries/update/status"));
        QCOMPARE(reply.status, 503);
        QCOMPARE(QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("error")).toString(),
                 QStringLiteral("updates_unavailable"));

        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("libraryConfig"));
        TessaryLibraries libraries;
        bool allowed = true;
        // The permission callback reads allowed by reference, so the test can switch it later
        // without a new coordinator.
        LibrariesUpdateCoordinator coordinator(&settings, &libraries, [&] { return allowed; });
        QSemaphore release;
        QSemaphore started;
        // Replaces the real update with a job that reports its start and then blocks until the
        // test lets it go. The "running" state thus lasts as long as the requests below need it.
        coordinator.setUpdateJob([&](const QString &, QSettings &, LibrariesUpdateCoordinator::JobControl &) {
            started.release();
            release.acquire();
            return LibrariesUpdateCoordinator::JobOutcome { true, QString(), {} };
        });
        startServer(&coordinator);
        QVERIFY(m_server->isListening());

        reply = send(requestBytes("GET", "/v2/libraries/update/status"));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("{\"running\":false}"));
        reply = send(requestBytes("POST", "/v2/libraries/update/status"));
        QCOMPARE(reply.status, 405);
        QCOMPARE(reply.header("allow"), QByteArray("GET"));
        reply = send(requestBytes("GET", "/v2/libraries/update"));
        QCOMPARE(reply.status, 405);
        QCOMPARE(reply.header("allow"), QByteArray("POST"));

        reply = send(requestBytes("POST", "/v2/libraries/update"));
        QCOMPARE(reply.status, 202);
        QCOMPARE(reply.body, QByteArray("{\"running\":true,\"status\":\"started\"}"));
        // The 202 only says that the update was accepted. Waiting for the job itself, at most 5
        // seconds, makes sure that it really runs before the conflicts are tested.
        QVERIFY(started.tryAcquire(1, 5000));
        reply = send(requestBytes("POST", prefix + "/update"));
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.body, QByteArray("{\"running\":true,\"status\":\"already_running\"}"));
        reply = send(requestBytes("POST", prefix + "/rescan-xml"));
        QCOMPARE(reply.status, 409);
        // A trailing slash is accepted on this route, and on the library's update route further
        // down.
        reply = send(requestBytes("GET", "/v2/libraries/update/status/"));
        QCOMPARE(reply.body, QByteArray("{\"running\":true}"));
        // Canceling is only a request, and this job never looks at its JobControl. It ends through
        // release below, and waitForTask() makes the coordinator idle before the next step.
        reply = send(requestBytes("POST", "/v2/libraries/update/cancel"));
        QCOMPARE(reply.status, 202);
        QCOMPARE(reply.body, QByteArray("{\"status\":\"canceling\"}"));
        release.release();
        coordinator.waitForTask();

        allowed = false;
        // Also a 409, but "running" is false and the status differs, so a client can tell a
        // forbidden update from one already under way.
        reply = send(requestBytes("POST", prefix + "/update/"));
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.body, QByteArray("{\"running\":false,\"status\":\"update_not_allowed\"}"));
        allowed = true;

        // A library that left the list after the mapper let the request through.
        UpdateLibrariesControllerV2 handler(&coordinator);
        // Calls the controller directly, past the mapper, with an id that no library in the list
        // has.
        const Reply direct = call(handler, "POST", "/v2/library/4242/update");
        QCOMPARE(direct.status, 404);
        QCOMPARE(direct.body, QByteArray("{\"error\":\"library_not_found\"}"));

        // Withdrawn at shutdown: the routes answer as without a coordinator.
        coordinator.withdrawFromRequests();
        reply = send(requestBytes("GET", "/v2/libraries/update/status"));
        QCOMPARE(reply.status, 503);
        reply = send(requestBytes("POST", "/v2/libraries/update"));
        QCOMPARE(reply.status, 503);
        // The server still holds the pointer to the coordinator, a local of this function, so it
        // has to go before the function returns; cleanup() would be too late.
        m_server.reset();
    }

private:
    // Declared before the server so that, should cleanup() not have run, the server is still
    // destroyed first: members go in reverse order.
    std::unique_ptr<Library> m_library;
    std::unique_ptr<TessaryHttpServer> m_server;
    quint16 m_port = 0;
};

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestApiRoutes)
#include "tst_apiroutes.moc"
