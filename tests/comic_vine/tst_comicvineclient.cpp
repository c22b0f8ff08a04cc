// The Comic Vine client against the local stand-in: the address, query and
// user agent each request arrives with, the key and address settings, the
// issue-list retriever's paging and merge, the blocking calls' flags, and
// the log, which never holds the key.

#include "comicvinetestsupport.h"
#include "logcapture.h"

#include "comic_vine/comicvineallvolumecomicsretriever.h"
#include "comic_vine/comicvineclient.h"
#include "comic_vine/responseparser.h"
#include "network/httpworker.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace ComicVineTest;

namespace {

// Text that is not a JSON object gives an empty object, so the value checks of the callers then
// fail on defaults rather than on a parse error.
QJsonObject replyObject(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// Encodes a plain 24 by 36 picture in the given format. When Qt has no writer for the format,
// save() fails and the result stays empty, which the cover test turns into a clear message.
QByteArray imageBytes(const char *format)
{
    QImage image(24, 36, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

using Call = std::function<void(ComicVineClient &)>;
using Service = std::function<FakeComicVine::Reply(const FakeComicVine::Request &)>;

} // namespace

// QFETCH and addColumn need these types known to the meta-type system. The macro specializes a
// template of the global namespace, so it has to stand outside the anonymous one.
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Service)

class TestComicVineClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tlsBackendIsThere();
    void requestsArriveAsBuilt_data();
    void requestsArriveAsBuilt();
    void defaultsWhenNothingIsSet();
    void keyCountsAtTheNextRequest();
    void addressAndAgentCountForNewClientsOnly();
    void logMasksTheKey();
    void coversCarryTheAgentAndTheBytes_data();
    void coversCarryTheAgentAndTheBytes();
    void asyncTimeOutEndsWithFinished();

    void retrieverMergesThePages_data();
    void retrieverMergesThePages();
    void retrieverEndsWithAnErrorPage();
    void retrieverTimeOutGivesNoReply();
    void retrieverEndsWhenNothingIsNew_data();
    void retrieverEndsWhenNothingIsNew();

    void oversizedRepliesFail_data();
    void oversizedRepliesFail();
    void onlyWebAddressesAreFetched_data();
    void onlyWebAddressesAreFetched();
    void redirectsNotFollowedSayWhy_data();
    void redirectsNotFollowedSayWhy();

    void blockingCallFlags_data();
    void blockingCallFlags();

private:
    // Made anew for each test and each data row, so the counts of received requests start at zero
    // and no route set by an earlier row is left.
    std::unique_ptr<FakeComicVine> m_fake;
};

void TestComicVineClient::initTestCase()
{
    prepareApplication();
}

void TestComicVineClient::init()
{
    m_fake = std::make_unique<FakeComicVine>();
    // Checked before the address is used: a failure here stops the test at once instead of letting
    // it run into its long waits.
    QVERIFY(m_fake->isListening());
    useFake(*m_fake);
}

void TestComicVineClient::cleanup()
{
    // Ends the old server before the next init() builds one. Assigning the new pointer alone would
    // have both alive for a moment.
    m_fake.reset();
}

void TestComicVineClient::tlsBackendIsThere()
{
    // The real service is HTTPS only: a build without the TLS backend could
    // not reach it at all.
    QVERIFY(QSslSocket::supportsSsl());
}

// queryEnd is compared with the query as sent, still percent-encoded, while value is compared
// after decoding. A row therefore fixes both the encoding and the meaning.
void TestComicVineClient::requestsArriveAsBuilt_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("queryEnd");
    QTest::addColumn<QString>("valueKey");
    QTest::addColumn<QString>("value");

