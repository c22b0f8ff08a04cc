// A reading app's sync of a large library through the sync route: one body
// of about 32 MB (under the default request limit; one line per comic of a
// library of 280,000 comics, in the UUID form, a tenth of them behind the
// server; and the same with none behind), two such bodies at once, and one
// at the 64 MiB bound (every line twice). Prints the resident size the
// handler raised at its peak, and that with the body itself against the
// body's size, beside the reference: the body held once. Then the time of a
// sync with the tenth sent back and of one with nothing sent back, and the
// time per returned comic from the two.
//
// Usage: bench_sync [--comics N]

#include "benchmemory.h"

#include "api/apifixture.h"

#include "api/synccontrollerv2.h"
#include "util/memoryrelease.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

void oneSync(const char *label, const QByteArray &body)
{
    releaseFreedMemory();
    const double before = residentMiB();
    resetPeak();
    const Outcome outcome = serveSync(body);
    printMemory(label, double(body.size()), before, peakMiB());
    std::printf("  in %.1f s, reply %.1f MB\n", outcome.seconds, double(outcome.replyBytes) / 1e6);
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
    oneSync("one sync, none sent back", upToDate);
    twoAtOnce(tenthBehind);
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
    return 0;
}
