// Metadata and changes over API v2: full and download information, comic
// list lines, labels, covers with entity tags and a covers folder that
// cannot be left, item updates by PATCH with their validation, and reading
// progress.

#include "apifixture.h"

#include "api/comicdownloadinfocontrollerv2.h"
#include "api/comicfullinfocontroller_v2.h"
#include "api/covercontrollerv2.h"
#include "api/coverfileserving.h"
#include "api/folderinfocontrollerv2.h"
#include "api/itemupdatecontrollerv2.h"
#include "api/readinglistinfocontrollerv2.h"
#include "api/taginfocontrollerv2.h"
#include "api/tagscontrollerv2.h"
#include "api/updatecomiccontrollerv2.h"

#include <QDateTime>

#include <limits>

using namespace ApiTest;

namespace {

// Builds the line the list endpoints are expected to send for one comic: path, name, file size,
// read flag and hash, parted by colons and ended by CR LF. Comic 3 of library 1, unread, gives
// "/v2/library/1/comic/3:name:size:0:hash". Values come from the row as stored, so the caller must
// fetch the comic after its last change.
QByteArray listLine(const Library &library, const ComicDB &comic)
{
    return "/v2/library/" + QByteArray::number(library.id()) + "/comic/" + QByteArray::number(comic.id) + ":"
            + comic.name.toUtf8() + ":" + QByteArray::number(comic.getFileSize()) + ":" + (comic.info.read ? "1" : "0")
            + ":" + comic.info.hash.toUtf8() + "\r\n";
}

// Sends one item update through a controller made for this call alone, so nothing carries over
// between requests. item is the path after the library prefix, such as "comic/5". Tests that ask
// the controller which libraries changed have to keep their own handler instead.
Reply patch(const Library &library, const QByteArray &item, const QByteArray &body,
            const QByteArray &contentType = "application/json", const QByteArray &method = "PATCH")
{
    ItemUpdateControllerV2 handler;
    return call(handler, method, library.prefix() + "/" + item, { { "Content-Type", contentType } }, body);
}

// Makes the parent folders first, since opening a file does not create them. An existing file is
// cut to nothing before the write, and a short write counts as failure. The file closes on return,
// which flushes the bytes before the caller reads them back.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The class has no members: each test that needs a library builds its own on the stack, so tests
// and data rows cannot see each other's changes and may run in any order. A slot ending in _data
// feeds its rows to the slot of the same name.
class TestMetadata : public QObject
{
    Q_OBJECT

private slots:
    void fullAndDownloadInformation()
    {
        Library library;
        const quint64 folder = library.addFolder(1, QStringLiteral("Saga"));
        // The callback fills in only count, writer and title. Every other metadata field stays as
        // the fixture leaves it, which the check for an absent key further down depends on.
        const quint64 id = library.addComicRow(folder, QStringLiteral("saga 1.cbz"), [](ComicInfo &info) {
            info.count = 12;
            info.writer = QStringLiteral("Ann Writer");
            info.title = QStringLiteral("One");
        });
        // Dereferenced without a check, so the row must exist. This copy later supplies the
        // expected text of the download information.
        const ComicDB comic = *library.comic(id);

        Reply reply = callNew<ComicFullinfoController_v2>(
                "GET", library.prefix() + "/comic/" + QByteArray::number(id) + "/fullinfo");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        const QJsonObject full = reply.object();
        QCOMPARE(full.value(QStringLiteral("count")).toInt(), 12);
        // One stored count of 12 appears under both keys, so a change to either key has to keep
        // them equal.
        QCOMPARE(full.value(QStringLiteral("total_volume_count")).toInt(), 12);
        QCOMPARE(full.value(QStringLiteral("writer")).toString(), QStringLiteral("Ann Writer"));
        // Ids travel as JSON strings. A JSON number read as a double is exact only up to 2^53,
        // while a string keeps all 64 bits.
        QCOMPARE(full.value(QStringLiteral("id")).toString(), QString::number(id));
        // A field without a value is left out of the object altogether, not sent as null or as an
        // empty string.
        QVERIFY(!full.contains(QStringLiteral("penciller")));
        QVERIFY(full.value(QStringLiteral("edited")).isBool());

        reply = callNew<ComicFullinfoController_v2>("GET", library.prefix() + "/comic/9999/fullinfo");
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.reason, QByteArray("Not Found"));
        QVERIFY(reply.body.isEmpty());