    QTest::newRow("search page 2") << Call([](ComicVineClient &c) { c.search(QStringLiteral("Saga"), 2); })
                                   << "/search/"
                                   << "query=Saga&page=2"
                                   << "query"
                                   << "Saga";
    // This search takes an offset instead of a page number: page 3 becomes (3 - 1) * 100 = 200.
    QTest::newRow("exact search page 3") << Call([](ComicVineClient &c) {
        c.searchExactVolume(QStringLiteral("Saga"), 3);
    }) << "/volumes/"
                                         << "filter=name:Saga&offset=200"
                                         << "filter"
                                         << "name:Saga";
    // Sent raw, "&" would begin a new parameter and "#" would cut the query off as a fragment.
    // They must go out as %26 and %23, and a call without a page asks for page 1.
    QTest::newRow("ampersand and hash stay one value")
            << Call([](ComicVineClient &c) { c.search(QStringLiteral("Batman & Robin #1")); }) << "/search/"
            << "query=Batman%20%26%20Robin%20%231&page=1"
            << "query"
            << "Batman & Robin #1";
    // A raw "+" is commonly read as a space and a raw "%" as the start of an escape, so they go
    // out as %2B and %25. The first page gives offset 0.
    QTest::newRow("percent and plus stay one value")
            << Call([](ComicVineClient &c) { c.searchExactVolume(QStringLiteral("100% +1")); }) << "/volumes/"
            << "filter=name:100%25%20%2B1&offset=0"
            << "filter"
            << "name:100% +1";
    // The tail shows sorting and offset; the value check adds that the request carries limit=1000.
    QTest::newRow("issue list, first page by default")
            << Call([](ComicVineClient &c) { c.getVolumeComicsInfo(QStringLiteral("43271")); }) << "/issues/"
            << "filter=volume:43271&sort=cover_date:asc&offset=0"
            << "limit"
            << "1000";
    // Page 2 starts at offset 100, so pages step by 100 even though the limit asked for is 1000.
    QTest::newRow("issue list page 2") << Call([](ComicVineClient &c) {
        c.getVolumeComicsInfo(QStringLiteral("43271"), 2);
    }) << "/issues/"
                                       << "&offset=100"
                                       << "filter"
                                       << "volume:43271";
    // The id 43271 goes into the path behind the prefix 4050-, while issues use 4000-. The query
    // here ends with the field list and has no paging.
    QTest::newRow("volume detail")
            << Call([](ComicVineClient &c) { c.getSeriesDetail(QStringLiteral("43271")); }) << "/volume/4050-43271/"
            << "format=json&field_list=name,start_year,publisher,image,count_of_issues,id,description"
            << "format"
            << "json";
    QTest::newRow("issue detail") << Call([](ComicVineClient &c) { c.getComicDetailAsync(QStringLiteral("322312")); })
                                  << "/issue/4000-322312/"
                                  << "&format=json"
                                  << "format"
                                  << "json";
}

void TestComicVineClient::requestsArriveAsBuilt()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QString, queryEnd);
    QFETCH(QString, valueKey);
    QFETCH(QString, value);

    // The same body serves each row, because only the request is examined and not what the client
    // makes of the reply.
    m_fake->setBody(path, FakeComicVine::dataFile(QStringLiteral("volume_search.json")));
    ComicVineClient client;
    QSignalSpy finished(&client, &ComicVineClient::finished);
    call(client);
    // finished ends a call on good and bad replies alike, so the checks below start from a request
    // that has been received.
    QVERIFY(finished.wait(20000));

    QCOMPARE(m_fake->requests().size(), 1);
    const FakeComicVine::Request &request = m_fake->requests().first();
    QCOMPARE(request.path, path);
    // On a mismatch, the message shows the query that arrived.
    QVERIFY2(request.rawQuery.endsWith(queryEnd), qPrintable(request.rawQuery));
    // The key comes first in the query. The log test relies on the same form when it looks for the
    // masked key followed by "&".
    QVERIFY(request.rawQuery.startsWith(QStringLiteral("api_key=test-key-0123&")));
    QCOMPARE(request.value(QStringLiteral("api_key")), apiKey);
    QCOMPARE(request.value(valueKey), value);
    QCOMPARE(request.userAgent, QByteArray("TessaryLibrary/10.5.1"));
}

void TestComicVineClient::defaultsWhenNothingIsSet()
{
    writeSetting(ComicVineSettings::baseUrlKey, QVariant());
    writeSetting(ComicVineSettings::userAgentKey, QVariant());
    // Built after both settings are cleared, since a client keeps the address and agent it was
    // constructed with. Only the getters are called, so no request leaves for the real service.
    const ComicVineClient client;
    QCOMPARE(client.baseUrl(), QStringLiteral("https://comicvine.gamespot.com/api"));
    QCOMPARE(client.userAgent(), QStringLiteral("TessaryLibrary/10.5.1"));
}

void TestComicVineClient::keyCountsAtTheNextRequest()
{
    m_fake->setBody(QStringLiteral("/search/"), FakeComicVine::dataFile(QStringLiteral("volume_search.json")));
    // One client makes both requests. That the second carries the new key shows that the key is
    // read for each request and not kept from construction.
    ComicVineClient client;
    QSignalSpy finished(&client, &ComicVineClient::finished);

    writeSetting(ComicVineSettings::apiKeyKey, QString());
    client.search(QStringLiteral("Saga"));
    // The first request has to be over before the key changes, or it might go out with the new
    // one.
    QVERIFY(finished.wait(20000));
    writeSetting(ComicVineSettings::apiKeyKey, QStringLiteral("test-key-4567"));
    client.search(QStringLiteral("Saga"));
    // The spy still holds the first signal, so the second call brings the count to 2.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);

    QCOMPARE(m_fake->requests().size(), 2);
    // A stored but empty key goes out empty.
    QVERIFY(m_fake->requests().at(0).rawQuery.startsWith(QStringLiteral("api_key=&format=json")));
    QCOMPARE(m_fake->requests().at(1).value(QStringLiteral("api_key")), QStringLiteral("test-key-4567"));
}

