// A reading app's sync of a large library through the sync route: one body
// of about 32 MB (under the default request limit; one line per comic of a
// library of 280,000 comics, in the UUID form, a tenth of them behind the
// server; and the same with none behind), two such bodies at once, and one
// at the 64 MiB bound (every line twice). Prints the resident size the
// handler raised at its peak, and that with the body itself against the
// body's size, beside the reference: the body held once. Then a body of the
// same size whose lines name twelve comics behind the server over and over:
// the memory a line costs and the reply, beside the reference of unique
// lines none of which is sent back. Then the time of a sync with the tenth
// sent back and of one with nothing sent back, and the time per returned
// comic from the two. Last, PATCHes one after another beside one and two
// syncs at once: how many were answered OK, the median and slowest answer,
// beside the reference of PATCHes with no sync.
//
// Usage: bench_sync [--comics N]

#include "benchmemory.h"

#include "api/apifixture.h"

#include "api/itemupdatecontrollerv2.h"
#include "api/synccontrollerv2.h"
#include "util/memoryrelease.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace ApiTest;

using Bench::peakMiB;
using Bench::resetPeak;
using Bench::residentMiB;
using Bench::Sink;

namespace {

constexpr double MiB = 1024.0 * 1024.0;

struct Corpus
{
    QList<quint64> ids;
    QList<QString> hashes;
};

// Every comic at page 5 of 20, opened, last opened at a fixed time.
Corpus writeComics(Library &library, int count)
{
    Corpus corpus;
    library.withDb([&](QSqlDatabase &db) {
        db.transaction();
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("Comic %1.cbz").arg(i);
            const QString hash = QStringLiteral("%1").arg(i, 40, 10, QLatin1Char('0')) + QStringLiteral("123456");
            ComicDB comic = DBHelper::loadComicByHash(name, QStringLiteral("/") + name, hash, db);
            comic.parentId = 1;
            comic.info.numPages = 20;
            comic.info.currentPage = 5;
            comic.info.hasBeenOpened = true;
            comic.info.lastTimeOpened = 1700000000;
            corpus.ids.append(DBHelper::insert(comic, db, true));
            corpus.hashes.append(hash);
        }
        db.commit();
    });
    return corpus;
}

// UUID form lines: u, library, comic, hash, page, rating, last opened,
// opened, read. Every tenth line is behind the server (page 3) when asked.
QByteArray syncBody(const Library &library, const Corpus &corpus, bool tenthBehind, int repeats)
{
    const QByteArray prefix = "u\t" + library.uuid().toString().toLatin1() + '\t';
    QByteArray body;
    body.reserve(qsizetype(corpus.ids.size()) * 120 * repeats);
    for (int r = 0; r < repeats; ++r) {
        for (qsizetype i = 0; i < corpus.ids.size(); ++i) {
            const bool behind = tenthBehind && i % 10 == 0;
            body += prefix + QByteArray::number(corpus.ids.at(i)) + '\t' + corpus.hashes.at(i).toLatin1()
                    + (behind ? "\t3" : "\t5") + "\t0\t1700000000\t1\t0\n";
        }
    }
    return body;
}

struct Outcome
{
    double seconds = 0;
    qint64 replyBytes = 0;
    int returned = 0;
};

Outcome serveSync(const QByteArray &body)
{
    QElapsedTimer timer;
    timer.start();
    Sink sink;
    {
        HttpRequest request("POST", "/v2/sync", "HTTP/1.1", {}, body);
        HttpResponse response(&sink, &request);
        SyncControllerV2 handler;
        handler.service(request, response);
        if (!response.hasSentLastPart())
            response.write(QByteArray(), true);
    }
    Outcome outcome;
    outcome.seconds = double(timer.elapsed()) / 1000.0;
    outcome.replyBytes = sink.written;
    return outcome;
}

// The comics sent back, counted from a reply of our own.
int returnedBy(const QByteArray &body)
{
    SyncControllerV2 handler;
    return int(call(handler, "POST", "/v2/sync", {}, body).array().size());
}

