// The HTTP API's readers of reading-app bodies: the v2 sync body (lines of
// tab-separated reading states), the v2 comic update body (page, next comic,
// image filters) and the item update body (JSON), each through its route
// handler against a small library of two comics and a folder, with the reply
// written as the HTTP kit writes it.
//
// The first byte picks the handler (low two bits), the comic or folder
// (next two bits) and whether the library id is the real one (bit 4); the
// rest is the body, where "@uuid" and "@lib" stand for the library's UUID
// and id (both made afresh with each run's library).
#include "fuzzsupport.h"

#include "api/itemupdatecontrollerv2.h"
#include "api/synccontrollerv2.h"
#include "api/updatecomiccontrollerv2.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "util/librarypaths.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QUuid>

namespace {

struct FuzzLibrary
{
    int id = -1;
    QUuid uuid;
    quint64 items[4] = { 0, 0, 0, 999999 };
};

quint64 addComicRow(QSqlDatabase &db, quint64 folderId, const QString &relativePath, const QString &hash)
{
    ComicDB comic = DBHelper::loadComicByHash(QFileInfo(relativePath).fileName(), relativePath, hash, db);
    comic.parentId = folderId;
    comic.info.numPages = 10;
    return DBHelper::insert(comic, db, false);
}

const FuzzLibrary &library()
{
    static const FuzzLibrary created = [] {
        FuzzLibrary made;
        const QString path = QDir::tempPath()
            + QStringLiteral("/tessary-fuzz-api-%1/Comics").arg(QCoreApplication::applicationPid());
        QDir(path).removeRecursively();
        TESSARY_FUZZ_CHECK(QDir().mkpath(libraryDataFolderPath(path)));
        QString connection;
        {
            QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(path));
            TESSARY_FUZZ_CHECK(db.isOpen());
            connection = db.connectionName();
            Folder folder;
            folder.parentId = 1;
            folder.name = QStringLiteral("Series");
            folder.path = QStringLiteral("/Series");
            made.items[2] = DBHelper::insert(folder, db);
            // Hashes the seeds name: 40 hex digits and the file size.
            made.items[0] = addComicRow(db, 1, QStringLiteral("/a.cbz"),
                                        QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1234"));
            made.items[1] = addComicRow(db, made.items[2], QStringLiteral("/Series/b.cbz"),
                                        QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb5678"));
        }
        QSqlDatabase::removeDatabase(connection);
        TessaryLibraries libraries;
        libraries.load();
        libraries.addLibrary(QStringLiteral("Comics"), path);
        TESSARY_FUZZ_CHECK(libraries.save());
        made.id = libraries.getId(QStringLiteral("Comics"));
        made.uuid = libraries.getUuid(QStringLiteral("Comics"));
        installLibraryListForDatabaseAccess();
        return made;
    }();
    return created;
}

QByteArray serve(HttpRequestHandler &handler, const HttpRequest &constRequest)
{
    HttpRequest request = constRequest;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        HttpResponse response(&buffer, &request);
        handler.service(request, response);
        if (!response.hasSentLastPart())
            response.write(QByteArray(), true);
    }
    return buffer.data();
}

QByteArray replyBody(const QByteArray &reply)
{
    const qsizetype end = reply.indexOf("\r\n\r\n");
    return end < 0 ? QByteArray() : reply.mid(end + 4);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    TessaryFuzz::ensureCoreApplication();
    library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const FuzzLibrary &lib = library();
    const int handler = data[0] & 3;
    const quint64 item = lib.items[(data[0] >> 2) & 3];
    const int libraryId = (data[0] & 16) ? lib.id + 7 : lib.id;
    QByteArray body = TessaryFuzz::bytes(data + 1, size - 1);
    body.replace("@uuid", lib.uuid.toByteArray(QUuid::WithoutBraces));
    body.replace("@lib", QByteArray::number(lib.id));

    QByteArray reply;
    if (handler == 0 || handler == 3) {
        SyncControllerV2 sync;
        reply = serve(sync, HttpRequest("POST", "/v2/sync", "HTTP/1.1", {}, body));
        if (reply.startsWith("HTTP/1.1 200")) {
            // Chunked: the array is the body without its chunk framing, so
            // only check that a reply was written.
            TESSARY_FUZZ_CHECK(reply.contains("\r\n\r\n"));
        }
    } else if (handler == 1) {
        UpdateComicControllerV2 update;
        const QByteArray target = "/v2/library/" + QByteArray::number(libraryId) + "/comic/" + QByteArray::number(item)
            + "/update";
        reply = serve(update, HttpRequest("POST", target, "HTTP/1.1", {}, body));
        if (update.updateApplied())
            TESSARY_FUZZ_CHECK(update.updatedComic().has_value());
    } else {
        ItemUpdateControllerV2 update;
        const QByteArray kind = (data[0] & 32) ? "folder" : "comic";
        const QByteArray target = "/v2/library/" + QByteArray::number(libraryId) + "/" + kind + "/"
            + QByteArray::number(item);
        reply = serve(update, HttpRequest("PATCH", target, "HTTP/1.1", { { "Content-Type", "application/json" } }, body));
        if (reply.startsWith("HTTP/1.1 200"))
            TESSARY_FUZZ_CHECK(!replyBody(reply).isEmpty());
    }
    TESSARY_FUZZ_CHECK(reply.startsWith("HTTP/1.1 "));
    return 0;
}