void TestComicVineClient::addressAndAgentCountForNewClientsOnly()
{
    FakeComicVine other;
    m_fake->setBody(QStringLiteral("/search/"), FakeComicVine::dataFile(QStringLiteral("volume_search.json")));
    other.setBody(QStringLiteral("/search/"), FakeComicVine::dataFile(QStringLiteral("volume_search.json")));
    // Constructed before the settings change and must keep the first server and the default agent;
    // the client named after is constructed once they have changed.
    ComicVineClient before;
    writeSetting(ComicVineSettings::baseUrlKey, other.baseUrl());
    writeSetting(ComicVineSettings::userAgentKey, QStringLiteral("Tester/1.0"));
    ComicVineClient after;

    QSignalSpy beforeDone(&before, &ComicVineClient::finished);
    QSignalSpy afterDone(&after, &ComicVineClient::finished);
    before.search(QStringLiteral("Saga"));
    after.search(QStringLiteral("Saga"));
    // Both requests are under way together and can end in either order, so the condition looks at
    // both spies instead of waiting for one signal.
    QTRY_VERIFY_WITH_TIMEOUT(beforeDone.size() == 1 && afterDone.size() == 1, 20000);

    // One request on each server shows that neither client went to the address of the other.
    QCOMPARE(m_fake->requests().size(), 1);
    QCOMPARE(m_fake->requests().first().userAgent, QByteArray("TessaryLibrary/10.5.1"));
    QCOMPARE(other.requests().size(), 1);
    QCOMPARE(other.requests().first().userAgent, QByteArray("Tester/1.0"));
}

void TestComicVineClient::logMasksTheKey()
{
    m_fake->setBody(QStringLiteral("/search/"), FakeComicVine::dataFile(QStringLiteral("volume_search.json")));
    // 150 issues in pages of 100 make the retriever send two requests, at offsets 0 and 100.
    m_fake->setPages(QStringLiteral("/issues/"), FakeComicVine::issueElements(150), 100);
    m_fake->setBody(QStringLiteral("/issue/4000-1/"), FakeComicVine::dataFile(QStringLiteral("issue_detail.json")));
    // Captures from the most detailed level, so a key in a trace line would be found too.
    LogCapture log(Tessary::LogLevel::Trace);
    {
        ComicVineClient client;
        QSignalSpy finished(&client, &ComicVineClient::finished);
        client.search(QStringLiteral("Saga"));
        client.getAllVolumeComicsInfo(QStringLiteral("43271"));
        // The search and the full issue list each end with one finished, whatever number of pages
        // the list needed.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 20000);
    }
    // The locals are captured by value or declared inside the call, so nothing of this request is
    // read afterwards except its log lines.
    QVERIFY(runElsewhere([] {
        bool error = false;
        bool timeout = false;
        ComicVineClient().getComicDetail(QStringLiteral("1"), error, timeout);
    }));

    const QStringList lines = log.lines();
    // One search, two issue pages and one blocking detail call make 4 request lines, and each must
    // show the mask. Changing the 150 issues or the page size changes this number.
    QCOMPARE(log.linesContaining(QStringLiteral("Comic Vine request:")).size(), 4);
    QCOMPARE(log.linesContaining(QStringLiteral("api_key=***&")).size(), 4);
    QVERIFY2(log.linesContaining(apiKey).isEmpty(), qPrintable(log.linesContaining(apiKey).join(QLatin1Char('\n'))));
    // Here the key stands in the middle of the query, so masking must not depend on it coming
    // first, and the parameters on both sides must survive.
    QCOMPARE(ComicVineClient::maskedAddress(QStringLiteral("http://h/a/?x=1&api_key=secret&format=json")),
             QStringLiteral("http://h/a/?x=1&api_key=***&format=json"));
}

void TestComicVineClient::coversCarryTheAgentAndTheBytes_data()
{
    // format is the name given to the image writer and, in lower case, the end of the content
    // type: "PNG" becomes image/png.
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("series");
    QTest::newRow("png, series cover") << QByteArray("PNG") << true;
    QTest::newRow("jpeg, issue cover") << QByteArray("JPEG") << false;
    QTest::newRow("webp, issue cover") << QByteArray("WEBP") << false;
}

