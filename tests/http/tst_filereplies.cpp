// Replies whose body is a file range (HttpResponse::writeFile): on a plain
// connection the system sends them from the file. They are framed exactly
// as the same bytes written by write() (HEAD, HTTP/1.0, parts, ranges, on a
// request thread and where read, over TLS, on a device); a file larger than
// every buffer reaches a slow reader whole; pipelined file and byte replies
// keep their order; a file shorter than announced ends the connection; the
// file is closed however the reply ends; and queued files are capped.

#include "httptestclient.h"
#include "loopbacklistener.h"

#include "http/httplistener.h"
#include "http/httpreplyqueue.h"
#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httpresponse.h"
#include "util/filedescriptor.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

using namespace HttpTest;

namespace {

// More than the largest send buffer the system gives a socket (4 MiB) and
// the client's small receive buffer together, so a reply to a reader that
// stops is still under way.
constexpr qsizetype bigSize = 12 * 1024 * 1024;

// Bytes that differ from position to position, so that a lost, repeated or
// misplaced block shows.
QByteArray patternBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = char(state >> 24);
    }
    return bytes;
}

// "[/pool]/<kind>/<name>[?from=&length=&parts=]" answers with the file name
// of its folder: kind "f" from the file, "b" with the same bytes through
// write(), "short" announcing 1000 bytes more than the file holds. "/pool"
// answers on a request thread, anything else where it was read.
class FileHandler : public HttpRequestHandler
{
public:
    explicit FileHandler(const QString &folder)
        : m_folder(folder)
    {
    }

    void service(HttpRequest &request, HttpResponse &response) override { answer(request, response); }

    bool answerWhereRead(HttpRequest &request, HttpResponse &response) override
    {
        if (request.getPath().startsWith("/pool/"))
            return false;
        answer(request, response);
        return true;
    }

    static void answer(const QString &folder, const HttpRequest &request, HttpResponse &response)
    {
        QByteArray path = request.getPath();
        if (path.startsWith("/pool/"))
            path = path.mid(5);
        const QList<QByteArray> parts = path.split('/');
        if (parts.size() != 3) {
            response.setStatus(404);
            response.write("no such file", true);
            return;
        }
        const QString name = folder + QLatin1Char('/') + QString::fromUtf8(parts.at(2));
        auto file = std::make_shared<FileDescriptor>(::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC));
        struct stat info
        { };
        if (!file->isOpen() || ::fstat(file->get(), &info) != 0) {
            response.setStatus(404);
            response.write("no such file", true);
            return;
        }
        const qint64 size = qint64(info.st_size);
        if (parts.at(1) == "short") {
            response.writeFile(file, 0, size + 1000, true);
            return;
        }
        const qint64 from = request.hasParameter("from") ? request.getParameter("from").toLongLong() : 0;
        const qint64 length
                = request.hasParameter("length") ? request.getParameter("length").toLongLong() : size - from;
        const int count = request.hasParameter("parts") ? request.getParameter("parts").toInt() : 1;
        const QByteArray bytes = parts.at(1) == "b" ? *file->read(0, size) : QByteArray();
        for (int i = 0; i < count; ++i) {
            const qint64 start = from + length * i / count;
            const qint64 end = from + length * (i + 1) / count;
            const bool last = i == count - 1;
            if (parts.at(1) == "f")
                response.writeFile(file, start, end - start, last);
            else
                response.writeRange(bytes, start, end - start, last);
        }
    }

private:
    void answer(const HttpRequest &request, HttpResponse &response) { answer(m_folder, request, response); }

    QString m_folder;
};

// How many descriptors of this process name path.
int descriptorsOf(const QString &path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir folder(QStringLiteral("/proc/self/fd"));
    for (const QString &entry : folder.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(folder.filePath(entry)) == target)
            ++count;
    }
    return count;
}

// Everything the server sends for request (which makes it close) on a
// connection of its own.
QByteArray wireBytes(quint16 port, const QByteArray &request)
{
    return onClientThread([&] {
        Client client;
        if (!client.connectTo(port) || !client.send(request) || !client.waitForClose())
            return QByteArray("no answer");
        return client.unreadBytes();
    });
}

QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &version,
                   const QByteArray &headers = QByteArray())
{
    return method + ' ' + target + ' ' + version + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

} // namespace

class TestFileReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        m_big = patternBytes(bigSize);
        QVERIFY(writeFixture(QStringLiteral("big"), m_big));
        QVERIFY(writeFixture(QStringLiteral("small"), "a small file's bytes"));
    }

    // The same bytes on the wire as write() gives, whatever frames them.
    void framedAsWrittenBytes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target"); // after "/f" or "/b"
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("headers");

        const QByteArray close = "Connection: close\r\n";
        QTest::newRow("whole file") << QByteArray("GET") << QByteArray("/small") << QByteArray("HTTP/1.1") << close;
        QTest::newRow("large file") << QByteArray("GET") << QByteArray("/big") << QByteArray("HTTP/1.1") << close;
        QTest::newRow("HTTP/1.0") << QByteArray("GET") << QByteArray("/small") << QByteArray("HTTP/1.0")
                                  << QByteArray();
        QTest::newRow("HTTP/1.0 in parts")
                << QByteArray("GET") << QByteArray("/big?parts=3") << QByteArray("HTTP/1.0") << QByteArray();
        QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray("/big") << QByteArray("HTTP/1.1") << close;
        QTest::newRow("HEAD in parts") << QByteArray("HEAD") << QByteArray("/big?parts=2") << QByteArray("HTTP/1.1")
                                       << close;
        QTest::newRow("parts, chunked") << QByteArray("GET") << QByteArray("/big?parts=3") << QByteArray("HTTP/1.1")
                                        << close;
        QTest::newRow("range") << QByteArray("GET") << QByteArray("/big?from=1000&length=70000")
                               << QByteArray("HTTP/1.1") << close;
        QTest::newRow("empty range") << QByteArray("GET") << QByteArray("/big?from=5&length=0")
                                     << QByteArray("HTTP/1.1") << close;
        QTest::newRow("on a request thread")
                << QByteArray("GET") << QByteArray("/pool/big") << QByteArray("HTTP/1.1") << close;
    }

    void framedAsWrittenBytes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, headers);
        FileHandler handler(m_folder.path());
        HttpListener listener(loopbackSettings(), &handler);
        QVERIFY(listener.isListening());
        QByteArray pool;
        if (target.startsWith("/pool")) {
            pool = "/pool";
            target = target.mid(5);
        }
        const QByteArray fromFile
                = wireBytes(listener.serverPort(), request(method, pool + "/f" + target, version, headers));
        const QByteArray fromBytes
                = wireBytes(listener.serverPort(), request(method, pool + "/b" + target, version, headers));
        QVERIFY2(fromFile.startsWith(version + " 200 OK\r\n"), fromFile.left(200).constData());
        QCOMPARE(fromFile.size(), fromBytes.size());
        QVERIFY(fromFile == fromBytes);
    }

    // Where nothing sends from a file (a device, a TLS connection), the file
    // is read into bytes: the same reply as write() gives.
    void readIntoBytesOnADevice_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("whole") << QByteArray("GET") << QByteArray("/big");
        QTest::newRow("parts") << QByteArray("GET") << QByteArray("/big?parts=2");
        QTest::newRow("HEAD") << QByteArray("HEAD") << QByteArray("/small");
    }

    void readIntoBytesOnADevice()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        auto replyOnBuffer = [&](const QByteArray &kind) {
            const HttpRequest parsed(method, kind + target, "HTTP/1.1", { { "Host", "127.0.0.1" } }, QByteArray());
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            {
                HttpResponse response(&buffer, &parsed);
                FileHandler::answer(m_folder.path(), parsed, response);
            }
            return buffer.data();
        };
        const QByteArray fromFile = replyOnBuffer("/f");
        QVERIFY2(fromFile.startsWith("HTTP/1.1 200 OK\r\n"), fromFile.left(200).constData());
        QVERIFY(fromFile == replyOnBuffer("/b"));
    }

    void readIntoBytesOverTls()
    {
        if (const char *reason = tlsUnavailable())
            QSKIP(reason);
        QTemporaryDir dir;
        QVERIFY(makeSelfSignedCertificate(dir));
        FileHandler handler(m_folder.path());
        HttpListener listener(loopbackTlsSettings(dir), &handler);
        QVERIFY(listener.isListening());
        const quint16 port = listener.serverPort();
        const QByteArray target = "/big?from=3&length=300000";
        const QByteArray close = "Connection: close\r\n";
        const QByteArray fromFile
                = onClientThread([&] { return fetchOverTls(port, get("/f" + target, close), 20000); });
        const QByteArray fromBytes
                = onClientThread([&] { return fetchOverTls(port, get("/b" + target, close), 20000); });
        QVERIFY2(fromFile.startsWith("HTTP/1.1 200 OK\r\n"), fromFile.left(200).constData());
        QVERIFY(fromFile.endsWith(m_big.mid(3, 300000)));
        QVERIFY(fromFile == fromBytes);
        QCOMPARE(descriptorsOf(m_folder.filePath(QStringLiteral("big"))), 0);
    }

    // A client with a small receive buffer that takes a little at a time:
    // the file goes out in many partial sends, each resumed where the last
    // stopped, and arrives byte for byte.
    void largeFileReachesASlowReader()
    {
        FileHandler handler(m_folder.path());
        HttpListener listener(loopbackSettings(), &handler);
        const quint16 port = listener.serverPort();
        const Reply reply = onClientThread([&] {
            Client client;
            if (!client.connectTo(port))
                return Reply();
            client.socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
            client.socket().setReadBufferSize(4096);
            return client.request(get("/f/big"));
        });
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-length"), QByteArray::number(bigSize));
        QCOMPARE(reply.body.size(), bigSize);
        QVERIFY(reply.body == m_big);
        QTRY_COMPARE_WITH_TIMEOUT(descriptorsOf(m_folder.filePath(QStringLiteral("big"))), 0, 30000);
    }

    // Requests sent in one go, answered from files and from bytes, where
    // read and on a request thread: each reply in its place, each framed.
    void pipelinedRepliesKeepTheirOrder()
    {
        FileHandler handler(m_folder.path());
        HttpListener listener(loopbackSettings(), &handler);
        const quint16 port = listener.serverPort();
        const QList<Reply> replies = onClientThread([&] {
            QList<Reply> got;
            Client client;
            if (!client.connectTo(port))
                return got;
            if (!client.send(get("/f/small") + get("/b/big?length=100000") + request("HEAD", "/f/big", "HTTP/1.1")
                             + get("/pool/f/big?from=7&length=2000000") + get("/f/big?from=1&length=3&parts=3")
                             + get("/b/small") + get("/f/big", "Connection: close\r\n")))
                return got;
            for (int i = 0; i < 7; ++i)
                got.append(client.read(i == 2));
            return got;
        });
        QCOMPARE(replies.size(), 7);
        for (const Reply &reply : replies)
            QVERIFY2(reply.ok && reply.status == 200, reply.error.constData());
        QCOMPARE(replies.at(0).body, QByteArray("a small file's bytes"));
        QVERIFY(replies.at(1).body == m_big.left(100000));
        QCOMPARE(replies.at(2).header("content-length"), QByteArray::number(bigSize));
        QVERIFY(replies.at(3).body == m_big.mid(7, 2000000));
        QCOMPARE(replies.at(4).body, m_big.mid(1, 3));
        QVERIFY(replies.at(4).chunked);
        QCOMPARE(replies.at(5).body, QByteArray("a small file's bytes"));
        QVERIFY(replies.at(6).body == m_big);
    }

    // A file that ends before the length its reply announced: the client
    // gets what there is and the end of the connection, not a wait.
    void shorterFileEndsTheConnection_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("small, where read") << QByteArray("/short/small");
        QTest::newRow("large, on a request thread") << QByteArray("/pool/short/big");
    }

    void shorterFileEndsTheConnection()
    {
        QFETCH(QByteArray, target);
        FileHandler handler(m_folder.path());
        HttpListener listener(loopbackSettings(), &handler);
        const quint16 port = listener.serverPort();
        struct Outcome
        {
            Reply reply;
            bool closed = false;
        };
        const Outcome outcome = onClientThread([&] {
            Outcome result;
            Client client;
            if (!client.connectTo(port))
                return result;
            result.reply = client.request(get(target));
            result.closed = client.waitForClose();
            return result;
        });
        QCOMPARE(outcome.reply.status, 200);
        QVERIFY(!outcome.reply.ok);
        QCOMPARE(outcome.reply.error, QByteArray("body shorter than its length"));
        QVERIFY(outcome.closed);
    }

    // However the reply ends before its last byte, the file is closed and
    // the server goes on.
    void fileClosedWhenTheReplyEndsEarly_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("closeListener");
        QTest::newRow("client goes, where read") << QByteArray("/f/big") << false;
        QTest::newRow("client goes, request thread") << QByteArray("/pool/f/big") << false;
        QTest::newRow("listener closed") << QByteArray("/f/big") << true;
        QTest::newRow("listener closed, request thread") << QByteArray("/pool/f/big") << true;
    }

    void fileClosedWhenTheReplyEndsEarly()
    {
        QFETCH(QByteArray, target);
        QFETCH(bool, closeListener);
        const QString big = m_folder.filePath(QStringLiteral("big"));
        QCOMPARE(descriptorsOf(big), 0);
        FileHandler handler(m_folder.path());
        auto listener = std::make_unique<HttpListener>(loopbackSettings(), &handler);
        const quint16 port = listener->serverPort();

        // The client reads the head and a little of the body, then waits
        // for the test to let it go, and goes without reading the rest.
        std::atomic<bool> headRead { false };
        std::atomic<bool> release { false };
        std::thread client([&] {
            Client connection;
            if (connection.connectTo(port)) {
                connection.socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 65536);
                connection.socket().setReadBufferSize(4096);
                if (connection.send(get(target)) && connection.socket().waitForReadyRead(waitMs))
                    headRead = connection.socket().read(4096).startsWith("HTTP/1.1 200 OK\r\n");
            }
            while (!release.load())
                std::this_thread::yield();
            connection.socket().abort();
        });
        struct Joiner
        {
            std::thread &thread;
            std::atomic<bool> &release;
            ~Joiner()
            {
                release = true;
                thread.join();
            }
        } joiner { client, release };

        QTRY_VERIFY_WITH_TIMEOUT(headRead.load(), 30000);
        QCOMPARE(descriptorsOf(big), 1); // the reply is under way
        if (closeListener)
            listener->close();
        else
            release = true;
        QTRY_COMPARE_WITH_TIMEOUT(descriptorsOf(big), 0, 30000);
        release = true;
        if (!closeListener) {
            // The server still answers.
            const Reply reply = requestOnce(port, get("/f/small"));
            QCOMPARE(reply.body, QByteArray("a small file's bytes"));
        }
    }

    // Files waiting in queues keep their descriptors only up to the cap; the
    // rest are read into bytes, or go as the bytes in memory a piece carries,
    // and every descriptor goes with its piece.
    void queuedFilesAreCapped_data()
    {
        QTest::addColumn<bool>("closeQueue");
        QTest::addColumn<bool>("carriesBytes");
        QTest::newRow("written out") << false << false;
        QTest::newRow("queue closed") << true << false;
        QTest::newRow("written out, bytes in memory") << false << true;
    }

    void queuedFilesAreCapped()
    {
        QFETCH(bool, closeQueue);
        QFETCH(bool, carriesBytes);
        const QString small = m_folder.filePath(QStringLiteral("small"));
        const QByteArray content = "a small file's bytes";
        const QByteArray inMemory = "~" + content;
        constexpr int pushed = HttpReplyQueue::maxQueuedFiles + 20;
        HttpReplyQueue queue([] {}, 1000, true);
        for (int i = 0; i < pushed; ++i) {
            auto file = std::make_shared<FileDescriptor>(
                    ::open(QFile::encodeName(small).constData(), O_RDONLY | O_CLOEXEC));
            QVERIFY(file->isOpen());
            const HttpReplyPiece piece { carriesBytes ? inMemory : QByteArray(), 1, content.size() - 1, file, 2 };
            QVERIFY(queue.push(&piece, 1));
        }
        QCOMPARE(descriptorsOf(small), HttpReplyQueue::maxQueuedFiles);
        std::vector<HttpReplyPiece> pieces(pushed);
        QCOMPARE(queue.front(pieces.data(), pushed), pushed);
        for (int i = 0; i < pushed; ++i) {
            const HttpReplyPiece &piece = pieces[size_t(i)];
            QCOMPARE(bool(piece.file), i < HttpReplyQueue::maxQueuedFiles);
            if (!piece.file)
                QCOMPARE(piece.bytes.mid(piece.offset, piece.length), content.mid(1));
            if (!piece.file && carriesBytes)
                QCOMPARE(piece.bytes.constData(), inMemory.constData());
        }
        qint64 consumed = 0;
        if (carriesBytes) {
            // A file piece sent in part still finds the rest of its bytes.
            queue.consume(3);
            consumed = 3;
            HttpReplyPiece rest;
            QCOMPARE(queue.front(&rest, 1), 1);
            QCOMPARE(rest.bytes.mid(rest.copyOffset, rest.length), content.mid(4));
        }
        pieces.clear();
        if (closeQueue)
            queue.close();
        else
            queue.consume(qint64(pushed) * (content.size() - 1) - consumed);
        QVERIFY(queue.isEmpty());
        QCOMPARE(descriptorsOf(small), 0);
        // The slots are free again.
        auto file
                = std::make_shared<FileDescriptor>(::open(QFile::encodeName(small).constData(), O_RDONLY | O_CLOEXEC));
        const HttpReplyPiece piece { QByteArray(), 0, content.size(), file };
        HttpReplyQueue other([] {}, 1000, true);
        QVERIFY(other.push(&piece, 1));
        HttpReplyPiece front;
        QCOMPARE(other.front(&front, 1), 1);
        QVERIFY(front.file);
    }

private:
    bool writeFixture(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QTemporaryDir m_folder;
    QByteArray m_big;
};

QTEST_GUILESS_MAIN(TestFileReplies)
#include "tst_filereplies.moc"