        reply = callNew<ComicDownloadInfoControllerV2>("GET",
                                                       library.prefix() + "/comic/" + QByteArray::number(id) + "/info");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        // Three lines of file name, size and library id come first, then the comic's own text form
        // unchanged. The comparison covers the whole body, so a moved line or a bare line feed
        // fails it. The size is not set in this test; it is what the fixture gives a row.
        const QByteArray expected = "fileName:saga 1.cbz\r\nfileSize:1234\r\nlibraryId:"
                + QByteArray::number(library.id()) + "\r\n" + comic.toTXT().toUtf8();
        QCOMPARE(reply.body, expected);
        reply = callNew<ComicDownloadInfoControllerV2>("GET", library.prefix() + "/comic/9999/info");
        QCOMPARE(reply.status, 404);
        QVERIFY(reply.body.isEmpty());
    }

    // Checks which comics each kind of list returns and in what order, comparing whole bodies
    // against lines built from the stored rows.
    void comicListLines()
    {
        Library library;
        const quint64 top = library.addFolder(1, QStringLiteral("Top"));
        const quint64 sub = library.addFolder(top, QStringLiteral("Sub"));
        // The deeper comic is added first and so gets the earlier row. The folder reply below must
        // still begin with the comic of the folder itself, which an answer in order of insertion
        // would not do.
        const quint64 inSub = library.addComicRow(sub, QStringLiteral("deep.cbz"));
        const quint64 inTop = library.addComicRow(top, QStringLiteral("high.cbz"), [](ComicInfo &info) {
            info.read = true;
            info.numPages = 5;
            info.currentPage = 5;
        });

        Reply reply = callNew<FolderInfoControllerV2>(
                "GET", library.prefix() + "/folder/" + QByteArray::number(top) + "/info");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        QCOMPARE(reply.body, listLine(library, *library.comic(inTop)) + listLine(library, *library.comic(inSub)));
        // The expected lines are built from the stored rows, so they would match even if the read
        // flag had never been saved. This makes sure a "1" really was sent between two colons.
        QVERIFY(reply.body.contains(":1:"));

        // The reading list is given the comics in the opposite order to the folder's reply, and
        // its own reply has to follow the list.
        const quint64 list = library.addReadingList(QStringLiteral("L"), { inSub, inTop });
        reply = callNew<ReadingListInfoControllerV2>(
                "GET", library.prefix() + "/reading_list/" + QByteArray::number(list) + "/info");
        QCOMPARE(reply.body, listLine(library, *library.comic(inSub)) + listLine(library, *library.comic(inTop)));

        const quint64 label = library.addLabel(QStringLiteral("Blue"), Tessary::LabelColors(6), { inSub });
        reply = callNew<TagInfoControllerV2>("GET", library.prefix() + "/tag/" + QByteArray::number(label) + "/info");
        QCOMPARE(reply.body, listLine(library, *library.comic(inSub)));

        // A label that does not exist gives an empty list with status 200, unlike an unknown
        // comic, which gives 404.
        reply = callNew<TagInfoControllerV2>("GET", library.prefix() + "/tag/999/info");
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.isEmpty());