void TestComicVineClient::coversCarryTheAgentAndTheBytes()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, series);
    const QByteArray bytes = imageBytes(format.constData());
    // An empty array means that the encoder is absent, which would otherwise look like a failed
    // download further down.
    QVERIFY2(!bytes.isEmpty(), "the image format plugin is missing");
    m_fake->setImage(QStringLiteral("/covers/one"), bytes, "image/" + format.toLower());

    ComicVineClient client;
    QSignalSpy seriesCover(&client, &ComicVineClient::seriesCover);
    QSignalSpy comicCover(&client, &ComicVineClient::comicCover);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    if (series)
        client.getSeriesCover(m_fake->url(QStringLiteral("/covers/one")));
    else
        client.getComicCover(m_fake->url(QStringLiteral("/covers/one")));
    QVERIFY(finished.wait(20000));

    // Picks the spy for the kind of cover requested; the next check demands that the other signal
    // stayed silent.
    QSignalSpy &cover = series ? seriesCover : comicCover;
    QCOMPARE(cover.size(), 1);
    QCOMPARE((series ? comicCover : seriesCover).size(), 0);
    // The bytes must arrive exactly as served, without being decoded and encoded again on the way.
    QCOMPARE(cover.at(0).at(0).toByteArray(), bytes);
    QVERIFY(!QImage::fromData(cover.at(0).at(0).toByteArray()).isNull());
    QCOMPARE(m_fake->requests().first().userAgent, QByteArray("TessaryLibrary/10.5.1"));
    // The image address is used as given: no key and no format parameter are added to it.
    QVERIFY(m_fake->requests().first().rawQuery.isEmpty());
}

void TestComicVineClient::asyncTimeOutEndsWithFinished()
{
    // The reply comes after 7000 ms, later than the client waits. The 20 s below are only the
    // patience of the test.
    m_fake->setDelayed(QStringLiteral("/search/"), FakeComicVine::dataFile(QStringLiteral("volume_search.json")), 7000);
    ComicVineClient client;
    QSignalSpy result(&client, &ComicVineClient::searchResult);
    QSignalSpy timeOut(&client, &ComicVineClient::timeOut);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    client.search(QStringLiteral("Saga"));
    QVERIFY(finished.wait(20000));
    // A time-out reports itself once, gives no search result, and still ends with finished, so a
    // caller can rely on finished alone to know that the call is over.
    QCOMPARE(timeOut.size(), 1);
    QCOMPARE(result.size(), 0);
}

void TestComicVineClient::retrieverMergesThePages_data()
{
    QTest::addColumn<int>("issues");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<QList<int>>("offsets");

    // 250 issues in pages of 100 give 100, 100 and 50 results, hence three requests.
    QTest::newRow("250 issues, pages of 100") << 250 << 100 << QList<int> { 0, 100, 200 };
    // The first request is needed to learn that the total is 0, and no second one may follow.
    QTest::newRow("no issues") << 0 << 100 << QList<int> { 0 };
    // The first page already holds 100 of 100, so no empty page is fetched at offset 100.
    QTest::newRow("exactly one page") << 100 << 100 << QList<int> { 0 };
    // A service that honours limit=1000 is asked once per thousand, not for
    // offset 100 again and again.
    QTest::newRow("2500 issues, pages of 1000") << 2500 << 1000 << QList<int> { 0, 1000, 2000 };
    // Builds the offsets 0, 100, 200 and so on up to 1900.
    QList<int> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(i * 100);
    QTest::newRow("2000 issues, twenty pages") << 2000 << 100 << twenty;
}

void TestComicVineClient::retrieverMergesThePages()
{
    QFETCH(int, issues);
    QFETCH(int, pageSize);
    QFETCH(QList<int>, offsets);

    const QJsonArray elements = FakeComicVine::issueElements(issues);
    // The server cuts the elements into pages of pageSize, whatever limit the client asks for.
    m_fake->setPages(QStringLiteral("/issues/"), elements, pageSize);
    ComicVineClient client;
    QSignalSpy info(&client, &ComicVineClient::volumeComicsInfo);
    QSignalSpy timeOut(&client, &ComicVineClient::timeOut);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    client.getAllVolumeComicsInfo(QStringLiteral("43271"));
    QVERIFY(finished.wait(60000));

    // However many pages were fetched, the caller gets a single merged reply.
    QCOMPARE(info.size(), 1);
    QCOMPARE(timeOut.size(), 0);
    QList<int> asked;
    for (const auto &request : m_fake->requests()) {
        QCOMPARE(request.path, QStringLiteral("/issues/"));
        QCOMPARE(request.value(QStringLiteral("filter")), QStringLiteral("volume:43271"));
        asked.append(request.value(QStringLiteral("offset")).toInt());
    }
    // Compares the order as well as the values, so a page that is repeated, skipped or out of turn
    // fails.
    QCOMPARE(asked, offsets);

    const QJsonObject merged = replyObject(info.at(0).at(0).toString());
    QCOMPARE(merged.value(QStringLiteral("error")).toString(), QStringLiteral("OK"));
    QCOMPARE(merged.value(QStringLiteral("status_code")).toInt(), 1);
    // The merged reply looks like one large page: the total is the full number of issues and the
    // offset is 0.
    QCOMPARE(merged.value(QStringLiteral("number_of_total_results")).toInt(), issues);
    QCOMPARE(merged.value(QStringLiteral("offset")).toInt(), 0);
    // Same issues, same order and the same fields as served, across page borders.
    QCOMPARE(merged.value(QStringLiteral("results")).toArray(), elements);
    // The merge comes first, then the end.
    QVERIFY(finished.size() == 1);
}

