// Usage: bench_scan [--large N] [--pages P] [--width W] [--height H]
//                   [--small N] [--keep DIR]
// Defaults: 200 large comics (20 pages of 1600x2400 JPEG, half of them with a
// ComicInfo.xml), 10000 small comics (TESSARY_BENCH_SMALL_COMICS or --small
// sets another count, such as 100000) in folders of 100, and the large comics
// added to 8 folders of a library that holds small comics.
//
// Every figure is ours beside its reference, measured in the same run, each
// in a process of its own:
// - the scan's CPU time against the one-thread floor's (hash prefix, cover
//   entry, scaled decode, cover encode, done by hand), both run at the same
//   time pinned to the same core (target 1.2);
// - the scan's wall time with every core against the floor's CPU time
//   divided by the core count (target 1.7: at least 0.6 of the cores used);
// - a no-change update against a walk that stats every file and reads every
//   row once, the faster of two runs of each (target 2);
// - an update that adds comics against a create of the same files (target
//   1.2).
// The corpora are written under the temporary folder (or DIR) and removed
// at the end unless --keep is given.

#include "db/databasemanagement.h"
#include "library/librarycreator.h"
#include "util/librarypaths.h"
#include "util/programstartup.h"

#include <QBuffer>
#include <QCollator>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include "benchcomics.h"
#include "benchsupport.h"
#include "benchtiming.h"
#include "testarchives.h"

#include <archive.h>
#include <archive_entry.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using TestArchives::Entry;
using namespace BenchComics;

QByteArray comicInfo(int index)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ComicInfo><Title>Comic %1</Title><Number>%1</Number>"
                          "<Series>Bench</Series><Writer>A, B</Writer></ComicInfo>\n")
            .arg(index)
            .toUtf8();
}

bool generateLarge(const QString &root, int comics, int pages, QSize size)
{
    std::fprintf(stderr, "generating %d comics of %d pages of %dx%d...\n", comics, pages, size.width(), size.height());
    QList<QByteArray> variants;
    for (int i = 0; i < 4; ++i)
        variants.append(pageJpeg(size, i));
    for (int c = 0; c < comics; ++c) {
        QList<Entry> entries;
        // First, so that every comic's leading bytes, and so its identity, differ.
        entries.append({ QStringLiteral("id.txt"), QByteArray::number(c) });
        if (c % 2 == 0)
            entries.append({ QStringLiteral("ComicInfo.xml"), comicInfo(c) });
        for (int p = 1; p <= pages; ++p)
            entries.append({ QStringLiteral("page%1.jpg").arg(p, 3, 10, QLatin1Char('0')), variants.at((c + p) % 4) });
        if (!writeStoredZip(root + QStringLiteral("/Series %1/Comic %2.cbz").arg(c / 50).arg(c), entries))
            return false;
    }
    return true;
}

// Tiny files, so that 100,000 of them stay small on disk.
QStringList comicFiles(const QString &library)
{
    QStringList files;
    QDirIterator it(library, { QStringLiteral("*.cbz") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.contains(QStringLiteral("/.tessarylibrary/")))
            files.append(file);
    }
    files.sort();
    return files;
}

// The entry names of an archive, in archive order, or the bytes of one of
// them, read with libarchive itself: the floor must not contain the archive
// layer it is the reference for. Zips are opened as a scan opens them, by
// their central directory.
struct FloorArchive
{
    explicit FloorArchive(const QString &path)
        : handle(archive_read_new())
    {
        archive_read_support_format_zip_seekable(handle);
        archive_read_support_format_all(handle);
        archive_read_support_filter_all(handle);
        opened = archive_read_open_filename(handle, QFile::encodeName(path).constData(), 1 << 16) == ARCHIVE_OK;
    }
    ~FloorArchive() { archive_read_free(handle); }
    FloorArchive(const FloorArchive &) = delete;
    FloorArchive &operator=(const FloorArchive &) = delete;

