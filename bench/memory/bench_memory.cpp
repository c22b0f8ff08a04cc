// The server's resident size where clients can make it grow: 100 client ids
// that each open one 7.65 MB comic, and the recent comics of a library of
// 100,000 comics right after its scan (every comic recent). Prints the
// resident size before and after with the open-comic budget, and beside it
// the reference: the comics all held (no budget) and the recent reply built
// whole in memory. Target: within the budget and under 500 MB.

#include "benchmemory.h"

#include "api/apifixture.h"

#include "api/comiccontrollerv2.h"
#include "api/itemjson.h"
#include "api/opencomicbudget.h"
#include "api/pagecontrollerv2.h"
#include "api/sessioncomic.h"
#include "comic/comic.h"
#include "http/tessaryhttpsession.h"
#include "util/memoryrelease.h"
#include "web/librarycontrollersv3.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

using namespace ApiTest;

using Bench::peakMiB;
using Bench::residentMiB;
using Bench::resetPeak;
using Bench::Sink;

namespace {

constexpr double MiB = 1024.0 * 1024.0;

void serve(HttpRequestHandler &handler, const QByteArray &target, const QByteArray &client, Sink &sink)
{
    HttpRequest request("GET", target, "HTTP/1.1", clientHeaders(client), {});
    HttpResponse response(&sink, &request);
    handler.service(request, response);
    if (!response.hasSentLastPart())
        response.write(QByteArray(), true);
}

void waitForExtraction(int clients)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        int busy = 0;
        for (int c = 0; c < clients; ++c) {
            const auto session = sessionForRequestId("client" + QByteArray::number(c));
            const std::shared_ptr<Comic> comic = session ? session->downloadSlot().comic : nullptr;
            if (comic && !comic->isInvalidated()
                && (comic->pageCount() == 0 || !comic->isPageLoaded(comic->pageCount() - 1)))
                ++busy;
        }
        if (busy == 0)
            return;
        QThread::msleep(20);
    }
}

void openByManyClients(qint64 budgetBytes, const char *label)
{
    Library library(QStringLiteral("Memory %1").arg(QString::fromLatin1(label)));
    QList<QByteArray> pages;
    // 45 pages of 170 KB that do not compress: a 7.65 MB comic.
    for (int i = 0; i < 45; ++i)
        pages.append(noiseBytes(i, 170000));
    const quint64 comicId = library.addComic(1, QStringLiteral("issue.cbz"), pages, {}, Fixtures::Kind::ZipStored);
    const double fileMiB = double(QFileInfo(library.path() + QStringLiteral("/issue.cbz")).size()) / MiB;

    auto store = std::make_shared<TessaryHttpSessionStore>();
    TessaryHttpSessionStore::setCurrent(store);
    OpenComicBudget::instance().setLimitBytes(budgetBytes);
    releaseFreedMemory();
    const double before = residentMiB();
    resetPeak();
    Sink sink;
    constexpr int clients = 100;
    for (int c = 0; c < clients; ++c) {
        const QByteArray client = "client" + QByteArray::number(c);
        createSessionIfMissing(HttpRequest("GET", "/v2", "HTTP/1.1", clientHeaders(client), {}));
        ComicControllerV2 controller;
        serve(controller, library.prefix() + "/comic/" + QByteArray::number(comicId), client, sink);
        if (c % 10 == 9)
            waitForExtraction(c + 1);
    }
    waitForExtraction(clients);
    const double after = residentMiB();
    std::printf("%-34s file %.2f MB, 100 clients: resident %.0f -> %.0f MiB (peak %.0f), comics hold %.0f MiB, "
                "budget %.0f MiB\n",
                label, fileMiB * MiB / 1e6, before, after, peakMiB(),
                double(OpenComicBudget::instance().heldBytes()) / MiB, double(budgetBytes) / MiB);
    if (budgetBytes == OpenComicBudget::defaultLimitBytes)
        std::printf("  target: comics within the budget (%s), resident under 500 MB (%s)\n",
                    OpenComicBudget::instance().heldBytes() <= budgetBytes ? "met" : "MISSED",
                    after * MiB < 500e6 ? "met" : "MISSED");
    TessaryHttpSessionStore::setCurrent(nullptr);
    store.reset();
    waitForSessionComics(30000);
    releaseFreedMemory();
}

void recentOfAHundredThousand()
{
    Library library(QStringLiteral("Hundred thousand"));
    QElapsedTimer timer;
    timer.start();
    library.withDb([&](QSqlDatabase &db) {
        db.transaction();
        quint64 folder = 1;
        for (int i = 0; i < 100000; ++i) {
            if (i % 100 == 0) {
                Folder f;
                f.parentId = 1;
                f.name = QStringLiteral("Folder %1").arg(i / 100);
                f.path = QStringLiteral("/") + f.name;
                folder = DBHelper::insert(f, db);
            }
            const QString name = QStringLiteral("Comic %1.cbz").arg(i);
            const QString hash = QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('0')) + QStringLiteral("123456");
            ComicDB comic = DBHelper::loadComicByHash(name, QStringLiteral("/Folder %1/").arg(i / 100) + name, hash, db);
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
        RecentControllerV3 controller(library.id());
        serve(controller, target, "web", sink);
    }
    const double streamedSeconds = double(timer.elapsed()) / 1000.0;
    const double afterStreamed = residentMiB();
    const double streamedPeak = peakMiB();
    std::printf("%-34s %.1f MB of JSON in %.2f s: resident %.0f -> peak %.0f -> %.0f MiB after\n",
                "recent, streamed (ours)", double(sink.written) / 1e6, streamedSeconds, before, streamedPeak,
                afterStreamed);
    std::printf("  target: resident under 500 MB (%s)\n", streamedPeak * MiB < 500e6 ? "met" : "MISSED");

    // The reference: the whole list, then the whole array, then its text.
    releaseFreedMemory();
    before = residentMiB();
    resetPeak();
    timer.restart();
    {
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

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(Bench::dropDebugMessages);
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QImageReader::setAllocationLimit(0);
    std::printf("resident at start: %.0f MiB\n", residentMiB());
    openByManyClients(OpenComicBudget::defaultLimitBytes, "open comics, default budget (ours)");
    openByManyClients(qint64(1) << 40, "open comics, no budget (reference)");
    recentOfAHundredThousand();
    std::printf("resident at end: %.0f MiB\n", residentMiB());
    return 0;
}