void printMemory(const char *label, double bodyBytes, double before, double peak)
{
    const double raised = (peak - before) * MiB;
    std::printf("%-30s body %.1f MB: resident %.0f -> peak %.0f MiB, raised %.0f MB = %.1f x body; with the "
                "body %.1f x (reference: the body held once, 1.0 x)\n",
                label, bodyBytes / 1e6, before, peak, raised / 1e6, raised / bodyBytes,
                (raised + bodyBytes) / bodyBytes);
}

// The bytes the sync raised the resident size by at its peak.
double oneSync(const char *label, const QByteArray &body)
{
    releaseFreedMemory();
    const double before = residentMiB();
    resetPeak();
    const Outcome outcome = serveSync(body);
    const double peak = peakMiB();
    printMemory(label, double(body.size()), before, peak);
    std::printf("  in %.1f s, reply %.1f MB\n", outcome.seconds, double(outcome.replyBytes) / 1e6);
    return (peak - before) * MiB;
}

// Lines of the UUID form that name the first twelve comics, all behind the
// server, over and over, until the body is as long as the reference's.
QByteArray repeatingBody(const Library &library, const Corpus &corpus, qsizetype bytes)
{
    const QByteArray prefix = "u\t" + library.uuid().toString().toLatin1() + '\t';
    const qsizetype distinct = std::min<qsizetype>(12, corpus.ids.size());
    QByteArray body;
    body.reserve(bytes + 256);
    for (qsizetype i = 0; body.size() < bytes; i = (i + 1) % distinct)
        body += prefix + QByteArray::number(corpus.ids.at(i)) + '\t' + corpus.hashes.at(i).toLatin1()
                + "\t3\t0\t1700000000\t1\t0\n";
    return body;
}

void repeatedComics(const Library &library, const Corpus &corpus, const QByteArray &reference, double referenceRaised)
{
    const QByteArray body = repeatingBody(library, corpus, reference.size());
    const qsizetype lines = body.count('\n');
    const int returned = returnedBy(body);
    const double raised = oneSync("one sync, twelve comics again", body);
    const Outcome outcome = serveSync(body);
    std::printf("%lld lines naming %d comics behind: %.0f bytes a line, reply %.3f MB with %d comics "
                "(reference: %lld unique lines, none sent back, %.0f bytes a line, reply 2 bytes)\n",
                qint64(lines), int(std::min<qsizetype>(12, corpus.ids.size())), raised / double(lines),
                double(outcome.replyBytes) / 1e6, returned, qint64(reference.count('\n')),
                referenceRaised / double(reference.count('\n')));
}

void twoAtOnce(const QByteArray &body)
{
    // Two bodies of their own, as two connections receive them.
    const QByteArray first(body.constData(), body.size());
    const QByteArray second(body.constData(), body.size());
    releaseFreedMemory();
    const double before = residentMiB();
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QThread> a(QThread::create([&] { serveSync(first); }));
    std::unique_ptr<QThread> b(QThread::create([&] { serveSync(second); }));
    a->start();
    b->start();
    a->wait();
    b->wait();
    printMemory("two syncs at once", 2.0 * double(body.size()), before, peakMiB());
    std::printf("  in %.1f s\n", double(timer.elapsed()) / 1000.0);
}

struct Writes
{
    int answered = 0;
    int ok = 0;
    double medianMs = 0;
    double slowestMs = 0;
};

// PATCHes one after another, each marking one of the comics read or unread,
// while the syncs run (or the given number of them with none).
Writes patchBeside(const Library &library, const QList<quint64> &comics, const QByteArray &body, int syncs,
                   int patchesAlone)
{
    QList<QByteArray> bodies;
    for (int i = 0; i < syncs; ++i)
        bodies.append(QByteArray(body.constData(), body.size()));
    std::vector<std::unique_ptr<QThread>> threads;
    for (const QByteArray &own : std::as_const(bodies)) {
        threads.emplace_back(QThread::create([&own] { serveSync(own); }));
        threads.back()->start();
    }
    const auto anyRunning = [&] {
        return std::any_of(threads.cbegin(), threads.cend(), [](const auto &t) { return !t->isFinished(); });
    };
    // The syncs read their bodies first.
    if (syncs > 0)
        QThread::msleep(500);
    QList<double> times;
    Writes writes;
    for (int i = 0; syncs > 0 ? anyRunning() : i < patchesAlone; ++i) {
        const QByteArray target = library.prefix() + "/comic/" + QByteArray::number(comics.at(i % comics.size()));
        QElapsedTimer timer;
        timer.start();
        ItemUpdateControllerV2 handler;
        const Reply reply = call(handler, "PATCH", target, { { "Content-Type", "application/json" } },
                                 (i / comics.size()) % 2 == 0 ? "{\"read\":true}" : "{\"read\":false}");
        times.append(double(timer.nsecsElapsed()) / 1e6);
        ++writes.answered;
        if (reply.status == 200)
            ++writes.ok;
    }
    for (const auto &thread : threads)
        thread->wait();
    std::sort(times.begin(), times.end());
    if (!times.isEmpty()) {
        writes.medianMs = times.at(times.size() / 2);
        writes.slowestMs = times.last();
    }
    return writes;
}