    QStringList names()
    {
        QStringList list;
        archive_entry *entry = nullptr;
        while (opened && archive_read_next_header(handle, &entry) == ARCHIVE_OK)
            list.append(QString::fromUtf8(archive_entry_pathname(entry)));
        return list;
    }

    QByteArray bytesOf(const QString &name)
    {
        archive_entry *entry = nullptr;
        const QByteArray wanted = name.toUtf8();
        while (opened && archive_read_next_header(handle, &entry) == ARCHIVE_OK) {
            if (wanted != archive_entry_pathname(entry))
                continue;
            QByteArray data(qsizetype(archive_entry_size(entry)), Qt::Uninitialized);
            const la_ssize_t read = archive_read_data(handle, data.data(), size_t(data.size()));
            data.truncate(qMax<qsizetype>(0, read));
            return data;
        }
        return QByteArray();
    }

    archive *handle;
    bool opened = false;
};

// The work a scan cannot avoid for one comic, done directly: the identity
// hash of the first 512 KiB, the listing, the natural sort of the pages, the
// first page read, decoded at cover size and written as the cover.
void floorOfOneComic(const QString &path, const QString &coverTarget)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray head = file.read(524288);
    (void)QCryptographicHash::hash(head, QCryptographicHash::Sha1);
    file.close();

    QStringList names = FloorArchive(path).names();
    names.removeIf([](const QString &name) { return !name.endsWith(QLatin1String(".jpg")); });
    static const QCollator collator = [] {
        QCollator numeric(QLocale::c());
        numeric.setNumericMode(true);
        return numeric;
    }();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    const QByteArray data = FloorArchive(path).bytesOf(names.value(0));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize original = reader.size();
    reader.setScaledSize(original.scaled(480, 100000, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    QImageWriter writer(coverTarget, "jpg");
    writer.setQuality(75);
    writer.write(image);
}

bool runCreator(LibraryCreator &creator)
{
    bool ok = false;
    QObject::connect(&creator, &LibraryCreator::created, [&ok] { ok = true; });
    QObject::connect(&creator, &LibraryCreator::updated, [&ok] { ok = true; });
    QObject::connect(&creator, &LibraryCreator::failedCreatingDB,
                     [](const QString &m) { std::fprintf(stderr, "failed: %s\n", qPrintable(m)); });
    QObject::connect(&creator, &LibraryCreator::failedOpeningDB,
                     [](const QString &m) { std::fprintf(stderr, "failed: %s\n", qPrintable(m)); });
    creator.start();
    creator.wait();
    QCoreApplication::processEvents();
    return ok;
}

// The walk a no-change update cannot do without: every file's size and
// time, every stored row once.
void referenceWalk(const QString &library)
{
    qint64 sum = 0;
    QDirIterator it(library, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // As find reads them: size and seconds from stat, no local time.
        struct stat status
        { };
        if (::stat(QFile::encodeName(it.filePath()).constData(), &status) == 0)
            sum += status.st_size + status.st_mtim.tv_sec;
    }
    QString connection;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(libraryDataFolderPath(library));
        connection = db.connectionName();
        QSqlQuery folders(db);
        folders.setForwardOnly(true);
        folders.exec(QStringLiteral("SELECT id, parentId, name FROM folder"));
        while (folders.next())
            sum += folders.value(2).toString().size();
        QSqlQuery comics(db);
        comics.setForwardOnly(true);
        comics.exec(QStringLiteral("SELECT c.id, c.fileName, ci.hash, ci.added FROM comic c INNER JOIN comic_info ci "
                                   "ON (c.comicInfoId = ci.id)"));
        while (comics.next())
            sum += comics.value(1).toString().size() + comics.value(2).toString().size();
    }
    QSqlDatabase::removeDatabase(connection);
    if (sum == 42)
        std::fprintf(stderr, " ");
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What the threads of this process alive now have spent on a core and
// waiting in a run queue for one, in seconds (the kernel's schedstat).
struct ThreadTimes
{
    double onCore = 0;
    double queued = 0;
};

ThreadTimes threadTimes()
{
    ThreadTimes times;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile file(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        if (fields.size() < 2)
            continue;
        times.onCore += fields.at(0).toDouble() / 1e9;
        times.queued += fields.at(1).toDouble() / 1e9;
    }
    return times;
}

// One measured phase in this process; prints "cpu-seconds wall-seconds
// on-core-seconds queued-seconds", the last two for the threads still
// alive at the end (the pool's, which do the work).
int runPhase(const QString &phase, const QString &library, const QString &scratch)
{
    QSettings settings(scratch + QStringLiteral("/bench.ini"), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("libraryConfig"));
    settings.setValue(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA"), true);

    QStringList files;
    if (phase == QLatin1String("floor"))
        files = comicFiles(library);
    if (phase == QLatin1String("create"))
        QDir(libraryDataFolderPath(library)).removeRecursively();

    const ThreadTimes timesBefore = threadTimes();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    if (phase == QLatin1String("floor")) {
        const QString covers = scratch + QStringLiteral("/floor-covers");
        QDir(covers).removeRecursively();
        QDir().mkpath(covers);
        for (int i = 0; i < files.size(); ++i)
            floorOfOneComic(files.at(i), covers + QStringLiteral("/%1.jpg").arg(i));
    } else if (phase == QLatin1String("create") || phase == QLatin1String("update")) {
        LibraryCreator creator(&settings);
        if (phase == QLatin1String("create"))
            creator.createLibrary(library, libraryDataFolderPath(library));
        else
            creator.updateLibrary(library, libraryDataFolderPath(library));
        ok = runCreator(creator);
    } else if (phase == QLatin1String("walk")) {
        referenceWalk(library);
    } else {
        ok = false;
    }
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const ThreadTimes times = threadTimes();
    std::printf("%.4f %.4f %.4f %.4f\n", cpu, wall, times.onCore - timesBefore.onCore,
                times.queued - timesBefore.queued);
    return ok ? 0 : 1;
}

struct Measure
{
    double cpu = -1;
    double wall = -1;
    double onCore = 0;
    double queued = 0;
};

QString scratchRoot;

// A phase in a process of its own, pinned to the cpu-th core this process
// may use when cpu is not negative.
class PhaseProcess
{
public:
    PhaseProcess(const QString &phase, const QString &library, int cpu)
        : m_phase(phase)
        , m_library(library)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments { QStringLiteral("--phase"),   phase,      QStringLiteral("--library"), library,
                                QStringLiteral("--scratch"), scratchRoot };
        if (cpu >= 0)
            arguments << QStringLiteral("--cpu") << QString::number(cpu);
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
    }

    Measure finish()
    {
        m_process.waitForFinished(-1);
        const QList<QByteArray> fields = m_process.readAllStandardOutput().trimmed().split(' ');
        Measure result;
        if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0 || fields.size() != 4) {
            std::fprintf(stderr, "phase %s failed on %s (exit status %d, code %d)\n", qPrintable(m_phase),
                         qPrintable(m_library), int(m_process.exitStatus()), m_process.exitCode());
            return result;
        }
        result.cpu = fields.at(0).toDouble();
        result.wall = fields.at(1).toDouble();
        result.onCore = fields.at(2).toDouble();
        result.queued = fields.at(3).toDouble();
        return result;
    }

private:
    QString m_phase;
    QString m_library;
    QProcess m_process;
};

