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
#include "fuzzlibrary.h"
#include "fuzzsupport.h"

#include "api/itemupdatecontrollerv2.h"
#include "api/synccontrollerv2.h"
#include "api/updatecomiccontrollerv2.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"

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

const FuzzLibrary &library()
{
    static const FuzzLibrary created = [] {
        FuzzLibrary made;
        const TessaryFuzz::RegisteredLibrary registered
                = TessaryFuzz::makeLibrary(QStringLiteral("api"), [&made](QSqlDatabase &db, const QString &) {
                      made.items[2] = TessaryFuzz::addFolder(db, 1, QStringLiteral("Series"));
                      // Hashes the seeds name: 40 hex digits and the file size.
                      made.items[0] = TessaryFuzz::addComicRow(db, 1, QStringLiteral("/a.cbz"),
                                                               QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1234"), 10);
                      made.items[1] = TessaryFuzz::addComicRow(db, made.items[2], QStringLiteral("/Series/b.cbz"),
                                                               QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb5678"), 10);
                  });
        made.id = registered.id;
        made.uuid = registered.uuid;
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
