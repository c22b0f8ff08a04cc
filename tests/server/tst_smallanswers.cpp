// The small answers of the server over a real connection and the standard
// routes: requests HTTP itself rules out (no Host, an unknown method), a
// search whose body is no JSON object, and ids that name nothing, on a real
// library.

#include "support/freeport.h"
#include "http/httptestclient.h"

#include "db/databasemanagement.h"
#include "http/tessaryhttpserver.h"
#include "http/tessaryhttpsessionstore.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "server/requestmapper.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace HttpTest;

namespace {

using TestSupport::freePort;

// Sends raw HTTP requests to a server running in this process and compares each reply's status and
// the start of its body with a table. The set-up builds one library with a folder and a comic,
// registers it and starts the server on a loopback port; the rows then share that server and its
// data. Requests are written out as bytes, so malformed ones go out exactly as spelled. For posted
// rows the length field is computed from the body, which lets an empty or non-JSON body still form
// a complete request.
QByteArray post(const QByteArray &target, const QByteArray &body)
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Request-Id: small\r\nContent-Type: application/json\r\n"
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

// QtTest runs initTestCase() once before the first row and cleanupTestCase() once after the last.
// If the set-up fails, the rows are not run at all.
class TestSmallAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();

private:
    // Declared before m_server, so it is destroyed after it and the library folder outlives the
    // server.
    QTemporaryDir m_dir;
    std::unique_ptr<TessaryHttpServer> m_server;
    // Stays 0 until initTestCase() has seen the server listening.
    quint16 m_port = 0;
};

void TestSmallAnswers::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    QVERIFY(m_dir.isValid());
    const QString library = m_dir.filePath(QStringLiteral("comics"));
    QVERIFY(QDir().mkpath(libraryDataFolderPath(library)));
    // Kept outside the block below, because the name is still needed once the database handle is
    // gone.
    QString connection;
    {
        // The handle and the query live only in this block. QSqlDatabase::removeDatabase() must
        // run when no QSqlDatabase or QSqlQuery uses the connection any more; otherwise Qt warns
        // and leaves those objects unusable.
        QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(library));
        connection = db.connectionName();
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("INSERT INTO folder (id, parentId, name, path) VALUES (2, 1, 'Saga', '/Saga')")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO comic_info (id, hash, title) VALUES (1, '%1100', 'Dawn')")
                                   .arg(QStringLiteral("a").repeated(40))));
        // Ties comic_info 1 to folder 2. The "search" row depends on this comic: with no title
        // Dawn to find, its reply could not begin with an object.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (2, 1, "
                                          "'dawn.cbz', '/Saga/dawn.cbz')")));
    }
    QSqlDatabase::removeDatabase(connection);
    TessaryLibraries libraries;
    libraries.addLibrary(QStringLiteral("Comics"), library);
    QVERIFY(libraries.save());
    // The request paths in the table spell the library as /library/1/, so a different id would
    // make the rows fail for the wrong reason.
    QCOMPARE(libraries.getId(QStringLiteral("Comics")), 1);
    installLibraryListForDatabaseAccess();

    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("listener/port"), freePort());
    // QSettings writes lazily and this object is still alive when the server starts, so the host
    // and port are forced into the file first.
    settings.sync();
    m_server = std::make_unique<TessaryHttpServer>([](QObject *parent) { return new RequestMapper(parent); });
    m_server->start();
    QVERIFY(m_server->isListening());
    // Taken from what the server reports, not from the number requested above, so the rows go to
    // the port actually in use.
    m_port = quint16(m_server->portText().toUInt());
}

void TestSmallAnswers::cleanupTestCase()
{
    // The server is destroyed before the current session store is cleared, so it never runs with
    // the store already taken away.
    m_server.reset();
    TessaryHttpSessionStore::setCurrent(nullptr);
}