void writersBesideSyncs(const Library &library, const Corpus &corpus, const QByteArray &body)
{
    const QList<quint64> comics = corpus.ids.mid(corpus.ids.size() - std::min<qsizetype>(16, corpus.ids.size()));
    // The first PATCH opens the thread's connection: not timed.
    patchBeside(library, comics, body, 0, 1);
    const Writes alone = patchBeside(library, comics, body, 0, 100);
    std::printf("reference, PATCHes alone: %d of %d OK, median %.1f ms, slowest %.1f ms\n", alone.ok, alone.answered,
                alone.medianMs, alone.slowestMs);
    for (int syncs = 1; syncs <= 2; ++syncs) {
        const Writes beside = patchBeside(library, comics, body, syncs, 0);
        std::printf("PATCHes beside %d sync%s at once: %d of %d OK, median %.1f ms, slowest %.1f ms\n", syncs,
                    syncs == 1 ? "" : "s", beside.ok, beside.answered, beside.medianMs, beside.slowestMs);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(Bench::dropDebugMessages);
    // Figures show as they come, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    int comics = 280000;
    const QStringList arguments = app.arguments();
    const qsizetype at = arguments.indexOf(QStringLiteral("--comics"));
    if (at >= 0 && at + 1 < arguments.size())
        comics = arguments.at(at + 1).toInt();
    std::printf("load average %s\n", Bench::loadAverage().constData());

    Library library(QStringLiteral("Sync"));
    QElapsedTimer timer;
    timer.start();
    const Corpus corpus = writeComics(library, comics);
    std::printf("%d comic rows written in %.1f s\n", comics, double(timer.elapsed()) / 1000.0);

    const QByteArray tenthBehind = syncBody(library, corpus, true, 1);
    const QByteArray upToDate = syncBody(library, corpus, false, 1);
    const int returned = returnedBy(tenthBehind);
    std::printf("resident with the bodies built: %.0f MiB\n", residentMiB());

    oneSync("one sync, a tenth sent back", tenthBehind);
    const double upToDateRaised = oneSync("one sync, none sent back", upToDate);
    twoAtOnce(tenthBehind);
    repeatedComics(library, corpus, upToDate, upToDateRaised);
    {
        const QByteArray twice = syncBody(library, corpus, true, 2);
        const QByteArray bound = twice.left(twice.lastIndexOf('\n', 64 * 1024 * 1024 - 1) + 1);
        oneSync("one sync, at the bound", bound);
    }

    // Time: the faster of two runs of each.
    double behindSeconds = 1e9;
    double upToDateSeconds = 1e9;
    for (int run = 0; run < 2; ++run) {
        behindSeconds = std::min(behindSeconds, serveSync(tenthBehind).seconds);
        upToDateSeconds = std::min(upToDateSeconds, serveSync(upToDate).seconds);
    }
    std::printf("%d lines: %.2f s with %d sent back, %.2f s with none sent back: %.3f ms a returned comic, "
                "%.1f us a line\n",
                comics, behindSeconds, returned, upToDateSeconds,
                returned > 0 ? (behindSeconds - upToDateSeconds) * 1000.0 / returned : 0.0,
                upToDateSeconds * 1e6 / comics);

    // Last: the PATCHes change comics the syncs above would send back.
    writersBesideSyncs(library, corpus, tenthBehind);
    return 0;
}
