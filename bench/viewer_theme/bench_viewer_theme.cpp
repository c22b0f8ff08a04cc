// Prints how long Tessary::themeFromJson takes for "builtin/dark" (start-up,
// every theme change, every step of the theme editor's live preview), beside
// the I/O floor: reading every source SVG and writing every file the build
// writes, with plain QFile, in the same run. Then the time from starting the
// viewer program to its window shown (the "Main window shown" log line).
//
//   bench_viewer_theme [repetitions]
//
// Everything is written into a temporary data folder, not the user's.

#include "gui/themes/programtheme.h"
#include "gui/themes/svgrecolor.h"
#include "gui/themes/themeresources.h"
#include "gui/themes/themerepository.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts its own copy, so the caller's order stays. The list must not be empty. For an even count
// it gives the upper of the two middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Every file one build wrote, paired with the resource it came from (the
// written name less its state suffix, looked up among the resources).
QList<std::pair<QString, QString>> writtenFiles(const QString &themeId)
{
    QHash<QString, QString> sources;
    QDirIterator resources(QStringLiteral(":/images"), { QStringLiteral("*.svg") }, QDir::Files,
                           QDirIterator::Subdirectories);
    while (resources.hasNext()) {
        const QString path = resources.next();
        // Keyed by the bare name without its folder, so of two resources with the same name the
        // one visited last wins.
        sources.insert(QFileInfo(path).completeBaseName(), path);
    }
    QList<std::pair<QString, QString>> files;
    QDirIterator written(themeIconFolderPath(themeId), { QStringLiteral("*.svg") }, QDir::Files);
    while (written.hasNext()) {
        const QString path = written.next();
        QString base = QFileInfo(path).completeBaseName();
        // "zoom_checked" becomes "zoom", the name under which its source is stored in the map.
        for (const char *suffix : { "_disabled", "_checked" }) {
            if (base.endsWith(QLatin1String(suffix)))
                base.chop(int(qstrlen(suffix)));
        }
        // A file without a matching resource gets an empty source. ioFloor can't open that and
        // passes over it, though it still counts in the number of files printed.
        files.append({ sources.value(base), path });
    }
    return files;
}

// Copies each source under a running number, so repeated calls with the same folder overwrite the
// same files. Both files close at the end of each pass, which puts the flushing of buffered writes
// inside the measured time.
double ioFloor(const QList<std::pair<QString, QString>> &files, const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    int n = 0;
    for (const auto &[source, written] : files) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = in.readAll();
        QFile out(QDir(folder).filePath(QString::number(n++) + QStringLiteral(".svg")));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(bytes);
        Q_UNUSED(written);
    }
    return timer.nsecsElapsed() / 1e6;
}

// Gives the milliseconds until the log line is read, or -1 when the program ends first or 60
// seconds pass.
double startUpTime(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each variable gets a folder of its own below home, so the viewer finds no data of the
    // user's. Only the owner has access, as XDG_RUNTIME_DIR requires.
    for (const char *name : { "XDG_DATA_HOME", "HOME", "TMPDIR", "XDG_RUNTIME_DIR" }) {
        const QString folder = QDir(home).filePath(QLatin1String(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QLatin1String(name), folder);
    }
    QProcess program;
    program.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral(TESSARY_VIEWER_PROGRAM), QStringList());
    QByteArray console;
    double shown = -1;
    while (program.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
        program.setReadChannel(QProcess::StandardError);
        // Returns as soon as output arrives; the limit of 100 ms lets the loop look at the clock
        // and the program's state while the viewer is silent.
        program.waitForReadyRead(100);
        // Gathered rather than checked piece by piece, since the awaited text may be split between
        // two reads.
        console += program.readAllStandardError();
        if (console.contains("Main window shown")) {
            shown = timer.nsecsElapsed() / 1e6;
            break;
        }
    }
    // The viewer would run on by itself. Waiting for its end keeps the QProcess from being
    // destroyed while the program is running.
    program.kill();
    program.waitForFinished();
    return shown;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Set before anything asks for a data path, so that the theme's files land in the temporary
    // folder.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessary"));
    // atoi gives 0 for a text that isn't a number, which becomes one run; median needs at least
    // one value.
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    initThemeResources();

    const QJsonObject json = readJsonObjectFromFile(programBuiltinThemesFolder() + QStringLiteral("/builtin_dark.json"));
    QElapsedTimer timer;
    timer.start();
    // Timed apart from the repetitions, because the first build may pay for work that later ones
    // find done.
    Theme theme = Tessary::themeFromJson(json);
    const double first = timer.nsecsElapsed() / 1e6;

    std::vector<double> builds;
    for (int i = 0; i < repetitions; ++i) {
        timer.restart();
        theme = Tessary::themeFromJson(json);
        builds.push_back(timer.nsecsElapsed() / 1e6);
    }

    // Must come after a build, as it lists what that build left in the theme's icon folder.
    const auto files = writtenFiles(QStringLiteral("builtin/dark"));
    QTemporaryDir floorFolder;
    std::vector<double> floors;
    for (int i = 0; i < repetitions; ++i)
        floors.push_back(ioFloor(files, floorFolder.path()));

    const double build = median(builds);
    const double floor = median(floors);
    std::printf("builtin/dark, %d runs, %lld files written per build\n", repetitions,
                static_cast<long long>(files.size()));
    std::printf("%-34s %10.2f ms\n", "first themeFromJson", first);
    std::printf("%-34s %10.2f ms\n", "themeFromJson (median)", build);
    std::printf("%-34s %10.2f ms\n", "plain QFile read + write (median)", floor);
    // A floor of 0 prints the ratio 0.00 instead of dividing by zero.
    std::printf("ratio %.2f (target: at most 3)\n", floor > 0 ? build / floor : 0.0);

    // A new folder, so that the viewer can't pick up the files written by the builds above.
    QTemporaryDir programHome;
    const double shown = startUpTime(programHome.path());
    if (shown < 0)
        std::printf("viewer start-up: the window was not shown within 60 s\n");
    else
        std::printf("%-34s %10.1f ms\n", "process start to window shown", shown);
    return 0;
}
