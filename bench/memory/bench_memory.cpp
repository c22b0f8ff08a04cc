// The server's resident size where clients can make it grow: 100 client ids
// that each open one 7.65 MB comic, and the recent comics of a library of
// 100,000 comics right after its scan (every comic recent). Prints the
// resident size before and after with the open-comic budget, and beside it
// the reference: the comics all held (no budget) and the recent reply built
// whole in memory. Target: within the budget and under 500 MB.
//
// Then invented sessions: one client making 10,000 fresh request ids (a
// number among the arguments sets another; "sessions" runs them alone),
// each opening a small comic (ZIP, 7z, TAR, EPUB and PDF in turn) and asking
// its page 0, eight requests at a time. Prints the peak and final resident
// size, threads and open descriptors, beside the reference: the same
// requests from eight client ids, whose every comic replaces the one before.
// Then the same sessions asking page 0 once, without waiting for it (their
// pages, never fetched, fill the budget). Target: within 600 MB.

#include "benchmemory.h"

#include "api/apifixture.h"
#include "comic/epubfixtures.h"
#include "processcounts.h"
#include "testpdfs.h"

#include "api/comiccontrollerv2.h"
#include "api/itemjson.h"
#include "api/opencomicbudget.h"
#include "api/pagecontrollerv2.h"
#include "api/sessioncomic.h"
#include "comic/comic.h"
#include "http/tessaryhttpsession.h"
#include "util/memoryrelease.h"
#include "web/librarycontrollersv3.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace ApiTest;

using Bench::peakMiB;
using Bench::resetPeak;
using Bench::residentMiB;
using Bench::Sink;

namespace {

// Sizes are measured and printed in MiB, while the targets are in decimal megabytes, so each check
// multiplies back to bytes: 470 MiB is 492.8e6 bytes and meets the 500e6 target, 480 MiB is
// 503.3e6 and misses it.
constexpr double MiB = 1024.0 * 1024.0;

// Calls the handler directly in the process, with no socket: the response writes into the sink, so
// what the benchmark measures is the handler's work and not a network buffer.
void serve(HttpRequestHandler &handler, const QByteArray &target, const QByteArray &client, Sink &sink)
{
    HttpRequest request("GET", target, "HTTP/1.1", clientHeaders(client), {});
    HttpResponse response(&sink, &request);
    handler.service(request, response);
    // A handler may return without having closed its response; an empty last part then ends it,
    // and a response that is already complete is left alone.
    if (!response.hasSentLastPart())
        response.write(QByteArray(), true);
}

// Polls the sessions of client0 to client(clients - 1) every 20 ms until no comic is still being
// extracted. After 120 seconds it returns all the same and reports nothing, so the figures that
// follow may then include unfinished comics.
void waitForExtraction(int clients)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        int busy = 0;
        for (int c = 0; c < clients; ++c) {
            // The id must be spelled as openByManyClients spells it. A client whose session is not
            // found, or holds no comic, counts as finished and does not hold up the wait.
            const auto session = sessionForRequestId("client" + QByteArray::number(c));
            const std::shared_ptr<Comic> comic = session ? session->downloadSlot().comic : nullptr;
            // A page count of 0 means that the pages are not known yet, so the comic is busy; it
            // is also tested first because the last page's index would otherwise be -1. After that
            // the last page alone stands for the whole comic. An invalidated comic is not waited
            // for.
            if (comic && !comic->isInvalidated()
                && (comic->pageCount() == 0 || !comic->isPageLoaded(comic->pageCount() - 1)))
                ++busy;
        }
        if (busy == 0)
            return;
        QThread::msleep(20);
    }
}

