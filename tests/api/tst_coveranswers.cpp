// The v2 cover route over a real connection, where the server answers it on
// the thread that read the request: the same answers as the mapper gives on
// a request thread (found, missing, leaving the covers folder by a path or a
// link, an unknown library, a matching entity tag), a cover kept open
// between requests that is the file the path names now, and a cover is
// answered while every request thread is taken.

#include "apifixture.h"
#include "http/httptestclient.h"
#include "support/freeport.h"

#include "http/tessaryhttpserver.h"
#include "server/requestmapper.h"
#include "server/requestroutes.h"
#include "util/openfilecache.h"

#include <QSemaphore>
#include <QSettings>

#include <atomic>
#include <memory>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

using namespace ApiTest;

namespace {

using TestSupport::freePort;

// The row "/v2/slow" of the server under test: it holds its request thread
// until the test lets it go.
std::atomic<int> slowWaiting { 0 };
// Counts slow requests that got past the gate. It stays 0 as long as the handler is held, so
// reading it just after a cover arrives shows which of the two finished first.
std::atomic<int> slowAnswered { 0 };
// Starts with no permits, so the first acquire blocks until a test calls release.
QSemaphore slowGate;

class SlowHandler : public HttpRequestHandler
{
public:
    void service(HttpRequest &, HttpResponse &response) override
    {
        // Counted before blocking, so a value of 1 tells the test that a request thread is already
        // inside this handler.
        ++slowWaiting;
        slowGate.acquire();
        ++slowAnswered;
        response.write("slow", true);
    }
};

// Creates the parent folders and replaces the content of an existing file. The QFile closes on
// return, so the bytes are flushed before a caller requests the path. A failed open or a short
// write gives false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The target goes in unencoded, so a row with "%2e%2e" reaches the server exactly as written. Each
// extra header must bring its own line end, because the last one added here forms the blank line
// that closes the request.
QByteArray getBytes(const QByteArray &target, const QByteArray &headers = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Request-Id: covers\r\n" + headers + "\r\n";
}

} // namespace

class TestCoverAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameAnswersAsOnARequestThread_data();
    void sameAnswersAsOnARequestThread();
    void matchingTagIsNotModified();
    void keptCoverIsTheFileNow_data();
    void keptCoverIsTheFileNow();
    void answeredWhileRequestThreadsAreTaken();

private:
    HttpTest::Reply send(const QByteArray &bytes) { return HttpTest::requestOnce(m_port, bytes); }

    std::unique_ptr<Library> m_library;
    std::unique_ptr<TessaryHttpServer> m_server;
    // A second mapper, apart from the one the server creates through its factory. The tests call
    // it directly to get the answer to compare with.
    std::unique_ptr<RequestMapper> m_mapper;
    // Lies outside the library, as the target for links that lead out of the covers folder.
    QTemporaryDir m_outside;
    quint16 m_port = 0;
};

