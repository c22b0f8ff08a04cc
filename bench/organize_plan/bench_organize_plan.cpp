// Times the organizer's plan for 10,000 comics in 500 folders: a cold build
// on a fresh worker (every folder listed) and a warm rebuild with another
// pattern on the same worker, beside the rendering of the 10,000 entries
// alone and one plain listing of the 500 folders.
//
// Targets: warm rebuild <= 1.5 x render loop; cold build <= 1.5 x render
// loop + listing.
//
//   bench_organize_plan [comics] [folders]     (default 10000 500)

#include "benchtiming.h"
#include "organize_files/namingpattern.h"
#include "organize_files/planworker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace OrganizeFiles;

namespace {

// Fills a temporary folder with empty files and matching entries, then runs rounds that each time
// the folder listing, a render loop for each pattern and two builds by one worker. The entries go
// to the render loops and the worker alike, so a build can be set against the rendering it
// contains. The cold build has to come first on its worker, since the second build is the one that
// may reuse what the first left behind. Times collect in one list per measurement, and the report
// prints their medians and ratios.
const QString coldPattern = QStringLiteral("{publisher}/{series}/{series}< #{number:000}>< - {title}>");
const QString warmPattern = QStringLiteral("{series}/{series}< #{number:000}>< ({year})>");

// Creates the folders first, so that folderPaths->at(f) is the folder of series f; the list must
// therefore arrive empty, and folders must be at least 1. With 500 folders, comic 1234 gets f =
// 234: it lies in "Publisher 4/Series 234" with number 3, a title and year 1994.
QList<ComicEntry> makeLibrary(const QString &root, int comics, int folders, QStringList *folderPaths)
{
    QList<ComicEntry> entries;
    entries.reserve(comics);
    for (int f = 0; f < folders; ++f) {
        const QString folder = QStringLiteral("%1/Publisher %2/Series %3").arg(root).arg(f % 10).arg(f);
        QDir().mkpath(folder);
        folderPaths->append(folder);
    }
    for (int i = 0; i < comics; ++i) {
        const int f = i % folders;
        const QString path = QStringLiteral("%1/file %2.cbz").arg(folderPaths->at(f)).arg(i);
        // Opening for writing is enough to create the empty file, and the destructor closes it. A
        // failure is only reported: the entry is still added.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        ComicEntry entry;
        entry.comicId = i + 1;
        setEntryFile(entry, path);
        entry.publisher = QStringLiteral("Publisher %1").arg(f % 10);
        entry.series = QStringLiteral("Series %1").arg(f);
        // Comics are dealt to the folders in turn, so i / folders counts the earlier comics of the
        // same series and numbers run from 1 without repeats.
        entry.number = QString::number(i / folders + 1);
        // Every third comic has no title, so the first pattern is rendered both with and without
        // one.
        entry.title = i % 3 == 0 ? QString() : QStringLiteral("Title of comic %1").arg(i);
        entry.year = QString::number(1990 + i % 30);
        entries.append(entry);
    }
    return entries;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int comics = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int folders = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 500;
    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path());
    QStringList folderPaths;
    const QList<ComicEntry> entries = makeLibrary(root, comics, folders, &folderPaths);

    QTextStream out(stdout);
    out << "organize plan: " << comics << " comics in " << folders << " folders" << Qt::endl;

    const int runs = 7;
    QList<double> cold;
    QList<double> warm;
    QList<double> renderCold;
    QList<double> renderWarm;
    QList<double> listing;
    // Takes the size of each result and is printed at the end, so the timed work has a visible use
    // and can't be optimized away.
    qsizetype sink = 0;
    // One round more than is reported: round 0 runs everything but records nothing.
    for (int run = 0; run < runs + 1; ++run) {
        // One plain listing of every folder, as the cold build lists them.
        const double listed = Bench::timedMs([&] {
            for (const QString &folder : std::as_const(folderPaths))
                sink += QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted).size();
        });
        const double renderedCold = Bench::timedMs([&] {
            // The rendered names are kept, as a plan keeps them.
            QStringList rendered;
            rendered.reserve(entries.size());
            for (const ComicEntry &entry : entries) {
                QStringList missing;
                rendered.append(renderPath(coldPattern, entry, &missing));
            }
            sink += rendered.size();
        });
        const double renderedWarm = Bench::timedMs([&] {
            // The rendered names are kept, as a plan keeps them.
            QStringList rendered;
            rendered.reserve(entries.size());
            for (const ComicEntry &entry : entries) {
                QStringList missing;
                rendered.append(renderPath(warmPattern, entry, &missing));
            }
            sink += rendered.size();
        });
        // A new worker each round keeps the first build cold; one kept across rounds would carry
        // over its earlier listings.
        PlanWorker worker(entries, root, OrganizeMode);
        QList<PlannedMove> plan;
        // Without a context object the lambda runs directly in the emitting thread, so a plan
        // emitted during build() is stored before that call returns, inside the timed span.
        QObject::connect(&worker, &PlanWorker::built, [&plan](const QList<PlannedMove> &moves) { plan = moves; });
        const double coldBuild = Bench::timedMs([&] { worker.build(coldPattern, root, {}, 1); });
        sink += plan.size();
        const double warmBuild = Bench::timedMs([&] { worker.build(warmPattern, root, {}, 2); });
        sink += plan.size();
        if (run == 0)
            continue; // warms the file system's caches and the allocator
        listing.append(listed);
        renderCold.append(renderedCold);
        renderWarm.append(renderedWarm);
        cold.append(coldBuild);
        warm.append(warmBuild);
    }

    const double listingMs = Bench::median(listing);
    const double renderColdMs = Bench::median(renderCold);
    const double renderWarmMs = Bench::median(renderWarm);
    const double coldMs = Bench::median(cold);
    const double warmMs = Bench::median(warm);
    out << QStringLiteral("  listing of the folders (QDir)       %1 ms").arg(listingMs, 0, 'f', 2) << Qt::endl;
    out << QStringLiteral("  render loop, first pattern          %1 ms").arg(renderColdMs, 0, 'f', 2) << Qt::endl;
    out << QStringLiteral("  render loop, second pattern         %1 ms").arg(renderWarmMs, 0, 'f', 2) << Qt::endl;
    // The ratio divides by rendering plus listing: a 30 ms build beside 15 ms of rendering and 10
    // ms of listing gives 1.20.
    out << QStringLiteral("  cold build, first pattern           %1 ms (%2 x render + listing; target <= 1.5)")
                    .arg(coldMs, 0, 'f', 2)
                    .arg(coldMs / (renderColdMs + listingMs), 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("  warm rebuild, second pattern        %1 ms (%2 x render; target <= 1.5)")
                    .arg(warmMs, 0, 'f', 2)
                    .arg(warmMs / renderWarmMs, 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("  medians of %1 runs (checksum %2)").arg(runs).arg(sink % 1000) << Qt::endl;
    return 0;
}