void TestComicVineClient::retrieverEndsWithAnErrorPage()
{
    m_fake->setPages(QStringLiteral("/issues/"), FakeComicVine::issueElements(250), 100);
    // Replaces only the page at offset 100; the first page is answered normally.
    m_fake->setPageReply(QStringLiteral("/issues/"), 100,
                         FakeComicVine::Reply { FakeComicVine::Kind::Body,
                                                FakeComicVine::dataFile(QStringLiteral("rate_limit.json")) });
    ComicVineClient client;
    QSignalSpy info(&client, &ComicVineClient::volumeComicsInfo);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    client.getAllVolumeComicsInfo(QStringLiteral("43271"));
    QVERIFY(finished.wait(20000));

    // The run stops at the failing page, so offset 200 is not requested.
    QCOMPARE(m_fake->requests().size(), 2);
    // The error page itself is delivered through the usual signal. The 100 issues already received
    // are not handed on as if they were the whole list.
    QCOMPARE(info.size(), 1);
    const QJsonObject reply = replyObject(info.at(0).at(0).toString());
    QCOMPARE(reply.value(QStringLiteral("status_code")).toInt(), 107);
    QCOMPARE(reply.value(QStringLiteral("error")).toString(),
             QStringLiteral("Rate limit exceeded.  Slow down cowboy."));
}

