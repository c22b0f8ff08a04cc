// Comics open in client sessions under load: replaced while they extract on
// several sessions at once, kept within a memory budget (the least recently
// used idle comic goes and opens again on its next page request), and
// without the bookmark previews a server never shows.

#include "apifixture.h"
#include "processcounts.h"
#include "testpdfs.h"

#include "api/comiccontrollerv2.h"
#include "api/opencomicbudget.h"
#include "api/pagecontrollerv2.h"
#include "api/sessioncomic.h"
#include "comic/bookmarks.h"
#include "comic/comic.h"
#include "http/tessaryhttpsession.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <latch>
#include <thread>
#include <vector>

using namespace ApiTest;

namespace {

Reply openComic(const Library &library, quint64 comicId, const QByteArray &client)
{
    const Headers headers = clientHeaders(client);
    createSessionIfMissing(HttpRequest("GET", "/v2", "HTTP/1.1", headers, {}));
    return callNew<ComicControllerV2>("GET", library.prefix() + "/comic/" + QByteArray::number(comicId), headers);
}

Reply pageOf(const Library &library, quint64 comicId, int page, const QByteArray &client)
{
    return callNew<PageControllerV2>(
            "GET", library.prefix() + "/comic/" + QByteArray::number(comicId) + "/page/" + QByteArray::number(page),
            clientHeaders(client));
}

QList<QByteArray> noisePages(int seed, int count, int size)
{
    QList<QByteArray> pages;
    for (int i = 0; i < count; ++i)
        pages.append(noiseBytes(seed * 1000 + i, size + i));
    return pages;
}

// Waits until every page of the client's comic is in memory.
bool allPagesLoaded(const QByteArray &client, int count)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        const std::shared_ptr<Comic> comic = sessionForRequestId(client)->downloadSlot().comic;
        if (comic && comic->pageCount() == count) {
            bool all = true;
            for (int i = 0; i < count && all; ++i)
                all = comic->isPageLoaded(i);
            if (all)
                return true;
        }
        QThread::msleep(5);
    }
    return false;
}

// Asks for the page until it comes, as a reading app polls while the
// server answers 412; the last reply.
Reply pageWhenReady(const Library &library, quint64 comicId, int page, const QByteArray &client)
{
    QElapsedTimer timer;
    timer.start();
    Reply reply;
    do {
        reply = pageOf(library, comicId, page, client);
        if (reply.status != 412)
            break;
        QThread::msleep(2);
    } while (timer.elapsed() < 60000);
    return reply;
}

// A comic whose first page is firstPageBytes long and two small pages.
QList<QByteArray> comicWithFirstPage(int seed, int firstPageBytes)
{
    return { noiseBytes(seed * 1000, firstPageBytes), noiseBytes(seed * 1000 + 1, 20000),
             noiseBytes(seed * 1000 + 2, 20001) };
}

} // namespace

