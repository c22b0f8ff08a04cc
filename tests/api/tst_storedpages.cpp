// Pages of a ZIP stored without compression go over a real connection from
// the archive itself: the bytes a client gets equal the extracted page for
// every kind of archive, the range is used only where every description of
// the entry agrees, and a comic whose file was replaced after it was opened
// sends the pages it holds.

#include "apifixture.h"
#include "http/httptestclient.h"
#include "support/freeport.h"
#include "testarchives.h"

#include "api/sessioncomic.h"
#include "comic/comic.h"
#include "comic/filecomic.h"
#include "http/tessaryhttpserver.h"
#include "http/tessaryhttpsession.h"
#include "server/requestmapper.h"
#include "util/openfilecache.h"

#include <QSettings>

#include <cstdio>
#include <memory>

using namespace ApiTest;

namespace {

using TestSupport::freePort;

// How the local headers of a hand-made stored ZIP differ from the central
// directory, or lay out what they describe.
struct Shape
{
    // Written to the local header only; the central directory gives this entry an extra length of
    // 0. The data then starts later than the central record alone suggests, so a reader has to
    // take the extra length from the local header.
    QByteArray localExtra;
    // Sets flag 0x0008 in both headers, zeroes checksum and sizes in the local one, and puts a
    // descriptor with the real values behind the data.
    bool sizesAfterData = false;
    QByteArray localNamePrefix; // replaces the start of each local name
    // Left as 0 in a local header that has no descriptor after the data.
    bool blankLocalSizes = false;
    bool blankLocalCrc = false;
};

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope; that is why the unnamed
// namespace closes before it and opens again after. Without it Shape could not be a test data
// column.
Q_DECLARE_METATYPE(Shape)

namespace {

// Appends the lowest size bytes of value, least significant first, as ZIP wants its numbers:
// 0x04034b50 with size 4 becomes 50 4b 03 04. Higher bytes are dropped.
void putLittle(QByteArray &out, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Builds the archive in memory in one pass: local entries go to file while their directory records
// gather in central, which is appended at the end. The central records always hold the true name,
// checksum and sizes, so shape only makes the local side differ. An existing file at path is
// overwritten; false means it could not be opened or was written short.
bool writeStoredZip(const QString &path, const QList<QByteArray> &pages, const Shape &shape)
{
    QByteArray file;
    QByteArray central;
    for (int i = 0; i < pages.size(); ++i) {
        const QByteArray name = QStringLiteral("%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0')).toLatin1();
        QByteArray localName = name;
        // Overwrites as many characters as the prefix has, so the name keeps its length: "X" turns
        // 01.jpg into X1.jpg. An empty prefix changes nothing.
        localName.replace(0, shape.localNamePrefix.size(), shape.localNamePrefix);
        const QByteArray &data = pages.at(i);
        const quint32 crc = TestArchives::crc32(data);
        const quint32 flags = shape.sizesAfterData ? 0x0008 : 0;
        // Taken before the local header is appended, because the directory record must point at
        // the header's first byte.
        const qint64 offset = file.size();
        putLittle(file, 0x04034b50, 4);
        putLittle(file, 20, 2);
        putLittle(file, flags, 2);
        putLittle(file, 0, 2); // stored
        putLittle(file, 0, 4); // time and date
        // The || binds tighter than ?:, so either flag alone is enough to write 0.
        putLittle(file, shape.sizesAfterData || shape.blankLocalCrc ? 0 : crc, 4);
        putLittle(file, shape.sizesAfterData || shape.blankLocalSizes ? 0 : data.size(), 4);
        putLittle(file, shape.sizesAfterData || shape.blankLocalSizes ? 0 : data.size(), 4);
        putLittle(file, localName.size(), 2);
        putLittle(file, shape.localExtra.size(), 2);
        file += localName + shape.localExtra + data;
        if (shape.sizesAfterData) {
            putLittle(file, 0x08074b50, 4);
            putLittle(file, crc, 4);
            putLittle(file, data.size(), 4);
            putLittle(file, data.size(), 4);
        }
        putLittle(central, 0x02014b50, 4);
        putLittle(central, 20, 2);
        putLittle(central, 20, 2);
        putLittle(central, flags, 2);
        putLittle(central, 0, 2);
        putLittle(central, 0, 4);
        putLittle(central, crc, 4);
        putLittle(central, data.size(), 4);
        putLittle(central, data.size(), 4);
        putLittle(central, name.size(), 2);
        putLittle(central, 0, 2); // extra
        putLittle(central, 0, 2); // comment
        putLittle(central, 0, 2); // disk
        putLittle(central, 0, 2);
        putLittle(central, 0, 4);
        putLittle(central, quint64(offset), 4);
        central += name;
    }
    // Must be read before central is appended, since the end record stores where the directory
    // starts.
    const qint64 directoryOffset = file.size();
    file += central;
    putLittle(file, 0x06054b50, 4);
    putLittle(file, 0, 2);
    putLittle(file, 0, 2);
    putLittle(file, pages.size(), 2);
    putLittle(file, pages.size(), 2);
    putLittle(file, central.size(), 4);
    putLittle(file, quint64(directoryOffset), 4);
    putLittle(file, 0, 2);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

// The same seed gives the same pages again. Sizes grow by 977 bytes per page (150000, 150977,
// 151954), so a mixed-up page shows in its length too.
QList<QByteArray> pagesOf(int seed, int count)
{
    QList<QByteArray> pages;
    // Past one 100000-byte piece, so a page goes as several ranges.
    for (int i = 0; i < count; ++i)
        pages.append(noiseBytes(seed * 100 + i, 150000 + 977 * i));
    return pages;
}

// The X-Request-Id value ties requests together: open() looks the session up by it, so page
// requests must carry the same client.
QByteArray getBytes(const QByteArray &target, const QByteArray &client)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Request-Id: " + client + "\r\n\r\n";
}

} // namespace

class TestStoredPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void pagesEqualTheExtractedOnes_data();
    void pagesEqualTheExtractedOnes();
    void replacedArchiveSendsThePagesHeld();

private:
    // Opens the comic for client and waits until its loading has ended.
    std::shared_ptr<Comic> open(quint64 comicId, const QByteArray &client);
    HttpTest::Reply page(quint64 comicId, int index, const QByteArray &client)
    {
        return HttpTest::requestOnce(m_port,
                                     getBytes(m_library->prefix() + "/comic/" + QByteArray::number(comicId) + "/page/"
                                                      + QByteArray::number(index),
                                              client));
    }

    // Declared before the server, so that if cleanupTestCase() is not reached the server is still
    // destroyed first.
    std::unique_ptr<Library> m_library;
    std::unique_ptr<TessaryHttpServer> m_server;
    quint16 m_port = 0;
};

void TestStoredPages::initTestCase()
{
    QDir().mkpath(QFileInfo(TessaryHttpServer::settingsFilePath()).absolutePath());
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
    // Puts the host setting on disk before the server is constructed below.
    settings.sync();
    m_library = std::make_unique<Library>();
    QVERIFY(m_library->ok());
    m_server = std::make_unique<TessaryHttpServer>([](QObject *parent) { return new RequestMapper(parent); });
    m_port = freePort();
    m_server->start(m_port);
    QVERIFY(m_server->isListening());
}

void TestStoredPages::cleanupTestCase()
{
    // The server goes first so that it takes no more requests, then the library and the session
    // store; only then can the wait for the sessions' comics come to an end.
    m_server.reset();
    m_library.reset();
    TessaryHttpSessionStore::setCurrent(nullptr);
    QVERIFY(waitForSessionComics(20000));
}

void TestStoredPages::cleanup()
{
    // Runs after every data row, so the cache lookup that ends a row cannot find an archive left
    // open by an earlier one.
    OpenFileCache::instance().clear();
}

// Returns the very object held in the session's download slot, so the tests can compare its state
// with what the server sends. Null means a status other than 200, no session or comic, or loading
// that took over 20 seconds.
std::shared_ptr<Comic> TestStoredPages::open(quint64 comicId, const QByteArray &client)
{
    const HttpTest::Reply opened = HttpTest::requestOnce(
            m_port, getBytes(m_library->prefix() + "/comic/" + QByteArray::number(comicId), client));
    if (opened.status != 200)
        return nullptr;
    const std::shared_ptr<TessaryHttpSession> session = sessionForRequestId(client);
    std::shared_ptr<Comic> comic = session ? session->downloadSlot().comic : nullptr;
    if (comic && !QTest::qWaitFor([&] { return comic->hasFinishedLoading(); }, 20000))
        return nullptr;
    return comic;
}

void TestStoredPages::pagesEqualTheExtractedOnes_data()
{
    QTest::addColumn<int>("kind"); // -1: hand-made with the shape, else a Fixtures::Kind
    QTest::addColumn<Shape>("shape");
    // Whether pageFileRange() must give a range. The reply has to be equal either way.
    QTest::addColumn<bool>("fromFile");

    const int handMade = -1;
    // Starts from a default Shape and lets each row change one field, so a row tests a single
    // difference.
    auto shape = [](auto change) {
        Shape made;
        change(made);
        return made;
    };
    QTest::newRow("stored") << handMade << Shape() << true;
    // The explicit length 9 is needed because the field contains a zero byte, where a plain C
    // string would end. It is a two-byte id, the length 5 in two bytes, and five bytes of content.
    QTest::newRow("local header with an extra field")
            << handMade << shape([](Shape &s) { s.localExtra = QByteArray("UT\x05\x00\x01\x02\x03\x04\x05", 9); })
            << true;
    QTest::newRow("sizes after the data") << handMade << shape([](Shape &s) { s.sizesAfterData = true; }) << true;
    QTest::newRow("written by the archive library") << int(Fixtures::Kind::ZipStored) << Shape() << true;
    QTest::newRow("local name differs") << handMade << shape([](Shape &s) { s.localNamePrefix = "X"; }) << false;
    QTest::newRow("local checksum missing") << handMade << shape([](Shape &s) { s.blankLocalCrc = true; }) << false;
    QTest::newRow("local sizes missing") << handMade << shape([](Shape &s) { s.blankLocalSizes = true; }) << false;
    // The bytes in the archive are compressed here, so they cannot be sent as the page.
    QTest::newRow("deflated") << int(Fixtures::Kind::Zip) << Shape() << false;
}

void TestStoredPages::pagesEqualTheExtractedOnes()
{
    QFETCH(int, kind);
    QFETCH(Shape, shape);
    QFETCH(bool, fromFile);
    // The seed is the code of the tag's first letter: 's' is 115, giving noise seeds 11500 to
    // 11502. Rows with the same first letter share pages, but their file names come from the whole
    // tag.
    const QList<QByteArray> pages = pagesOf(QTest::currentDataTag()[0], 3);
    const QString fileName = QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".cbz");
    const quint64 id
            = m_library->addComic(1, fileName, pages, {}, kind < 0 ? Fixtures::Kind::ZipStored : Fixtures::Kind(kind));
    QVERIFY(id);
    const QString path = m_library->path() + QStringLiteral("/") + fileName;
    // Replaces the file at the comic's path before open(), so loading reads the hand-made archive.
    if (kind < 0)
        QVERIFY(writeStoredZip(path, pages, shape));