void TestComicVineClient::retrieverTimeOutGivesNoReply()
{
    m_fake->setPages(QStringLiteral("/issues/"), FakeComicVine::issueElements(250), 100);
    // The second page is held back for 7000 ms, so the run times out after one good page.
    m_fake->setPageReply(QStringLiteral("/issues/"), 100,
                         FakeComicVine::Reply { FakeComicVine::Kind::Body, "{}", "application/json", 7000 });
    ComicVineClient client;
    QSignalSpy info(&client, &ComicVineClient::volumeComicsInfo);
    QSignalSpy timeOut(&client, &ComicVineClient::timeOut);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    client.getAllVolumeComicsInfo(QStringLiteral("43271"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(timeOut.size(), 1);
    // No reply at all is given here, unlike for an error page: the issues of the first page are
    // dropped and only timeOut tells the outcome.
    QCOMPARE(info.size(), 0);
    QCOMPARE(m_fake->requests().size(), 2);
    // Nothing follows the end.
    QTest::qWait(200);
    QCOMPARE(finished.size(), 1);
}

void TestComicVineClient::retrieverEndsWhenNothingIsNew_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<int>("results");

    // More than two pages of distinct issues, so the rows can serve repeated or overlapping parts
    // of them.
    const QJsonArray issues = FakeComicVine::issueElements(250);
    // Cuts count issues from offset and stops at the end of the list: page(200, 100) gives the
    // last 50.
    auto page = [issues](int offset, int count) {
        QJsonArray results;
        for (int i = offset; i < offset + count && i < issues.size(); ++i)
            results.append(issues.at(i));
        return results;
    };
    auto body = [](const QByteArray &bytes) { return FakeComicVine::Reply { FakeComicVine::Kind::Body, bytes }; };
    // The first reply brings one result, so the next offset is 0 + 1 = 1. That reply holds the
    // same issue again, and the run ends there although the stated total is far from reached.
    QTest::newRow("offset 0 again and again, one result, a huge total")
            << Service([issues, body](const FakeComicVine::Request &) {
                   return body(FakeComicVine::listReply(QJsonArray { issues.at(0) }, 100000000, 100, 0));
               })
            << QList<int> { 0, 1 } << 1;
    // The second request, at offset 100, returns the first hundred again. With nothing new in it
    // the run stops and keeps 100 issues.
    QTest::newRow("the first page whatever the offset") << Service([page, body](const FakeComicVine::Request &) {
        return body(FakeComicVine::listReply(page(0, 100), 250, 100, 0));
    }) << QList<int> { 0, 100 } << 100;
    // The pages are right, their "offset" is not: the run follows what it asked.
    QTest::newRow("right pages, offset always 0") << Service([page, body](const FakeComicVine::Request &request) {
        // Serves the page that was asked for while the reply keeps stating offset 0. Following the
        // stated value would lead back to the same page.
        const int offset = request.value(QStringLiteral("offset")).toInt();
        return body(FakeComicVine::listReply(page(offset, 100), 250, 100, 0));
    }) << QList<int> { 0, 100, 200 } << 250;
    // Requests at 0, 100 and 200 return issues from 0, 50 and 150. Later pages repeat 50 issues or
    // follow on, and after three requests 250 different ones are there. The offset steps by the
    // 100 results received, not by the number that were new.
    QTest::newRow("pages overlapping by half") << Service([page, body](const FakeComicVine::Request &request) {
        const int offset = std::max(0, request.value(QStringLiteral("offset")).toInt() - 50);
        return body(FakeComicVine::listReply(page(offset, 100), 250, 100, offset));
    }) << QList<int> { 0, 100, 200 } << 250;
}

void TestComicVineClient::retrieverEndsWhenNothingIsNew()
{
    QFETCH(Service, service);
    QFETCH(QList<int>, offsets);
    QFETCH(int, results);

    // Answers come from the function of the row, which sees each request and can therefore lie
    // about paging.
    m_fake->setHandler(QStringLiteral("/issues/"), service);
    ComicVineClient client;
    QSignalSpy info(&client, &ComicVineClient::volumeComicsInfo);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    client.getAllVolumeComicsInfo(QStringLiteral("43271"));
    QVERIFY(finished.wait(60000));

    QList<int> asked;
    for (const auto &request : m_fake->requests())
        asked.append(request.value(QStringLiteral("offset")).toInt());
    QCOMPARE(asked, offsets);
    QCOMPARE(info.size(), 1);
    const QJsonArray merged = replyObject(info.at(0).at(0).toString()).value(QStringLiteral("results")).toArray();
    QCOMPARE(merged.size(), results);
    // As many different ids as results means that no issue was merged twice.
    QSet<int> ids;
    for (const QJsonValue &issue : merged)
        ids.insert(issue.toObject().value(QStringLiteral("id")).toInt());
    QCOMPARE(ids.size(), results); // each issue once
    QCOMPARE(finished.size(), 1);
}

void TestComicVineClient::oversizedRepliesFail_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    // Acts as a switch: a negative value states no length, and other values make the test declare
    // one that is too large.
    QTest::addColumn<qint64>("declaredLength");
    QTest::addColumn<bool>("image");

    const Call search = [](ComicVineClient &client) { client.search(QStringLiteral("Saga")); };
    const Call issues = [](ComicVineClient &client) { client.getAllVolumeComicsInfo(QStringLiteral("43271")); };
    QTest::newRow("endless search reply") << search << "/search/" << qint64(-1) << false;
    QTest::newRow("search reply declared too large") << search << "/search/" << qint64(1) << false;
    QTest::newRow("endless page of issues") << issues << "/issues/" << qint64(-1) << false;
    // The image rows leave the call empty, because the test requests the cover itself from the
    // address of the fake.
    QTest::newRow("endless cover") << Call() << "/covers/endless" << qint64(-1) << true;
    QTest::newRow("cover declared too large") << Call() << "/covers/endless" << qint64(1) << true;
}

void TestComicVineClient::oversizedRepliesFail()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(qint64, declaredLength);
    QFETCH(bool, image);

    // Text and images have separate limits; the one chosen here also supplies the size in the
    // expected message.
    const qint64 limit = image ? HttpWorker::imageReplyLimit : HttpWorker::textReplyLimit;
    // "Declared" rows state a length over either limit; the body still never ends.
    m_fake->setEndless(path, image ? "image/jpeg" : "application/json",
                       declaredLength < 0 ? -1 : HttpWorker::imageReplyLimit + 1);
    ComicVineClient client;
    QSignalSpy covers(&client, &ComicVineClient::comicCover);
    QSignalSpy searches(&client, &ComicVineClient::searchResult);
    QSignalSpy issuesInfo(&client, &ComicVineClient::volumeComicsInfo);
    QSignalSpy timeOut(&client, &ComicVineClient::timeOut);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    if (image)
        client.getComicCover(m_fake->url(path));
    else
        call(client);
    QVERIFY(finished.wait(30000));

    QCOMPARE(timeOut.size(), 0); // the size ended it, not the time
    if (image) {
        QCOMPARE(covers.size(), 1);
        // The cover signal still comes, with no bytes, so a waiting caller gets an answer and
        // never part of an image.
        QVERIFY(covers.at(0).at(0).toByteArray().isEmpty());
    } else {
        // The issue list answers through another signal than the search, so the path decides which
        // spy must have the reply.
        QSignalSpy &reply = path == QStringLiteral("/issues/") ? issuesInfo : searches;
        QCOMPARE(reply.size(), 1);
        // For text, the failure arrives as a JSON reply with an error field, in the form of an
        // error from the service.
        const QJsonObject error = replyObject(reply.at(0).at(0).toString());
        QCOMPARE(error.value(QStringLiteral("error")).toString(),
                 QStringLiteral("The reply was larger than %1 MiB").arg(limit / (1024 * 1024)));
        // What the dialog shows for it.
        ResponseParser parser;
        parser.loadJSONResponse(reply.at(0).at(0).toString());
        QVERIFY(parser.hasError());
        QCOMPARE(parser.errorDescription(), error.value(QStringLiteral("error")).toString());
    }

    // The blocking call of the tagging jobs fails alike.
    bool outError = false;
    // The flags and the result start with values the call must change, so a call that leaves them
    // alone fails the checks.
    bool outTimeout = true;
    QByteArray result = "unset";
    QVERIFY(runElsewhere([&] {
        ComicVineClient blocking;
        // Uses the image call for each path, including the search and issue rows.
        result = blocking.getImage(m_fake->url(path), outError, outTimeout);
    }));
    QVERIFY(outError);
    QVERIFY(!outTimeout);
    QVERIFY(result.isEmpty());
}