void TestCoverAnswers::initTestCase()
{
    QDir().mkpath(QFileInfo(TessaryHttpServer::settingsFilePath()).absolutePath());
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
    // One request thread, which the slow row can take.
    settings.setValue(QStringLiteral("listener/minThreads"), 1);
    settings.setValue(QStringLiteral("listener/maxThreads"), 1);
    // Puts the values on disk before the server object is made further down.
    settings.sync();

    m_library = std::make_unique<Library>();
    const QString covers = m_library->dataFolder() + QStringLiteral("/covers");
    QVERIFY(writeFile(covers + QStringLiteral("/cover.jpg"), "cover bytes"));
    QVERIFY(writeFile(covers + QStringLiteral("/placeholders/k.jpg"), "placeholder"));
    QVERIFY(writeFile(m_outside.filePath(QStringLiteral("secret.jpg")), "outside"));
    // A relative link is resolved from the folder that holds it: "cover.jpg" stays in covers,
    // while "../library.tdb" below leads one step up into the data folder.
    QVERIFY(QFile::link(QStringLiteral("cover.jpg"), covers + QStringLiteral("/inside-relative.jpg")));
    QVERIFY(QFile::link(covers + QStringLiteral("/cover.jpg"), covers + QStringLiteral("/inside-absolute.jpg")));
    QVERIFY(QFile::link(QStringLiteral("../library.tdb"), covers + QStringLiteral("/out-relative.jpg")));
    QVERIFY(QFile::link(libraryDbFilePath(m_library->path()), covers + QStringLiteral("/out-absolute.jpg")));
    QVERIFY(QFile::link(m_outside.path(), covers + QStringLiteral("/out-folder")));
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here. A
    // server that opened it like a plain file could hang instead of answering.
    QCOMPARE(::mkfifo(QFile::encodeName(covers + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);

    RequestRoutes::RouteSet routes = RequestRoutes::standardRoutes(nullptr);
    m_mapper = std::make_unique<RequestMapper>(routes);
    // Appended after m_mapper is built and before the lambda below copies the routes, so the
    // server's mappers are made with the slow row. The copy also lets the factory outlive this
    // function.
    routes.v2Open.append({ "/v2/slow", nullptr, [](const RouteValues &) { return std::make_unique<SlowHandler>(); } });
    m_server = std::make_unique<TessaryHttpServer>(
            [routes](QObject *parent) { return new RequestMapper(routes, parent); });
    m_port = freePort();
    m_server->start(m_port);
    QVERIFY(m_server->isListening());
}

void TestCoverAnswers::cleanupTestCase()
{
    // More permits than any test needs. If a test failed before its own release, a handler may
    // still be waiting, and it must be let go before the server is destroyed.
    slowGate.release(100);
    m_server.reset();
    m_mapper.reset();
    m_library.reset();
    TessaryHttpSessionStore::setCurrent(nullptr);
}

void TestCoverAnswers::sameAnswersAsOnARequestThread_data()
{
    QTest::addColumn<bool>("knownLibrary");
    QTest::addColumn<QByteArray>("coverPath");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    const QByteArray notFound = "404 not found";
    QTest::newRow("cover") << true << QByteArray("cover.jpg") << 200 << QByteArray("cover bytes");
    QTest::newRow("placeholder") << true << QByteArray("placeholders/k.jpg") << 200 << QByteArray("placeholder");
    // The path steps down and up again but ends inside covers, so refusing every ".." would be
    // wrong.
    QTest::newRow("steps that stay inside")
            << true << QByteArray("placeholders/../cover.jpg") << 200 << QByteArray("cover bytes");
    QTest::newRow("relative link inside")
            << true << QByteArray("inside-relative.jpg") << 200 << QByteArray("cover bytes");
    QTest::newRow("absolute link inside")
            << true << QByteArray("inside-absolute.jpg") << 200 << QByteArray("cover bytes");
    QTest::newRow("missing") << true << QByteArray("nothing.jpg") << 404 << notFound;
    QTest::newRow("parent step") << true << QByteArray("../library.tdb") << 404 << notFound;
    // "%2e%2e" decodes to "..", so the row fails if the folder check looks only at the encoded
    // text.
    QTest::newRow("encoded parent step") << true << QByteArray("%2e%2e/library.tdb") << 404 << notFound;
    QTest::newRow("relative link out") << true << QByteArray("out-relative.jpg") << 404 << notFound;
    QTest::newRow("absolute link out") << true << QByteArray("out-absolute.jpg") << 404 << notFound;
    // The last part is a plain file and only the folder before it is a link, so checking the final
    // name alone would miss this.
    QTest::newRow("through a linked folder") << true << QByteArray("out-folder/secret.jpg") << 404 << notFound;
    QTest::newRow("named pipe") << true << QByteArray("pipe.jpg") << 404 << notFound;
    QTest::newRow("folder") << true << QByteArray("placeholders") << 404 << notFound;
    // An empty body here means that no literal text is expected. The row then relies on the
    // comparison with the mapper's answer.
    QTest::newRow("unknown library") << false << QByteArray("cover.jpg") << 404 << QByteArray();
}

void TestCoverAnswers::sameAnswersAsOnARequestThread()
{
    QFETCH(bool, knownLibrary);
    QFETCH(QByteArray, coverPath);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const QByteArray target = (knownLibrary ? m_library->prefix()
                                            : QByteArray("/v2/library/") + QByteArray::number(m_library->id() + 70))
            + "/cover/" + coverPath;
    const HttpTest::Reply wire = send(getBytes(target));
    QVERIFY2(wire.ok, wire.error.constData());
    QCOMPARE(wire.status, status);
    if (!body.isEmpty())
        QCOMPARE(wire.body, body);

    // What the mapper answers on a request thread.
    const Reply pooled = call(*m_mapper, "GET", target, clientHeaders("covers"));
    QVERIFY(pooled.wellFormed);
    QCOMPARE(wire.status, pooled.status);
    QCOMPARE(wire.reason, pooled.reason);
    QCOMPARE(wire.body, pooled.body);
    // Copied into a map so both sides have the same type. The whole maps are compared, so a header
    // that only one side sends fails the row, as does a differing value.
    QMap<QByteArray, QByteArray> wireHeaders;
    for (auto it = wire.headers.cbegin(); it != wire.headers.cend(); ++it)
        wireHeaders.insert(it.key(), it.value());
    QCOMPARE(wireHeaders, pooled.headers);
}

void TestCoverAnswers::matchingTagIsNotModified()
{
    const QByteArray target = m_library->prefix() + "/cover/cover.jpg";
    const HttpTest::Reply first = send(getBytes(target));
    QCOMPARE(first.status, 200);
    const QByteArray tag = first.header("etag");
    // Both ends must be quotes, so a weak tag, which starts with W/, would fail here.
    QVERIFY(tag.startsWith('"') && tag.endsWith('"'));
    const HttpTest::Reply again = send(getBytes(target, "If-None-Match: " + tag + "\r\n"));
    QCOMPARE(again.status, 304);
    QCOMPARE(again.header("etag"), tag);
    QVERIFY(again.body.isEmpty());
    // A well-formed tag that differs from the cover's, so the full answer must come back.
    const HttpTest::Reply other = send(getBytes(target, "If-None-Match: \"0-0\"\r\n"));
    QCOMPARE(other.status, 200);
    QCOMPARE(other.body, QByteArray("cover bytes"));
}

void TestCoverAnswers::keptCoverIsTheFileNow_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    // Every new cover has the old one's size, so only the file itself can
    // tell them apart.
    QTest::newRow("renamed over") << QStringLiteral("rename") << 200 << QByteArray("second one");
    // With size, access and modification time all equal, what still differs is the file's
    // identity, such as its inode, and its change time.
    QTest::newRow("renamed over, same size and time") << QStringLiteral("same time") << 200 << QByteArray("second one");
    QTest::newRow("written in place") << QStringLiteral("in place") << 200 << QByteArray("second one");
    QTest::newRow("removed") << QStringLiteral("remove") << 404 << QByteArray("404 not found");
    QTest::newRow("a link out put in its place") << QStringLiteral("link out") << 404 << QByteArray("404 not found");
}

void TestCoverAnswers::keptCoverIsTheFileNow()
{
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const QString covers = m_library->dataFolder() + QStringLiteral("/covers");
    const QString path = covers + QStringLiteral("/kept.jpg");
    // A row that failed halfway returns before its last line and leaves its file or link behind.
    QFile::remove(path);
    QVERIFY(writeFile(path, "first one!"));
    const QByteArray target = m_library->prefix() + "/cover/kept.jpg";
    const HttpTest::Reply first = send(getBytes(target));
    QCOMPARE(first.status, 200);
    QCOMPARE(first.body, QByteArray("first one!"));
    // Makes sure the cover really is held open before the change. Without this the row could pass
    // by simply opening the path afresh.
    QVERIFY(OpenFileCache::instance().find(QFile::encodeName(path)));

    const QString fresh = covers + QStringLiteral("/fresh.tmp");
    // Written while the old cover still exists, so the two can't share an inode. Being in the same
    // folder also lets the rename below work as a plain replacement.
    QVERIFY(writeFile(fresh, "second one"));
    struct stat old
    { };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &old), 0);
    if (change == QLatin1String("same time")) {
        const timespec times[2] = { old.st_atim, old.st_mtim };
        // Must follow the writing of the new file, which would set its modification time again.
        // The rename afterwards leaves both times alone.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(fresh).constData(), times, 0), 0);
    }
    if (change == QLatin1String("rename") || change == QLatin1String("same time")) {
        // std::rename replaces an existing target here, whereas QFile::rename refuses to
        // overwrite.
        QCOMPARE(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    } else if (change == QLatin1String("in place")) {
        // ReadWrite doesn't truncate, so the inode stays and the 10 new bytes cover the 10 old
        // ones. The file closes at the end of this block, which flushes them before the next
        // request.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write("second one"), qint64(10));
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else {
        // A link can't be created over an existing name, so the cover has to go first.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("secret.jpg")), path));
    }
    QFile::remove(fresh);

    const HttpTest::Reply again = send(getBytes(target));
    QCOMPARE(again.status, status);
    QCOMPARE(again.body, body);
    QFile::remove(path);
}

void TestCoverAnswers::answeredWhileRequestThreadsAreTaken()
{
    struct Outcome
    {
        bool threadTaken = false;
        HttpTest::Reply cover;
        // Starts at -1 so that a value never filled in can't pass for the expected 0.
        int slowAnsweredAtCover = -1;
        HttpTest::Reply slow;
    };
    const QByteArray target = m_library->prefix() + "/cover/cover.jpg";
    // The lambda only gathers results. QVERIFY and QCOMPARE leave their function with a bare
    // return, which doesn't fit one that returns an Outcome, so the checks come after it.
    const Outcome outcome = HttpTest::onClientThread([&] {
        Outcome result;
        HttpTest::Client slow;
        slow.connectTo(m_port);
        // Sent without reading, since no answer can come before the gate opens.
        slow.send(getBytes("/v2/slow"));
        QDeadlineTimer deadline(30000);
        while (slowWaiting.load() == 0 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        result.threadTaken = slowWaiting.load() == 1;
        HttpTest::Client client;
        client.connectTo(m_port);
        result.cover = client.request(getBytes(target));
        result.slowAnsweredAtCover = slowAnswered.load();
        // Released whatever the cover request gave, as the read below would otherwise wait for a
        // handler that can't finish.
        slowGate.release();
        result.slow = slow.read();
        return result;
    });
    QVERIFY(outcome.threadTaken);
    QCOMPARE(outcome.cover.status, 200);
    QCOMPARE(outcome.cover.body, QByteArray("cover bytes"));
    // Still 0 when the cover had arrived, so the only request thread was held throughout and can't
    // have served it.
    QCOMPARE(outcome.slowAnsweredAtCover, 0);
    QCOMPARE(outcome.slow.body, QByteArray("slow"));
}

QTEST_GUILESS_MAIN(TestCoverAnswers)
#include "tst_coveranswers.moc"