        reply = callNew<TagsControllerV2>("GET", library.prefix() + "/tags");
        // The body is a JSON array although it is announced as plain text. Clients see this
        // header, so the type is checked along with the content.
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain; charset=utf-8"));
        const QJsonArray labels = reply.array();
        QCOMPARE(labels.size(), 1);
        const QJsonObject object = labels.at(0).toObject();
        QCOMPARE(object.value(QStringLiteral("type")).toString(), QStringLiteral("label"));
        QCOMPARE(object.value(QStringLiteral("label_name")).toString(), QStringLiteral("Blue"));
        QCOMPARE(object.value(QStringLiteral("color_id")).toInt(), 6);
        QCOMPARE(object.value(QStringLiteral("id")).toString(), QString::number(label));
    }

    // The tag's text at the ends of its range: a time before 1970 and the
    // largest values keep their hexadecimal form and sign.
    void entityTagText_data()
    {
        // Each row pairs a modification time in milliseconds and a file size with the exact tag
        // text: both numbers in lower case hexadecimal, joined by a dash, inside double quotes
        // that belong to the tag.
        QTest::addColumn<qint64>("modifiedMs");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("tag");
        QTest::newRow("zero") << qint64(0) << qint64(0) << QByteArray("\"0-0\"");
        // 28672 is 7 times 4096, hence 7000 in hexadecimal.
        QTest::newRow("usual") << qint64(1766900000123) << qint64(28672) << QByteArray("\"19b6372657b-7000\"");
        // The sign is kept and the magnitude converted: 26 is 1a, so -26 becomes -1a. Treating the
        // time as unsigned would give ffffffffffffffe6 instead.
        QTest::newRow("before 1970") << qint64(-26) << qint64(1) << QByteArray("\"-1a-1\"");
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max()
                                 << QByteArray("\"7fffffffffffffff-7fffffffffffffff\"");
        // The magnitude of the smallest value, 2^63, does not fit in a qint64, so code that
        // negates the number before converting it would overflow here.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << qint64(10)
                                  << QByteArray("\"-8000000000000000-a\"");
    }

    // Calls the tag function directly, because files with such times and sizes could not be made
    // for the test.
    void entityTagText()
    {
        QFETCH(qint64, modifiedMs);
        QFETCH(qint64, size);
        QFETCH(QByteArray, tag);
        QCOMPARE(coverEntityTag(modifiedMs, size), tag);
    }

    // Follows one cover through its life with a client: first download, revalidation with the tag,
    // a changed file, and a cover in a subfolder. The order matters, as the tag from the first
    // reply is reused in the later requests.
    void coverEntityTags()
    {
        Library library;
        const QString cover = library.dataFolder() + QStringLiteral("/covers/abc.jpg");
        QVERIFY(writeFile(cover, "cover bytes"));
        QVERIFY(writeFile(library.dataFolder() + QStringLiteral("/covers/placeholders/k.jpg"), "placeholder"));
        const QByteArray target = library.prefix() + "/cover/abc.jpg";

        Reply reply = callNew<CoverControllerV2>("GET", target);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("image/jpeg"));
        // no-cache lets a client store the cover but makes it ask again before each use. The tag
        // is what keeps that repeated question cheap.
        QCOMPARE(reply.header("cache-control"), QByteArray("no-cache"));
        QCOMPARE(reply.body, QByteArray("cover bytes"));
        const QByteArray tag = reply.header("etag");
        const QFileInfo info(cover);
        // The tag is worked out again from the file on disk, which ties the served header to the
        // real modification time and size.
        QCOMPARE(tag,
                 '"' + QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16) + '-'
                         + QByteArray::number(info.size(), 16) + '"');

        reply = callNew<CoverControllerV2>("GET", target, { { "If-None-Match", tag } });
        QCOMPARE(reply.status, 304);
        QVERIFY(reply.body.isEmpty());
        // The 304 repeats the tag, so the client can go on using it for its stored copy.
        QCOMPARE(reply.header("etag"), tag);
        // The weak form holds the quoted tag; the bare digits do not.
        QCOMPARE(callNew<CoverControllerV2>("GET", target, { { "If-None-Match", "W/" + tag } }).status, 304);
        // Cuts the first and last character, the quotes: "0-0" with its quotes is five characters,
        // and mid(1, 3) leaves the bare 0-0. That is no valid entity tag, so the full cover is
        // sent.
        reply = callNew<CoverControllerV2>("GET", target, { { "If-None-Match", tag.mid(1, tag.size() - 2) } });
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("cover bytes"));

        // A changed file has a new tag and is sent again.
        QVERIFY(writeFile(cover, "new cover bytes!"));
        reply = callNew<CoverControllerV2>("GET", target, { { "If-None-Match", tag } });
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.header("etag") != tag);

        // A path with a slash is fine as long as it stays below the covers folder; refusing every
        // slash would break these placeholders.
        reply = callNew<CoverControllerV2>("GET", library.prefix() + "/cover/placeholders/k.jpg");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("placeholder"));
    }

    void coverPathsThatLeaveTheCoversFolder_data()
    {
        // Every row must get the same 404. The rows mix paths that step out, plain or
        // percent-encoded, with paths that stay inside but name no file.
        QTest::addColumn<QByteArray>("coverPath");
        QTest::newRow("parent step") << QByteArray("../library.tdb");
        // The first step back only cancels "placeholders"; the second one leaves the covers
        // folder. Looking at the start of the path alone would miss it.
        QTest::newRow("two steps from placeholders") << QByteArray("placeholders/../../library.tdb");
        QTest::newRow("encoded dots") << QByteArray("%2e%2e/library.tdb");
        QTest::newRow("encoded slash") << QByteArray("..%2flibrary.tdb");
        // Decoded once, %252e is the literal text %2e, which names no file here. Only a second
        // decoding would turn it into a dot, so this row fails if the path is decoded twice.
        QTest::newRow("encoded twice") << QByteArray("%252e%252e/library.tdb");
        QTest::newRow("encoded twice, slash") << QByteArray("%252e%252e%252flibrary.tdb");
        QTest::newRow("to the id file") << QByteArray("../id");
        QTest::newRow("absolute") << QByteArray("/../../../../../../etc/passwd");
        // This folder exists, since the test writes a file into it, but a folder is not a cover.
        QTest::newRow("folder") << QByteArray("placeholders");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("missing") << QByteArray("nothing.jpg");
        // The name lies inside the covers folder while the link's target lies outside, so
        // comparing path text is not enough; the resolved target counts.
        QTest::newRow("link out") << QByteArray("link.jpg");
    }

    void coverPathsThatLeaveTheCoversFolder()
    {
        QFETCH(QByteArray, coverPath);
        Library library;
        // The targets have to exist. Without this file a path that got through would still end in
        // 404, and the row would pass for the wrong reason.
        QVERIFY(writeFile(library.dataFolder() + QStringLiteral("/id"), "secret id"));
        QVERIFY(writeFile(library.dataFolder() + QStringLiteral("/covers/placeholders/k.jpg"), "placeholder"));
        // Must come after the placeholder is written, because that creates the covers folder and
        // making a link does not.
        QVERIFY(QFile::link(libraryDbFilePath(library.path()),
                            library.dataFolder() + QStringLiteral("/covers/link.jpg")));
        const Reply reply = callNew<CoverControllerV2>("GET", library.prefix() + "/cover/" + coverPath);
        // Status, reason, body and type are the same for a refused path and for a missing cover,
        // so the reply does not tell a client which of the two it met.
        QCOMPARE(reply.status, 404);
        QCOMPARE(reply.reason, QByteArray("not found"));
        QCOMPARE(reply.body, QByteArray("404 not found"));
        QCOMPARE(reply.header("content-type"), QByteArray("image/jpeg"));
    }

    void patchValidation_data()
    {
        // An item without a slash is completed with a real id by the test. An empty field means
        // that the error concerns the request as a whole and not one key.
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("field");

        const QByteArray json = "application/json";
        QTest::newRow("read 1") << QByteArray("comic") << QByteArray("{\"read\":1}") << json << QByteArray("PATCH")
                                << 400 << "invalid_value"
                                << "read";
        QTest::newRow("no fields") << QByteArray("comic") << QByteArray("{}") << json << QByteArray("PATCH") << 400
                                   << "no_fields" << QString();
        QTest::newRow("unknown") << QByteArray("comic") << QByteArray("{\"title\":\"x\"}") << json
                                 << QByteArray("PATCH") << 400 << "unknown_field"
                                 << "title";
        // Keys are checked against the kind of item: "finished" is accepted for a folder and
        // unknown for a comic.
        QTest::newRow("folder key on comic") << QByteArray("comic") << QByteArray("{\"finished\":true}") << json
                                             << QByteArray("PATCH") << 400 << "unknown_field"
                                             << "finished";
        QTest::newRow("type 7") << QByteArray("folder") << QByteArray("{\"file_type\":7}") << json
                                << QByteArray("PATCH") << 400 << "invalid_value"
                                << "file_type";
        // The number must be whole. 2.5 is refused here, while 3.0 is accepted in patchApplies,
        // since JSON does not tell 3.0 from 3.
        QTest::newRow("type 2.5") << QByteArray("folder") << QByteArray("{\"file_type\":2.5}") << json
                                  << QByteArray("PATCH") << 400 << "invalid_value"
                                  << "file_type";
        QTest::newRow("type -1") << QByteArray("comic") << QByteArray("{\"file_type\":-1}") << json
                                 << QByteArray("PATCH") << 400 << "invalid_value"
                                 << "file_type";
        QTest::newRow("type text") << QByteArray("comic") << QByteArray("{\"file_type\":\"2\"}") << json
                                   << QByteArray("PATCH") << 400 << "invalid_value"
                                   << "file_type";
        // QJsonObject keeps its keys sorted, so "completed" is looked at before "finished"
        // although the body has them the other way round. Both values are wrong, and the error
        // names the first in sorted order.
        QTest::newRow("first key decides")
                << QByteArray("folder") << QByteArray("{\"finished\":\"yes\",\"completed\":2}") << json
                << QByteArray("PATCH") << 400 << "invalid_value"
                << "completed";
        // The body would be valid; only the declared type is wrong, so 415 has to come from the
        // header alone.
        QTest::newRow("text/plain") << QByteArray("comic") << QByteArray("{\"read\":true}") << QByteArray("text/plain")
                                    << QByteArray("PATCH") << 415 << "json_required" << QString();
        QTest::newRow("not json") << QByteArray("comic") << QByteArray("{read:true") << json << QByteArray("PATCH")
                                  << 400 << "invalid_json" << QString();
        // Well-formed JSON is not enough: the top level has to be an object.
        QTest::newRow("array") << QByteArray("comic") << QByteArray("[true]") << json << QByteArray("PATCH") << 400
                               << "invalid_json" << QString();
        QTest::newRow("POST") << QByteArray("comic") << QByteArray("{\"read\":true}") << json << QByteArray("POST")
                              << 405 << "method_not_allowed" << QString();
        QTest::newRow("unknown comic") << QByteArray("comic/999") << QByteArray("{\"read\":true}") << json
                                       << QByteArray("PATCH") << 404 << "comic_not_found" << QString();
        QTest::newRow("unknown folder") << QByteArray("folder/999") << QByteArray("{\"finished\":true}") << json
                                        << QByteArray("PATCH") << 404 << "folder_not_found" << QString();
    }

    void patchValidation()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, field);

        Library library;
        const quint64 folder = library.addFolder(1, QStringLiteral("F"));
        const quint64 comic = library.addComicRow(folder, QStringLiteral("c.cbz"));
        // Turns "comic" into "comic/" and the new comic's id, while "comic/999" already has a
        // slash and stays an unknown id.
        if (!item.contains('/'))
            item += '/' + QByteArray::number(item == "comic" ? comic : folder);

        // Kept in a variable, unlike in patch(), because its list of changed libraries is read
        // after the call.
        ItemUpdateControllerV2 handler;
        const Reply reply
                = call(handler, method, library.prefix() + "/" + item, { { "Content-Type", contentType } }, body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json"));
        const QJsonObject object = reply.object();
        QCOMPARE(object.value(QStringLiteral("error")).toString(), error);
        QCOMPARE(object.value(QStringLiteral("field")).toString(), field);
        // With a field the object holds exactly "error" and "field"; without one it holds "error"
        // alone. A stray extra key fails here.
        QCOMPARE(object.size(), field.isEmpty() ? 1 : 2);
        // HTTP requires a 405 reply to list the methods that are allowed.
        if (status == 405)
            QCOMPARE(reply.header("allow"), QByteArray("PATCH"));
        // A refused request must not report its library as changed.
        QVERIFY(handler.changedLibraries().isEmpty());
        // Nothing changed.
        QCOMPARE(library.comic(comic)->info.read, false);
        QCOMPARE(library.folder(folder)->finished, false);
    }

    void patchApplies()
    {
        Library library;
        const quint64 folder = library.addFolder(1, QStringLiteral("F"));
        // A folder inside the folder, with a comic of its own, shows how far down a change of file
        // type reaches.
        const quint64 sub = library.addFolder(folder, QStringLiteral("S"));
        const quint64 comic = library.addComicRow(folder, QStringLiteral("c.cbz"));
        const quint64 deep = library.addComicRow(sub, QStringLiteral("d.cbz"));

        ItemUpdateControllerV2 handler;
        // The media type carries a charset parameter here, so the header cannot be compared as one
        // whole string.
        Reply reply = call(handler, "PATCH", library.prefix() + "/comic/" + QByteArray::number(comic),
                           { { "Content-Type", "application/json; charset=utf-8" } }, "{\"read\":true}");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value(QStringLiteral("type")).toString(), QStringLiteral("comic"));
        QCOMPARE(reply.object().value(QStringLiteral("read")).toBool(), true);
        QCOMPARE(library.comic(comic)->info.read, true);
        QCOMPARE(handler.changedLibraries(), QList<QUuid> { library.uuid() });

        reply = patch(library, "folder/" + QByteArray::number(folder), "{\"file_type\":3.0,\"finished\":true}");
        QCOMPARE(reply.status, 200);
        const QJsonObject object = reply.object();
        QCOMPARE(object.value(QStringLiteral("type")).toString(), QStringLiteral("folder"));
        QCOMPARE(object.value(QStringLiteral("file_type")).toInt(), 3);
        QCOMPARE(object.value(QStringLiteral("finished")).toBool(), true);
        // The type set on the parent reaches the subfolder, the comic beside it and the comic one
        // level deeper.
        QCOMPARE(int(library.folder(sub)->type), 3);
        QCOMPARE(Tessary::fileTypeFromVariant(library.comic(comic)->info.type), Tessary::FileType(3));
        QCOMPARE(Tessary::fileTypeFromVariant(library.comic(deep)->info.type), Tessary::FileType(3));

        // Two fields in one request, on a comic that has just received type 3 from its folder: a
        // comic may still be given a type of its own. With type 1 the reply has "manga" set.
        reply = patch(library, "comic/" + QByteArray::number(comic), "{\"read\":false,\"file_type\":1}");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.object().value(QStringLiteral("read")).toBool(), false);
        QCOMPARE(reply.object().value(QStringLiteral("manga")).toBool(), true);
    }

    // The body has up to three lines: a label and page joined by a colon, the id of the comic read
    // next, then a time and the image filters parted by a tab. Each request builds on what the one
    // before it stored.
    void readingProgress()
    {
        Library library;
        const quint64 comic
                = library.addComicRow(1, QStringLiteral("c.cbz"), [](ComicInfo &info) { info.numPages = 12; });
        const quint64 next = library.addComicRow(1, QStringLiteral("n.cbz"));
        const QByteArray target = library.prefix() + "/comic/" + QByteArray::number(comic) + "/update";

        UpdateComicControllerV2 handler;
        // Page 7 of 12 marks the comic as opened but not as read. There is no second line, so the
        // next comic stays untouched.
        Reply reply = call(handler, "POST", target, {}, "currentPage:7\n");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("OK"));
        QVERIFY(handler.updatedComic());
        QCOMPARE(handler.updatedComic()->comicId, comic);
        // The cast is needed because QCOMPARE wants both sides to have the same type.
        QCOMPARE(handler.updatedComic()->libraryId, qulonglong(library.id()));
        ComicDB stored = *library.comic(comic);
        QCOMPARE(stored.info.currentPage, 7);
        QVERIFY(stored.info.hasBeenOpened);
        QVERIFY(!stored.info.read);
        QVERIFY(!library.comic(next)->info.hasBeenOpened);

        // The last page marks it read; the next comic becomes the one being read;
        // the filters are stored with their time.
        reply = callNew<UpdateComicControllerV2>("POST", target, {},
                                                 "p:12\n" + QByteArray::number(next) + "\n1700000000\t{\"b\":1}");
        QCOMPARE(reply.body, QByteArray("OK"));
        stored = *library.comic(comic);
        QCOMPARE(stored.info.currentPage, 12);
        QVERIFY(stored.info.read);
        QCOMPARE(stored.info.imageFiltersJson.toString(), QStringLiteral("{\"b\":1}"));
        QCOMPARE(stored.info.lastTimeImageFiltersSet.toLongLong(), 1700000000LL);
        QVERIFY(library.comic(next)->info.hasBeenOpened);

        // An empty body, or a first line without its colon, carries no progress.
        UpdateComicControllerV2 empty;
        reply = call(empty, "POST", target, {}, QByteArray());
        QCOMPARE(reply.status, 412);
        QCOMPARE(reply.reason, QByteArray("No comic info received"));
        QVERIFY(reply.body.isEmpty());
        QVERIFY(!empty.updatedComic());
        reply = callNew<UpdateComicControllerV2>("POST", target, {}, "12");
        QCOMPARE(reply.status, 412);
        QCOMPARE(library.comic(comic)->info.currentPage, 12);

        // Filters that do not parse are left out, as the sync leaves out
        // such a line; the page is stored.
        reply = callNew<UpdateComicControllerV2>("POST", target, {}, "p:10\n\n1700000009\t{\"b\":");
        QCOMPARE(reply.body, QByteArray("OK"));
        stored = *library.comic(comic);
        QCOMPARE(stored.info.currentPage, 10);
        QCOMPARE(stored.info.imageFiltersJson.toString(), QStringLiteral("{\"b\":1}"));
        QCOMPARE(stored.info.lastTimeImageFiltersSet.toLongLong(), 1700000000LL);
    }

    void readingProgressPages_data()
    {
        QTest::addColumn<QVariant>("numPages");
        QTest::addColumn<QByteArray>("firstLine");
        // 0 can stand for refusal because pages count from 1 and page 0 is itself refused.
        QTest::addColumn<int>("storedPage"); // 0: refused

        const QVariant five(5);
        // An invalid QVariant stands for a comic whose page count is not known.
        const QVariant unknown;
        QTest::newRow("not a number") << five << QByteArray("p:abc") << 0;
        QTest::newRow("number and text") << five << QByteArray("p:3x") << 0;
        QTest::newRow("empty") << five << QByteArray("p:") << 0;
        QTest::newRow("negative") << five << QByteArray("p:-5") << 0;
        QTest::newRow("zero") << five << QByteArray("p:0") << 0;
        QTest::newRow("beyond the last page") << five << QByteArray("p:500") << 0;
        QTest::newRow("one beyond") << five << QByteArray("p:6") << 0;
        QTest::newRow("first page") << five << QByteArray("p:1") << 1;
        QTest::newRow("last page") << five << QByteArray("p:5") << 5;
        // The carriage return is dropped before the number is read, so lines ended by CR LF work
        // too.
        QTest::newRow("line ends with a carriage return") << five << QByteArray("p:4\r") << 4;
        // Without a page count there is no upper limit: 500 is stored here but refused for the
        // comic of five pages. The text must still be a number, as the next row shows.
        QTest::newRow("page count unknown") << unknown << QByteArray("p:500") << 500;
        QTest::newRow("page count unknown, not a number") << unknown << QByteArray("p:abc") << 0;
    }

    // A refused page stores nothing of the request: not the page, not the
    // comic read next, not the filters.
    void readingProgressPages()
    {
        QFETCH(QVariant, numPages);
        QFETCH(QByteArray, firstLine);
        QFETCH(int, storedPage);

        Library library;
        const quint64 comic = library.addComicRow(1, QStringLiteral("c.cbz"), [&](ComicInfo &info) {
            info.numPages = numPages;
            // Page 2 is the stored page of no accepted row, so an unchanged 2 cannot be mistaken
            // for an update.
            info.currentPage = 2;
        });
        const quint64 next = library.addComicRow(1, QStringLiteral("n.cbz"));
        // Taken before the request, so that the opened flag and time are compared with what the
        // fixture really stored.
        const ComicDB before = *library.comic(comic);
        UpdateComicControllerV2 handler;
        const Reply reply = call(handler, "POST", library.prefix() + "/comic/" + QByteArray::number(comic) + "/update",
                                 {}, firstLine + "\n" + QByteArray::number(next) + "\n1700000000\t{\"b\":1}");
        const ComicDB stored = *library.comic(comic);
        if (storedPage == 0) {
            QCOMPARE(reply.status, 412);
            QCOMPARE(reply.reason, QByteArray("No comic info received"));
            QVERIFY(!handler.updatedComic());
            QCOMPARE(stored.info.currentPage, 2);
            QCOMPARE(stored.info.hasBeenOpened, before.info.hasBeenOpened);
            QCOMPARE(stored.info.lastTimeOpened, before.info.lastTimeOpened);
            QVERIFY(stored.info.imageFiltersJson.isNull());
            QVERIFY(!library.comic(next)->info.hasBeenOpened);
        } else {
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, QByteArray("OK"));
            QVERIFY(handler.updatedComic());
            QCOMPARE(stored.info.currentPage, storedPage);
            QVERIFY(library.comic(next)->info.hasBeenOpened);
        }
    }

    // An update for a comic the library lacks still answers 200 and OK. Only the empty
    // updatedComic() shows that nothing was stored, so callers cannot go by the status.
    void readingProgressOfAnUnknownComicStoresNothing()
    {
        Library library;
        const quint64 other = library.addComicRow(1, QStringLiteral("o.cbz"));
        // Joins page, opened flag and opening time of every row into one text; page 0, not opened
        // and no time gives "0/0/-". Without ifnull a missing time would make the whole entry
        // null, and group_concat would skip that row.
        const QVariant before = library.scalar(QStringLiteral("SELECT group_concat(currentPage || '/' || "
                                                              "hasBeenOpened || '/' || ifnull(lastTimeOpened, '-')) "
                                                              "FROM comic_info"));
        UpdateComicControllerV2 handler;
        // The second line names a comic that does exist, so the comparison also catches its being
        // marked as opened.
        const Reply reply = call(handler, "POST", library.prefix() + "/comic/4242/update", {},
                                 "currentPage:5\n" + QByteArray::number(other) + "\n1700000000\t{}");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("OK"));
        QVERIFY(!handler.updatedComic());
        QCOMPARE(library.scalar(QStringLiteral("SELECT group_concat(currentPage || '/' || hasBeenOpened || '/' || "
                                               "ifnull(lastTimeOpened, '-')) FROM comic_info")),
                 before);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMetadata)
#include "tst_metadata.moc"
