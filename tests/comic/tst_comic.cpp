/*
 * Runs archive, folder and PDF comics on a worker thread and checks what their owner hears, which
 * bytes the pages hold and how bookmarks and previews follow. Most tests build a file in a
 * temporary folder, create a comic for it and pass it to a helper that loads it, starts the
 * thread, waits for the end and returns the signals collected on the main thread. Page numbers in
 * the code count from 0, while library records and messages to the user count from 1. Loading
 * starts at the requested page, runs to the end and then wraps round to the pages before it, which
 * explains most of the expected orders.
 */
#include "comic/bookmarks.h"
#include "comic/comicfactory.h"
#include "comic/filecomic.h"
#include "comic/foldercomic.h"
#include "comic/pageimage.h"
#include "comic/pdfcomic.h"
#include "comicfixtures.h"
#include "epubfixtures.h"
#include "forgedimages.h"
#include "pdffixtures.h"
#include "testsupport.h"

#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using Fixtures::Entry;
using Fixtures::Kind;

namespace {

// What an owner on the main thread hears from one comic run.
struct Run
{
    // Pages in the order their imageLoaded() signals came, so a test can check the loading order
    // and not just the set of pages.
    QList<int> delivered;
    QList<int> failed;
    QStringList errors; // "" for errorOpening() without a message
    QStringList crc;
    // A count, not a flag, so that a second signal in the same run would show up.
    int imagesLoaded = 0;
    // Stays at -1 when the signal does not come, which no real page count can be mistaken for. The
    // same holds for openAt.
    int numPages = -1;
    int openAt = -1;
    bool threadEnded = false;
    bool backOnMainThread = false;
    // Read from the comic after the run, so it also covers an error that concerned a single page.
    bool errorFlag = false;
};

// A library record as the comic takes it.
struct FakeRecord
{
    struct
    {
        // Counts from 1, unlike the bookmarks, which are page indexes with -1 for an unused slot.
        int currentPage = 1;
        int bookmark1 = -1;
        int bookmark2 = -1;
        int bookmark3 = -1;
    } info;
};

// Runs the comic the way the HTTP server does: only the error signals and
// imagesLoaded() quit the thread.
Run runComic(Comic *comic, const std::function<bool(Comic *)> &load, const std::function<void(Comic *)> &beforeStart = {})
{
    Run run;
    // Stays on the calling thread. What the comic emits from its own thread is therefore queued
    // for this object, and the lambdas change the run on one thread without a lock.
    QObject receiver;
    QThread thread;
    // A comic must have no parent to be moved, and the move has to be made from the thread it
    // lives on.
    comic->moveToThread(&thread);
    QObject::connect(comic, qOverload<>(&Comic::errorOpening), &thread, &QThread::quit);
    QObject::connect(comic, qOverload<const QString &>(&Comic::errorOpening), &thread, &QThread::quit);
    QObject::connect(comic, &Comic::imagesLoaded, &thread, &QThread::quit);
    QObject::connect(&thread, &QThread::started, comic, &Comic::process);

    QObject::connect(comic, qOverload<int>(&Comic::imageLoaded), &receiver, [&](int page) { run.delivered.append(page); });
    QObject::connect(comic, &Comic::pageFailed, &receiver, [&](int page) { run.failed.append(page); });
    QObject::connect(comic, qOverload<>(&Comic::errorOpening), &receiver, [&] { run.errors.append(QString()); });
    QObject::connect(comic, qOverload<const QString &>(&Comic::errorOpening), &receiver,
                     [&](const QString &message) { run.errors.append(message); });
    QObject::connect(comic, &Comic::crcErrorFound, &receiver, [&](const QString &message) { run.crc.append(message); });
    QObject::connect(comic, &Comic::imagesLoaded, &receiver, [&] { ++run.imagesLoaded; });
    QObject::connect(comic, &Comic::numPages, &receiver, [&](unsigned n) { run.numPages = int(n); });
    QObject::connect(comic, &Comic::openAt, &receiver, [&](int page) { run.openAt = page; });

    // Runs on the calling thread, so signals it emits reach the receiver at once. Its result is
    // not looked at; a failure shows in the signals and flags of the run.
    load(comic);
    // The hook comes after load(), so it sees the comic set up, and before the start, so its
    // settings are in place when process() begins.
    if (beforeStart)
        beforeStart(comic);
    // Started once everything is connected, or early signals would be lost.
    thread.start();
    // Blocks this thread, so the signals meant for the receiver pile up meanwhile. A thread that
    // has not ended after a minute leaves the flag false instead of hanging the test.
    run.threadEnded = thread.wait(60000);
    // Delivers what was queued during the wait. More than one round is made so that events posted
    // while others are handled get their turn too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // The thread object dies with this function. A comic still assigned to it would have no event
    // loop left to serve deleteLater() or queued calls.
    run.backOnMainThread = comic->thread() == QCoreApplication::instance()->thread();
    run.errorFlag = comic->hasError();
    return run;
}

// Page -1 asks for the last page read according to the stored bookmarks; other values name the
// first page directly.
Run openAt(Comic *comic, const QString &path, int page, const std::function<void(Comic *)> &beforeStart = {})
{
    return runComic(comic, [&](Comic *c) { return c->load(path, page); }, beforeStart);
}

// The seed is seven times the name's length plus the character before the extension: "p1.png"
// gives 6 * 7 + 49 = 91 and "p3.png" gives 93. A name needs at least five characters for that
// index.
QList<Entry> pngEntries(const QStringList &names)
{
    QList<Entry> entries;
    for (const QString &name : names)
        entries.append({ name, Fixtures::pngBytes(int(name.size()) * 7 + name.at(name.size() - 5).unicode()) });
    return entries;
}

// An unknown name gives an empty array, so comparing it with a loaded page fails instead of
// passing unnoticed.
QByteArray bytesOf(const QList<Entry> &entries, const QString &name)
{
    for (const Entry &e : entries) {
        if (e.name == name)
            return e.data;
    }
    return QByteArray();
}

} // namespace