    const QByteArray client = "reader-" + QByteArray::number(id);
    const std::shared_ptr<Comic> comic = open(id, client);
    QVERIFY(comic);
    QCOMPARE(comic->pageCount(), int(pages.size()));
    const auto *fileComic = qobject_cast<const FileComic *>(comic.get());
    QVERIFY(fileComic);
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY(comic->isPageLoaded(i));
        // Checks the extracted page before the reply, so a failure shows whether loading or
        // sending went wrong.
        QCOMPARE(comic->page(i), pages.at(i));
        QCOMPARE(fileComic->pageFileRange(i).has_value(), fromFile);
        const HttpTest::Reply reply = page(id, i, client);
        QVERIFY2(reply.ok, reply.error.constData());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("image/jpeg"));
        // Rounds up: 150000 bytes make (150000 + 99999) / 100000 = 2 chunks. The count is the same
        // whether the page comes from the file or from memory.
        QCOMPARE(reply.chunkCount, int((pages.at(i).size() + 99999) / 100000));
        QCOMPARE(reply.body, pages.at(i));
    }
    // Sending from the archive kept it open for the next page.
    QCOMPARE(OpenFileCache::instance().find(QFile::encodeName(path)).has_value(), fromFile);
}

void TestStoredPages::replacedArchiveSendsThePagesHeld()
{
    const QList<QByteArray> pages = pagesOf(7, 2);
    const quint64 id = m_library->addComic(1, QStringLiteral("replaced.cbz"), pages, {}, Fixtures::Kind::ZipStored);
    QVERIFY(id);
    const QString path = m_library->path() + QStringLiteral("/replaced.cbz");
    const std::shared_ptr<Comic> comic = open(id, "replacing");
    QVERIFY(comic);
    const auto *fileComic = qobject_cast<const FileComic *>(comic.get());
    // Without a range the pages would not come from the archive, and replacing it would prove
    // nothing.
    QVERIFY(fileComic && fileComic->pageFileRange(0));
    // Sends only page 0 before the swap, so the loop below covers one page already sent and one
    // not yet asked for.
    QCOMPARE(page(id, 0, "replacing").body, pages.at(0));

    // The same layout with other bytes, renamed over the file the comic
    // was opened from.
    QList<QByteArray> others;
    // Same length as the real page but all 'x', so bytes read from the new file show up in the
    // body comparison.
    for (const QByteArray &bytes : pages)
        others.append(QByteArray(bytes.size(), 'x'));
    const QString fresh = path + QStringLiteral(".new");
    QVERIFY(writeStoredZip(fresh, others, Shape()));
    // On POSIX systems the rename swaps the name in one step, while a handle opened earlier still
    // reads the old file.
    QCOMPARE(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);

    for (int i = 0; i < pages.size(); ++i) {
        const HttpTest::Reply reply = page(id, i, "replacing");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, pages.at(i));
    }
}

QTEST_GUILESS_MAIN(TestStoredPages)
#include "tst_storedpages.moc"