Measure measure(const QString &phase, const QString &library)
{
    return PhaseProcess(phase, library, -1).finish();
}

double ratio(double ours, double reference)
{
    return reference > 0 ? ours / reference : 0.0;
}

void reportScan(const char *label, int comics, const QString &library, int cores, Measure *allCores)
{
    // The floor and the scan share one core at the same time: this machine's
    // speed drifts by a tenth and more over minutes and differs from core to
    // core, so measured one after the other, or on two cores, they would see
    // different machines. Sharing, each is charged only the time it ran.
    PhaseProcess floorProcess(QStringLiteral("floor"), library, 0);
    PhaseProcess scanProcess(QStringLiteral("create"), library, 0);
    const Measure floor = floorProcess.finish();
    const Measure pinned = scanProcess.finish();
    *allCores = measure(QStringLiteral("create"), library);
    std::printf("%s: %d comics\n", label, comics);
    std::printf("  CPU, one core:   scan %8.2f s   floor %8.2f s            %5.2f x (target 1.2)\n", pinned.cpu,
                floor.cpu, ratio(pinned.cpu, floor.cpu));
    std::printf("  wall, %2d cores:  scan %8.2f s   floor CPU / %2d %8.2f s   %5.2f x (target 1.7)\n", cores,
                allCores->wall, cores, floor.cpu / cores, ratio(allCores->wall, floor.cpu / cores));
    // Whether the cores waited for the scan or for the rest of the machine:
    // time its threads were ready to run but other work held every core.
    std::printf("    (its pool threads: %.2f s on a core, %.2f s ready but waiting for one, %.0f %% of their "
                "runnable time)\n",
                allCores->onCore, allCores->queued,
                100.0 * ratio(allCores->queued, allCores->onCore + allCores->queued));
    std::fflush(stdout);
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        it.next();
        const QString target = to + it.filePath().mid(from.size());
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(it.filePath(), target))
            return false;
    }
    return true;
}

