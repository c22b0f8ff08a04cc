// API v3 over HTTP through the real request mapper and routes: folders and
// their subtrees, reading lists with child lists, labels, smart lists, list
// folders and items, recent comics, covers, and the maintenance requests
// with a stale lock of another host listed with its token and recovered.

#include "api/apifixture.h"
#include "webtestserver.h"

#include "db/dbhelper.h"
#include "api/itemjson.h"
#include "library/librariesupdatecoordinator.h"
#include "server/requestmapper.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace WebTest;

namespace {

// The last line names a host that can't be this one, since .invalid is a reserved ending.
// maintenance() writes this text as a lock file and expects that name in the reported owner.
const QByteArray otherHostLock = "4242\nTessaryLibraryServer\nother-host.invalid\n";

// A body that is not a JSON array comes back as an empty array, so callers compare sizes or
// contents and don't rely on an error.
QJsonArray jsonArray(const HttpTest::Reply &reply)
{
    return QJsonDocument::fromJson(reply.body).array();
}

// Gives one string for each element, in the array's order. Going through QVariant turns numbers
// into text too, and an element without the key gives an empty string, so positions match the
// array. That is why lists that mix folders with other items are cut with mid() before names are
// compared.
QStringList field(const QJsonArray &array, const QString &key)
{
    QStringList values;
    for (const QJsonValue &value : array)
        values.append(value.toObject().value(key).toVariant().toString());
    return values;
}

} // namespace