void TestSmallAnswers::answers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // the start of the body

    QTest::newRow("HTTP/1.1 without Host") << QByteArray("GET /v2/version HTTP/1.1\r\n\r\n") << 400 << QByteArray();
    QTest::newRow("HTTP/1.1 with two Host fields")
            << QByteArray("GET /v2/version HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n") << 400 << QByteArray();
    // The first row's request with only the version changed: the Host field became mandatory with
    // HTTP/1.1, so the older version is served without it.
    QTest::newRow("HTTP/1.0 without Host") << QByteArray("GET /v2/version HTTP/1.0\r\n\r\n") << 200 << QByteArray("2.3");
    QTest::newRow("unknown method") << QByteArray("FOO /v2/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 501
                                    << QByteArray();
    QTest::newRow("method nobody here implements")
            << QByteArray("PROPFIND /v2/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n") << 501 << QByteArray();
    // DELETE is a method the server knows, so the refusal is 405 for this route, unlike the 501 of
    // the two rows above.
    QTest::newRow("known method on a route without it") << QByteArray("DELETE /v3/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                                                        << 405 << QByteArray("405 method not allowed");

    QTest::newRow("search body no JSON") << post("/v2/library/1/search", "query=title") << 400
                                         << QByteArray("400 bad request");
    // Valid JSON, but with an array at the top level, so it is refused just like text that is no
    // JSON.
    QTest::newRow("search body an array") << post("/v2/library/1/search", "[\"title:Dawn\"]") << 400
                                          << QByteArray("400 bad request");
    QTest::newRow("search body empty") << post("/v2/library/1/search", "") << 400 << QByteArray("400 bad request");
    QTest::newRow("search") << post("/v2/library/1/search", "{\"query\":\"title:Dawn\"}") << 200
                            << QByteArray("[{");
    // Here the body is a proper JSON object and only the query text inside it is broken. That
    // counts as a search without hits, 200 and an empty list, not as a bad request.
    QTest::newRow("search text that does not parse") << post("/v2/library/1/search", "{\"query\":\"(((\"}") << 200
                                                     << QByteArray("[]");

    // Ids that name nothing: v2 lists answer empty, v3 answers 404.
    QTest::newRow("v2 content of an unknown folder") << get("/v2/library/1/folder/99/content", "X-Request-Id: small\r\n")
                                                     << 200 << QByteArray("[]");
    QTest::newRow("v2 info of an unknown folder") << get("/v2/library/1/folder/99/info", "X-Request-Id: small\r\n") << 200
                                                  << QByteArray();
    QTest::newRow("v2 content of an unknown tag") << get("/v2/library/1/tag/99/content", "X-Request-Id: small\r\n") << 200
                                                  << QByteArray("[]");
    QTest::newRow("v2 info of an unknown tag") << get("/v2/library/1/tag/99/info", "X-Request-Id: small\r\n") << 200
                                               << QByteArray();
    QTest::newRow("v2 content of an unknown reading list")
            << get("/v2/library/1/reading_list/99/content", "X-Request-Id: small\r\n") << 200 << QByteArray("[]");
    // The exception among the v2 rows: metadata of an unknown folder is a 404, not an empty 200.
    QTest::newRow("v2 metadata of an unknown folder") << get("/v2/library/1/folder/99/metadata", "X-Request-Id: small\r\n")
                                                      << 404 << QByteArray("404 not found");
    QTest::newRow("v3 content of an unknown folder") << get("/v3/library/1/folder/99/content", "X-Request-Id: small\r\n")
                                                     << 404 << QByteArray("404 not found");
    QTest::newRow("v3 info of an unknown folder") << get("/v3/library/1/folder/99/info", "X-Request-Id: small\r\n") << 404
                                                  << QByteArray("404 not found");
    QTest::newRow("v3 content of an unknown tag") << get("/v3/library/1/tag/99/content", "X-Request-Id: small\r\n") << 404
                                                  << QByteArray("404 not found");
    QTest::newRow("v3 content of an unknown reading list")
            << get("/v3/library/1/reading_list/99/content", "X-Request-Id: small\r\n") << 404 << QByteArray("404 not found");
    QTest::newRow("v3 content of an unknown smart list")
            << get("/v3/library/1/smart_list/99/content", "X-Request-Id: small\r\n") << 404 << QByteArray("404 not found");
    QTest::newRow("v3 unknown reading-list folder")
            << get("/v3/library/1/reading_list_folder/99/content", "X-Request-Id: small\r\n") << 404
            << QByteArray("404 not found");
}

void TestSmallAnswers::answers()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    const Reply reply = requestOnce(m_port, request);
    // Checked first, so that a failed connection or an unreadable reply shows its own error and
    // not a status mismatch.
    QVERIFY2(reply.ok, reply.error.constData());
    QCOMPARE(reply.status, status);
    // A prefix comparison: every body starts with an empty QByteArray, so rows with an empty
    // expectation check the status alone. "[]" does pin down an empty list, since a list with
    // entries would start with "[{".
    QVERIFY2(reply.body.startsWith(body), reply.body.left(300).constData());
}

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestSmallAnswers)
#include "tst_smallanswers.moc"
