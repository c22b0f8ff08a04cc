// The pieces around the kit that need no connection: route patterns, the
// host's address order, runOnObjectThread, the kit's cookie sessions, the
// reply queue between a request handler and its connection, and the header
// names and values of requests and replies.

#include "http/globalipaddresses.h"
#include "http/httpreplyqueue.h"
#include "http/httprequest.h"
#include "http/httprequestparser.h"
#include "http/httpresponse.h"
#include "http/httpsessionstore.h"
#include "http/routepattern.h"
#include "http/runonobjectthread.h"

#include <QBuffer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Qt Test runs each private slot as a test and calls it once per row when a slot of the same name
// ending in _data supplies rows. Requests are built from literal parts or parsed from literal
// bytes. Replies go into a QBuffer or into an HttpReplyQueue that the test drains by hand, so
// whole replies can be compared byte for byte. The class has no members and each slot builds its
// own objects, so no test depends on the order of the others.
class TestHttpParts : public QObject
{
    Q_OBJECT

private slots:
    // The column "exact" is what exactMatch() must return for the path and "found" what search()
    // must return. A row with false and true therefore describes a path that holds the pattern
    // only as a part.
    void routePatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("found");
        QTest::newRow("optional slash") << "/v2/version/?" << "/v2/version/" << true << true;
        // The path begins with an extra "/x", so the whole path does not match, while a search
        // finds the pattern from the second slash on.
        QTest::newRow("whole path only") << "/v2/library/.+/favs/?" << "/x/v2/library/1/favs" << false << true;
        QTest::newRow("case matters") << "/v2/version/?" << "/V2/version" << false << false;
        // The question mark belongs to the last "e", not to a slash: the pattern takes "remot" and
        // "remote". The trailing slash is left over, which fails the whole match but not the
        // search.
        QTest::newRow("remote page without slash only") << "/v2/library/.+/comic/[0-9]+/page/[0-9]+/remote?"
                                                        << "/v2/library/1/comic/2/page/3/remote/" << false << true;
        // Paths are turned away early by the plain start of the pattern;
        // these begin otherwise than that start reads and still match.
        QTest::newRow("optional last letter") << "/v2/versions?" << "/v2/version" << true << true;
        // "b*" also takes no "b" at all, so a literal start read as "/v2/ab" would wrongly turn
        // "/v2/ac" away. The counted form in the next row has the same trap.
        QTest::newRow("repeated last letter") << "/v2/ab*c" << "/v2/ac" << true << true;
        QTest::newRow("counted last letter") << "/v2/ab{0,1}c" << "/v2/ac" << true << true;
        // The bar splits the whole pattern, so a path may begin like the second alternative and
        // share nothing with the first beyond "/v".
        QTest::newRow("alternative start") << "/v2/a|/v3/b" << "/v3/b" << true << true;
        // The first bar stands in a character class and is a literal; the one after the "x" splits
        // the pattern. "/v3" is then a complete alternative of its own.
        QTest::newRow("bar in a class") << "/v2/[|]x|/v3" << "/v3" << true << true;
        // After C++ unescaping the pattern starts with a backslash and a slash, which is just an
        // escaped slash. The backslash is not a character the path must have.
        QTest::newRow("escaped start") << "\\/v2/x" << "/v2/x" << true << true;
        // By default a dot in a regular expression stops at a line break. The cover name here
        // holds one, so the pattern must be compiled to let the dot cross it.
        QTest::newRow("dot takes a line break") << "/v3/library/([0-9]+)/cover/(.+)" << "/v3/library/1/cover/a\nb.jpg" << true << true;
    }

    void routePatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, path);
        QFETCH(bool, exact);
        QFETCH(bool, found);
        const RoutePattern route(pattern);
        // Checked first, so that an expected false below cannot come from a pattern that failed to
        // compile.
        QVERIFY(route.isValid());
        QCOMPARE(route.exactMatch(path), exact);
        QCOMPARE(route.search(path), found);
    }

    // Ids are the numbers given to add(), and the order of the add() calls decides between
    // patterns that fit the same path. The method plays no part in finding the route; it is asked
    // for afterwards with allowsMethod(), so a known path with the wrong method can be told from
    // an unknown path.
    void routeTableFirstMatchWins()
    {
        RouteTable table;
        table.add(1, QStringLiteral("/v3/version/?"), "GET");
        table.add(2, QStringLiteral("/v3/library/([0-9]+)/reading_list/([0-9]+)/content/?"), "GET");
        table.add(3, QStringLiteral("/v3/library/([0-9]+)/reading_list/(.+)"), "POST");
        table.add(4, QStringLiteral("/v3/library/([0-9]+)/maintenance/recover/?"), "POST");

        // This path fits route 2 and also route 3, whose "(.+)" takes "345/content". Route 2 was
        // added earlier and wins.
        const RouteTable::Match list = table.match(QStringLiteral("/v3/library/12/reading_list/345/content"));
        QVERIFY(list);
        QCOMPARE(list.routeId, 2);
        // Index 0 is the whole matched path and the groups follow from index 1, as in
        // QRegularExpression.
        QCOMPARE(list.captures, QStringList({ "/v3/library/12/reading_list/345/content", "12", "345" }));
        QVERIFY(list.allowsMethod("GET"));
        // Methods are compared with regard to case.
        QVERIFY(!list.allowsMethod("get"));

        const RouteTable::Match recover = table.match(QStringLiteral("/v3/library/1/maintenance/recover"));
        QCOMPARE(recover.routeId, 4);
        QVERIFY(!recover.allowsMethod("GET"));
        QCOMPARE(recover.method, QByteArray("POST"));
        // "x" is not a run of digits and no other pattern takes the path, so the match converts to
        // false.
        QVERIFY(!table.match(QStringLiteral("/v3/library/x/maintenance/recover")));

        // The library guard searches rather than matching the whole path.
        QStringList captures;
        QVERIFY(RoutePattern(QStringLiteral("/v2/library/([0-9]+)/.+")).search(QStringLiteral("/v2/library/7/favs"), &captures));
        QCOMPARE(captures.value(1), QStringLiteral("7"));
    }

    // The path is decoded once by getPath() and a second time by routingPath(). "%2525" becomes
    // "%25" after the first pass and "%" after the second, so code that compares paths has to know
    // which of the two forms it holds.
    void routingPathDecodesOnceMore()
    {
        const HttpRequest request("GET", "/v2/library/1/cover/a%2525b.jpg", "HTTP/1.1", {}, {});
        QCOMPARE(request.getPath(), QByteArray("/v2/library/1/cover/a%25b.jpg"));
        QCOMPARE(routingPath(request), QStringLiteral("/v2/library/1/cover/a%b.jpg"));
    }

    // Parameters come from the query and from a form body, and this one target packs in the odd
    // cases: a repeated name, a name without a value, a value without a name, and encoded names
    // and values.
    void requestValues()
    {
        const HttpRequest request("POST", "/a+b%2Fc?x=1&x=2&y&=z&%7A=%3D", "HTTP/1.1",
                                  { { "Content-Type", "application/x-www-form-urlencoded; charset=utf-8" },
                                    { "X-Twice", "first" },
                                    { "x-twice", "second" },
                                    { "Cookie", "a=1; b=\"two\"" } },
                                  "x=body&w=%E2%82%AC");
        // The query is cut off before decoding; then the plus turns into a blank and "%2F" into a
        // slash.
        QCOMPARE(request.getPath(), QByteArray("/a b/c"));
        // Values from the body come before those of the query, and the query's keep their order.
        // getParameter() gives the first of this list, so the body wins for a single lookup.
        QCOMPARE(request.getParameters("x"), QList<QByteArray>({ "body", "1", "2" }));
        QCOMPARE(request.getParameter("x"), QByteArray("body"));
        QVERIFY(request.hasParameter("y"));
        // "%7A=%3D" is split at the plain equals sign first and decoded after, giving the name "z"
        // with the value "=". Decoding first would leave "z==" to split.
        QCOMPARE(request.getParameter("z"), QByteArray("="));
        QCOMPARE(request.getParameter("w"), QByteArray("\xe2\x82\xac"));
        // The "=z" part has no name and is dropped rather than kept under an empty one.
        QVERIFY(!request.hasParameter(""));
        // With a repeated header the single lookup gives the one sent first; getHeaders() gives
        // both in the order sent.
        QCOMPARE(request.getHeader("X-TWICE"), QByteArray("first"));
        QCOMPARE(request.getHeaders("x-twice"), QList<QByteArray>({ "first", "second" }));
        // The quotes around a cookie's value are not part of it.
        QCOMPARE(request.getCookie("b"), QByteArray("two"));
        // A body of another type gives no parameters.
        const HttpRequest json("POST", "/", "HTTP/1.1", { { "Content-Type", "application/json" } }, "x=1");
        QVERIFY(!json.hasParameter("x"));
    }

    // A parsed request's headers: names in any case, repeated names in the
    // order sent, names Beast knows and names it does not, and lookups by
    // names too long for the lookup's own buffer.
    void parsedRequestHeaders()
    {
        // The name has 2 + 80 + 5 = 87 characters and is looked up below both as sent and in lower
        // case.
        const QByteArray longName = "X-" + QByteArray(80, 'L') + "-Name";
        QByteArray wire = "GET /a%20b+c/d?q=1 HTTP/1.1\r\nHOST: example\r\nX-Request-Id: first\r\n"
                          "x-request-ID: second\r\nIf-None-Match: \"t\"\r\n"
                + longName + ": long\r\nCookie: s=1\r\n\r\n";
        HttpRequestParser parser(1024 * 1024, 1024 * 1024);
        // The request has no body and no Content-Length, so the blank line ends it and a single
        // feed() is enough.
        QCOMPARE(parser.feed(wire), HttpRequestParser::State::Complete);
        const HttpRequest request = parser.takeRequest(QHostAddress::LocalHost);
        QCOMPARE(request.getMethod(), QByteArray("GET"));
        QCOMPARE(request.getVersion(), QByteArray("HTTP/1.1"));
        QCOMPARE(request.getPath(), QByteArray("/a b c/d"));
        // The raw path keeps the percent signs, the plus and the query just as they were sent.
        QCOMPARE(request.getRawPath(), QByteArray("/a%20b+c/d?q=1"));
        QCOMPARE(request.getParameter("q"), QByteArray("1"));
        QCOMPARE(request.getHeader("host"), QByteArray("example"));
        QCOMPARE(request.getHeader("Host"), QByteArray("example"));
        QCOMPARE(request.getHeader("X-REQUEST-ID"), QByteArray("first"));
        QCOMPARE(request.getHeaders("x-request-id"), QList<QByteArray>({ "first", "second" }));
        QCOMPARE(request.getHeader("if-none-match"), QByteArray("\"t\""));
        QCOMPARE(request.getHeader(longName), QByteArray("long"));
        QCOMPARE(request.getHeader(longName.toLower()), QByteArray("long"));
        QCOMPARE(request.getCookie("s"), QByteArray("1"));
        // The map's keys are in lower case and sorted, and a name sent twice is listed twice, once
        // for each value.
        QCOMPARE(request.getHeaderMap().keys(),
                 QList<QByteArray>(
                         { "cookie", "host", "if-none-match", longName.toLower(), "x-request-id", "x-request-id" }));
        QVERIFY(request.getHeader("absent").isEmpty());

        // A method of its own spelling and a second request on the same parser.
        wire = "PATCH /p HTTP/1.0\r\nContent-Length: 2\r\n\r\nok";
        // After takeRequest() the parser must start afresh. This request is complete only with its
        // two body bytes, as Content-Length says.
        QCOMPARE(parser.feed(wire), HttpRequestParser::State::Complete);
        const HttpRequest patch = parser.takeRequest(QHostAddress::LocalHost);
        QCOMPARE(patch.getMethod(), QByteArray("PATCH"));
        QCOMPARE(patch.getVersion(), QByteArray("HTTP/1.0"));
        QCOMPARE(patch.getBody(), QByteArray("ok"));
        // The first request had a Host header and this one has none, so a value here would be left
        // over from the request before.
        QVERIFY(patch.getHeader("host").isEmpty());
    }

    void urlDecoding_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("decoded");
        QTest::newRow("nothing to decode")
                << QByteArray("/v2/library/1/cover/a.jpg") << QByteArray("/v2/library/1/cover/a.jpg");
        QTest::newRow("plus") << QByteArray("/a+b") << QByteArray("/a b");
        QTest::newRow("percent") << QByteArray("/a%2Fb%41") << QByteArray("/a/bA");
        // The plus from "%2B" must stay a plus while the bare one becomes a blank. Turning pluses
        // into blanks after the percent decoding would give two blanks.
        QTest::newRow("encoded plus") << QByteArray("%2B+") << QByteArray("+ ");
        QTest::newRow("empty") << QByteArray("") << QByteArray("");
    }

    void urlDecoding()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, decoded);
        QCOMPARE(HttpRequest::urlDecode(text), decoded);
        // A null array must stay null. This needs its own check because QCOMPARE treats null and
        // empty arrays as equal.
        QVERIFY(HttpRequest::urlDecode(QByteArray()).isNull());
    }

    // The reply's header block on the wire: names and values cleaned of what
    // would end a line, names replaced whatever their case, and the headers
    // ordered by their lower-case names.
    void replyHeaderBlock_data()
    {
        // The list holds names and values in turn: name, value, name, value. The expected block is
        // the complete output, down to the blank line that ends the headers.
        QTest::addColumn<QList<QByteArray>>("namesAndValues");
        QTest::addColumn<QByteArray>("block");
        const QByteArray start = "HTTP/1.1 200 OK\r\n";
        // Rows that expect a header after Content-Length use end.chopped(2), which takes off the
        // blank line so that the header can follow.
        const QByteArray end = "Content-Length: 0\r\n\r\n";
        // The handler sets no length, so the reply adds "Content-Length: 0" for its empty body and
        // sorts it in with the others.
        QTest::newRow("clean") << QList<QByteArray> { "Content-Type", "image/jpeg", "ETag", "\"1-2\"" }
                               << start + "Content-Length: 0\r\nContent-Type: image/jpeg\r\nETag: \"1-2\"\r\n\r\n";
        // CR and LF are each replaced by one blank, hence the two blanks. What followed them stays
        // in the value and cannot begin a header line of its own.
        QTest::newRow("line breaks in the value") << QList<QByteArray> { "X-Value", "a\r\nSet-Cookie: evil=1" }
                                                  << start + end.chopped(2) + "X-Value: a  Set-Cookie: evil=1\r\n\r\n";
        // The length 3 is given because a QByteArray made from the bare literal would end at the
        // NUL.
        QTest::newRow("NUL in the value") << QList<QByteArray> { "X-Value", QByteArray("a\0b", 3) }
                                          << start + end.chopped(2) + "X-Value: a b\r\n\r\n";
        // Inside the name the colon becomes a blank, while the blank and the tab at the ends are
        // trimmed off.
        QTest::newRow("colon and blanks in the name")
                << QList<QByteArray> { " X:Odd\t", "v" } << start + end.chopped(2) + "X Odd: v\r\n\r\n";
        // The length 10 covers the NUL written in the literal and the one that ends it. Neither is
        // left at the end of the name, while the CR and LF inside it leave two blanks.
        QTest::newRow("line break and NUL in the name") << QList<QByteArray> { QByteArray("X-\r\nEvil\0", 10), "v" }
                                                        << start + end.chopped(2) + "X-  Evil: v\r\n\r\n";
        // The first name has nothing left after cleaning and the second is empty from the start.
        // Both headers are dropped together with their values.
        QTest::newRow("nothing left of the name") << QList<QByteArray> { "\r\n:", "v", "", "w" } << start + end;
        // A later setHeader() replaces the value and also the spelling of the name, so the last
        // one given goes on the wire.
        QTest::newRow("replaced in another case")
                << QList<QByteArray> { "content-type", "a", "X-One", "1", "Content-TYPE", "b" }
                << start + "Content-Length: 0\r\nContent-TYPE: b\r\nX-One: 1\r\n\r\n";
        // Sorting by plain bytes would put "B-Two" and "Zeta" before "alpha", as capitals come
        // first in ASCII. Content-Length takes its place between "B-Two" and "Zeta".
        QTest::newRow("ordered by the lower-case name")
                << QList<QByteArray> { "Zeta", "z", "alpha", "a", "B-Two", "2", "b-one", "1" }
                << start + "alpha: a\r\nb-one: 1\r\nB-Two: 2\r\n" + end.chopped(2) + "Zeta: z\r\n\r\n";
        // A length set by the handler counts in any spelling, so no second Content-Length is added
        // beside it.
        QTest::newRow("the handler's length kept")
                << QList<QByteArray> { "content-length", "0", "Connection", "Keep-Alive" }
                << start + "Connection: Keep-Alive\r\ncontent-length: 0\r\n\r\n";
        // "Close" is recognised whatever its case and written as the fixed line "Connection:
        // close"; the Keep-Alive value of the row before goes out as given.
        QTest::newRow("a connection to close")
                << QList<QByteArray> { "CONNECTION", "Close" } << start + "Connection: close\r\n" + end;
    }

    void replyHeaderBlock()
    {
        QFETCH(QList<QByteArray>, namesAndValues);
        QFETCH(QByteArray, block);
        const HttpRequest request("GET", "/", "HTTP/1.1", { { "Host", "h" } }, {});
        QBuffer device;
        device.open(QIODevice::WriteOnly);
        HttpResponse response(&device, &request);
        // Each step takes a name and its value; the bound i + 1 keeps a name without a value from
        // reading past the list.
        for (qsizetype i = 0; i + 1 < namesAndValues.size(); i += 2)
            response.setHeader(namesAndValues.at(i), namesAndValues.at(i + 1));
        // The empty last write sends the headers even though there is no body. Nothing may reach
        // the device after it, since the whole buffer is compared.
        QVERIFY(response.write(QByteArray(), true));
        QCOMPARE(device.data(), block);
        // Looked up without regard to case; listed by lower-case names.
        const QMap<QByteArray, QByteArray> headers = response.getHeaders();
        for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
            QCOMPARE(it.key(), it.key().toLower());
            QCOMPARE(response.getHeader(it.key().toUpper()), it.value());
        }
        QCOMPARE(response.getHeader("CONTENT-LENGTH"), QByteArray("0"));
    }

    void addressOrder_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("expected");
        // The rows fix three ranks: 192.168 addresses, then other IPv4 addresses, then IPv6.
        QTest::newRow("home range first") << QStringList { "10.0.0.5", "192.168.1.20" } << QStringList { "192.168.1.20", "10.0.0.5" };
        QTest::newRow("natural order") << QStringList { "192.168.1.10", "192.168.1.9" } << QStringList { "192.168.1.9", "192.168.1.10" };
        // All four are of use only on this machine or this link, and an empty result is a valid
        // answer.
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
        // The call comes from the object's own thread, so the work runs inside the call. Posting
        // it and waiting would block the very thread that has to run it.
        QVERIFY(runOnObjectThread(&here, [&] { ran = QThread::currentThread() == here.thread(); }));
        QVERIFY(ran); // at once, without an event loop

        // From another thread the work runs on this one, and the caller waits.
        QThread *worker = QThread::create([&] {
            bool onMain = false;
            // The call returns on the worker only after the lambda has run on the test's thread;
            // otherwise onMain could still be false when it is read in the next line.
            const bool posted = runOnObjectThread(&here, [&] { onMain = QThread::currentThread() == here.thread(); });
            ran = posted && onMain;
        });
        // Cleared before the worker starts, so the true left by the first half cannot pass for the
        // worker's result.
        ran = false;
        worker->start();
        // QTRY keeps the event loop turning, which delivers the worker's call to this thread. A
        // plain worker->wait() here would leave both threads waiting for each other.
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
        QVERIFY(ran);
        delete worker;
        // Without an object there is no thread to run on: the call returns false.
        QVERIFY(!runOnObjectThread(nullptr, [] {}));
    }

    // Follows one session through the store: created for a request without a cookie, found again
    // by the id in the next request's cookie, and removed.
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
        // The cookie travels in the header block, which reaches the sink with this write. It can
        // be looked for only after it.
        firstResponse.write("x", true);
        QVERIFY(sink.data().contains("Set-Cookie: sessionid=" + session.getId()));

        HttpRequest again("GET", "/", "HTTP/1.1", { { "Cookie", "other=1; sessionid=" + session.getId() } }, {});
        HttpResponse againResponse(&sink);
        // The false asks only for a session that exists already. With an unknown id, as below, the
        // result is a null session and the count stays the same.
        const HttpSession found = store.getSession(again, againResponse, false);
        QVERIFY(found == session);
        // The value was set on the handle after the store had given it out, so handles to one
        // session must share their data rather than copy it.
        QCOMPARE(found.get("user").toInt(), 7);

        // The store never gave out this id.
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
        // The page has 250003 bytes, so the loop below writes ranges of 100000, 100000 and 50003
        // bytes; "end" marks the last of them.
        const QByteArray page = QByteArray(250000, 'p') + "end";
        char scratch[6] = "raw-1";
        // One lambda writes both replies, so the device and the queue get exactly the same calls
        // and any difference lies in how the bytes are carried.
        auto writeReply = [&](HttpResponse &response) {
            response.setHeader("Content-Type", "image/jpeg");
            response.setHeader("Transfer-Encoding", "chunked");
            for (qsizetype offset = 0; offset < page.size(); offset += 100000)
                QVERIFY(response.writeRange(page, offset, qMin<qsizetype>(100000, page.size() - offset)));
            QVERIFY(response.write("plain"));
            // fromRawData() makes no copy and points straight into scratch. The queue is read long
            // after this call, so write() must have copied the five bytes before it returns.
            QVERIFY(response.write(QByteArray::fromRawData(scratch, 5)));
            scratch[4] = '2'; // the caller's memory changes once write() has returned
            QVERIFY(response.write(QByteArray(), true));
            // Put back so that the second reply starts from "raw-1" too.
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
            // The response is gone before the queue is read, so the queue itself must hold all
            // that is still to be sent.
            HttpResponse response(queue, &request);
            writeReply(response);
        }
        QByteArray queued;
        HttpReplyPiece pieces[8];
        // front() only shows the next pieces, up to the eight there is room for; consume() removes
        // them, counted in bytes. Without the consume() the loop would see the same pieces for
        // ever. A count of 0 means the queue is empty.
        while (const int count = queue->front(pieces, 8)) {
            qint64 bytes = 0;
            for (int i = 0; i < count; ++i) {
                // A piece is a slice of a shared array, so its offset and length must be used
                // rather than the whole of bytes.
                queued.append(pieces[i].bytes.constData() + pieces[i].offset, pieces[i].length);
                bytes += pieces[i].length;
            }
            queue->consume(bytes);
        }
        QVERIFY(wakes >= 1);
        QCOMPARE(queued, device.data());
        // 186a0 is 100000 in hexadecimal, the size line of the first two chunks.
        QVERIFY(queued.contains("\r\n186a0\r\n"));
        // It must read "raw-1", as scratch was when written, not "raw-2" as it was afterwards. The
        // chunk of size 0 ends the reply.
        QVERIFY(queued.endsWith("5\r\nplain\r\n5\r\nraw-1\r\n0\r\n\r\n"));

        // Once the queue is closed a write reports false, which tells a handler that nobody will
        // get the rest.
        queue->close();
        HttpResponse late(queue, &request);
        QVERIFY(!late.write("gone", true));
    }

    // What a reply keeps alive for its parts (the owner of the memory they
    // share) lives until the connection has sent the last of them, or let
    // them go, however long after the handler returned.
    void replyKeepsItsOwnerWhileSending_data()
    {
        QTest::addColumn<bool>("closeQueue");
        QTest::newRow("sent") << false;
        QTest::newRow("connection closed") << true;
    }

    void replyKeepsItsOwnerWhileSending()
    {
        QFETCH(bool, closeQueue);
        const QByteArray page = QByteArray(250000, 'k');
        HttpRequest request("GET", "/page", "HTTP/1.1", {}, {});
        auto queue = std::make_shared<HttpReplyQueue>([] {}, 1000);
        auto owner = std::make_shared<int>(1);
        // The weak pointer sees whether the owner still lives without keeping it alive.
        const std::weak_ptr<int> watched = owner;
        {
            HttpResponse response(queue, &request);
            response.setHeader("Transfer-Encoding", "chunked");
            // Moved, not copied: a shared pointer left in the test would keep the owner alive and
            // the expiry checks below could not pass.
            response.keepWhileSending(std::move(owner));
            for (qsizetype offset = 0; offset < page.size(); offset += 100000)
                QVERIFY(response.writeRange(page, offset, qMin<qsizetype>(100000, page.size() - offset)));
            QVERIFY(response.write(QByteArray(), true));
        }
        // The response has been destroyed by now, so it is the queue that keeps the owner.
        QVERIFY(!watched.expired());
        if (closeQueue) {
            queue->close();
            QVERIFY(watched.expired());
            return;
        }
        HttpReplyPiece pieces[16];
        // Everything but the page's last byte and what follows it.
        const int count = queue->front(pieces, 16);
        qint64 total = 0;
        for (int i = 0; i < count; ++i)
            total += pieces[i].length;
        // Seven bytes follow the page on the wire: the line break that ends the last chunk, then
        // the closing chunk "0" with its two line breaks.
        const QByteArray tail = "\r\n0\r\n\r\n";
        // The test's own copies of the pieces are emptied, so that only what the queue holds can
        // keep the owner alive.
        std::fill(std::begin(pieces), std::end(pieces), HttpReplyPiece());
        // All but eight bytes are taken: the page's last byte and the seven of the tail. As one
        // byte of the page is still to be sent, the owner must live on.
        queue->consume(total - tail.size() - 1);
        QVERIFY(!watched.expired());
        queue->consume(tail.size() + 1);
        QVERIFY(queue->isEmpty());
        QVERIFY(watched.expired());
    }
};

// Runs the tests under a QCoreApplication, which gives the event loop without a display. The moc
// include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestHttpParts)
#include "tst_httpparts.moc"