class TestComic : public QObject
{
    Q_OBJECT

private slots:
    // Keeps the bookmark file apart from the user's own, since several tests here save bookmarks
    // or open at the last page read.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void factoryPicksTheKind()
    {
        QTemporaryDir dir;
        // Both files hold the same single byte, so the class can come only from the name, in
        // either case of letters, and from the path being a folder.
        QVERIFY(Fixtures::writeFile(dir.filePath("book.PDF"), "x"));
        QVERIFY(Fixtures::writeFile(dir.filePath("book.cbz"), "x"));
        std::unique_ptr<Comic> pdf(createComic(dir.filePath("book.PDF")));
        std::unique_ptr<Comic> archive(createComic(dir.filePath("book.cbz")));
        std::unique_ptr<Comic> folder(createComic(dir.path()));
        QVERIFY(qobject_cast<PDFComic *>(pdf.get()));
        QVERIFY(qobject_cast<FileComic *>(archive.get()));
        QVERIFY(qobject_cast<FolderComic *>(folder.get()));
        // A path that does not exist gives a null pointer, which a caller has to check before
        // loading.
        QVERIFY(!createComic(dir.filePath("missing.cbz")));
        QVERIFY(isEpubFile("a/b.EPUB"));
        // Just the last extension counts.
        QVERIFY(!isEpubFile("a/b.epub.zip"));
    }

    void imageEntryFilter()
    {
        // The repeated name is kept once, the resource fork folder and the other file types are
        // dropped, and the stored order stays. "cxjpg" passes because the ending is compared
        // without its dot.
        const QStringList names { "a.JPG", "__MACOSX/._a.jpg", "b.png", "notes.txt", "a.JPG", "cxjpg", "ComicInfo.xml" };
        QCOMPARE(FileComic::filterImageEntries(names), QStringList({ "a.JPG", "b.png", "cxjpg" }));
    }

    void extractionBatches_data()
    {
        // Position is the page and value is the place in the archive: { 1, 2, 0 } says that page 0
        // is stored second, page 1 third and page 2 first. The batches hold places in the archive,
        // not pages.
        QTest::addColumn<QList<int>>("pageOrder");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<QList<QList<quint32>>>("batches");
        QTest::newRow("in order from the start") << QList<int> { 0, 1, 2 } << 0 << QList<QList<quint32>> { { 0, 1, 2 } };
        // Places 1 and 2 rise and can be read in one pass. Place 0 lies before them, so the last
        // page needs a second pass.
        QTest::newRow("stored p3 p1 p2") << QList<int> { 1, 2, 0 } << 0 << QList<QList<quint32>> { { 1, 2 }, { 0 } };
        QTest::newRow("stored p3 p4 p1 p2 at page 1")
            << QList<int> { 2, 3, 0, 1 } << 1 << QList<QList<quint32>> { { 3 }, { 0, 1 }, { 2 } };
        // From page 2 the places are 2, 3, then 0, 1. The batch is cut where loading wraps round,
        // so that the requested page comes first even though the archive is stored in order.
        QTest::newRow("cut before the first page") << QList<int> { 0, 1, 2, 3 } << 2 << QList<QList<quint32>> { { 2, 3 }, { 0, 1 } };
        // Two pages share place 1, which is extracted once and appears once in the batch.
        QTest::newRow("one image on two pages") << QList<int> { 0, 1, 1, 2 } << 0 << QList<QList<quint32>> { { 0, 1, 2 } };
    }

    void extractionBatches()
    {
        QFETCH(QList<int>, pageOrder);
        QFETCH(int, firstPage);
        QFETCH(QList<QList<quint32>>, batches);
        QCOMPARE(FileComic::extractionBatches(pageOrder, firstPage), batches);
    }