// Opens the same comic under 100 client ids, each with its own session, and compares the resident
// size before and after. main runs it with the default budget and then with one too large to
// matter; held in full, the comics would take 100 x 7.65 MB = 765 MB, well above the 500 MB
// target.
void openByManyClients(qint64 budgetBytes, const char *label)
{
    Library library(QStringLiteral("Memory %1").arg(QString::fromLatin1(label)));
    QList<QByteArray> pages;
    // 45 pages of 170 KB that do not compress: a 7.65 MB comic.
    for (int i = 0; i < 45; ++i)
        pages.append(noiseBytes(i, 170000));
    // Stored without compression, the file is slightly larger than its pages: 45 x 170,000 =
    // 7,650,000 bytes plus the ZIP headers.
    const quint64 comicId = library.addComic(1, QStringLiteral("issue.cbz"), pages, {}, Fixtures::Kind::ZipStored);
    const double fileMiB = double(QFileInfo(library.path() + QStringLiteral("/issue.cbz")).size()) / MiB;

    auto store = std::make_shared<TessaryHttpSessionStore>();
    TessaryHttpSessionStore::setCurrent(store);
    // The budget is one instance for the whole process, so the limit set here stays until the next
    // run sets its own.
    OpenComicBudget::instance().setLimitBytes(budgetBytes);
    // Memory left free by building the pages is handed back first; otherwise it would count in the
    // starting size and hide part of the growth.
    releaseFreedMemory();
    const double before = residentMiB();
    resetPeak();
    Sink sink;
    constexpr int clients = 100;
    for (int c = 0; c < clients; ++c) {
        const QByteArray client = "client" + QByteArray::number(c);
        // The session has to exist before the comic is asked for, since the opened comic is looked
        // up through it in waitForExtraction.
        createSessionIfMissing(HttpRequest("GET", "/v2", "HTTP/1.1", clientHeaders(client), {}));
        ComicControllerV2 controller;
        serve(controller, library.prefix() + "/comic/" + QByteArray::number(comicId), client, sink);
        // Waits after each tenth client, for all clients so far: at c = 9 for client0 to client9,
        // at c = 19 for client0 to client19. At most ten newly opened comics are thus being
        // extracted together, unless a wait times out.
        if (c % 10 == 9)
            waitForExtraction(c + 1);
    }
    waitForExtraction(clients);
    const double after = residentMiB();
    std::printf("%-34s file %.2f MB, 100 clients: resident %.0f -> %.0f MiB (peak %.0f), comics hold %.0f MiB, "
                "budget %.0f MiB\n",
                label, fileMiB * MiB / 1e6, before, after, peakMiB(),
                double(OpenComicBudget::instance().heldBytes()) / MiB, double(budgetBytes) / MiB);
    // Only the run with the default budget is judged; the run without one is there for comparison.
    if (budgetBytes == OpenComicBudget::defaultLimitBytes)
        std::printf("  target: comics within the budget (%s), resident under 500 MB (%s)\n",
                    OpenComicBudget::instance().heldBytes() <= budgetBytes ? "met" : "MISSED",
                    after * MiB < 500e6 ? "met" : "MISSED");
    // The order matters for the next measurement: the store is first withdrawn as the current one,
    // then this last local reference is dropped, then the comics get up to 30 seconds to go away,
    // and only then can their memory be handed back.
    TessaryHttpSessionStore::setCurrent(nullptr);
    store.reset();
    waitForSessionComics(30000);
    releaseFreedMemory();
}

// Fills a library with 100,000 comics in 1,000 folders, then produces the list of recent comics
// twice: through the controller, and as one JSON text in memory. Each way starts from its own
// baseline and peak.
void recentOfAHundredThousand()
{
    Library library(QStringLiteral("Hundred thousand"));
    QElapsedTimer timer;
    timer.start();
    library.withDb([&](QSqlDatabase &db) {
        // One transaction around all the inserts; committing each row on its own would make the
        // setup far slower.
        db.transaction();
        quint64 folder = 1;
        for (int i = 0; i < 100000; ++i) {
            // A new folder starts at every hundredth comic, and its row id becomes the parent of
            // the next hundred: comic 250 lies in Folder 2. The initial value of folder is
            // replaced at i = 0, before any comic uses it.
            if (i % 100 == 0) {
                Folder f;
                f.parentId = 1;
                f.name = QStringLiteral("Folder %1").arg(i / 100);
                f.path = QStringLiteral("/") + f.name;
                folder = DBHelper::insert(f, db);
            }
            const QString name = QStringLiteral("Comic %1.cbz").arg(i);
            // The number padded to 40 digits makes each hash distinct: comic 42 gets 38 zeros, 42
            // and then 123456. No two rows can therefore share their comic information through the
            // hash.
            const QString hash = QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('0')) + QStringLiteral("123456");
            ComicDB comic
                    = DBHelper::loadComicByHash(name, QStringLiteral("/Folder %1/").arg(i / 100) + name, hash, db);
            comic.parentId = folder;
            comic.info.numPages = 24;
            DBHelper::insert(comic, db, false);
        }
        db.commit();
    });
    std::printf("100,000 comic rows written in %.1f s\n", double(timer.elapsed()) / 1000.0);
    const QByteArray target = "/v3/library/" + QByteArray::number(library.id()) + "/recent";

    releaseFreedMemory();
    double before = residentMiB();
    resetPeak();
    timer.restart();
    Sink sink;
    {
        // The inner block destroys the controller before the resident size is read, so the figure
        // after the reply leaves out what the controller itself held.
        RecentControllerV3 controller(library.id());
        serve(controller, target, "web", sink);
    }
    const double streamedSeconds = double(timer.elapsed()) / 1000.0;
    // Read before any call to releaseFreedMemory, so it shows what the process keeps by itself
    // after the reply.
    const double afterStreamed = residentMiB();
    const double streamedPeak = peakMiB();
    std::printf("%-34s %.1f MB of JSON in %.2f s: resident %.0f -> peak %.0f -> %.0f MiB after\n",
                "recent, streamed (ours)", double(sink.written) / 1e6, streamedSeconds, before, streamedPeak,
                afterStreamed);
    std::printf("  target: resident under 500 MB (%s)\n", streamedPeak * MiB < 500e6 ? "met" : "MISSED");

    // The reference: the whole list, then the whole array, then its text.
    releaseFreedMemory();
    // Measured afresh, because the streamed run may have left the process larger than it was
    // before.
    before = residentMiB();
    resetPeak();
    timer.restart();
    {
        // The list, the array and the text are all alive when the text is written, which is what
        // drives the peak. The block frees them before afterWhole is read, so that figure shows
        // freed memory the allocator has kept.
        QList<ComicItem> items;
        library.withDb([&](QSqlDatabase &db) { items = DBHelper::getRecentComics(7, db); });
        QJsonArray array;
        for (const ComicItem &item : items)
            array.append(comicItemToJson(library.id(), library.uuid(), item));
        const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
        Sink whole;
        whole.write(json);
    }
    const double wholeSeconds = double(timer.elapsed()) / 1000.0;
    const double afterWhole = residentMiB();
    std::printf("%-34s in %.2f s: resident %.0f -> peak %.0f -> %.0f MiB after (not handed back)\n",
                "recent, built whole (reference)", wholeSeconds, before, peakMiB(), afterWhole);
}

