// Loading a library through the coordinator, from loadLibrary to
// libraryReady, on a library whose folder holds 100,000 files beside its data
// folder and on the same library with two. The read-only test lists at most
// two entries of the folder, so the two should take about as long.
// Target: ratio <= 1.2.

#include "benchtiming.h"
#include "library/libraryfixtures.h"
#include "library/maintenancefixtures.h"

#include "library/tessarylibraries.h"
#include "library_management/librarymanagementcoordinator.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool buildLibrary(const QString &folder)
{
    using namespace LibraryFixtures;
    return QDir().mkpath(folder) && writeCbz(folder + QStringLiteral("/one.cbz"), 3, 1)
            && writeCbz(folder + QStringLiteral("/two.cbz"), 3, 2) && MaintenanceFixtures::createLibrary(folder);
}

bool addEmptyFiles(const QString &folder, int count)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray path
                = QFile::encodeName(folder + QStringLiteral("/file%1.cbz").arg(i, 6, 10, QLatin1Char('0')));
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QTemporaryDir home;
    // The list of libraries lives in the application's data folder: keep the
    // benchmark's away from the user's.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());

    const QString small = dir.filePath(QStringLiteral("small"));
    const QString large = dir.filePath(QStringLiteral("large"));
    constexpr int fileCount = 100000;
    if (!buildLibrary(small) || !buildLibrary(large) || !addEmptyFiles(large, fileCount)) {
        std::fprintf(stderr, "could not build the libraries\n");
        return 1;
    }

    TessaryLibraries libraries;
    libraries.addLibrary(QStringLiteral("small"), small);
    libraries.addLibrary(QStringLiteral("large"), large);
    QWidget window;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    auto *coordinator = new LibraryManagementCoordinator(
            &settings, &libraries, &window, nullptr, nullptr, nullptr, nullptr, [] { return QString(); },
            [] { return QModelIndex(); }, QStringLiteral("Library info"));
    int ready = 0;
    bool readOnly = true;
    QObject::connect(coordinator, &LibraryManagementCoordinator::libraryReady, [&](const QString &, bool shown) {
        ++ready;
        readOnly = shown;
    });

    // The whole load runs inside loadLibrary when the database is current:
    // libraryReady has been emitted by the time it returns.
    auto load = [&](const QString &name) {
        const int before = ready;
        coordinator->loadLibrary(name);
        if (ready != before + 1 || readOnly) {
            std::fprintf(stderr, "the load of %s did not end in libraryReady\n", qPrintable(name));
            std::exit(1);
        }
    };
    const auto [twoFiles, manyFiles] = Bench::alternatingMediansMs(
            41, [&] { load(QStringLiteral("small")); }, [&] { load(QStringLiteral("large")); });

    std::printf("loadLibrary to libraryReady, median of 41 runs in alternating turns\n");
    std::printf("  library folder with 2 files beside the data folder (reference): %.3f ms\n", twoFiles);
    std::printf("  library folder with %d files beside the data folder:       %.3f ms\n", fileCount, manyFiles);
    std::printf("  ratio: %.2f (target <= 1.2)\n", manyFiles / twoFiles);

    // The part of the load that looks at the library folder, alone.
    const auto [twoRead, manyRead] = Bench::alternatingMediansMs(
            41, [&] { LibraryManagementCoordinator::isReadOnlyLibraryFolder(small); },
            [&] { LibraryManagementCoordinator::isReadOnlyLibraryFolder(large); });
    std::printf("read-only test alone: %.3f ms with 2 files, %.3f ms with %d files\n", twoRead, manyRead, fileCount);
    return 0;
}
