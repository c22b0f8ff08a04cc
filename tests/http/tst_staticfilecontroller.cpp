// The static files through a real listener: what is served, how, and that
// nothing outside the document root ever is.

#include "httptestclient.h"

#include "http/httplistener.h"
#include "http/staticfilecontroller.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace HttpTest;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestStaticFileController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString base = m_dir.path();
        QVERIFY(QDir(base).mkpath(QStringLiteral("docroot/sub")));
        QVERIFY(QDir(base).mkpath(QStringLiteral("outside")));
        // A sibling whose name begins with the document root's name.
        QVERIFY(QDir(base).mkpath(QStringLiteral("docroot2")));
        QVERIFY(writeFile(base + "/docroot/index.html", "<html>home</html>"));
        QVERIFY(writeFile(base + "/docroot/sub/file.txt", "inside"));
        QVERIFY(writeFile(base + "/docroot/sub/index.html", "sub index"));
        // The name is six plain characters, percent signs included. It exists so that a target
        // decoded once finds a file, where one decoded twice would turn into "..".
        QVERIFY(writeFile(base + "/docroot/%2e%2e", "a file with an odd name"));
        m_big = QByteArray(300 * 1024, 'x');
        // Every thousandth byte is a letter that moves on by one: "a" at 0, "b" at 1000, and "a"
        // again at 26000. A block of the stream that is lost or out of place then shows up in the
        // comparison.
        for (int i = 0; i < m_big.size(); i += 1000)
            m_big[i] = char('a' + (i / 1000) % 26);
        QVERIFY(writeFile(base + "/docroot/big.bin", m_big));
        QVERIFY(writeFile(base + "/outside/secret.txt", "secret"));
        QVERIFY(writeFile(base + "/docroot2/secret.txt", "sibling secret"));
        // QFile::link() takes the target first and the name of the link second. The first three
        // links lead out of the document root and the fourth stays inside it.
        QVERIFY(QFile::link(base + "/outside/secret.txt", base + "/docroot/link-out.txt"));
        QVERIFY(QFile::link(base + "/outside", base + "/docroot/linkdir"));
        // "docroot2" begins with the text "docroot", so a check that compares only the start of
        // the path, without a slash after it, would take this folder for the inside.
        QVERIFY(QFile::link(base + "/docroot2", base + "/docroot/sibling"));
        QVERIFY(QFile::link(base + "/docroot/sub/file.txt", base + "/docroot/link-in.txt"));

        // Settings as the server writes them: a group, a relative path taken
        // from the settings file's folder, a small cache limit.
        QSettings settings(base + "/server.ini", QSettings::IniFormat);
        // The group stays open while the controller is built, so the controller finds its keys by
        // their bare names.
        settings.beginGroup(QStringLiteral("docroot"));
        settings.setValue(QStringLiteral("path"), QStringLiteral("docroot"));
        // big.bin with its 307200 bytes is above this limit; the other files are far below it.
        settings.setValue(QStringLiteral("maxCachedFileSize"), 1000);
        // Given in milliseconds; the replies state it in seconds, so 120000 becomes "max-age=120".
        settings.setValue(QStringLiteral("maxAge"), 120000);
        m_controller = std::make_unique<StaticFileController>(&settings);
        // Compared in canonical form because the temporary folder may itself be reached through a
        // link, as on macOS.
        QCOMPARE(m_controller->documentRoot(), QDir(base + "/docroot").canonicalPath());

        HttpListenerSettings listenerSettings;
        listenerSettings.host = QStringLiteral("127.0.0.1");
        listenerSettings.maxThreads = 4;
        // The listener gets a bare pointer and does not own the controller, which must therefore
        // outlive it.
        m_listener = std::make_unique<HttpListener>(listenerSettings, m_controller.get());
        QVERIFY(m_listener->isListening());
    }

    void cleanupTestCase()
    {
        // The listener goes first, as it may still hand requests to the controller until it is
        // gone.
        m_listener.reset();
        m_controller.reset();
    }

    void serves_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("folder index") << QByteArray("/") << QByteArray("<html>home</html>") << QByteArray("text/html; charset=UTF-8");
        QTest::newRow("file") << QByteArray("/sub/file.txt") << QByteArray("inside") << QByteArray("text/plain; charset=UTF-8");
        // "%66" is the letter "f", so this names the same file as the row above.
        QTest::newRow("encoded name") << QByteArray("/sub/%66ile.txt") << QByteArray("inside") << QByteArray("text/plain; charset=UTF-8");
        QTest::newRow("subfolder index") << QByteArray("/sub/") << QByteArray("sub index") << QByteArray("text/html; charset=UTF-8");
        QTest::newRow("link inside") << QByteArray("/link-in.txt") << QByteArray("inside") << QByteArray("text/plain; charset=UTF-8");
        // Decoded once, "%252e%252e" is the literal name "%2e%2e", a file
        // of the folder, not a way up.
        QTest::newRow("twice-encoded dots are a name")
            << QByteArray("/%252e%252e") << QByteArray("a file with an odd name") << QByteArray("application/octet-stream");
        QTest::newRow("doubled slashes stay inside") << QByteArray("//sub//file.txt") << QByteArray("inside")
                                                     << QByteArray("text/plain; charset=UTF-8");
    }

    void serves()
    {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        const Reply reply = fetch(target);
        // Checked before the status, so a failed connection is reported with its own error text.
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.header("content-type"), contentType);
        QCOMPARE(reply.header("cache-control"), QByteArray("max-age=120"));
    }

    // The two codes keep two cases apart. 403 is for a target that, once decoded, holds a "..", a
    // backslash or a NUL; 404 is for one that is well formed but leads to no file inside the root,
    // links included.
    void neverLeavesTheFolder_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("dot dot") << QByteArray("/../outside/secret.txt") << 403;
        QTest::newRow("dot dot deeper") << QByteArray("/sub/../../outside/secret.txt") << 403;
        QTest::newRow("encoded dot dot") << QByteArray("/%2e%2e/outside/secret.txt") << 403;
        QTest::newRow("encoded upper case") << QByteArray("/%2E%2E/outside/secret.txt") << 403;
        // The slashes show only after decoding, so the check for ".." has to work on the decoded
        // path.
        QTest::newRow("encoded slash") << QByteArray("/sub/..%2f..%2foutside/secret.txt") << 403;
        // This would lead only to the root itself and is refused all the same: the ".." counts,
        // not where it ends up.
        QTest::newRow("dot dot at the end") << QByteArray("/sub/..") << 403;
        QTest::newRow("backslash") << QByteArray("/..%5coutside%5csecret.txt") << 403;
        // A C string would end at the NUL and open file.txt, although the name seems to end in
        // ".html".
        QTest::newRow("nul byte") << QByteArray("/sub/file.txt%00.html") << 403;
        QTest::newRow("link to a file outside") << QByteArray("/link-out.txt") << 404;
        QTest::newRow("link to a folder outside") << QByteArray("/linkdir/secret.txt") << 404;
        QTest::newRow("link to a sibling with the same prefix") << QByteArray("/sibling/secret.txt") << 404;
        // The extra slash does not make the path absolute: it is looked up below the root, where
        // there is no such file.
        QTest::newRow("absolute path") << QByteArray("//etc/passwd") << 404;
        QTest::newRow("absolute path of the secret") << QByteArray("/" + QFile::encodeName(m_dir.path()) + "/outside/secret.txt") << 404;
        QTest::newRow("missing") << QByteArray("/nothing.html") << 404;
    }

    void neverLeavesTheFolder()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        const Reply reply = fetch(target);
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, status);
        // Many of the targets contain the word "secret" themselves, so an error page that repeated
        // the path would fail here too.
        QVERIFY(!reply.body.contains("secret"));
    }

    // Files above the cache limit are streamed with their length; cached
    // ones are served again from memory.
    void bigFilesAndCache()
    {
        // Read here, before the lambda runs on the client's thread, so that thread does not touch
        // the listener.
        const quint16 port = m_listener->serverPort();
        const QList<Reply> replies = onClientThread([&] {
            QList<Reply> list;
            Client client;
            client.connectTo(port);
            // One client sends all four requests in turn. Each reply must therefore end just where
            // its length says, or the next one would be misread.
            list.append(client.request(get("/big.bin")));
            list.append(client.request(get("/sub/file.txt")));
            list.append(client.request(get("/sub/file.txt")));
            // The file exists, but POST is not a method it can be fetched with: the answer is 405,
            // not 404.
            list.append(client.request("POST /sub/file.txt HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n"));
            return list;
        });
        QVERIFY2(replies.at(0).ok, replies.at(0).error.constData());
        QCOMPARE(replies.at(0).header("content-length"), QByteArray::number(m_big.size()));
        // A plain comparison keeps 300 KB of data out of the message when it fails.
        QVERIFY(replies.at(0).body == m_big);
        QCOMPARE(replies.at(2).body, QByteArray("inside"));
        QCOMPARE(replies.at(3).status, 405);
    }

private:
    Reply fetch(const QByteArray &target)
    {
        const quint16 port = m_listener->serverPort();
        return requestOnce(port, get(target));
    }

    // Members are destroyed in reverse order, so the folder outlives the controller and the
    // controller outlives the listener, even if cleanupTestCase() did not run.
    QTemporaryDir m_dir;
    QByteArray m_big;
    std::unique_ptr<StaticFileController> m_controller;
    std::unique_ptr<HttpListener> m_listener;
};

QTEST_GUILESS_MAIN(TestStaticFileController)
#include "tst_staticfilecontroller.moc"
