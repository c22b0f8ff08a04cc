// The library operations of the coordinator on a generated folder of 2,000
// small CBZ files, each against its reference in the same run:
// - create, createLibrary to libraryAdded, against LibraryCreator run
//   directly on a copy of the folder (target <= 1.1: the coordinator adds
//   only the registration);
// - "Create covers package" to exported, against tar -cf of the data folder
//   (target <= 1.5);
// - "Extract a catalog" to imported, against tar -xf into a fresh folder
//   (target <= 1.5).

#include "benchcomics.h"
#include "benchtiming.h"

#include "library/librarycreator.h"
#include "library/packagemanager.h"
#include "library/tessarylibraries.h"
#include "library_management/librarymanagementcoordinator.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

bool copyFolder(const QString &from, const QString &to)
{
    return QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), from, to }) == 0;
}

bool tar(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("tar"), arguments) == 0;
}

// Runs the event loop until the signal comes (or a minute passes).
template<typename Sender, typename Signal> bool waitFor(Sender *sender, Signal signal)
{
    QEventLoop loop;
    bool came = false;
    auto connection = QObject::connect(sender, signal, &loop, [&] {
        came = true;
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return came;
}

void report(const char *what, double ours, double reference, const char *referenceName, double target)
{
    std::printf("%s\n  ours %.1f ms, %s %.1f ms, ratio %.2f (target <= %.1f)\n", what, ours, referenceName, reference,
                ours / reference, target);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    if (!BenchComics::generateSmall(source, 2000, 100))
        return 1;

    QWidget window;
    TessaryLibraries libraries;
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QString current;
    auto *coordinator = new LibraryManagementCoordinator(
            &settings, &libraries, &window, nullptr, nullptr, nullptr, nullptr, [&current] { return current; },
            [] { return QModelIndex(); }, QStringLiteral("Library info"));

    // Creation, three turns each on fresh copies.
    QList<double> oursTimes;
    QList<double> referenceTimes;
    for (int turn = 0; turn < 3; ++turn) {
        const QString direct = dir.filePath(QStringLiteral("direct%1").arg(turn));
        const QString viaCoordinator = dir.filePath(QStringLiteral("coordinated%1").arg(turn));
        if (!copyFolder(source, direct) || !copyFolder(source, viaCoordinator))
            return 1;
        referenceTimes.append(Bench::timedMs([&] {
            LibraryCreator creator(&settings);
            creator.createLibrary(direct, libraryDataFolderPath(direct));
            creator.start();
            creator.wait();
        }));
        oursTimes.append(Bench::timedMs([&] {
            coordinator->createLibrary(viaCoordinator, libraryDataFolderPath(viaCoordinator),
                                       QStringLiteral("Library %1").arg(turn));
            if (!waitFor(coordinator, &LibraryManagementCoordinator::libraryAdded))
                std::exit(1);
        }));
    }
    report("create 2,000 comics: createLibrary to libraryAdded, median of 3", Bench::median(oursTimes),
           Bench::median(referenceTimes), "LibraryCreator alone", 1.1);

    // Covers package of the first library, against tar of its data folder.
    current = QStringLiteral("Library 0");
    const QString library = dir.filePath(QStringLiteral("coordinated0"));
    const QString packages = dir.filePath(QStringLiteral("packages"));
    QDir().mkpath(packages);
    const auto [tarPack, ourPack] = Bench::alternatingMediansMs(
            3,
            [&] {
                tar({ QStringLiteral("-cf"), packages + QStringLiteral("/reference.tar"), QStringLiteral("-C"), library,
                      QStringLiteral(".tessarylibrary") });
            },
            [&] {
                coordinator->exportCurrentLibrary(packages);
                if (!waitFor(coordinator->packages(), &PackageManager::exported))
                    std::exit(1);
            });
    report("\"Create covers package\" to exported, median of 3", ourPack, tarPack, "tar -cf", 1.5);

    // Unpacking the package, against tar -xf into a fresh folder.
    int turn = 0;
    const auto [tarUnpack, ourUnpack] = Bench::alternatingMediansMs(
            3,
            [&] {
                const QString target = dir.filePath(QStringLiteral("untar%1").arg(turn));
                QDir().mkpath(target);
                tar({ QStringLiteral("-xf"), packages + QStringLiteral("/Library 0.clc"), QStringLiteral("-C"),
                      target });
            },
            [&] {
                coordinator->importLibraryPackage(packages + QStringLiteral("/Library 0.clc"),
                                                  dir.filePath(QStringLiteral("catalogs")),
                                                  QStringLiteral("Catalog %1").arg(turn++));
                if (!waitFor(coordinator->packages(), &PackageManager::imported))
                    std::exit(1);
            });
    report("\"Extract a catalog\" to imported, median of 3", ourUnpack, tarUnpack, "tar -xf", 1.5);
    return 0;
}