// One library and one server are made in initTestCase() and shared by all tests, which send real
// HTTP requests to m_port. The expected names, orders and counts come from buildLibrary(), so a
// row added there changes what several tests must expect. Tests that need many comics or another
// server make their own.
class TestApiV3 : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: the library must exist before its id can go into m_lib, and the settings
    // must be on disk before the server starts.
    void initTestCase()
    {
        m_library = std::make_unique<ApiTest::Library>(QStringLiteral("Comics"));
        QVERIFY(m_library->ok());
        // A failed check inside buildLibrary() leaves that function alone; the steps below still
        // run, though the failure is recorded.
        buildLibrary();

        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
        settings.setValue(QStringLiteral("listener/port"), freePort());
        // Writes the file now, so that whoever opens it next finds the loopback address and the
        // chosen port.
        settings.sync();
        m_server = std::make_unique<TessaryHttpServer>(
                [](QObject *parent) -> HttpRequestHandler * { return new RequestMapper(parent); });
        m_server->start();
        QVERIFY(m_server->isListening());
        // Asked of the running server, so requests go to the port it really has.
        m_port = port(*m_server);
        // The start of the routes for this library, without a closing slash; tests append theirs
        // with a leading one.
        m_lib = "/v3/library/" + QByteArray::number(m_library->id());
    }

    // The server goes first, while the library whose data it serves is still there.
    void cleanupTestCase()
    {
        m_server.reset();
        m_library.reset();
    }

    // The version is bare text without a content type, and the same server still answers the older
    // API with its own number.
    void version()
    {
        HttpTest::Reply reply = get("/v3/version");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("3.0"));
        QVERIFY(reply.header("content-type").isEmpty());
        QCOMPARE(get("/v2/version").body, QByteArray("2.3"));
    }

    // Each row is a request that must be turned down, with the exact status and body. Three kinds
    // are covered: ids and files that don't exist (404), the wrong method on an existing route
    // (405), and a bad "days" value (400).
    void routesRefuse_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        const QByteArray lib = "/v3/library/" + QByteArray::number(libraryIdForData());
        QTest::newRow("unknown folder") << QByteArray("GET") << lib + "/folder/999/content" << 404 << QByteArray("404 not found");
        QTest::newRow("unknown folder info") << QByteArray("GET") << lib + "/folder/999/info" << 404 << QByteArray("404 not found");
        QTest::newRow("folder by POST") << QByteArray("POST") << lib + "/folder/1/content" << 405
                                        << QByteArray("405 method not allowed");
        QTest::newRow("unknown library") << QByteArray("GET") << QByteArray("/v3/library/7777/folder/1/content") << 404
                                         << QByteArray("404 not found");
        QTest::newRow("unknown reading list") << QByteArray("GET") << lib + "/reading_list/999/content" << 404
                                              << QByteArray("404 not found");
        QTest::newRow("unknown label") << QByteArray("GET") << lib + "/tag/999/content" << 404 << QByteArray("404 not found");
        QTest::newRow("unknown smart list") << QByteArray("GET") << lib + "/smart_list/999/content" << 404
                                            << QByteArray("404 not found");
        QTest::newRow("unknown reading-list folder") << QByteArray("GET") << lib + "/reading_list_folder/999/content" << 404
                                                     << QByteArray("404 not found");
        QTest::newRow("unknown list item") << QByteArray("GET") << lib + "/reading_list/999" << 404 << QByteArray("404 not found");
        QTest::newRow("unknown smart-list folder item") << QByteArray("GET") << lib + "/smart_list_folder/999" << 404
                                                        << QByteArray("404 not found");
        // "days" may be left out, as recent() shows, but if present it must be a positive number:
        // zero, a word and an empty value are all refused.
        QTest::newRow("days 0") << QByteArray("GET") << lib + "/recent?days=0" << 400 << QByteArray("400 bad request");
        QTest::newRow("days not a number") << QByteArray("GET") << lib + "/recent?days=week" << 400
                                           << QByteArray("400 bad request");
        QTest::newRow("days empty") << QByteArray("GET") << lib + "/recent?days=" << 400 << QByteArray("400 bad request");
        // From the covers folder, ".." leads to the library's data folder, which must not be
        // served through this route.
        QTest::newRow("cover outside the covers folder") << QByteArray("GET") << lib + "/cover/../library.tdb" << 404
                                                         << QByteArray("404 not found");
        // The same path with the dots escaped as %2e, so it turns into ".." only when decoded; a
        // check of the raw path alone would miss it.
        QTest::newRow("encoded cover outside") << QByteArray("GET") << lib + "/cover/%2e%2e/library.tdb" << 404
                                               << QByteArray("404 not found");
        QTest::newRow("missing cover") << QByteArray("GET") << lib + "/cover/nothing.jpg" << 404 << QByteArray("404 not found");
        QTest::newRow("maintenance by POST") << QByteArray("POST") << QByteArray("/v3/libraries/maintenance") << 405
                                             << QByteArray("405 method not allowed");
    }

    void routesRefuse()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const HttpTest::Reply reply = fetch(m_port, method, path);
        // Tells a failed exchange, with its error text, apart from a reply that merely has the
        // wrong status.
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, body);
        // Refusals carry plain text without a content type, unlike the JSON replies.
        QVERIFY(reply.header("content-type").isEmpty());
    }

    void folderContent()
    {
        // Folder 1 is the library's root. The closing slash is on purpose: the route is accepted
        // with it here and without it below.
        HttpTest::Reply reply = get(m_lib + "/folder/1/content/");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        const QJsonArray root = jsonArray(reply);
        QCOMPARE(field(root, QStringLiteral("type")),
                 (QStringList { "folder", "folder", "folder", "comic" }));
        // Natural order puts "Issue 2" before "Issue 10", where a plain text sort would reverse
        // them. The fourth element is a comic without a folder name, so three are compared.
        QCOMPARE(field(root, QStringLiteral("folder_name")).mid(0, 3),
                 (QStringList { "Empty", "Issue 2", "Issue 10" }));
        QCOMPARE(root.at(3).toObject().value(QStringLiteral("file_name")).toString(), QStringLiteral("root.cbz"));
        QCOMPARE(root.at(0).toObject().value(QStringLiteral("library_uuid")).toString(), uuidText(m_library->uuid()));

        reply = get(m_lib + "/folder/" + QByteArray::number(m_empty) + "/content");
        QCOMPARE(reply.status, 200);
        // An existing folder with nothing in it is an empty array with status 200, unlike the 404
        // of an unknown folder.
        QCOMPARE(reply.body, QByteArray("[]"));

        // The placeholder of a folder comes as a comic item.
        const QJsonArray issue2 = jsonArray(get(m_lib + "/folder/" + QByteArray::number(m_issue2) + "/content"));
        QStringList types = field(issue2, QStringLiteral("type"));
        // The child folder has to come first; the order of the comic and the placeholder after it
        // is left open, hence the sort.
        QCOMPARE(types.takeFirst(), QStringLiteral("folder"));
        types.sort();
        QCOMPARE(types, (QStringList { "comic", "placeholder" }));
    }

    // Depth first: the folder's own items, then each child folder in name
    // order with its subtree; no folder objects.
    void folderSubtree()
    {
        const QJsonArray all = jsonArray(get(m_lib + "/folder/1/info"));
        // Four comics and one placeholder.
        QCOMPARE(all.size(), 5);
        QStringList names = field(all, QStringLiteral("file_name"));
        // Both lists run in step with the array, so an index found among the types removes the
        // matching name.
        const qsizetype placeholder = field(all, QStringLiteral("type")).indexOf(QStringLiteral("placeholder"));
        names.removeAt(placeholder);
        // The root's comic comes first, then "Issue 2" with its child "Deep", then "Issue 10".
        // "Empty" comes before them in name order and adds nothing.
        QCOMPARE(names, (QStringList { "root.cbz", "two.cbz", "deep.cbz", "ten.cbz" }));
        // The placeholder belongs to "Issue 2", before its child folder "Deep".
        QVERIFY(placeholder == 1 || placeholder == 2);
    }

    void readingLists()
    {
        // The parent's content includes its child list's entries, each with
        // the id of the list that holds it.
        const QJsonArray content = jsonArray(get(m_lib + "/reading_list/" + QByteArray::number(m_parentList) + "/content"));
        // Two entries of "Parent" and one of "Child".
        QCOMPARE(content.size(), 3);
        QCOMPARE(field(content, QStringLiteral("reading_list_id")),
                 (QStringList { QString::number(m_parentList), QString::number(m_parentList),
                                QString::number(m_childList) }));

        // Top level: the folders first in natural order, then the lists
        // outside every folder; the child list and the list in a folder are
        // not shown there.
        const QJsonArray top = jsonArray(get(m_lib + "/reading_lists"));
        // Three entries in all: "Child" and "Filed" are left out.
        QCOMPARE(field(top, QStringLiteral("type")), (QStringList { "reading_list_folder", "reading_list_folder", "reading_list" }));
        QCOMPARE(field(top, QStringLiteral("folder_name")).mid(0, 2), (QStringList { "Box 2", "Box 10" }));
        QCOMPARE(top.at(2).toObject().value(QStringLiteral("reading_list_name")).toString(), QStringLiteral("Parent"));
        QVERIFY(top.at(2).toObject().contains(QStringLiteral("first_comic_hash")));

        const QJsonArray box = jsonArray(get(m_lib + "/reading_list_folder/" + QByteArray::number(m_box2) + "/content"));
        QCOMPARE(field(box, QStringLiteral("reading_list_name")), (QStringList { "Filed" }));
        // Read with toString(), which gives an empty string for a JSON number, so this also shows
        // that the id goes out as text.
        QCOMPARE(box.at(0).toObject().value(QStringLiteral("folder_id")).toString(), QString::number(m_box2));
        QVERIFY(box.at(0).toObject().contains(QStringLiteral("first_comic_hash")));

        const QJsonObject item = QJsonDocument::fromJson(get(m_lib + "/reading_list/" + QByteArray::number(m_parentList)).body).object();
        QCOMPARE(item.value(QStringLiteral("type")).toString(), QStringLiteral("reading_list"));
        QCOMPARE(item.value(QStringLiteral("reading_list_name")).toString(), QStringLiteral("Parent"));
        const QJsonObject folder = QJsonDocument::fromJson(get(m_lib + "/reading_list_folder/" + QByteArray::number(m_box2) + "/").body).object();
        QCOMPARE(folder.value(QStringLiteral("folder_name")).toString(), QStringLiteral("Box 2"));
    }

    void labelsAndSmartLists()
    {
        const QJsonArray labels = jsonArray(get(m_lib + "/tags"));
        QCOMPARE(field(labels, QStringLiteral("label_name")), (QStringList { "Red one" }));
        // The number given to LabelColors in buildLibrary(), sent as a JSON number.
        QCOMPARE(labels.at(0).toObject().value(QStringLiteral("color_id")).toInt(), 1);
        const QJsonArray tagged = jsonArray(get(m_lib + "/tag/" + QByteArray::number(m_label) + "/content"));
        QCOMPARE(field(tagged, QStringLiteral("file_name")), (QStringList { "two.cbz" }));
        // The list id belongs to entries of reading lists; a comic reached through a label has
        // none.
        QVERIFY(!tagged.at(0).toObject().contains(QStringLiteral("reading_list_id")));

        // The stored query "title:((" can't be parsed. The list still exists, so the reply is an
        // empty result with status 200.
        HttpTest::Reply reply = get(m_lib + "/smart_list/" + QByteArray::number(m_brokenSmartList) + "/content");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("[]"));
        const QJsonArray matching = jsonArray(get(m_lib + "/smart_list/" + QByteArray::number(m_smartList) + "/content"));
        QVERIFY(field(matching, QStringLiteral("file_name")).contains(QStringLiteral("ten.cbz")));

        const QJsonArray section = jsonArray(get(m_lib + "/smart_lists"));
        // Sorted by name: "Tens" was inserted before "Broken".
        QCOMPARE(field(section, QStringLiteral("smart_list_name")), (QStringList { "Broken", "Tens" }));
        const QJsonObject item = QJsonDocument::fromJson(get(m_lib + "/smart_list/" + QByteArray::number(m_smartList)).body).object();
        QCOMPARE(item.value(QStringLiteral("smart_list_name")).toString(), QStringLiteral("Tens"));
    }

    // Newest first. The comics were added about 0 (two), 3 (ten), 30 (root) and 100 (deep) days
    // ago. The default span takes in the first two, one day just "two.cbz", and 400 days all four.
    void recent()
    {
        QCOMPARE(field(jsonArray(get(m_lib + "/recent")), QStringLiteral("file_name")),
                 (QStringList { "two.cbz", "ten.cbz" }));
        QCOMPARE(field(jsonArray(get(m_lib + "/recent?days=1")), QStringLiteral("file_name")), (QStringList { "two.cbz" }));
        QCOMPARE(jsonArray(get(m_lib + "/recent?days=400")).size(), 4);
    }

    // Replies of many items go out as their rows are read, in pieces, with
    // the bytes the whole array would give; small ones keep their length.
    void largeRepliesAreStreamed()
    {
        // A library of its own, so the 300 comics don't disturb the counts and orders the other
        // tests expect.
        ApiTest::Library big(QStringLiteral("Many"));
        QVERIFY(big.ok());
        const quint64 folderA = big.addFolder(1, QStringLiteral("A"));
        const quint64 folderB = big.addFolder(folderA, QStringLiteral("B"));
        big.withDb([&](QSqlDatabase &db) {
            // One transaction for all rows, as a commit for each of the 300 inserts would be slow.
            QVERIFY(db.transaction());
            for (int i = 0; i < 300; ++i) {
                // Spreads the comics evenly, 100 to each folder: 0, 3, 6 go to the root, 1, 4, 7
                // to A, and 2, 5, 8 to B.
                const quint64 parent = i % 3 == 0 ? 1 : (i % 3 == 1 ? folderA : folderB);
                // Padded to three digits, so that number 7 is "comic 007.cbz" and text order
                // equals number order.
                const QString name = QStringLiteral("comic %1.cbz").arg(i, 3, 10, QLatin1Char('0'));
                // Different for every comic: 7 gives 77771234 and 12 gives 121212121234.
                const QString hash = QString::number(i).repeated(4) + QStringLiteral("1234");
                ComicDB comic = DBHelper::loadComicByHash(name, QStringLiteral("/") + name, hash, db);
                comic.parentId = parent;
                comic.info.numPages = 10 + i;
                comic.info.title = QStringLiteral("A title long enough to make the reply large, number %1").arg(i);
                QVERIFY(DBHelper::insert(comic, db, true));
            }
            QVERIFY(db.commit());
        });
        const QByteArray prefix = "/v3/library/" + QByteArray::number(big.id());

        // The expected arrays are built from the database with the same item function and then
        // compared byte for byte, so a lost, doubled or misplaced item at the border of two pieces
        // would show.
        QJsonArray expectedRecent;
        QJsonArray expectedSubtree;
        big.withDb([&](QSqlDatabase &db) {
            for (const ComicItem &item : DBHelper::getRecentComics(7, db))
                expectedRecent.append(comicItemToJson(big.id(), big.uuid(), item));
            // A holds B, so root, A, B is the depth-first order of the subtree route.
            for (const quint64 folder : { quint64(1), folderA, folderB }) {
                for (const ComicItem &item : DBHelper::getFolderItems(folder, db))
                    expectedSubtree.append(comicItemToJson(big.id(), big.uuid(), item));
            }
        });
        // Everything was inserted just now and so counts as recent. The check also keeps the
        // comparison below from passing on two empty arrays.
        QCOMPARE(expectedRecent.size(), 300);

        const HttpTest::Reply recent = get(prefix + "/recent");
        QVERIFY(recent.ok);
        QCOMPARE(recent.status, 200);
        QCOMPARE(recent.header("content-type"), QByteArray("application/json"));
        QCOMPARE(recent.body, QJsonDocument(expectedRecent).toJson(QJsonDocument::Compact));
        QVERIFY(recent.chunked);
        // A chunked reply could still come as a single piece; more than one shows that it was
        // really sent in parts.
        QVERIFY(recent.chunkCount > 1);

        const HttpTest::Reply subtree = get(prefix + "/folder/1/info");
        QVERIFY(subtree.ok);
        QCOMPARE(subtree.body, QJsonDocument(expectedSubtree).toJson(QJsonDocument::Compact));
        QVERIFY(subtree.chunkCount > 1);

        // A small reply: one part with its length, as before.
        const HttpTest::Reply small = get(m_lib + "/recent?days=1");
        QVERIFY(!small.chunked);
        QCOMPARE(small.header("content-length").toInt(), small.body.size());
    }

    void cover()
    {
        // Not a real picture, just the start and end markers of a JPEG around some text: the route
        // has to return the bytes unchanged.
        const QByteArray jpeg = "\xff\xd8 cover bytes \xff\xd9";
        QVERIFY(QDir().mkpath(m_library->dataFolder() + QStringLiteral("/covers/placeholders")));
        // Lies in a subfolder of the covers folder, so names with a slash are served as long as
        // they stay inside.
        QFile file(m_library->dataFolder() + QStringLiteral("/covers/placeholders/key.jpg"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(jpeg);
        file.close();
        HttpTest::Reply reply = get(m_lib + "/cover/placeholders/key.jpg");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, jpeg);
        const QByteArray tag = reply.header("etag");
        QVERIFY(!tag.isEmpty());
        // Sends the tag of the first reply back. The file hasn't changed, so the server answers
        // 304. The extra header has to bring its own line end.
        reply = fetch(m_port, "GET", m_lib + "/cover/placeholders/key.jpg", {}, "If-None-Match: " + tag + "\r\n");
        QCOMPARE(reply.status, 304);
    }

    // Without a coordinator both requests are unavailable; with one, a stale
    // lock of another host is listed with its token and recovered with it.
    void maintenance()
    {
        // The steps build on each other: the lock written in one is listed by the next and removed
        // with the token found there, and the later parts start from a library without a lock.
        const QByteArray recover = m_lib + "/maintenance/recover";
        HttpTest::Reply reply = get("/v3/libraries/maintenance");
        // The shared server's mapper was made without a coordinator.
        QCOMPARE(reply.status, 503);
        QCOMPARE(reply.body, QByteArray("{\"error\":\"updates_unavailable\"}"));
        QCOMPARE(fetch(m_port, "POST", recover, "{\"recovery_token\":\"x\"}").status, 503);

        QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("libraryConfig"));
        TessaryLibraries libraries;
        // Takes the addresses of settings and libraries, which are declared before it and so
        // outlive it. The server below holds a reference to the coordinator and is declared after
        // it for the same reason.
        LibrariesUpdateCoordinator coordinator(&settings, &libraries, [] { return true; });
        // The same routes served with the coordinator handed to them.
        TessaryHttpServer server([&coordinator](QObject *parent) -> HttpRequestHandler * {
            return new RequestMapper(&coordinator, parent);
        });
        server.start(quint16(freePort()));
        QVERIFY(server.isListening());
        const quint16 withoutCoordinator = m_port;
        // get() and the fetch calls below read m_port, so from here on they reach the second
        // server.
        m_port = port(server);
        // Puts the old port back on every way out. A failed check returns from the middle of the
        // function, and the tests after it would otherwise talk to a server that is gone.
        struct Restore
        {
            quint16 &current;
            quint16 previous;
            ~Restore() { current = previous; }
        } restore { m_port, withoutCoordinator };

        reply = get("/v3/libraries/maintenance/");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        // Compared as exact text, which works because QJsonObject writes its keys in sorted order.
        QCOMPARE(reply.body, QByteArray("{\"problems\":[],\"running\":false}"));

        // No token, no JSON, a token that is not a string, and an array in place of an object. No
        // lock exists yet, so these replies depend on the body alone.
        for (const QByteArray &body : { QByteArray("{}"), QByteArray("not json"), QByteArray("{\"recovery_token\":7}"),
                                        QByteArray("[\"recovery_token\"]") }) {
            reply = fetch(m_port, "POST", recover, body);
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.body, QByteArray("400 bad request"));
        }

        const QString lockFile = m_library->dataFolder() + QStringLiteral("/maintenance.lock");
        // Written after the coordinator was made, so it has to be found on disk when a request
        // comes in.
        QFile lock(lockFile);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(otherHostLock);
        lock.close();

        // A wrong token is a conflict and leaves the lock in place, as the listing that follows
        // shows.
        reply = fetch(m_port, "POST", recover, "{\"recovery_token\":\"not the token\"}");
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.reason, QByteArray("Conflict"));
        QCOMPARE(reply.body, QByteArray("{\"status\":\"not_recoverable\"}"));

        reply = get("/v3/libraries/maintenance");
        const QJsonObject status = QJsonDocument::fromJson(reply.body).object();
        QCOMPARE(status.value(QStringLiteral("running")).toBool(), false);
        const QJsonArray problems = status.value(QStringLiteral("problems")).toArray();
        QCOMPARE(problems.size(), 1);
        const QJsonObject problem = problems.at(0).toObject();
        QCOMPARE(problem.value(QStringLiteral("library_id")).toInt(), m_library->id());
        QCOMPARE(problem.value(QStringLiteral("state")).toString(), QStringLiteral("stale"));
        QVERIFY(problem.value(QStringLiteral("owner")).toString().contains(QStringLiteral("other-host.invalid")));
        // The client can't make up the token: it reads it from the listing and sends it back to
        // recover the lock it was shown.
        const QString token = problem.value(QStringLiteral("recovery_token")).toString();
        QVERIFY(!token.isEmpty());

        reply = fetch(m_port, "POST", recover, QJsonDocument(QJsonObject { { QStringLiteral("recovery_token"), token } }).toJson());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("{\"status\":\"recovered\"}"));
        QVERIFY(!QFile::exists(lockFile));
        QCOMPARE(get("/v3/libraries/maintenance").body, QByteArray("{\"problems\":[],\"running\":false}"));

        // While an update runs, recovery waits for it.
        std::atomic_bool release { false };
        // Replaces the real update by a loop that lasts until release is set, which keeps the
        // coordinator busy for as long as the requests below need.
        coordinator.setUpdateJob([&release](const QString &, QSettings &, LibrariesUpdateCoordinator::JobControl &) {
            while (!release.load())
                QThread::msleep(5);
            return LibrariesUpdateCoordinator::JobOutcome { true, QString(), MaintenanceLockFailure() };
        });
        QCOMPARE(coordinator.updateSingleLibrary(m_library->id()), LibrariesUpdateCoordinator::Started);
        QCOMPARE(get("/v3/libraries/maintenance").body, QByteArray("{\"problems\":[],\"running\":true}"));
        reply = fetch(m_port, "POST", recover, "{\"recovery_token\":\"any\"}");
        // The job is let go and waited for before the reply is checked, so a mismatch there can't
        // leave it looping.
        release.store(true);
        coordinator.waitForTask();
        // The made-up token doesn't matter: a running update is reported as such, not as
        // "not_recoverable".
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.body, QByteArray("{\"running\":true,\"status\":\"already_running\"}"));

        // A library registered after the coordinator was made is known to it
        // at once; once it is gone from the list it is not found.
        TessaryLibraries extended;
        extended.load();
        const QString otherPath = m_library->path() + QStringLiteral("-other");
        QVERIFY(QDir().mkpath(otherPath + QStringLiteral("/.tessarylibrary")));
        extended.addLibrary(QStringLiteral("Other"), otherPath);
        QVERIFY(extended.save());
        // Built while the library is still registered, as its id can't be looked up by name after
        // remove().
        const QByteArray otherRoute =
                "/v3/library/" + QByteArray::number(extended.getId(QStringLiteral("Other"))) + "/maintenance/recover";
        reply = fetch(m_port, "POST", otherRoute, "{\"recovery_token\":\"t\"}");
        // There is no lock file in this library, and recovery then reports success whatever the
        // token is.
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("{\"status\":\"recovered\"}"));
        extended.remove(QStringLiteral("Other"));
        QVERIFY(extended.save());
        reply = fetch(m_port, "POST", otherRoute, "{\"recovery_token\":\"t\"}");
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.body, QByteArray("404 not found"));
    }

