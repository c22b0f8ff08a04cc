// Dropped comic files copied into a folder of a library by the comic
// coordinator, as the window runs it (ComicFilesManager on a thread of its
// own behind the progress dialog): 200 files of 5 MB, against cp of the same
// files into a fresh folder (target: at most 1.25 times the reference); then
// the cancel: how long after "Cancel" the copy ends, and how many files it
// still copied (at most one). Run offscreen; the figures are printed. Needs
// about 3 GB of free disk while it runs.

#include "benchlibrary.h"
#include "benchtiming.h"

#include "comic_management/comicmanagementcoordinator.h"
#include "db/databasemanagement.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "util/librarypaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Bench;

namespace {

constexpr int fileCount = 200;
constexpr qint64 fileSize = 5 * 1024 * 1024;
constexpr int runs = 3;

int filesIn(const QString &folder)
{
    // Whole files only: a copy in progress is a temporary file until it is complete.
    return int(QDir(folder).entryList({ QStringLiteral("*.cbz") }, QDir::Files).size());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString libraryPath = dir.filePath(QStringLiteral("library"));
    const QString dataFolder = libraryDataFolderPath(libraryPath);
    if (createBigFolderLibrary(libraryPath, 0, {}) == 0) {
        out() << "could not make the library" << Qt::endl;
        return 1;
    }
    const QString sources = dir.filePath(QStringLiteral("dropped"));
    QDir().mkpath(sources);
    QList<std::pair<QString, QString>> dropped;
    QStringList sourceFiles;
    QByteArray block(fileSize, Qt::Uninitialized);
    for (int n = 0; n < fileCount; ++n) {
        QRandomGenerator(quint32(n)).fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        const QString path = sources + QStringLiteral("/comic %1.cbz").arg(n);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(block) != block.size()) {
            out() << "could not write the files to drop" << Qt::endl;
            return 1;
        }
        dropped.append({ path, QStringLiteral("/") });
        sourceFiles.append(path);
    }
    out() << fileCount << " files of " << fileSize / (1024 * 1024) << " MB" << Qt::endl;

    QSettings settings(dir.filePath(QStringLiteral("TessaryLibrary.ini")), QSettings::IniFormat);
    ComicModel comics;
    FolderModel folders;
    FolderModelProxy folderProxy;
    folderProxy.setSourceModel(&folders);
    folders.setupModelData(dataFolder);
    QWidget window;
    auto *coordinator = new ComicManagementCoordinator(
            &window, &settings, &comics, &folders, &folderProxy, nullptr, nullptr, [] { return QModelIndexList(); },
            [] { return QModelIndex(); }, [] { return QModelIndex(); }, [] { return QModelIndex(); },
            [] { return true; }, [] { return qulonglong(1); }, [&] { return libraryPath; });
    const QString destination = libraryPath + QStringLiteral("/Drops");
    // Each copy goes below the root under a folder of its own.
    bool finishedInTime = true;
    const auto ours = [&](const QString &folder) {
        QSignalSpy imports(coordinator, &ComicManagementCoordinator::importRequested);
        QList<std::pair<QString, QString>> files = dropped;
        for (auto &file : files)
            file.second = QLatin1Char('/') + folder;
        coordinator->copyAndImportComicsToCurrentFolder(files);
        finishedInTime = imports.wait(600000) && finishedInTime;
        // The worker has emitted finished too: the dialog is going.
        finishedInTime = QTest::qWaitFor([&] { return !window.findChild<QProgressDialog *>(); }, 60000)
                && finishedInTime;
    };

    QList<double> copies;
    QList<double> imports;
    bool complete = true;
    for (int run = 0; run <= runs; ++run) {
        const QString reference = dir.filePath(QStringLiteral("cp%1").arg(run));
        QDir().mkpath(reference);
        copies.append(timedMs([&] {
            QProcess cp;
            cp.start(QStringLiteral("cp"),
                     QStringList { QStringLiteral("--") } + sourceFiles + QStringList { reference });
            cp.waitForFinished(-1);
        }));
        complete = complete && filesIn(reference) == fileCount;
        QDir(reference).removeRecursively();
        const QString folder = QStringLiteral("run%1").arg(run);
        imports.append(timedMs([&] { ours(folder); }));
        complete = complete && filesIn(libraryPath + QLatin1Char('/') + folder) == fileCount;
        QDir(libraryPath + QLatin1Char('/') + folder).removeRecursively();
    }
    copies.removeFirst();
    imports.removeFirst();
    const double reference = median(copies);
    const double copy = median(imports);
    out() << "reference, cp of 200 files of 5 MB into a fresh folder: " << reference << " ms" << Qt::endl;
    out() << "drop of 200 files of 5 MB copied by the coordinator: " << copy << " ms (" << copy / reference
          << "x the reference, target <= 1.25x); " << (complete ? "every file arrived" : "FILES MISSING") << Qt::endl;

    // Cancel: pressed once the first file has arrived.
    QList<double> latencies;
    int mostAfterCancel = 0;
    for (int run = 0; run < runs; ++run) {
        const QString folder = libraryPath + QStringLiteral("/cancel%1").arg(run);
        QList<std::pair<QString, QString>> files = dropped;
        for (auto &file : files)
            file.second = QStringLiteral("/cancel%1").arg(run);
        coordinator->copyAndImportComicsToCurrentFolder(files);
        QProgressDialog *dialog = window.findChild<QProgressDialog *>();
        finishedInTime = QTest::qWaitFor([&] { return dialog->value() >= 1; }, 60000) && finishedInTime;
        const int before = filesIn(folder);
        QElapsedTimer timer;
        timer.start();
        // As the user does: the button, whose canceled() the worker hears.
        dialog->findChild<QPushButton *>()->click();
        finishedInTime = QTest::qWaitFor([&] { return !window.findChild<QProgressDialog *>(); }, 60000)
                && finishedInTime;
        latencies.append(double(timer.nsecsElapsed()) / 1e6);
        mostAfterCancel = std::max(mostAfterCancel, filesIn(folder) - before);
        QDir(folder).removeRecursively();
    }
    out() << "cancel latency: " << median(latencies) << " ms from \"Cancel\" to the end of the copy (one file of 5 MB "
          << "takes about " << reference / fileCount << " ms with cp); at most " << mostAfterCancel
          << " file(s) copied after the cancel (target: at most one)" << Qt::endl;
    if (!finishedInTime)
        out() << "SOME COPIES DID NOT END IN TIME: the figures are not valid" << Qt::endl;
    return 0;
}
