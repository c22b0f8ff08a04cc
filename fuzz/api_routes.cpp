// Whole requests as a client sends them, parsed by the HTTP kit and routed
// through the real request mapper to the real controllers of a small library
// (a folder, two comics on disk, a reading list), the reply written as the kit
// writes it. "@lib" in the input stands for the library's id. Comics opened
// by a request extract on their own threads, as in the server; they are let
// go with the session store of each run.
#include "fuzzlibrary.h"
#include "fuzzsupport.h"

#include "api/sessioncomic.h"
#include "db/dbhelper.h"
#include "http/httprequest.h"
#include "http/httprequestparser.h"
#include "http/httpresponse.h"
#include "http/tessaryhttpsessionstore.h"
#include "server/requestmapper.h"
#include "testarchives.h"

#include <QBuffer>
#include <QDir>
#include <QHostAddress>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QByteArray pageBytes(int seed)
{
    QImage image(QSize(24, 32), QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 53) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint64 addComic(QSqlDatabase &db, const QString &libraryPath, quint64 folderId, const QString &relativePath,
                 const QString &hash)
{
    TESSARY_FUZZ_CHECK(TestArchives::writeArchive(libraryPath + relativePath,
                                                  { { QStringLiteral("1.png"), pageBytes(1) },
                                                    { QStringLiteral("2.png"), pageBytes(2) } }));
    return TessaryFuzz::addComicRow(db, folderId, relativePath, hash, 2);
}

int libraryId()
{
    static const int id = TessaryFuzz::makeLibrary(QStringLiteral("routes"), [](QSqlDatabase &db, const QString &path) {
        TESSARY_FUZZ_CHECK(QDir().mkpath(path + QStringLiteral("/Series")));
        const quint64 series = TessaryFuzz::addFolder(db, 1, QStringLiteral("Series"));
        const quint64 a = addComic(db, path, 1, QStringLiteral("/a.cbz"),
                                   QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1234"));
        addComic(db, path, series, QStringLiteral("/Series/b.cbz"), QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb5678"));
        QSqlQuery list(db);
        list.exec(QStringLiteral("INSERT INTO reading_list (name, ordering) VALUES ('List', 0)"));
        DBHelper::addEntries(readingListEntryTable, list.lastInsertId().toULongLong(), { ComicId(a) }, db);
    }).id;
    return id;
}

RequestMapper &mapper()
{
    static RequestMapper *made = new RequestMapper(QCoreApplication::instance());
    return *made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    TessaryFuzz::ensureCoreApplication();
    libraryId();
    mapper();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input = TessaryFuzz::bytes(data, size);
    input.replace("@lib", QByteArray::number(libraryId()));
    TessaryHttpSessionStore::setCurrent(std::make_shared<TessaryHttpSessionStore>());

    HttpRequestParser parser(16000, 1000000);
    QByteArray buffer = input;
    for (int requests = 0; requests < 8; ++requests) {
        const HttpRequestParser::State state = parser.feed(buffer);
        if (state != HttpRequestParser::State::Complete)
            break;
        HttpRequest request = parser.takeRequest(QHostAddress(QHostAddress::LocalHost));
        QBuffer reply;
        reply.open(QIODevice::WriteOnly);
        {
            HttpResponse response(&reply, &request);
            mapper().service(request, response);
            if (!response.hasSentLastPart())
                response.write(QByteArray(), true);
        }
        const QByteArray bytes = reply.data();
        TESSARY_FUZZ_CHECK(bytes.startsWith("HTTP/1."));
        TESSARY_FUZZ_CHECK(bytes.contains("\r\n\r\n"));
    }
    TessaryHttpSessionStore::setCurrent(nullptr);
    // The comics opened end before the next input, so runs do not pile up
    // threads; one that does not end in time is a finding.
    TESSARY_FUZZ_CHECK(waitForSessionComics(20000));
    return 0;
}