class TestSessionComics : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_store = freshSessionStore();
        OpenComicBudget::instance().setLimitBytes(OpenComicBudget::defaultLimitBytes);
    }
    void cleanup()
    {
        TessaryHttpSessionStore::setCurrent(nullptr);
        m_store.reset();
        // Every comic ends, on whatever thread lets it go last, with no event
        // loop involved.
        QVERIFY(waitForSessionComics(20000));
        QCOMPARE(liveSessionComics(), 0);
        QCOMPARE(OpenComicBudget::instance().trackedCount(), 0);
        QCOMPARE(OpenComicBudget::instance().heldBytes(), 0);
    }

    // Several clients replace their comics every few milliseconds, a
    // 300-page comic and a small one in turn, while pages are asked for: a
    // comic let go before its thread got going, or while it extracts, must
    // neither crash the server nor be lost.
    void comicsReplacedWhileTheyExtract()
    {
        Library library;
        const quint64 big = library.addComic(1, QStringLiteral("big.cbz"), noisePages(1, 300, 20000), {},
                                             Fixtures::Kind::ZipStored);
        const quint64 small = library.addComic(1, QStringLiteral("small.cbz"), noisePages(2, 3, 500));
        QVERIFY(big && small);

        constexpr int clients = 8;
        std::atomic<bool> stop { false };
        std::atomic<int> opened { 0 };
        std::atomic<int> failedOpens { 0 };
        std::atomic<int> served { 0 };
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            const QByteArray client = "stress" + QByteArray::number(c);
            threads.emplace_back([&, client, c] {
                for (int i = 0; !stop.load(); ++i) {
                    const quint64 comic = (i + c) % 2 ? big : small;
                    if (openComic(library, comic, client).status == 200)
                        ++opened;
                    else
                        ++failedOpens;
                    if (pageOf(library, comic, 0, client).status == 200)
                        ++served;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1 + c % 3));
                }
            });
        }
        // The main thread runs its event loop, as the server's does.
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        stop.store(true);
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(failedOpens.load(), 0);
        QVERIFY2(opened.load() > 50, qPrintable(QString::number(opened.load())));
        Q_UNUSED(served);
    }

    // The ownership rule itself: a comic let go, while it extracts or after,
    // is deleted by the thread that ran it or by the releasing one, with no
    // event loop running anywhere (a deferred delete would wait for the main
    // thread's loop, and a comic moved into a thread not yet started was
    // what took the server down).
    void comicsEndWithoutAnEventLoop()
    {
        Library library;
        const QString big = library.path() + QStringLiteral("/big.cbz");
        const QString small = library.path() + QStringLiteral("/small.cbz");
        QVERIFY(library.addComic(1, QStringLiteral("big.cbz"), noisePages(9, 60, 20000), {},
                                 Fixtures::Kind::ZipStored));
        QVERIFY(library.addComic(1, QStringLiteral("small.cbz"), noisePages(10, 2, 500)));
        std::atomic<int> destroyed { 0 };
        std::atomic<int> opened { 0 };
        std::vector<std::thread> handlers;
        for (int t = 0; t < 4; ++t) {
            handlers.emplace_back([&, t] {
                for (int i = 0; i < 10; ++i) {
                    std::shared_ptr<Comic> comic = openSessionComic((i + t) % 2 ? big : small);
                    if (!comic)
                        continue;
                    ++opened;
                    QObject::connect(
                            comic.get(), &QObject::destroyed, comic.get(), [&destroyed] { ++destroyed; },
                            Qt::DirectConnection);
                    // Let go at once, a little later, or once it is done.
                    if (i % 3 == 1)
                        std::this_thread::sleep_for(std::chrono::milliseconds(3));
                    if (i % 3 == 2) {
                        while (!comic->isPageLoaded(comic->pageCount() - 1) && !comic->hasError())
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                }
            });
        }
        for (std::thread &handler : handlers)
            handler.join();
        QCOMPARE(opened.load(), 40);
        // No QTest::qWait, no processEvents: this thread only sleeps.
        QElapsedTimer timer;
        timer.start();
        while (destroyed.load() < opened.load() && timer.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QCOMPARE(destroyed.load(), opened.load());
    }

    // Past the budget, the least recently used idle comic goes; its slot
    // opens it again on the next page request, which gets the right bytes.
    void budgetDropsTheLeastRecentlyUsed()
    {
        Library library;
        const QList<QByteArray> pagesA = noisePages(3, 6, 30000);
        const QList<QByteArray> pagesB = noisePages(4, 6, 30000);
        const QList<QByteArray> pagesC = noisePages(5, 6, 30000);
        const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), pagesA);
        const quint64 b = library.addComic(1, QStringLiteral("b.cbz"), pagesB);
        const quint64 c = library.addComic(1, QStringLiteral("c.cbz"), pagesC);
        QVERIFY(a && b && c);
        // Room for two of these comics (some 180 KB each), not for three.
        const qint64 limit = 400 * 1000;
        OpenComicBudget &budget = OpenComicBudget::instance();
        budget.setLimitBytes(limit);

        QCOMPARE(openComic(library, a, "first").status, 200);
        QVERIFY(allPagesLoaded("first", 6));
        QCOMPARE(openComic(library, b, "second").status, 200);
        QVERIFY(allPagesLoaded("second", 6));
        QCOMPARE(budget.trackedCount(), 2);
        // "first" reads on: "second" is now the least recently used.
        QCOMPARE(pageOf(library, a, 2, "first").body, pagesA.at(2));

        QCOMPARE(openComic(library, c, "third").status, 200);
        QVERIFY(allPagesLoaded("third", 6));
        QTRY_VERIFY(budget.heldBytes() <= limit);
        QVERIFY(sessionForRequestId("first")->downloadSlot().comic);
        const TessaryHttpSession::ComicSlot dropped = sessionForRequestId("second")->downloadSlot();
        QVERIFY(!dropped.comic);
        QCOMPARE(dropped.comicId, b);
        QVERIFY(!dropped.droppedPath.isEmpty());

        // Its next page request opens it again, at that page.
        const Reply again = pageOf(library, b, 4, "second");
        QCOMPARE(again.status, 200);
        QCOMPARE(again.body, pagesB.at(4));
        QVERIFY(sessionForRequestId("second")->downloadSlot().comic);
        QVERIFY(allPagesLoaded("second", 6));
        QTRY_VERIFY(budget.heldBytes() <= limit);
        // "first" was used before "third": it went this time.
        QVERIFY(!sessionForRequestId("first")->downloadSlot().comic);
        QVERIFY(sessionForRequestId("third")->downloadSlot().comic);

        // Pages of another comic through a dropped slot: 404, and the slot
        // forgets its comic for good, as it does for a comic it holds.
        QCOMPARE(pageOf(library, c, 0, "first").status, 404);
        QCOMPARE(pageOf(library, a, 0, "first").status, 404);
        QVERIFY(sessionForRequestId("first")->downloadSlot().droppedPath.isEmpty());
    }

    // A comic in use by a request is never let go, not even for a page
    // that waits for room; alone, a comic may pass the budget, so one larger
    // than it can still be read.
    void budgetKeepsWhatIsInUse()
    {
        Library library;
        const QList<QByteArray> pages = noisePages(6, 4, 30000);
        const QList<QByteArray> otherPages = noisePages(7, 4, 30000);
        const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), pages);
        const quint64 b = library.addComic(1, QStringLiteral("b.cbz"), otherPages);
        OpenComicBudget &budget = OpenComicBudget::instance();
        budget.setLimitBytes(50000);

        QCOMPARE(openComic(library, a, "reader").status, 200);
        QVERIFY(allPagesLoaded("reader", 4));
        QVERIFY(budget.heldBytes() > budget.limitBytes());
        QCOMPARE(pageOf(library, a, 3, "reader").body, pages.at(3));
        QVERIFY(sessionForRequestId("reader")->downloadSlot().comic);

        // A request holds "reader"'s comic while another client opens one:
        // that one's pages wait.
        std::shared_ptr<Comic> held = sessionForRequestId("reader")->downloadSlot().comic;
        const qint64 heldBytes = held->heldBytes();
        QCOMPARE(openComic(library, b, "other").status, 200);
        QCOMPARE(pageOf(library, b, 0, "other").status, 412);
        QVERIFY(sessionForRequestId("reader")->downloadSlot().comic);
        QCOMPARE(budget.heldBytes(), heldBytes);

        // The request ends: the waiting pages take the idle comic's place.
        held.reset();
        budget.wakeWaiters();
        QCOMPARE(pageWhenReady(library, b, 0, "other").body, otherPages.at(0));
        QVERIFY(allPagesLoaded("other", 4));
        QVERIFY(!sessionForRequestId("reader")->downloadSlot().comic);
    }

    // Comics pass the budget on several threads at once (each storing a
    // page while the limit comes down): only as many idle comics go as the
    // excess needs, here one, however the passes overlap.
    void concurrentPassesDropOnlyTheExcess()
    {
        Library library;
        const QString file = library.path() + QStringLiteral("/a.cbz");
        QVERIFY(library.addComic(1, QStringLiteral("a.cbz"), noisePages(11, 2, 20000)));
        OpenComicBudget &budget = OpenComicBudget::instance();
        constexpr int comics = 8;
        for (int round = 0; round < 40; ++round) {
            budget.setLimitBytes(OpenComicBudget::defaultLimitBytes);
            std::vector<std::shared_ptr<Comic>> opened;
            for (int i = 0; i < comics; ++i) {
                opened.push_back(openSessionComic(file));
                QVERIFY(opened.back());
            }
            QTRY_VERIFY(std::all_of(opened.cbegin(), opened.cend(), [](const std::shared_ptr<Comic> &comic) {
                return comic->hasFinishedLoading() && comic->heldBytes() > 0;
            }));
            std::vector<std::shared_ptr<TessaryHttpSession>> sessions;
            std::vector<const Comic *> tracked;
            for (int i = 0; i < comics; ++i) {
                tracked.push_back(opened[size_t(i)].get());
                sessions.push_back(std::make_shared<TessaryHttpSession>());
                sessions.back()->setDownloadComic(library.id(), quint64(i + 1), std::move(opened[size_t(i)]));
                budget.track(sessions.back(), false, tracked.back());
            }
            const qint64 limit = budget.heldBytes() - 1;

            std::latch start(comics + 1);
            std::vector<std::thread> threads;
            for (int i = 0; i < comics; ++i) {
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    for (int pass = 0; pass < 20; ++pass)
                        budget.pageStored(tracked[size_t(i)]);
                });
            }
            start.arrive_and_wait();
            budget.setLimitBytes(limit);
            for (std::thread &thread : threads)
                thread.join();

            int kept = 0;
            for (const std::shared_ptr<TessaryHttpSession> &session : sessions)
                kept += session->downloadSlot().comic ? 1 : 0;
            QVERIFY(budget.heldBytes() <= limit);
            QVERIFY2(kept == comics - 1, qPrintable(QStringLiteral("round %1: %2 kept").arg(round).arg(kept)));
            QVERIFY(!sessions.front()->downloadSlot().comic); // the least recently used
            sessions.clear(); // the comics they hold end with them
            QVERIFY(waitForSessionComics(20000));
        }
    }

    // Several readers at once, each asking the first page of a comic of its
    // own: the pages kept never pass the budget, however many readers wait,
    // and every reader gets its page. Where the pages all fit, nothing is
    // let go.
    void readersAtOnceStayWithinBudget_data()
    {
        QTest::addColumn<int>("firstPageBytes");
        QTest::addColumn<bool>("allFit");
        // Two of these pages do not fit beside each other.
        QTest::newRow("large pages") << 600 * 1000 << false;
        QTest::newRow("ordinary pages") << 30 * 1000 << true;
    }

    void readersAtOnceStayWithinBudget()
    {
        QFETCH(int, firstPageBytes);
        QFETCH(bool, allFit);
        constexpr int readers = 5;
        Library library;
        std::vector<QList<QByteArray>> pages;
        std::vector<quint64> ids;
        for (int r = 0; r < readers; ++r) {
            pages.push_back(comicWithFirstPage(20 + r, firstPageBytes));
            ids.push_back(library.addComic(1, QStringLiteral("reader%1.cbz").arg(r), pages.back()));
            QVERIFY(ids.back());
        }
        const qint64 limit = 1000 * 1000;
        OpenComicBudget &budget = OpenComicBudget::instance();
        budget.setLimitBytes(limit);
        budget.resetPeak();

        std::vector<Reply> replies(readers);
        std::vector<std::thread> threads;
        std::latch start(readers);
        for (int r = 0; r < readers; ++r) {
            threads.emplace_back([&, r] {
                const QByteArray client = "reader" + QByteArray::number(r);
                start.arrive_and_wait();
                if (openComic(library, ids[size_t(r)], client).status == 200)
                    replies[size_t(r)] = pageWhenReady(library, ids[size_t(r)], 0, client);
            });
        }
        for (std::thread &thread : threads)
            thread.join();

        for (int r = 0; r < readers; ++r) {
            QCOMPARE(replies[size_t(r)].status, 200);
            QVERIFY2(replies[size_t(r)].body == pages[size_t(r)].at(0), qPrintable(QString::number(r)));
        }
        QVERIFY2(budget.peakHeldBytes() <= limit, qPrintable(QString::number(budget.peakHeldBytes())));
        if (allFit) {
            for (int r = 0; r < readers; ++r)
                QVERIFY(allPagesLoaded("reader" + QByteArray::number(r), 3));
        }
    }

    // A page larger than the whole budget is served, once, to each reader
    // that asks for it, and not kept: its comic goes from the slot, which
    // opens it again for the next page asked.
    void pageLargerThanBudgetServedOnce_data()
    {
        QTest::addColumn<int>("readers");
        QTest::newRow("one reader") << 1;
        QTest::newRow("three readers") << 3;
    }

    void pageLargerThanBudgetServedOnce()
    {
        QFETCH(int, readers);
        Library library;
        std::vector<QList<QByteArray>> pages;
        std::vector<quint64> ids;
        for (int r = 0; r < readers; ++r) {
            pages.push_back(comicWithFirstPage(40 + r, 300 * 1000));
            ids.push_back(library.addComic(1, QStringLiteral("huge%1.cbz").arg(r), pages.back()));
            QVERIFY(ids.back());
        }
        const qint64 limit = 100 * 1000;
        OpenComicBudget &budget = OpenComicBudget::instance();
        budget.setLimitBytes(limit);
        budget.resetPeak();

        std::vector<Reply> replies(readers);
        std::vector<std::thread> threads;
        for (int r = 0; r < readers; ++r) {
            threads.emplace_back([&, r] {
                const QByteArray client = "huge" + QByteArray::number(r);
                if (openComic(library, ids[size_t(r)], client).status == 200)
                    replies[size_t(r)] = pageWhenReady(library, ids[size_t(r)], 0, client);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (int r = 0; r < readers; ++r) {
            QCOMPARE(replies[size_t(r)].status, 200);
            QVERIFY(replies[size_t(r)].body == pages[size_t(r)].at(0));
        }
        // Alone: one such page (and its comic's small pages) at a time.
        const qint64 oneComic = 300 * 1000 + 20000 + 20001;
        QVERIFY2(budget.peakHeldBytes() <= oneComic, qPrintable(QString::number(budget.peakHeldBytes())));
        for (int r = 0; r < readers; ++r) {
            const TessaryHttpSession::ComicSlot slot
                    = sessionForRequestId("huge" + QByteArray::number(r))->downloadSlot();
            QVERIFY(!slot.comic);
            QVERIFY(!slot.droppedPath.isEmpty());
        }
        QTRY_COMPARE_WITH_TIMEOUT(budget.heldBytes(), 0, 20000);

        // The next page opens the comic again.
        const Reply next = pageWhenReady(library, ids[0], 1, "huge0");
        QCOMPARE(next.status, 200);
        QCOMPARE(next.body, pages[0].at(1));
    }

    // While a comic holds a page larger than the whole budget (its reader's
    // request still uses it), readers of ordinary comics are served beside
    // it as they would be without it; their pages stay within the budget.
    void ordinaryReaderServedBesideOversizedPage()
    {
        Library library;
        const QList<QByteArray> hugePages = comicWithFirstPage(60, 300 * 1000);
        const QList<QByteArray> ordinaryPages = noisePages(61, 3, 8000);
        const quint64 huge = library.addComic(1, QStringLiteral("huge.cbz"), hugePages);
        const quint64 ordinary = library.addComic(1, QStringLiteral("ordinary.cbz"), ordinaryPages);
        QVERIFY(huge && ordinary);
        const qint64 limit = 100 * 1000;
        OpenComicBudget &budget = OpenComicBudget::instance();
        budget.setLimitBytes(limit);

        QCOMPARE(openComic(library, huge, "huge").status, 200);
        std::shared_ptr<Comic> held = sessionForRequestId("huge")->downloadSlot().comic;
        QVERIFY(held);
        QVERIFY(allPagesLoaded("huge", 3));
        QVERIFY(budget.heldBytes() > limit);

        QCOMPARE(openComic(library, ordinary, "ordinary").status, 200);
        QVERIFY(allPagesLoaded("ordinary", 3));
        const Reply reply = pageOf(library, ordinary, 0, "ordinary");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, ordinaryPages.at(0));
        QVERIFY(held->isPageLoaded(0));
        const qint64 ordinaryHeld = budget.heldBytes() - hugePages.at(0).size();
        QVERIFY2(ordinaryHeld <= limit, qPrintable(QString::number(ordinaryHeld)));

        held.reset();
        QCOMPARE(pageOf(library, huge, 0, "huge").body, hugePages.at(0));
    }

    // Comics opened by many sessions at once wait for one of a few threads
    // rather than each starting one: here every extraction that runs waits
    // for room a request holds, and the others wait their turn holding no
    // thread. Once room is made every reader gets its page, and the threads
    // end.
    void openingComicsShareFewThreads()
    {
        Library library;
        const QList<QByteArray> heldPages = noisePages(70, 4, 30000);
        const QList<QByteArray> pages = noisePages(71, 2, 30000);
        const quint64 heldId = library.addComic(1, QStringLiteral("held.cbz"), heldPages);
        const quint64 id = library.addComic(1, QStringLiteral("waiting.cbz"), pages);
        QVERIFY(heldId && id);
        OpenComicBudget &budget = OpenComicBudget::instance();
        QCOMPARE(openComic(library, heldId, "holder").status, 200);
        QVERIFY(allPagesLoaded("holder", 4));
        std::shared_ptr<Comic> held = sessionForRequestId("holder")->downloadSlot().comic;
        QTRY_VERIFY(held->hasFinishedLoading());
        // The held comic fills the budget: nothing else fits, nothing goes.
        budget.setLimitBytes(budget.heldBytes());

        const int threadsBefore = ProcessCounts::threads();
        const int readers = 3 * sessionComicThreadLimit();
        for (int r = 0; r < readers; ++r)
            QCOMPARE(openComic(library, id, "waiting" + QByteArray::number(r)).status, 200);
        const int started = ProcessCounts::threads() - threadsBefore;
        QVERIFY2(started <= sessionComicThreadLimit(),
                 qPrintable(QStringLiteral("%1 threads for %2 comics").arg(started).arg(readers)));

        held.reset();
        budget.setLimitBytes(OpenComicBudget::defaultLimitBytes);
        budget.wakeWaiters();
        for (int r = 0; r < readers; ++r) {
            const Reply reply = pageWhenReady(library, id, 1, "waiting" + QByteArray::number(r));
            QCOMPARE(reply.status, 200);
            QCOMPARE(reply.body, pages.at(1));
        }
        QTRY_VERIFY_WITH_TIMEOUT(ProcessCounts::threads() <= threadsBefore, 20000);
    }

    // Readers that ask for their first page once and go: each comic keeps
    // that page, stored but never served, and its extraction waits for room
    // the next page would need, until every shared thread waits so. A fresh
    // reader's comic, whose page fits in the room left, still gets a thread
    // and its page: a comic no request uses gives up its thread to one that
    // queues behind it, and its slot opens it again on its next page request.
    void freshReaderServedBesideComicsAskedOnce()
    {
        Library library;
        constexpr int pageBytes = 30000;
        const int askers = sessionComicThreadLimit();
        const QList<QByteArray> heldPages = noisePages(80, 2, pageBytes);
        // More pages than the room left holds: no extraction of it ends.
        const QList<QByteArray> askedPages = noisePages(81, askers + 1, pageBytes);
        const QList<QByteArray> freshPages = noisePages(82, 3, 8000);
        const quint64 heldId = library.addComic(1, QStringLiteral("held.cbz"), heldPages);
        const quint64 askedId = library.addComic(1, QStringLiteral("asked.cbz"), askedPages);
        const quint64 freshId = library.addComic(1, QStringLiteral("fresh.cbz"), freshPages);
        QVERIFY(heldId && askedId && freshId);
        OpenComicBudget &budget = OpenComicBudget::instance();
        QCOMPARE(openComic(library, heldId, "holder").status, 200);
        QVERIFY(allPagesLoaded("holder", 2));
        std::shared_ptr<Comic> held = sessionForRequestId("holder")->downloadSlot().comic;
        QTRY_VERIFY(held->hasFinishedLoading());
        // While a request holds the budget, each first page asked waits: the
        // reader meets 412 and never asks again.
        budget.setLimitBytes(budget.heldBytes());
        for (int r = 0; r < askers; ++r) {
            const QByteArray client = "once" + QByteArray::number(r);
            QCOMPARE(openComic(library, askedId, client).status, 200);
            QCOMPARE(pageOf(library, askedId, 0, client).status, 412);
        }

        // Room for as many pages as there are such comics, and half a page:
        // once those are stored, every extraction waits, holding its thread.
        const qint64 limit = qint64(askers) * askedPages.at(0).size() + pageBytes / 2;
        budget.setLimitBytes(limit);
        budget.resetPeak();
        held.reset();
        budget.wakeWaiters();
        QTRY_VERIFY_WITH_TIMEOUT(sessionForRequestId("holder")->downloadSlot().comic == nullptr, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(budget.heldBytes() >= limit - pageBytes, 20000);

        QCOMPARE(openComic(library, freshId, "fresh").status, 200);
        const Reply reply = pageWhenReady(library, freshId, 0, "fresh");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, freshPages.at(0));
        QVERIFY2(budget.peakHeldBytes() <= limit, qPrintable(QString::number(budget.peakHeldBytes())));
    }

    // A PDF comic that has rendered its pages keeps them and nothing else:
    // its document, and the file that document reads, are let go as soon as
    // loading ends, however long its session keeps the comic.
    void loadedPdfComicsKeepNoDocument()
    {
        Library library;
        QVERIFY(TestPdfs::writePdf(library.path() + QStringLiteral("/blank.pdf"), { {}, {} }));
        const quint64 id = library.addComicRow(1, QStringLiteral("blank.pdf"));
        QVERIFY(id);
        // The first reader opens what every request keeps open (the
        // library's database, the list of libraries).
        const auto read = [&](const QByteArray &client) {
            QCOMPARE(openComic(library, id, client).status, 200);
            const Reply reply = pageWhenReady(library, id, 0, client);
            QCOMPARE(reply.status, 200);
            QVERIFY(!QImage::fromData(reply.body, "JPEG").isNull());
            const std::shared_ptr<Comic> comic = sessionForRequestId(client)->downloadSlot().comic;
            QVERIFY(comic);
            QTRY_VERIFY(comic->hasFinishedLoading());
            QVERIFY(comic->isPageLoaded(1));
        };
        read("first");
        const int descriptorsBefore = ProcessCounts::descriptors();
        constexpr int readers = 6;
        for (int r = 0; r < readers && !QTest::currentTestFailed(); ++r)
            read("pdf" + QByteArray::number(r));
        if (QTest::currentTestFailed())
            return;
        const int kept = ProcessCounts::descriptors() - descriptorsBefore;
        QVERIFY2(kept <= 0, qPrintable(QStringLiteral("%1 descriptors kept by %2 comics").arg(kept).arg(readers)));
    }

    // A reply still sending a comic's page keeps the comic counted, and in
    // place, after its slot let it go, until the reply lets go of it.
    void replyInFlightStaysCounted()
    {
        Library library;
        const QList<QByteArray> pages = noisePages(12, 3, 30000);
        const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), pages);
        const quint64 b = library.addComic(1, QStringLiteral("b.cbz"), noisePages(13, 3, 30000));
        OpenComicBudget &budget = OpenComicBudget::instance();
        QCOMPARE(openComic(library, a, "sender").status, 200);
        QVERIFY(allPagesLoaded("sender", 3));
        const qint64 held = budget.heldBytes();
        QVERIFY(held > 0);
        std::shared_ptr<const void> reply
                = OpenComicBudget::holdForReply(sessionForRequestId("sender")->downloadSlot().comic);

        // Room for one of these comics: the other waits, and the comic the
        // reply holds is not let go for it.
        budget.setLimitBytes(held + 1000);
        QCOMPARE(openComic(library, b, "sender").status, 200);
        QCOMPARE(budget.trackedCount(), 2);
        QVERIFY(budget.heldBytes() >= held);
        QVERIFY(budget.heldBytes() <= held + 1000);
        QVERIFY(sessionForRequestId("sender")->downloadSlot().comic);

        reply.reset();
        QVERIFY(allPagesLoaded("sender", 3));
        QTRY_COMPARE(budget.trackedCount(), 1);
        QVERIFY(budget.heldBytes() <= held + 1000);
    }

    // The server's comics keep no bookmark previews, not even of the page
    // they open at, and count their bytes.
    void serverComicsMakeNoPreviews()
    {
        Library library;
        const QByteArray cover = Fixtures::pngBytes(8, QSize(1200, 1800));
        const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), { cover, Fixtures::pngBytes(9) });
        QCOMPARE(openComic(library, a, "viewer").status, 200);
        QVERIFY(allPagesLoaded("viewer", 2));
        const std::shared_ptr<Comic> comic = sessionForRequestId("viewer")->downloadSlot().comic;
        QCOMPARE(comic->bookmarks()->lastPage(), 0);
        QVERIFY(comic->bookmarks()->lastPageImage().isNull());
        QCOMPARE(comic->heldBytes(), cover.size() + comic->page(1).size());
        QCOMPARE(OpenComicBudget::instance().heldBytes(), comic->heldBytes());
    }

private:
    std::shared_ptr<TessaryHttpSessionStore> m_store;
};

QTEST_GUILESS_MAIN(TestSessionComics)
#include "tst_sessioncomics.moc"