void TestComicVineClient::onlyWebAddressesAreFetched_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << "file";
    QTest::newRow("data") << "data";
    QTest::newRow("qrc") << "qrc";
    QTest::newRow("redirect to file") << "redirect";
}

void TestComicVineClient::onlyWebAddressesAreFetched()
{
    QFETCH(QString, address);
    const QByteArray bytes = imageBytes("PNG");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString local = dir.filePath(QStringLiteral("cover.png"));
    QFile file(local);
    // The file really holds a valid picture, so an empty cover can't be put down to a missing or
    // unreadable file.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();
    const QString fileUrl = QUrl::fromLocalFile(local).toString();
    // Answers with status 302 and a file address as the target. Here the first address is a web
    // address and only the second is not.
    m_fake->setReply(QStringLiteral("/moved"),
                     FakeComicVine::Reply { FakeComicVine::Kind::Body, {}, "image/png", 0, -1, 302, fileUrl });

    QString url;
    if (address == QStringLiteral("file"))
        url = fileUrl;
    else if (address == QStringLiteral("data"))
        url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    else if (address == QStringLiteral("qrc"))
        url = QStringLiteral("qrc:/images/comic_vine/radioChecked.svg");
    else
        url = m_fake->url(QStringLiteral("/moved"));

    ComicVineClient client;
    QSignalSpy cover(&client, &ComicVineClient::seriesCover);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    client.getSeriesCover(url);
    QVERIFY(finished.wait(20000));
    QCOMPARE(cover.size(), 1);
    // A refused address gives the cover signal with empty bytes and then the normal end, not
    // silence.
    QVERIFY(cover.at(0).at(0).toByteArray().isEmpty());
    // The first three addresses must not cause a request at all. The redirect row is left out
    // because the server has to be asked before the target is known.
    if (address != QStringLiteral("redirect"))
        QVERIFY(m_fake->requests().isEmpty());

    bool outError = false;
    bool outTimeout = true;
    QByteArray result = "unset";
    QVERIFY(runElsewhere([&] {
        ComicVineClient blocking;
        result = blocking.getImage(url, outError, outTimeout);
    }));
    // Refusal counts as an error and not as a time-out; both flags start with the opposite value.
    QVERIFY(outError);
    QVERIFY(!outTimeout);
    QVERIFY(result.isEmpty());
}

void TestComicVineClient::redirectsNotFollowedSayWhy_data()
{
    QTest::addColumn<QString>("target"); // where /issue/4000-7/ sends the client
    QTest::addColumn<QString>("message"); // what the reply parser reports, empty for a good reply

    QTest::newRow("to a file") << "file"
                               << "Only http and https addresses are fetched";
    // The address answers with a redirect to itself, so only a limit on the number of redirects
    // can end the call.
    QTest::newRow("to itself") << "loop"
                               << "Too many redirects";
    QTest::newRow("to the service") << "service"
                                    << "";
    // Goes from /issue/4000-7/ by a 302 to /other/, and from there by a 301 to /moved/issue/,
    // which has the body.
    QTest::newRow("through two redirects to the service") << "chain"
                                                          << "";
}