// A JPEG of noise, as a scanned page that does not compress.
QByteArray noiseJpeg(int seed, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The noise covers the pixel buffer exactly: at 4 bytes a pixel, 300 x 450 needs 540,000
    // bytes. The copy below relies on noiseBytes returning that many.
    const QByteArray noise = noiseBytes(seed, int(image.sizeInBytes()));
    std::copy(noise.cbegin(), noise.cend(), reinterpret_cast<char *>(image.bits()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// The small comics of every kind the invented sessions open.
QList<quint64> addSmallComics(Library &library)
{
    QList<quint64> ids;
    QList<QByteArray> pages;
    for (int i = 0; i < 3; ++i)
        pages.append(noiseJpeg(i, QSize(300, 450)));
    // The order of the ids decides which request opens which kind: with five of them, requests 0,
    // 5 and 10 open the CBZ and requests 4, 9 and 14 the PDF.
    ids.append(library.addComic(1, QStringLiteral("small.cbz"), pages));
    ids.append(library.addComic(1, QStringLiteral("small.cb7"), pages, {}, Fixtures::Kind::SevenZip));
    ids.append(library.addComic(1, QStringLiteral("small.cbt"), pages, {}, Fixtures::Kind::Tar));

    const Fixtures::Book book = Fixtures::imageBook(3);
    QList<Fixtures::Entry> entries;
    for (const auto &entry : book.entries)
        entries.append({ entry.first, entry.second });
    // The EPUB and the PDF are written straight into the library's folder under the same name that
    // their row gets; the two names must stay equal for the comic to be found.
    Fixtures::writeArchive(library.path() + QStringLiteral("/small.epub"), entries);
    ids.append(library.addComicRow(1, QStringLiteral("small.epub")));

    QList<TestPdfs::Page> pdfPages;
    for (int i = 0; i < 2; ++i)
        pdfPages.append({ noiseJpeg(10 + i, QSize(600, 900)), QSize(600, 900) });
    TestPdfs::writePdf(library.path() + QStringLiteral("/small.pdf"), pdfPages);
    ids.append(library.addComicRow(1, QStringLiteral("small.pdf")));
    return ids;
}

// The figures of one call of openInSessions. The peaks cover the requests and the settling after
// them; the "after" values are read once things are still, and trimmedMiB after freed memory has
// also been handed back.
struct SessionsRun
{
    int served = 0;
    int failed = 0;
    double seconds = 0;
    double peakMiB = 0;
    int peakThreads = 0;
    int peakDescriptors = 0;
    double afterMiB = 0;
    double trimmedMiB = 0;
    double budgetPeakMiB = 0;
    double budgetAfterMiB = 0;
    int afterThreads = 0;
    int afterDescriptors = 0;
};

// Each of `requests` opens comic ids[i % kinds] and asks its page 0: until it
// comes, as a reading app polls on 412, or only once, as a client that does
// not wait for an answer; fewClients keeps one request id for each of the
// eight drivers.
enum class Asking { UntilServed, Once };

// Eight threads share the requests, while a ninth samples threads and descriptors. Once the
// drivers have finished, the function waits for the extractions to settle, takes the figures and
// drops the sessions, so that the next run starts without them.
SessionsRun openInSessions(const Library &library, const QList<quint64> &ids, int requests, bool fewClients,
                           Asking asking = Asking::UntilServed)
{
    auto store = std::make_shared<TessaryHttpSessionStore>();
    TessaryHttpSessionStore::setCurrent(store);
    OpenComicBudget::instance().setLimitBytes(OpenComicBudget::defaultLimitBytes);
    OpenComicBudget::instance().resetPeak();
    releaseFreedMemory();
    // Counted before the sampler and the drivers start, as the level the settling loop below waits
    // to come back to.
    const int threadsBefore = ProcessCounts::threads();
    resetPeak();

    SessionsRun run;
    std::atomic<int> served { 0 };
    std::atomic<int> failed { 0 };
    std::atomic<bool> done { false };
    std::atomic<int> peakThreads { 0 };
    std::atomic<int> peakDescriptors { 0 };
    // Samples every 20 ms, so a shorter spike can be missed. This thread is the only writer of the
    // two peaks, which is why a separate load and store are enough.
    std::thread sampler([&] {
        while (!done.load()) {
            peakThreads = std::max(peakThreads.load(), ProcessCounts::threads());
            peakDescriptors = std::max(peakDescriptors.load(), ProcessCounts::descriptors());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    QElapsedTimer timer;
    timer.start();
    constexpr int drivers = 8;
    std::vector<std::thread> threads;
    for (int d = 0; d < drivers; ++d) {
        threads.emplace_back([&, d] {
            // Each driver steps by eight from its own number: driver 3 takes requests 3, 11, 19
            // and so on. Every request is taken once, without a shared queue, and at most eight
            // run together.
            for (int i = d; i < requests; i += drivers) {
                const QByteArray client = "client" + QByteArray::number(fewClients ? d : i);
                const Headers headers = clientHeaders(client);
                const quint64 id = ids.at(i % ids.size());
                createSessionIfMissing(HttpRequest("GET", "/v2", "HTTP/1.1", headers, {}));
                const QByteArray comic = library.prefix() + "/comic/" + QByteArray::number(id);
                if (callNew<ComicControllerV2>("GET", comic, headers).status != 200) {
                    ++failed;
                    continue;
                }
                Reply page;
                // There is no limit on the number of polls: with UntilServed, a page that answers
                // 412 for ever would keep its driver, and the run, from ending.
                do {
                    page = callNew<PageControllerV2>("GET", comic + "/page/0", headers);
                    if (page.status == 412 && asking == Asking::UntilServed)
                        QThread::msleep(2);
                } while (page.status == 412 && asking == Asking::UntilServed);
                // A 412 can reach this line only with Asking::Once, where it counts as answered;
                // with UntilServed the loop has already waited it out.
                if (page.status == 200 || page.status == 412)
                    ++served;
                else
                    ++failed;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    run.seconds = double(timer.elapsed()) / 1000.0;
    // What stays once the extractions the requests started have ended, or
    // (pages nobody fetches hold the budget) no longer move.
    int stillFor = 0;
    // Values no reading can have, so the first pass never counts as still.
    int lastThreads = -1;
    qint64 lastHeld = -1;
    // The 1 stands for the sampler, which is still running. The loop ends when the other extra
    // threads are gone, after 50 unchanged readings in a row (about one second), or once 600
    // seconds have passed since the requests began.
    while (ProcessCounts::threads() > threadsBefore + 1 && stillFor < 50 && timer.elapsed() < 600000) {
        QThread::msleep(20);
        const int threadsNow = ProcessCounts::threads();
        const qint64 heldNow = OpenComicBudget::instance().heldBytes();
        stillFor = threadsNow == lastThreads && heldNow == lastHeld ? stillFor + 1 : 0;
        lastThreads = threadsNow;
        lastHeld = heldNow;
    }
    // The sampler stops only after the settling, so its peaks include it, and it is joined before
    // the thread count is read, so afterThreads leaves it out.
    done = true;
    sampler.join();
    run.served = served;
    run.failed = failed;
    run.peakMiB = peakMiB();
    run.peakThreads = peakThreads;
    run.peakDescriptors = peakDescriptors;
    run.afterMiB = residentMiB();
    run.afterThreads = ProcessCounts::threads();
    run.afterDescriptors = ProcessCounts::descriptors();
    run.budgetPeakMiB = double(OpenComicBudget::instance().peakHeldBytes()) / MiB;
    run.budgetAfterMiB = double(OpenComicBudget::instance().heldBytes()) / MiB;
    // Must come after afterMiB is read: the difference between the two sizes is memory that was
    // free but still held by the allocator.
    releaseFreedMemory();
    run.trimmedMiB = residentMiB();

    TessaryHttpSessionStore::setCurrent(nullptr);
    store.reset();
    waitForSessionComics(60000);
    releaseFreedMemory();
    return run;
}

void printSessionsRun(const char *label, int requests, const SessionsRun &run)
{
    std::printf("%-34s %d answered, %d failed in %.1f s: resident peak %.0f MiB, %.0f after (%.0f once the "
                "allocator hands back what is free); threads peak %d, %d after; descriptors peak %d, %d after; "
                "pages held peak %.0f MiB, %.0f after\n",
                label, run.served, run.failed, run.seconds, run.peakMiB, run.afterMiB, run.trimmedMiB, run.peakThreads,
                run.afterThreads, run.peakDescriptors, run.afterDescriptors, run.budgetPeakMiB, run.budgetAfterMiB);
    Q_UNUSED(requests);
}

// Runs the same library and comics three ways: a fresh id for each request, eight fixed ids, and
// fresh ids that ask only once. The last is judged on memory alone, as its answers may be 412
// instead of a page.
void inventedSessions(int sessions)
{
    Library library(QStringLiteral("Invented sessions"));
    const QList<quint64> ids = addSmallComics(library);
    std::printf("resident before the sessions: %.0f MiB, %d threads, %d descriptors\n", residentMiB(),
                ProcessCounts::threads(), ProcessCounts::descriptors());
    const SessionsRun ours = openInSessions(library, ids, sessions, false);
    printSessionsRun(qPrintable(QStringLiteral("%1 invented sessions (ours)").arg(sessions)), sessions, ours);
    std::printf("  target: every page served (%s), resident within 600 MB (%s)\n",
                ours.failed == 0 && ours.served == sessions ? "met" : "MISSED",
                ours.peakMiB * MiB < 600e6 ? "met" : "MISSED");
    const SessionsRun reference = openInSessions(library, ids, sessions, true);
    printSessionsRun("eight client ids (reference)", sessions, reference);
    const SessionsRun once = openInSessions(library, ids, sessions, false, Asking::Once);
    printSessionsRun(qPrintable(QStringLiteral("%1 sessions asking once (ours)").arg(sessions)), sessions, once);
    std::printf("  target: resident within 600 MB (%s)\n", once.peakMiB * MiB < 600e6 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(Bench::dropDebugMessages);
    QCoreApplication app(argc, argv);
    // Points Qt's standard folders at its test locations; it has to happen before the first
    // Library is made, to keep the user's own data out of the run.
    QStandardPaths::setTestModeEnabled(true);
    // Zero turns off Qt's limit on the memory a decoded image may take.
    QImageReader::setAllocationLimit(0);
    // As the server does when it starts.
    mapLargeBlocksApart();
    std::printf("resident at start: %.0f MiB\n", residentMiB());
    // "sessions [N]" runs the invented sessions alone.
    const QStringList arguments = app.arguments().mid(1);
    const bool sessionsOnly = arguments.value(0) == QLatin1String("sessions");
    if (!sessionsOnly) {
        openByManyClients(OpenComicBudget::defaultLimitBytes, "open comics, default budget (ours)");
        // 2^40 bytes, or 1 TiB, is far beyond the 765 MB the comics can need, so this limit never
        // takes effect.
        openByManyClients(qint64(1) << 40, "open comics, no budget (reference)");
        recentOfAHundredThousand();
    }
    // The count follows the word "sessions" or stands first without it: "sessions 500" and "500"
    // both give 500. A missing argument or one that is not a number gives 0, and the next line
    // then takes 10,000.
    const int sessions = arguments.value(sessionsOnly ? 1 : 0).toInt();
    inventedSessions(sessions > 0 ? sessions : 10000);
    std::printf("resident at end: %.0f MiB\n", residentMiB());
    return 0;
}