// Every file of the folder tree under from linked (not copied) into the
// folders of to, spread over folders folders.
bool linkInto(const QString &from, const QString &to, int folders)
{
    const QStringList files = comicFiles(from);
    for (int i = 0; i < files.size(); ++i) {
        const QString folder = to + QStringLiteral("/Folder %1").arg(i % folders);
        QDir().mkpath(folder);
        const QString target = folder + QStringLiteral("/added %1.cbz").arg(i);
        if (::link(QFile::encodeName(files.at(i)).constData(), QFile::encodeName(target).constData()) != 0
            && !QFile::copy(files.at(i), target))
            return false;
    }
    return true;
}

// Pins this process to the index-th core it may run on (counted from 0).
void pinToAllowedCpu(int index)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed) || index-- > 0)
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        return;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The process as the programs set it up, for the floor too: the zone
    // file named in TZ, no decode size limit, and Qt's messages into the
    // log, which drops debug lines at the default level (on stderr, every
    // archive opened would write one and fifteen threads queue on its lock).
    Tessary::prepareProgramProcess();
    // A measured phase: pinned to one core before any thread exists, so that
    // every thread the phase starts shares it.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--cpu") == 0)
            pinToAllowedCpu(std::atoi(argv[i + 1]));
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));

    int large = 200;
    int pages = 20;
    int width = 1600;
    int height = 2400;
    int small = qEnvironmentVariableIsSet("TESSARY_BENCH_SMALL_COMICS")
            ? qEnvironmentVariableIntValue("TESSARY_BENCH_SMALL_COMICS")
            : 10000;
    QString keep;
    QString phase;
    QString phaseLibrary;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &option = args.at(i);
        if (i + 1 >= args.size())
            break;
        const QString &value = args.at(++i);
        if (option == QLatin1String("--large"))
            large = value.toInt();
        else if (option == QLatin1String("--pages"))
            pages = value.toInt();
        else if (option == QLatin1String("--width"))
            width = value.toInt();
        else if (option == QLatin1String("--height"))
            height = value.toInt();
        else if (option == QLatin1String("--small"))
            small = value.toInt();
        else if (option == QLatin1String("--keep"))
            keep = value;
        else if (option == QLatin1String("--phase"))
            phase = value;
        else if (option == QLatin1String("--library"))
            phaseLibrary = value;
        else if (option == QLatin1String("--scratch"))
            scratchRoot = value;
    }
    if (!phase.isEmpty())
        return runPhase(phase, phaseLibrary, scratchRoot);

    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : keep;
    scratchRoot = root;
    const int cores = QThread::idealThreadCount();
    const QByteArray load = Bench::loadAverage();
    // Wall times mean little on a machine that other work keeps busy.
    std::printf("cores: %d, load average at the start: %s; every figure is ours against its reference, measured in "
                "this run\n",
                cores, load.constData());

    const QString largeLibrary = root + QStringLiteral("/large");
    Measure largeCreate;
    if (large > 0) {
        if (!generateLarge(largeLibrary, large, pages, QSize(width, height)))
            return 1;
        reportScan("large comics", large, largeLibrary, cores, &largeCreate);
        std::printf("  (%d pages of %dx%d JPEG each)\n", pages, width, height);
    }

    if (small > 0) {
        const QString smallLibrary = root + QStringLiteral("/small");
        if (!generateSmall(smallLibrary, small, 100))
            return 1;
        Measure smallCreate;
        reportScan("small comics", small, smallLibrary, cores, &smallCreate);
        // Both read the same folders and rows, so whichever runs first
        // fills the page cache for the other, and a machine that reclaims
        // idle cache empties it between runs: each runs twice, in turn, and
        // the faster run of each counts.
        double walks[2] = {};
        double updates[2] = {};
        for (int round = 0; round < 2; ++round) {
            walks[round] = measure(QStringLiteral("walk"), smallLibrary).wall;
            updates[round] = measure(QStringLiteral("update"), smallLibrary).wall;
        }
        const double update = qMin(updates[0], updates[1]);
        const double walk = qMin(walks[0], walks[1]);
        std::printf("  no-change update %8.2f s   stat every file, read every row %8.2f s   %5.2f x (target 2)\n"
                    "    (the faster of two runs each: update %.2f s and %.2f s, walk %.2f s and %.2f s)\n",
                    update, walk, ratio(update, walk), updates[0], updates[1], walks[0], walks[1]);
        std::fflush(stdout);
        if (keep.isEmpty())
            QDir(smallLibrary).removeRecursively();
    }

    if (large > 0) {
        // The large comics, added to 8 folders of a library of small comics,
        // against the create of the same files. Both take under a second, so
        // each is the median of three runs; every update starts from the
        // library as it was before the comics came.
        const QString growing = root + QStringLiteral("/growing");
        if (!generateSmall(growing, 400, 50, 1000000))
            return 1;
        if (measure(QStringLiteral("create"), growing).wall < 0)
            return 1;
        const QString before = root + QStringLiteral("/growing-data");
        if (!copyTree(libraryDataFolderPath(growing), before) || !linkInto(largeLibrary, growing, 8))
            return 1;
        QList<double> updates;
        QList<double> creates { largeCreate.wall };
        for (int round = 0; round < 3; ++round) {
            if (round > 0) {
                QDir(libraryDataFolderPath(growing)).removeRecursively();
                if (!copyTree(before, libraryDataFolderPath(growing)))
                    return 1;
                creates.append(measure(QStringLiteral("create"), largeLibrary).wall);
            }
            updates.append(measure(QStringLiteral("update"), growing).wall);
        }
        const double update = Bench::median(updates);
        const double create = Bench::median(creates);
        std::printf("update adding %d comics to 8 folders %8.2f s   create of them %8.2f s   %5.2f x (target 1.2)\n",
                    large, update, create, ratio(update, create));
        QDir(before).removeRecursively();
        if (keep.isEmpty())
            QDir(growing).removeRecursively();
    }
    if (keep.isEmpty())
        QDir(largeLibrary).removeRecursively();
    return 0;
}