void TestComicVineClient::redirectsNotFollowedSayWhy()
{
    QFETCH(QString, target);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString local = dir.filePath(QStringLiteral("issue.json"));
    // The file target holds a good detail reply, so if it were read the parser would report no
    // error and the row would fail.
    const QByteArray detail = FakeComicVine::dataFile(QStringLiteral("issue_detail.json"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(detail) == detail.size());
    file.close();
    QString location;
    if (target == QStringLiteral("file"))
        location = QUrl::fromLocalFile(local).toString();
    else if (target == QStringLiteral("loop"))
        location = m_fake->url(QStringLiteral("/issue/4000-7/"));
    else if (target == QStringLiteral("chain"))
        location = m_fake->url(QStringLiteral("/other/"));
    else
        location = m_fake->url(QStringLiteral("/moved/issue/"));
    m_fake->setReply(QStringLiteral("/issue/4000-7/"),
                     FakeComicVine::Reply { FakeComicVine::Kind::Body, {}, "application/json", 0, -1, 302, location });
    // This route and /other/ are set for each row, but matter only where the chosen location leads
    // to them.
    m_fake->setBody(QStringLiteral("/moved/issue/"), detail);
    FakeComicVine::Reply onward;
    onward.status = 301;
    onward.location = m_fake->url(QStringLiteral("/moved/issue/"));
    m_fake->setReply(QStringLiteral("/other/"), onward);

    ComicVineClient client;
    QSignalSpy reply(&client, &ComicVineClient::comicDetail);
    QSignalSpy finished(&client, &ComicVineClient::finished);
    client.getComicDetailAsync(QStringLiteral("7"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(reply.size(), 1);
    ResponseParser parser;
    parser.loadJSONResponse(reply.at(0).at(0).toString());
    if (message.isEmpty()) {
        QVERIFY(!parser.hasError());
        // After the redirects, the final body arrives unchanged.
        QCOMPARE(reply.at(0).at(0).toString().toUtf8(), detail);
    } else {
        QVERIFY(parser.hasError());
        // The reason travels in the reply text, so the parser shows it like an error from the
        // service.
        QCOMPARE(parser.errorDescription(), message);
    }

    // The tagging jobs' blocking call: a redirect not followed is a failure
    // with nothing read.
    bool outError = message.isEmpty();
    // Like outError above, this starts as the opposite of what is expected.
    bool outTimeout = true;
    QByteArray result = "unset";
    QVERIFY(runElsewhere([&] {
        ComicVineClient blocking;
        result = blocking.getComicDetail(QStringLiteral("7"), outError, outTimeout);
    }));
    QCOMPARE(outError, !message.isEmpty());
    QVERIFY(!outTimeout);
    // On success the blocking call returns the same bytes as the asynchronous one, on refusal an
    // empty array.
    QCOMPARE(result, message.isEmpty() ? detail : QByteArray());
}

void TestComicVineClient::blockingCallFlags_data()
{
    // route chooses how the server behaves; error and timeout are the expected flags, and body
    // tells whether the call returns any bytes.
    QTest::addColumn<QString>("route");
    QTest::addColumn<bool>("error");
    QTest::addColumn<bool>("timeout");
    QTest::addColumn<bool>("body");

    QTest::newRow("answered") << "body" << false << false << true;
    // A 404 sets the error flag and still returns the body that came with it, so bytes alone don't
    // mean success.
    QTest::newRow("404") << "missing" << true << false << true;
    QTest::newRow("connection closed") << "closed" << true << false << false;
    // A late reply sets only the time-out flag, which lets a caller tell it from a failed
    // connection.
    QTest::newRow("delayed past 5 s") << "slow" << false << true << false;
}

void TestComicVineClient::blockingCallFlags()
{
    QFETCH(QString, route);
    QFETCH(bool, error);
    QFETCH(bool, timeout);
    QFETCH(bool, body);

    const QByteArray detail = FakeComicVine::dataFile(QStringLiteral("issue_detail.json"));
    if (route == QStringLiteral("body"))
        m_fake->setBody(QStringLiteral("/issue/4000-7/"), detail);
    else if (route == QStringLiteral("missing"))
        m_fake->setNotFound(QStringLiteral("/issue/4000-7/"));
    else if (route == QStringLiteral("closed"))
        m_fake->setClose(QStringLiteral("/issue/4000-7/"));
    else
        m_fake->setDelayed(QStringLiteral("/issue/4000-7/"), detail, 7000);

    // Both flags start as the opposite of the expected values, so the call has to write each of
    // them in each row.
    bool outError = !error;
    bool outTimeout = !timeout;
    QByteArray result;
    QVERIFY(runElsewhere([&] {
        ComicVineClient client;
        // Writes to the locals through references, and they are read right after, so the work must
        // be over when runElsewhere() returns.
        result = client.getComicDetail(QStringLiteral("7"), outError, outTimeout);
    }));
    QCOMPARE(outError, error);
    QCOMPARE(outTimeout, timeout);
    // Only the presence of bytes is compared here; the exact content is checked below for the
    // answered row.
    QCOMPARE(!result.isEmpty(), body);
    if (route == QStringLiteral("body"))
        QCOMPARE(result, detail);
}

QTEST_MAIN(TestComicVineClient)
#include "tst_comicvineclient.moc"
