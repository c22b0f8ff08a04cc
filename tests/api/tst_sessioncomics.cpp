// Comics open in client sessions under load: replaced while they extract on
// several sessions at once, kept within a memory budget (the least recently
// used idle comic goes and opens again on its next page request), and
// without the bookmark previews a server never shows.

#include "apifixture.h"

#include "api/comiccontrollerv2.h"
#include "api/opencomicbudget.h"
#include "api/pagecontrollerv2.h"
#include "api/sessioncomic.h"
#include "comic/bookmarks.h"
#include "comic/comic.h"
#include "http/tessaryhttpsession.h"

#include <QElapsedTimer>
#include <QEventLoop>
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
    return callNew<PageControllerV2>("GET",
                                     library.prefix() + "/comic/" + QByteArray::number(comicId) + "/page/"
                                             + QByteArray::number(page),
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
    // is deleted by its own thread or by the releasing one, with no event
    // loop running anywhere (a deferred delete would wait for the main
    // thread's loop, and a comic moved into a thread not yet started was
    // what took the server down).
    void comicsEndWithoutAnEventLoop()
    {
        Library library;
        const QString big = library.path() + QStringLiteral("/big.cbz");
        const QString small = library.path() + QStringLiteral("/small.cbz");
        QVERIFY(library.addComic(1, QStringLiteral("big.cbz"), noisePages(9, 60, 20000), {}, Fixtures::Kind::ZipStored));
        QVERIFY(library.addComic(1, QStringLiteral("small.cbz"), noisePages(10, 2, 500)));
        std::atomic<int> destroyed { 0 };
        std::atomic<int> opened { 0 };
        std::vector<std::thread> handlers;
        for (int t = 0; t < 4; ++t) {
            handlers.emplace_back([&, t] {
                for (int i = 0; i < 10; ++i) {
                    std::shared_ptr<Comic> comic = openComicOnOwnThread((i + t) % 2 ? big : small);
                    if (!comic)
                        continue;
                    ++opened;
                    QObject::connect(comic.get(), &QObject::destroyed, comic.get(), [&destroyed] { ++destroyed; },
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

    // A comic in use by a request is never dropped, and the most recently
    // used one stays even alone beyond the budget.
    void budgetKeepsWhatIsInUse()
    {
        Library library;
        const QList<QByteArray> pages = noisePages(6, 4, 30000);
        const quint64 a = library.addComic(1, QStringLiteral("a.cbz"), pages);
        const quint64 b = library.addComic(1, QStringLiteral("b.cbz"), noisePages(7, 4, 30000));
        OpenComicBudget &budget = OpenComicBudget::instance();
        budget.setLimitBytes(1000);

        QCOMPARE(openComic(library, a, "reader").status, 200);
        QVERIFY(allPagesLoaded("reader", 4));
        QVERIFY(budget.heldBytes() > budget.limitBytes());
        QCOMPARE(pageOf(library, a, 3, "reader").body, pages.at(3));
        QVERIFY(sessionForRequestId("reader")->downloadSlot().comic);

        // A request holds "reader"'s comic while another client opens one.
        const std::shared_ptr<Comic> held = sessionForRequestId("reader")->downloadSlot().comic;
        QCOMPARE(openComic(library, b, "other").status, 200);
        QVERIFY(allPagesLoaded("other", 4));
        QVERIFY(sessionForRequestId("reader")->downloadSlot().comic);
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
                opened.push_back(openComicOnOwnThread(file));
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
