// The pieces around the kit that need no connection: route patterns, the
// host's address order, runOnObjectThread, the kit's cookie sessions and the
// reply queue between a request handler and its connection.

#include "http/globalipaddresses.h"
#include "http/httpreplyqueue.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "http/httpsessionstore.h"
#include "http/routepattern.h"
#include "http/runonobjectthread.h"

#include <QBuffer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class TestHttpParts : public QObject
{
    Q_OBJECT

private slots:
    void routePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("found");
        QTest::newRow("optional slash") << "/v2/version/?" << "/v2/version/" << true << true;
        QTest::newRow("whole path only") << "/v2/library/.+/favs/?" << "/x/v2/library/1/favs" << false << true;
        QTest::newRow("case matters") << "/v2/version/?" << "/V2/version" << false << false;
        QTest::newRow("remote page without slash only") << "/v2/library/.+/comic/[0-9]+/page/[0-9]+/remote?"
                                                        << "/v2/library/1/comic/2/page/3/remote/" << false << true;
        // Paths are turned away early by the plain start of the pattern;
        // these begin otherwise than that start reads and still match.
        QTest::newRow("optional last letter") << "/v2/versions?" << "/v2/version" << true << true;
        QTest::newRow("repeated last letter") << "/v2/ab*c" << "/v2/ac" << true << true;
        QTest::newRow("counted last letter") << "/v2/ab{0,1}c" << "/v2/ac" << true << true;
        QTest::newRow("alternative start") << "/v2/a|/v3/b" << "/v3/b" << true << true;
        QTest::newRow("bar in a class") << "/v2/[|]x|/v3" << "/v3" << true << true;
        QTest::newRow("escaped start") << "\\/v2/x" << "/v2/x" << true << true;
        QTest::newRow("dot takes a line break") << "/v3/library/([0-9]+)/cover/(.+)" << "/v3/library/1/cover/a\nb.jpg" << true << true;
    }

    void routePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, path);
        QFETCH(bool, exact);
        QFETCH(bool, found);
        const RoutePattern route(pattern);
        QVERIFY(route.isValid());
        QCOMPARE(route.exactMatch(path), exact);
        QCOMPARE(route.search(path), found);
    }

    void routeTableFirstMatchWins()
    {
        RouteTable table;
        table.add(1, QStringLiteral("/v3/version/?"), "GET");
        table.add(2, QStringLiteral("/v3/library/([0-9]+)/reading_list/([0-9]+)/content/?"), "GET");
        table.add(3, QStringLiteral("/v3/library/([0-9]+)/reading_list/(.+)"), "POST");
        table.add(4, QStringLiteral("/v3/library/([0-9]+)/maintenance/recover/?"), "POST");

        const RouteTable::Match list = table.match(QStringLiteral("/v3/library/12/reading_list/345/content"));
        QVERIFY(list);
        QCOMPARE(list.routeId, 2);
        QCOMPARE(list.captures, QStringList({ "/v3/library/12/reading_list/345/content", "12", "345" }));
        QVERIFY(list.allowsMethod("GET"));
        QVERIFY(!list.allowsMethod("get"));

        const RouteTable::Match recover = table.match(QStringLiteral("/v3/library/1/maintenance/recover"));
        QCOMPARE(recover.routeId, 4);
        QVERIFY(!recover.allowsMethod("GET"));
        QCOMPARE(recover.method, QByteArray("POST"));
        QVERIFY(!table.match(QStringLiteral("/v3/library/x/maintenance/recover")));

        // The library guard searches rather than matching the whole path.
        QStringList captures;
        QVERIFY(RoutePattern(QStringLiteral("/v2/library/([0-9]+)/.+")).search(QStringLiteral("/v2/library/7/favs"), &captures));
        QCOMPARE(captures.value(1), QStringLiteral("7"));
    }

    void routingPathDecodesOnceMore()
    {
        const HttpRequest request("GET", "/v2/library/1/cover/a%2525b.jpg", "HTTP/1.1", {}, {});
        QCOMPARE(request.getPath(), QByteArray("/v2/library/1/cover/a%25b.jpg"));
        QCOMPARE(routingPath(request), QStringLiteral("/v2/library/1/cover/a%b.jpg"));
    }

    void requestValues()
    {
        const HttpRequest request("POST", "/a+b%2Fc?x=1&x=2&y&=z&%7A=%3D", "HTTP/1.1",
                                  { { "Content-Type", "application/x-www-form-urlencoded; charset=utf-8" },
                                    { "X-Twice", "first" },
                                    { "x-twice", "second" },
                                    { "Cookie", "a=1; b=\"two\"" } },
                                  "x=body&w=%E2%82%AC");
        QCOMPARE(request.getPath(), QByteArray("/a b/c"));
        QCOMPARE(request.getParameters("x"), QList<QByteArray>({ "body", "1", "2" }));
        QCOMPARE(request.getParameter("x"), QByteArray("body"));
        QVERIFY(request.hasParameter("y"));
        QCOMPARE(request.getParameter("z"), QByteArray("="));
        QCOMPARE(request.getParameter("w"), QByteArray("\xe2\x82\xac"));
        QVERIFY(!request.hasParameter(""));
        QCOMPARE(request.getHeader("X-TWICE"), QByteArray("first"));
        QCOMPARE(request.getHeaders("x-twice"), QList<QByteArray>({ "first", "second" }));
        QCOMPARE(request.getCookie("b"), QByteArray("two"));
        // A body of another type gives no parameters.
        const HttpRequest json("POST", "/", "HTTP/1.1", { { "Content-Type", "application/json" } }, "x=1");
        QVERIFY(!json.hasParameter("x"));
    }

    void addressOrder_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("home range first") << QStringList { "10.0.0.5", "192.168.1.20" } << QStringList { "192.168.1.20", "10.0.0.5" };
        QTest::newRow("natural order") << QStringList { "192.168.1.10", "192.168.1.9" } << QStringList { "192.168.1.9", "192.168.1.10" };
        QTest::newRow("loopback and link-local dropped") << QStringList { "127.0.0.1", "::1", "fe80::1", "169.254.3.4" } << QStringList {};
        QTest::newRow("ipv6 only") << QStringList { "2001:db8::10", "2001:db8::9", "fd00::2" }
                                   << QStringList { "2001:db8::9", "2001:db8::10", "fd00::2" };
        QTest::newRow("mixed") << QStringList { "172.16.0.1", "192.168.0.2", "2001:db8::1", "192.168.0.1", "10.1.1.1" }
                               << QStringList { "192.168.0.1", "192.168.0.2", "10.1.1.1", "172.16.0.1", "2001:db8::1" };
    }

    void addressOrder()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, expected);
        QList<QHostAddress> hostAddresses;
        for (const QString &text : addresses)
            hostAddresses.append(QHostAddress(text));
        QCOMPARE(globalIpAddressTexts(hostAddresses), expected);
        // The host's own list holds no loopback address whatever it has.
        QVERIFY(!globalIpAddresses().contains(QStringLiteral("127.0.0.1")));
    }

    void runOnObjectThreadRunsWhereTheObjectLives()
    {
        QObject here;
        bool ran = false;
        QVERIFY(runOnObjectThread(&here, [&] { ran = QThread::currentThread() == here.thread(); }));
        QVERIFY(ran); // at once, without an event loop

        // From another thread the work runs on this one, and the caller waits.
        QThread *worker = QThread::create([&] {
            bool onMain = false;
            const bool posted = runOnObjectThread(&here, [&] { onMain = QThread::currentThread() == here.thread(); });
            ran = posted && onMain;
        });
        ran = false;
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
        QVERIFY(ran);
        delete worker;
        QVERIFY(!runOnObjectThread(nullptr, [] {}));
    }

    void cookieSessions()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("expirationTime"), 60000);
        HttpSessionStore store(&settings);

        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        HttpRequest first("GET", "/", "HTTP/1.1", {}, {});
        HttpResponse firstResponse(&sink);
        HttpSession session = store.getSession(first, firstResponse);
        QVERIFY(!session.isNull());
        QCOMPARE(session.getId().size(), 32);
        session.set("user", 7);
        firstResponse.write("x", true);
        QVERIFY(sink.data().contains("Set-Cookie: sessionid=" + session.getId()));

        HttpRequest again("GET", "/", "HTTP/1.1", { { "Cookie", "other=1; sessionid=" + session.getId() } }, {});
        HttpResponse againResponse(&sink);
        const HttpSession found = store.getSession(again, againResponse, false);
        QVERIFY(found == session);
        QCOMPARE(found.get("user").toInt(), 7);

        HttpRequest forged("GET", "/", "HTTP/1.1", { { "Cookie", "sessionid=0123" } }, {});
        HttpResponse forgedResponse(&sink);
        QVERIFY(store.getSession(forged, forgedResponse, false).isNull());
        QCOMPARE(store.sessionCount(), 1);
        store.removeSession(session);
        QCOMPARE(store.sessionCount(), 0);
    }

    // A reply through the connection's queue is the same bytes as one
    // written to a device, whatever the parts: a page in shared ranges of its
    // array, plain parts, and raw data the caller reuses right after writing.
    void replyQueueCarriesTheSameBytes()
    {
        const QByteArray page = QByteArray(250000, 'p') + "end";
        char scratch[6] = "raw-1";
        auto writeReply = [&](HttpResponse &response) {
            response.setHeader("Content-Type", "image/jpeg");
            response.setHeader("Transfer-Encoding", "chunked");
            for (qsizetype offset = 0; offset < page.size(); offset += 100000)
                QVERIFY(response.writeRange(page, offset, qMin<qsizetype>(100000, page.size() - offset)));
            QVERIFY(response.write("plain"));
            QVERIFY(response.write(QByteArray::fromRawData(scratch, 5)));
            scratch[4] = '2'; // the caller's memory changes once write() has returned
            QVERIFY(response.write(QByteArray(), true));
            scratch[4] = '1';
        };
        HttpRequest request("GET", "/page", "HTTP/1.1", {}, {});

        QBuffer device;
        device.open(QIODevice::WriteOnly);
        {
            HttpResponse response(&device, &request);
            writeReply(response);
        }

        int wakes = 0;
        auto queue = std::make_shared<HttpReplyQueue>([&wakes] { ++wakes; }, 1000);
        {
            HttpResponse response(queue, &request);
            writeReply(response);
        }
        QByteArray queued;
        HttpReplyPiece pieces[8];
        while (const int count = queue->front(pieces, 8)) {
            qint64 bytes = 0;
            for (int i = 0; i < count; ++i) {
                queued.append(pieces[i].bytes.constData() + pieces[i].offset, pieces[i].length);
                bytes += pieces[i].length;
            }
            queue->consume(bytes);
        }
        QVERIFY(wakes >= 1);
        QCOMPARE(queued, device.data());
        QVERIFY(queued.contains("\r\n186a0\r\n"));
        QVERIFY(queued.endsWith("5\r\nplain\r\n5\r\nraw-1\r\n0\r\n\r\n"));

        queue->close();
        HttpResponse late(queue, &request);
        QVERIFY(!late.write("gone", true));
    }
};

QTEST_GUILESS_MAIN(TestHttpParts)
#include "tst_httpparts.moc"