    void archiveLoadingOrder_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<QList<int>>("delivered");
        QTest::newRow("p3 p1 p2 from the start") << QStringList { "p3.png", "p1.png", "p2.png" } << 0 << QList<int> { 0, 1, 2 };
        // Pages are numbered by sorted name, so p2 is page 1. It comes first, then p3 and p4, and
        // p1 after the wrap: 1, 2, 3, 0.
        QTest::newRow("p3 p4 p1 p2 at page 1")
            << QStringList { "p3.png", "p4.png", "p1.png", "p2.png" } << 1 << QList<int> { 1, 2, 3, 0 };
        QTest::newRow("in order at the last page")
            << QStringList { "p1.png", "p2.png", "p3.png", "p4.png" } << 3 << QList<int> { 3, 0, 1, 2 };
    }

    void archiveLoadingOrder()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, firstPage);
        QFETCH(QList<int>, delivered);
        QTemporaryDir dir;
        const QList<Entry> entries = pngEntries(stored);
        const QString path = dir.filePath("book.cbz");
        QVERIFY(Fixtures::writeArchive(path, entries));

        std::unique_ptr<Comic> comic(createComic(path));
        // Another thread reads the pages while they load, as the HTTP page
        // service does: count, then flag, then bytes.
        std::atomic<bool> stop { false };
        // Counts the moments at which a page was flagged as loaded while its bytes were still
        // empty, which the order of publishing must rule out.
        std::atomic<int> mismatches { 0 };
        // Starts before load(), so it also sees the comic with no pages and the moment the page
        // count appears.
        std::thread reader([&] {
            while (!stop.load()) {
                const int count = comic->pageCount();
                for (int page = 0; page < count; ++page) {
                    if (comic->isPageLoaded(page) && comic->page(page).isEmpty())
                        ++mismatches;
                }
            }
        });
        const Run run = openAt(comic.get(), path, firstPage);
        // The loop ends on this flag alone. It is set and the thread joined before the first check
        // on the run, because a failing check returns from the test, and destroying a thread not
        // yet joined would end the whole program.
        stop = true;
        reader.join();

        QVERIFY(run.threadEnded);
        QVERIFY(run.backOnMainThread);
        QCOMPARE(run.delivered, delivered);
        QCOMPARE(run.numPages, int(stored.size()));
        QCOMPARE(run.openAt, firstPage);
        QCOMPARE(run.imagesLoaded, 1);
        QVERIFY(run.errors.isEmpty());
        QVERIFY(!run.errorFlag);
        QCOMPARE(mismatches.load(), 0);
        for (int page = 0; page < stored.size(); ++page) {
            QVERIFY(comic->isPageLoaded(page));
            // Page 0 must hold the bytes of p1.png wherever that was stored, and exactly those
            // bytes, not a re-encoded image.
            QCOMPARE(comic->page(page), bytesOf(entries, QStringLiteral("p%1.png").arg(page + 1)));
        }
    }

    void folderLoadingOrder()
    {
        QTemporaryDir dir;
        for (const QString name : { "1.png", "10.png", "2.png" })
            QVERIFY(Fixtures::writeFile(dir.filePath(name), Fixtures::pngBytes(name.size())));
        QVERIFY(Fixtures::writeFile(dir.filePath("notes.txt"), "not a page"));
        std::unique_ptr<Comic> comic(createComic(dir.path()));
        const Run run = openAt(comic.get(), dir.path(), 1);
        QVERIFY(run.threadEnded);
        QVERIFY(run.backOnMainThread);
        // The names sort by number as 1, 2, 10, and notes.txt is no page. Starting at page 1 that
        // gives 2.png, 10.png and then 1.png.
        QCOMPARE(run.delivered, QList<int>({ 1, 2, 0 }));
        // A plain text sort would have put 10.png at page 1. Its longer name gives it another
        // colour than the other two files, so a swap is noticed.
        QCOMPARE(comic->page(2), Fixtures::readFile(dir.filePath("10.png")));
        QCOMPARE(comic->page(1), Fixtures::readFile(dir.filePath("2.png")));
        QCOMPARE(run.imagesLoaded, 1);
    }

    void pdfComicRendersEveryPage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("drawn.pdf");
        {
            // The scope ends the painter and the writer, which completes the file before the comic
            // opens it.
            QPdfWriter writer(path);
            // At 72 dots per inch one drawing unit is one point, so the bar below is measured in
            // points.
            writer.setResolution(72);
            writer.setPageSize(QPageSize(QSizeF(612, 792), QPageSize::Point));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            for (int page = 0; page < 3; ++page) {
                if (page > 0)
                    writer.newPage();
                painter.fillRect(QRect(0, 0, 100 * (page + 1), 100), Qt::black);
            }
        }
        std::unique_ptr<Comic> comic(createComic(path));
        const Run run = openAt(comic.get(), path, 2);
        QVERIFY(run.threadEnded);
        QVERIFY(run.backOnMainThread);
        QCOMPARE(run.numPages, 3);
        QCOMPARE(run.delivered, QList<int>({ 2, 0, 1 }));
        for (int page = 0; page < 3; ++page) {
            const QImage image = QImage::fromData(comic->page(page), "JPEG");
            // Rendered to a height of 2560 with the proportions kept: 612 * 2560 / 792 = 1978.
            QCOMPARE(image.size(), QSize(1978, 2560));
            // The 100 point bar covers about 323 pixels, so (10, 10) is black on each page, while
            // the far corner stays blank. The limits are loose because JPEG shifts the values a
            // little.
            QVERIFY(qGray(image.pixel(10, 10)) < 40);
            QVERIFY(qGray(image.pixel(1900, 2500)) > 215);
        }
    }

    void errorsOfEveryKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("imagesLoaded");
        QTest::newRow("unknown format") << "unknown" << QStringList { "Format not supported" } << 0;
        QTest::newRow("images only in __MACOSX") << "macosx" << QStringList { QString() } << 0;
        // The one row in which loading also reports its end: a folder with nothing to show gives
        // an error and then still imagesLoaded().
        QTest::newRow("folder without images") << "emptyfolder" << QStringList { QString() } << 1;
        QTest::newRow("PDF that cannot be opened") << "badpdf" << QStringList { QString() } << 0;
        QTest::newRow("text EPUB") << "textepub" << QStringList { "Format not supported" } << 0;
        // Its only page fails: nothing readable is left.
        QTest::newRow("only entry failing otherwise") << "toolarge"
                                                      << QStringList { "Unknown error opening the file", "Format not supported" } << 0;
    }

    void errorsOfEveryKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, errors);
        QFETCH(int, imagesLoaded);
        QTemporaryDir dir;
        QString path;
        if (kind == "unknown") {
            path = dir.filePath("book.cbr");
            QVERIFY(Fixtures::writeFile(path, QByteArray(1000, 'u')));
        } else if (kind == "macosx") {
            path = dir.filePath("book.cbz");
            // The two images lie in the resource fork folder and the third entry is text, so no
            // page is left after filtering.
            QVERIFY(Fixtures::writeArchive(path, pngEntries({ "__MACOSX/p1.png", "__MACOSX/._p2.png" }) + QList<Entry> { { "info.txt", "x" } }));
        } else if (kind == "emptyfolder") {
            path = dir.filePath("folder");
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "badpdf") {
            path = dir.filePath("book.pdf");
            QVERIFY(Fixtures::writeFile(path, "%PDF-1.4 and then nothing a reader could use"));
        } else if (kind == "textepub") {
            path = dir.filePath("novel.epub");
            // All three pages are made text pages, so the book has images but no page that
            // consists of one.
            const Fixtures::Book book = Fixtures::imageBook(3, { 1, 2, 3 });
            QList<Entry> entries;
            for (const auto &e : book.entries)
                entries.append({ e.first, e.second });
            QVERIFY(Fixtures::writeArchive(path, entries));
        } else if (kind == "toolarge") {
            if (!Fixtures::haveProgram("zip"))
                QSKIP("the zip program is needed");
            path = dir.filePath("liar.cbz");
            // The headers claim 600 MiB for an entry of 100 bytes. The entry fails with a message
            // of its own, and since it was the only page, the message that nothing is readable
            // follows.
            QVERIFY(Fixtures::writeZipDeclaringSize(path, "huge.png", QByteArray(100, 'a'), quint32(600) * 1024 * 1024));
        }
        // Even for a file that cannot be read a comic is created; the failure is reported when it
        // is loaded.
        std::unique_ptr<Comic> comic(createComic(path));
        QVERIFY(comic);
        const Run run = openAt(comic.get(), path, -1);
        QVERIFY(run.threadEnded);
        QVERIFY(run.backOnMainThread);
        QCOMPARE(run.errors, errors);
        QCOMPARE(run.imagesLoaded, imagesLoaded);
        QVERIFY(run.errorFlag);
        QVERIFY(run.delivered.isEmpty());
        // A comic that failed counts as finished as well, so an owner waiting for the end of
        // loading is not left waiting.
        QVERIFY(comic->hasFinishedLoading());
    }

    void crcErrorNamesThePage()
    {
        QTemporaryDir dir;
        QList<Entry> entries;
        // The names end in .png but the data is text: pages are delivered as bytes, without being
        // decoded first.
        for (int i = 1; i <= 6; ++i)
            entries.append({ QStringLiteral("p%1.txt.png").arg(i), QStringLiteral("page %1 marker-%1-marker-%1").arg(i).toUtf8() });
        const QString path = dir.filePath("damaged.cbz");
        QVERIFY(Fixtures::writeArchive(path, entries, Kind::ZipStored));
        // Stored without compression, the marker can be found in the file as it is. Changing a
        // byte of it leaves the entry readable, but its checksum no longer fits.
        QVERIFY(Fixtures::damage(path, "marker-5-marker"));
        std::unique_ptr<Comic> comic(createComic(path));
        const Run run = openAt(comic.get(), path, 0);
        QVERIFY(run.threadEnded);
        // The entry p5 is page 4 here and "page (5)" in the message. The pages around it still
        // load and imagesLoaded() still comes, but the error flag stays set.
        QCOMPARE(run.failed, QList<int>({ 4 }));
        QCOMPARE(run.crc, QStringList({ "CRC error on page (5): some of the pages will not be displayed correctly" }));
        QCOMPARE(run.delivered, QList<int>({ 0, 1, 2, 3, 5 }));
        QVERIFY(!comic->isPageLoaded(4));
        QVERIFY(run.errorFlag);
        QCOMPARE(run.imagesLoaded, 1);
    }

    void invalidatedComicEndsItsThread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("archive") << "archive";
        QTest::newRow("folder") << "folder";
        QTest::newRow("pdf") << "pdf";
    }

    void invalidatedComicEndsItsThread()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path;
        if (kind == "archive") {
            // Stored p3 p1 p2: two batches, so the flag is seen between them.
            path = dir.filePath("book.cbz");
            QVERIFY(Fixtures::writeArchive(path, pngEntries({ "p3.png", "p1.png", "p2.png" })));
        } else if (kind == "folder") {
            path = dir.filePath("pages");
            QVERIFY(Fixtures::writeFiles(path, pngEntries({ "p1.png", "p2.png", "p3.png" })));
        } else {
            path = dir.filePath("book.pdf");
            QVERIFY(Fixtures::writeFile(path, Fixtures::pdfWithPages({ QSizeF(100, 100), QSizeF(100, 100), QSizeF(100, 100) })));
        }
        // The pointer turns null when the comic is deleted, which the end of the test waits for.
        QPointer<Comic> comic(createComic(path));
        int invalidatedSignals = 0;
        // Direct, so the count is made within the emission. It is read after the thread has ended,
        // which is why a plain int is enough.
        QObject::connect(comic, &Comic::invalidated, comic, [&] { ++invalidatedSignals; }, Qt::DirectConnection);
        // Invalidated by the owner as soon as the first page is there.
        const Run run = openAt(comic, path, 0, [](Comic *c) {
            // Direct again: invalidate() runs inside the first page's signal, before the comic
            // goes on to the next page. Queued, it could come after everything was loaded.
            QObject::connect(c, qOverload<int>(&Comic::imageLoaded), c, [c] { c->invalidate(); }, Qt::DirectConnection);
        });
        QVERIFY(run.threadEnded);
        QVERIFY(run.backOnMainThread);
        QCOMPARE(run.imagesLoaded, 0);
        // Not exactly one: in the archive p1 and p2 share a batch, so the second may still arrive
        // before the flag is looked at.
        QVERIFY(run.delivered.size() < 3);
        QVERIFY(invalidatedSignals >= 1);
        // Works because the comic is back on the main thread, whose events the following check
        // keeps processing.
        comic->deleteLater();
        QTRY_VERIFY(comic.isNull());
    }

    void releasedWhileItsThreadFinishes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("archive") << "archive";
        QTest::newRow("folder") << "folder";
        QTest::newRow("pdf") << "pdf";
    }

    // An owner that lets go of a comic at once (a buffer that opens another
    // comic), even before its thread started: the comic goes only once the
    // thread has ended, so neither process(), which hands it back to the main
    // thread and is kept busy here after that, nor the thread's own start-up
    // reads it freed.
    void releasedWhileItsThreadFinishes()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path;
        if (kind == "archive") {
            path = dir.filePath("book.cbz");
            QVERIFY(Fixtures::writeArchive(path, pngEntries({ "p1.png", "p2.png" })));
        } else if (kind == "folder") {
            path = dir.filePath("pages");
            QVERIFY(Fixtures::writeFiles(path, pngEntries({ "p1.png", "p2.png" })));
        } else {
            path = dir.filePath("book.pdf");
            QVERIFY(Fixtures::writeFile(path, Fixtures::pdfWithPages({ QSizeF(100, 100), QSizeF(100, 100) })));
        }
        // A bare pointer, because deleteAfterThread() takes over the deletion. An owner here as
        // well would delete it twice.
        Comic *comic = createComic(path);
        QPointer<Comic> watched(comic);
        auto thread = std::make_unique<QThread>();
        comic->moveToThread(thread.get());
        QObject::connect(comic, &Comic::imagesLoaded, thread.get(), &QThread::quit);
        QObject::connect(thread.get(), &QThread::started, comic, &Comic::process);
        // A slow receiver on the comic's own thread keeps process() busy
        // after the comic is back on the main thread.
        std::atomic<int> countSeenLate { -1 };
        // Connected without a context object, so it runs directly on the emitting thread and
        // process() cannot return before the pause is over.
        QObject::connect(comic, &Comic::imagesLoaded, [comic, &countSeenLate] {
            QThread::msleep(300);
            // Reads the comic late on purpose: if it had been deleted once it was back on the main
            // thread, this would touch freed memory.
            countSeenLate = comic->pageCount();
        });
        QVERIFY(comic->load(path, 0));
        // Called before the thread starts, the earliest moment at which an owner can let go.
        comic->deleteAfterThread(thread.get());
        thread->start();
        // Waits while processing events, without which a deletion handed to the main thread would
        // not happen.
        QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 10000);
        QVERIFY(thread->wait(10000));
        // The count of both pages shows that the late read took place and found the comic whole.
        QCOMPARE(countSeenLate.load(), 2);
    }

    void libraryRecordSetsTheFirstPage_data()
    {
        QTest::addColumn<int>("currentPage");
        QTest::addColumn<int>("firstPage");
        // The record counts from 1, so 3 opens page 2. Zero, and 12 in a book of ten pages, have
        // no matching page and open the first one.
        QTest::newRow("page 0") << 0 << 0;
        QTest::newRow("page 3") << 3 << 2;
        QTest::newRow("beyond the end") << 12 << 0;
    }

    void libraryRecordSetsTheFirstPage()
    {
        QFETCH(int, currentPage);
        QFETCH(int, firstPage);
        QTemporaryDir dir;
        const QString path = dir.filePath("book.cbz");
        QVERIFY(Fixtures::writeArchive(path, pngEntries({ "p1.png", "p2.png", "p3.png", "p4.png", "p5.png",
                                                          "p6.png", "p7.png", "p8.png", "p9.png", "p10.png" })));
        FakeRecord record;
        record.info.currentPage = currentPage;
        // Taken as a page index without shifting, so 4 stays 4 in the check below.
        record.info.bookmark2 = 4;
        std::unique_ptr<Comic> comic(createComic(path));
        int updates = 0;
        QObject::connect(comic.get(), &Comic::bookmarksUpdated, comic.get(), [&] { ++updates; }, Qt::DirectConnection);
        const Run run = runComic(comic.get(), [&](Comic *c) { return c->load(path, record); });
        QCOMPARE(run.openAt, firstPage);
        QCOMPARE(run.delivered.first(), firstPage);
        QCOMPARE(comic->bookmarks()->bookmarkPages(), QList<int>({ 4 }));
        // The bookmark's preview image is made once its page arrives.
        QVERIFY(!comic->bookmarks()->bookmarkImage(4).isNull());
        QVERIFY(updates >= 2);

        std::unique_ptr<Comic> folder(createComic(dir.path()));
        QVERIFY(!folder->load(dir.path(), record));
        // Built directly because createComic() gives null for a missing file, and it is load()
        // that has to refuse here. The folder comic above refuses a record although its path
        // exists.
        std::unique_ptr<Comic> missing(new FileComic);
        QVERIFY(!missing->load(dir.filePath("gone.cbz"), record));
    }

    void bookmarksOfAFileComeBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("book.cbz");
        QVERIFY(Fixtures::writeArchive(path, pngEntries({ "p1.png", "p2.png", "p3.png", "p4.png" })));
        {
            // Only a comic opened at its last page read (-1) knows its key.
            std::unique_ptr<Comic> comic(createComic(path));
            openAt(comic.get(), path, -1);
            comic->setBookmark(1);
            comic->setBookmark(3);
            // Set and taken away again before saving, so page 3 must not come back with the file.
            comic->removeBookmark(3);
            // Becomes the last page read when the bookmarks are saved, and its preview comes from
            // the page already loaded.
            comic->setCurrentIndex(2);
            comic->saveBookmarks();
            QCOMPARE(comic->bookmarks()->lastPage(), 2);
            QVERIFY(!comic->bookmarks()->lastPageImage().isNull());
        }
        std::unique_ptr<Comic> again(createComic(path));
        const Run run = openAt(again.get(), path, -1);
        QCOMPARE(run.openAt, 2);
        QCOMPARE(again->bookmarks()->bookmarkPages(), QList<int>({ 1 }));
        // The file keeps no images, so this preview was made anew from the page that has just been
        // loaded.
        QVERIFY(!again->bookmarks()->bookmarkImage(1).isNull());
    }

    void pageAboveTheDefaultImageLimit()
    {
        // 8200 × 5000 pixels decode to 164 MB, beyond the reader's default
        // 128 MB limit, which the programs lift at start-up.
        QTemporaryDir dir;
        QImage big(8200, 5000, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // For PNG a quality of 100 means the least compression, which keeps writing an image
            // of this size quick.
            QVERIFY(big.save(&buffer, "PNG", 100));
        }
        // Frees the 164 MB before the comic decodes the page itself.
        big = QImage();
        const QString path = dir.filePath("big.cbz");
        // The names make the large image the second page, so index 1 is used below.
        QVERIFY(Fixtures::writeArchive(path, { { "small.png", Fixtures::pngBytes(1) }, { "zbig.png", png } }));

        // The limit belongs to the whole process, and 0 switches it off. The old value is kept so
        // that later tests run under it again.
        const int previousLimit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(0);
        std::unique_ptr<Comic> comic(createComic(path));
        const Run run = openAt(comic.get(), path, 0);
        QCOMPARE(run.delivered, QList<int>({ 0, 1 }));
        QCOMPARE(comic->page(1), png);
        comic->setBookmark(1);
        // The bookmark keeps a preview of it, decoded small.
        QCOMPARE(comic->bookmarks()->bookmarkImage(1).size(), QSize(8200, 5000).scaled(Comic::bookmarkImageBound(), Qt::KeepAspectRatio));
        QImageReader::setAllocationLimit(previousLimit);
    }

    // A page that arrives as the last page read gets its preview, decoded
    // within the preview bound and only once the page counts as loaded.
    void previewsAreSmallAndAfterTheLoadedFlag()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.cbz");
        const QByteArray large = Fixtures::pngBytes(3, QSize(2000, 3000));
        QVERIFY(Fixtures::writeArchive(path, { { "1.png", large }, { "2.png", Fixtures::pngBytes(4) } }));
        std::unique_ptr<Comic> comic(createComic(path));
        std::atomic<int> previewsBeforeLoaded { 0 };
        std::atomic<int> previews { 0 };
        const Comic *watched = comic.get();
        // Direct, so it sees the comic in the very state in which the signal was sent. A queued
        // call would come later, when the page is loaded in either case, and would prove nothing.
        QObject::connect(comic.get(), &Comic::bookmarksUpdated, comic.get(), [&] {
            // The signal is also sent for changes that bring no preview of the last page; those
            // are not counted.
            if (watched->bookmarks()->lastPageImage().isNull())
                return;
            ++previews;
            if (!watched->isPageLoaded(watched->bookmarks()->lastPage()))
                ++previewsBeforeLoaded;
        }, Qt::DirectConnection);
        openAt(comic.get(), path, -1);
        QCOMPARE(comic->bookmarks()->lastPage(), 0);
        // One preview for the one last page: the arrival of the second page must not make it
        // again.
        QCOMPARE(previews.load(), 1);
        QCOMPARE(previewsBeforeLoaded.load(), 0);
        QCOMPARE(comic->bookmarks()->lastPageImage().size(),
                 QSize(2000, 3000).scaled(Comic::bookmarkImageBound(), Qt::KeepAspectRatio));
        // The preview is a separate image. The page itself keeps its original bytes at full size.
        QCOMPARE(comic->page(0), large);
    }

    // An owner that never shows previews (the server) makes none.
    void noPreviewsWhenTurnedOff()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("book.cbz");
        QVERIFY(Fixtures::writeArchive(path, pngEntries({ "p1.png", "p2.png" })));
        std::unique_ptr<Comic> comic(createComic(path));
        const Run run = openAt(comic.get(), path, -1, [](Comic *c) {
            c->setMakesBookmarkImages(false);
            // A bookmark without an image would normally get one when its page arrives, so this
            // shows that the switch covers bookmarks as well as the last page.
            c->bookmarks()->addBookmark(1, QImage());
        });
        QCOMPARE(run.delivered.size(), 2);
        QVERIFY(comic->bookmarks()->lastPageImage().isNull());
        QVERIFY(comic->bookmarks()->bookmarkImage(1).isNull());
        // With no previews made, the bytes held are those of the two pages and nothing more.
        QCOMPARE(comic->heldBytes(), comic->page(0).size() + comic->page(1).size());
    }

    // An owner may hold a page back until it has room for it: the page's
    // bytes keep their room in the inflate budget while it waits, so bytes
    // waiting are counted; a page it refuses is neither kept nor loaded.
    void pagesWaitForAdmission()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("book.cbz");
        const QList<Entry> entries = pngEntries({ "p1.png", "p2.png" });
        QVERIFY(Fixtures::writeArchive(path, entries));
        std::unique_ptr<Comic> comic(createComic(path));
        QList<qint64> roomWhileAsked;
        const Run run = openAt(comic.get(), path, 0, [&roomWhileAsked](Comic *c) {
            c->setMakesBookmarkImages(false);
            // Asked once for each page with its size; the answer decides whether the page is kept.
            // Page 0 is accepted here and page 1 refused.
            c->setPageAdmission([&roomWhileAsked](int page, qint64 bytes) {
                // What the budget has in use beyond this page. A negative value would mean that
                // the page's room was given back before the owner had answered.
                roomWhileAsked.append(InflatedBytesBudget::process().inUse() - bytes);
                return page == 0;
            });
        });
        QCOMPARE(run.delivered, QList<int>({ 0 }));
        QCOMPARE(roomWhileAsked.size(), 2);
        QVERIFY2(roomWhileAsked.at(0) >= 0 && roomWhileAsked.at(1) >= 0,
                 qPrintable(QStringLiteral("%1 %2").arg(roomWhileAsked.at(0)).arg(roomWhileAsked.at(1))));
        // The room is returned after the answer whichever way it goes, so nothing stays reserved
        // for the accepted page or the refused one.
        QCOMPARE(InflatedBytesBudget::process().inUse(), 0);
        QCOMPARE(comic->page(0), bytesOf(entries, "p1.png"));
        QVERIFY(!comic->isPageLoaded(1));
        QCOMPARE(comic->heldBytes(), comic->page(0).size());
    }

    // Headers that claim more pixels than a page can have are refused before
    // decoding; a large real page still decodes. The limit the programs
    // lift is lifted here too, so nothing else stops the forged ones.
    void oversizedHeadersAreRefused_data()
    {
        // The claimed size is what the header says. For the forged rows it must still be readable,
        // since the refusal is based on it.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("claimed");
        QTest::addColumn<bool>("decodes");
        // 17000 * 16000 is 272 million pixels, against 54 million in the real image of the last
        // row.
        QTest::newRow("JPEG claiming 17000 x 16000")
                << ForgedImages::jpegClaiming(QSize(17000, 16000)) << QSize(17000, 16000) << false;
        QTest::newRow("JPEG claiming 65500 x 65500")
                << ForgedImages::jpegClaiming(QSize(65500, 65500)) << QSize(65500, 65500) << false;
        QTest::newRow("real 6000 x 9000 JPEG") << Fixtures::jpegBytes(QSize(6000, 9000)) << QSize(6000, 9000) << true;
    }

    void oversizedHeadersAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, claimed);
        QFETCH(bool, decodes);
        const int previousLimit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(0);
        QCOMPARE(pageImageSize(bytes), claimed);
        QCOMPARE(isSensiblePageSize(claimed), decodes);
        const QImage whole = decodePageImage(bytes);
        const QImage preview = decodePageImage(bytes, Comic::bookmarkImageBound());
        QSize original;
        // Asks for a reduced image that still covers 480 x 720 and for the size before the
        // reduction. An eighth of 6000 x 9000 is 750 x 1125; a sixteenth would be 375 wide and too
        // small.
        const QImage reduced = decodePageImageAtLeast(bytes, QSize(480, 720), &original);
        // Put back before the decoded results are compared, so a mismatch there does not leave the
        // limit lifted for the tests that follow.
        QImageReader::setAllocationLimit(previousLimit);
        // Filled in even when decoding is refused, because it comes from the header.
        QCOMPARE(original, claimed);
        QCOMPARE(!whole.isNull(), decodes);
        QCOMPARE(!preview.isNull(), decodes);
        QCOMPARE(!reduced.isNull(), decodes);
        if (decodes) {
            QCOMPARE(whole.size(), claimed);
            QCOMPARE(preview.size(), claimed.scaled(Comic::bookmarkImageBound(), Qt::KeepAspectRatio));
            QCOMPARE(reduced.size(), claimed / 8);
        }
    }

    void realSamples_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("pages"); // -1: some
        const QString data = TestSupport::sharedDataDir();
        // Without the shared folder no rows are added, and realSamples() then skips itself.
        if (data.isEmpty())
            return;
        const struct
        {
            const char *path;
            QStringList errors;
            int pages;
        } samples[] = {
            { "comics/Captain Science #001.cbz", {}, -1 },
            { "comics/Captain Science #001-cix.cbz", {}, -1 },
            { "comics/Captain Science #001-cbi.cbr", {}, -1 },
            { "comics/Captain Science #001.cb7", {}, -1 },
            { "comics/Captain Science #001-cix.cbt", {}, -1 },
            { "comics/empty.cbz", { QString() }, 0 },
            { "comics/macos_resource_fork.cbz", {}, 2 },
            { "archives/rar4.rar", {}, 3 },
            { "archives/rar4-solid.rar", {}, 3 },
            { "archives/rar4-encrypted.rar", { "Format not supported" }, 0 },
            { "archives/rar5.rar", {}, 1 },
            { "archives/rar5-solid.rar", {}, 3 },
            { "archives/rar5-encrypted.rar", { "Format not supported" }, 0 },
            { "archives/7zip.7z", {}, 1 },
            { "archives/zip.zip", {}, 1 },
            { "archives/zip-encrypted.zip", { "Format not supported" }, 1 },
            { "archives/7zip-encrypted.7z", { "Format not supported" }, 1 },
            { "archives/epub3.epub", {}, 2 },
            { "archives/zip-as-epub.epub", { "Format not supported" }, 0 },
            { "archives/sample.pdf", {}, -1 },
        };
        for (const auto &sample : samples) {
            const QString path = data + QLatin1Char('/') + QString::fromUtf8(sample.path);
            // Samples that are not there are left out one by one, so a partial collection still
            // runs.
            if (QFile::exists(path))
                QTest::newRow(sample.path) << path << sample.errors << sample.pages;
        }
    }

    void realSamples()
    {
        // With no rows there is no data tag, and fetching a column would then fail, so this has to
        // come first.
        if (!QTest::currentDataTag())
            QSKIP("shared samples are not available");
        QFETCH(QString, path);
        QFETCH(QStringList, errors);
        QFETCH(int, pages);
        std::unique_ptr<Comic> comic(createComic(path));
        QVERIFY(comic);
        const Run run = openAt(comic.get(), path, 0);
        QVERIFY(run.threadEnded);
        QVERIFY(run.backOnMainThread);
        QCOMPARE(run.errors, errors);
        // Rows that expect an error end here, so their page counts are not compared.
        if (!errors.isEmpty())
            return;
        if (pages >= 0)
            QCOMPARE(run.numPages, pages);
        QVERIFY(run.numPages > 0);
        QCOMPARE(run.imagesLoaded, 1);
        // No page may be missing or come twice, and each one must decode as an image, which
        // delivery alone does not show.
        QCOMPARE(int(run.delivered.size()), run.numPages);
        for (int page = 0; page < run.numPages; ++page)
            QVERIFY2(!QImage::fromData(comic->page(page)).isNull(), qPrintable(QString::number(page)));
    }

    void unreadableArchivesReportTheError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("encrypted zip") << "zip";
        QTest::newRow("encrypted 7z") << "7z";
        QTest::newRow("every entry damaged") << "damaged";
    }

    void unreadableArchivesReportTheError()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        // Text under image names is enough, since the pages are not meant to get as far as
        // decoding. The markers give damage() something to find.
        const QList<Entry> entries = { { "p1.png", "page one marker-1-marker-1" }, { "p2.png", "page two marker-2-marker-2" } };
        const QString folder = dir.filePath("files");
        QVERIFY(Fixtures::writeFiles(folder, entries));
        QString path;
        if (kind == "zip") {
            if (!Fixtures::haveProgram("zip"))
                QSKIP("the zip program is needed");
            path = dir.filePath("locked.cbz");
            // Run inside the folder, so that the entries carry bare names and not a path. The 7zz
            // call below does the same.
            QVERIFY(Fixtures::run("zip", { "-q", "-P", "secret", path, "p1.png", "p2.png" }, folder));
        } else if (kind == "7z") {
            if (!Fixtures::haveProgram("7zz"))
                QSKIP("7zz is needed");
            path = dir.filePath("locked.cb7");
            // The password covers the contents but not the list of names, so the archive can still
            // be listed.
            QVERIFY(Fixtures::run("7zz", { "a", "-psecret", path, "p1.png", "p2.png" }, folder));
        } else {
            path = dir.filePath("damaged.cbz");
            QVERIFY(Fixtures::writeArchive(path, entries, Kind::ZipStored));
            // One call changes the first match alone, so each entry is damaged through its own
            // marker.
            QVERIFY(Fixtures::damage(path, "marker-1-marker"));
            QVERIFY(Fixtures::damage(path, "marker-2-marker"));
        }
        std::unique_ptr<Comic> comic(createComic(path));
        const Run run = openAt(comic.get(), path, 0);
        QVERIFY(run.threadEnded);
        QVERIFY(run.backOnMainThread);
        // The names could be read, so both pages are announced before it turns out that neither
        // can be extracted.
        QCOMPARE(run.numPages, 2);
        QVERIFY(run.delivered.isEmpty());
        QVERIFY(!run.errors.isEmpty());
        // Compared as the last one, because messages about single entries may come before it.
        QCOMPARE(run.errors.last(), QStringLiteral("Format not supported"));
        QCOMPARE(run.imagesLoaded, 0);
        QVERIFY(run.errorFlag);
        QVERIFY(comic->hasFinishedLoading());
    }

    void onePageLeftIsReadable()
    {
        QTemporaryDir dir;
        const QList<Entry> entries = { { "p1.png", "page one marker-1-marker-1" }, { "p2.png", "page two marker-2-marker-2" } };
        const QString path = dir.filePath("halfdamaged.cbz");
        QVERIFY(Fixtures::writeArchive(path, entries, Kind::ZipStored));
        // The counterpart to the case with both entries damaged: page 0 fails, page 1 is
        // delivered, and one readable page is enough for the run to end with imagesLoaded().
        QVERIFY(Fixtures::damage(path, "marker-1-marker"));
        std::unique_ptr<Comic> comic(createComic(path));
        const Run run = openAt(comic.get(), path, 0);
        QVERIFY(run.threadEnded);
        QCOMPARE(run.delivered, QList<int>({ 1 }));
        QCOMPARE(run.imagesLoaded, 1);
        // Other messages are allowed, since page 0 did fail; only the one that gives up the whole
        // archive must be absent.
        QVERIFY(!run.errors.contains(QStringLiteral("Format not supported")));
        QVERIFY(comic->hasFinishedLoading());
    }
};

// Creates the application object, whose thread runComic() takes as the main thread and whose
// events it processes.
QTEST_MAIN(TestComic)
#include "tst_comic.moc"