private:
    // Qt Test can list data rows without running initTestCase() first; m_library is still null
    // then, and 0 takes the place of the id.
    int libraryIdForData() const { return m_library ? m_library->id() : 0; }

    // Uses the current m_port, so it follows maintenance() to its own server.
    HttpTest::Reply get(const QByteArray &path) { return fetch(m_port, "GET", path); }

    // Fills the shared library: the root holds root.cbz, "Issue 2" holds two.cbz, a placeholder
    // and the folder "Deep" with deep.cbz, "Issue 10" holds ten.cbz, and "Empty" holds nothing.
    // Lists, list folders, smart lists and a label refer to these comics.
    void buildLibrary()
    {
        ApiTest::Library &lib = *m_library;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Created out of name order, so a reply that merely followed the order of insertion would
        // fail the order checks.
        m_issue10 = lib.addFolder(1, QStringLiteral("Issue 10"));
        m_issue2 = lib.addFolder(1, QStringLiteral("Issue 2"));
        m_empty = lib.addFolder(1, QStringLiteral("Empty"));
        const quint64 deepFolder = lib.addFolder(m_issue2, QStringLiteral("Deep"));
        const quint64 root = lib.addComicRow(1, QStringLiteral("root.cbz"));
        const quint64 two = lib.addComicRow(m_issue2, QStringLiteral("two.cbz"));
        // The title is what the smart list "Tens" searches for.
        const quint64 ten = lib.addComicRow(m_issue10, QStringLiteral("ten.cbz"),
                                            [](ComicInfo &info) { info.title = QStringLiteral("Tens"); });
        const quint64 deep = lib.addComicRow(deepFolder, QStringLiteral("deep.cbz"));
        QVERIFY(root && two && ten && deep);
        const QList<std::pair<quint64, int>> daysAgo = { { root, 30 }, { two, 0 }, { ten, 3 }, { deep, 100 } };
        // The added minute keeps a comic just inside its limit while the tests run: for 3 days the
        // time is now - 259200 + 60. The date sits in comic_info, which the comic's row refers to,
        // hence the inner SELECT.
        for (const auto &[comic, days] : daysAgo)
            QVERIFY(lib.exec(QStringLiteral("UPDATE comic_info SET added = %1 WHERE id = (SELECT comicInfoId FROM comic "
                                            "WHERE id = %2)")
                                     .arg(now - qint64(days) * 86400 + 60)
                                     .arg(comic)));
        lib.withDb([&](QSqlDatabase &db) {
            Placeholder placeholder;
            placeholder.title = QStringLiteral("Missing issue");
            QVERIFY(DBHelper::insertPlaceholderInFolder({ placeholder }, m_issue2, db));
            // A failed insert falls back to a default value, and the check after the block
            // requires every id to be non-zero. "Box 10" goes in before "Box 2" so that natural
            // order is put to the test.
            m_box10 = DBHelper::insertListFolder(ListFolderKind::ReadingList, std::nullopt, QStringLiteral("Box 10"), db)
                              .value_or(ListFolderId())
                              .id;
            m_box2 = DBHelper::insertListFolder(ListFolderKind::ReadingList, std::nullopt, QStringLiteral("Box 2"), db)
                             .value_or(ListFolderId())
                             .id;
            m_smartList = DBHelper::insertSmartList(QStringLiteral("Tens"), QStringLiteral("title:Tens"), db).value_or(0);
            // The brackets are left open on purpose, for the test of a query that can't be parsed.
            m_brokenSmartList = DBHelper::insertSmartList(QStringLiteral("Broken"), QStringLiteral("title:(("), db).value_or(0);
        });
        QVERIFY(m_box10 && m_box2 && m_smartList && m_brokenSmartList);
        m_parentList = lib.addReadingList(QStringLiteral("Parent"), { two, ten });
        // The last argument makes it a child of "Parent", so its entry counts in the parent's
        // content and the list itself is absent from the top level.
        m_childList = lib.addReadingList(QStringLiteral("Child"), { deep }, m_parentList);
        const quint64 filed = lib.addReadingList(QStringLiteral("Filed"), { root });
        QVERIFY(m_parentList && m_childList && filed);
        // Puts the finished list into "Box 2" directly in the database, which takes it off the top
        // level.
        QVERIFY(lib.exec(QStringLiteral("UPDATE reading_list SET folder_id = %1 WHERE id = %2").arg(m_box2).arg(filed)));
        m_label = lib.addLabel(QStringLiteral("Red one"), Tessary::LabelColors(1), { two });
        QVERIFY(m_label);
    }

    // Declared before the server, so that the server is destroyed first even if cleanupTestCase()
    // did not get to run.
    std::unique_ptr<ApiTest::Library> m_library;
    std::unique_ptr<TessaryHttpServer> m_server;
    // The port that get() and the other requests use; maintenance() changes it for its own
    // duration.
    quint16 m_port = 0;
    QByteArray m_lib;
    // The ids below are set by buildLibrary(), which treats 0 as a failed insert for the lists,
    // the list folders and the label.
    quint64 m_issue10 = 0;
    quint64 m_issue2 = 0;
    quint64 m_empty = 0;
    quint64 m_box10 = 0;
    quint64 m_box2 = 0;
    quint64 m_smartList = 0;
    quint64 m_brokenSmartList = 0;
    quint64 m_parentList = 0;
    quint64 m_childList = 0;
    quint64 m_label = 0;
};

// Makes a QCoreApplication without a GUI, so the test runs on a machine that has no display.
QTEST_GUILESS_MAIN(TestApiV3)
#include "tst_apiv3.moc"
