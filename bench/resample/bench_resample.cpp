// The two page resamplers beside ImageMagick's Lanczos in the same run:
// 4000 x 6000 to 1300 x 1950 and 1000 x 1500 to 2000 x 3000.
//
// Reference: `convert SRC -filter Lanczos -define filter:lobes=4 -resize
// WxH! OUT` with MAGICK_THREAD_LIMIT=1, minus the same command without the
// resize (reading and writing the files). Targets: scaleLanczos at most 1.0
// times the reference, scaleBicubicLinearLight with its threads at most 0.5
// times. Each figure is the best of the given number of runs.
//
// Usage: bench_resample [runs 3]
// Needs ImageMagick (package imagemagick); without it the reference is
// skipped. Build with optimisation (a Release build) for figures that mean
// anything.

#include "benchtiming.h"

#include "imagescaling.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

using Bench::bestSeconds;

namespace {

QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    quint32 state = 777;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 26);
            line[x] = qRgb((x / 7 + noise) % 256, (y / 5 + noise) % 256, ((x + y) / 11) % 256);
        }
    }
    return image;
}

// Debian's convert; a stand-in earlier on PATH is not ImageMagick.
QString convertProgram()
{
    for (const QString &path : { QStringLiteral("/usr/bin/convert-im6.q16"), QStringLiteral("/usr/bin/convert") }) {
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

bool runConvert(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The resize alone, in seconds; negative when ImageMagick is missing or fails.
double referenceSeconds(int runs, const QString &source, const QString &output, QSize target)
{
    const QString program = convertProgram();
    if (program.isEmpty())
        return -1;
    const QString geometry = QStringLiteral("%1x%2!").arg(target.width()).arg(target.height());
    bool ok = true;
    const double withResize = bestSeconds(runs, [&] {
        ok = ok
                && runConvert(program, { source, QStringLiteral("-filter"), QStringLiteral("Lanczos"),
                                         QStringLiteral("-define"), QStringLiteral("filter:lobes=4"),
                                         QStringLiteral("-resize"), geometry, output });
    });
    const double without = bestSeconds(runs, [&] { ok = ok && runConvert(program, { source, output }); });
    return ok ? withResize - without : -1;
}

void runCase(int runs, const QTemporaryDir &dir, QSize from, QSize to)
{
    const QImage source = pattern(from.width(), from.height());
    const QString sourcePath = dir.filePath(QStringLiteral("source.ppm"));
    source.convertToFormat(QImage::Format_RGB32).save(sourcePath, "PPM");
    std::printf("\n%d x %d -> %d x %d\n", from.width(), from.height(), to.width(), to.height());

    QImage sink;
    const double lanczos = bestSeconds(runs, [&] { sink = scaleLanczos(source, to.width(), to.height()); });
    const double cubic = bestSeconds(runs, [&] { sink = scaleBicubicLinearLight(source, to.width(), to.height()); });
    const double cubicOne = bestSeconds(runs, [&] {
        sink = TessaryResample::bicubicLinearLight(source, to.width(), to.height(), 1);
    });
    const double reference = referenceSeconds(runs, sourcePath, dir.filePath(QStringLiteral("out.ppm")), to);

    std::printf("  scaleLanczos                      %8.3f s\n", lanczos);
    std::printf("  scaleBicubicLinearLight (threads) %8.3f s\n", cubic);
    std::printf("  scaleBicubicLinearLight (1 thread)%8.3f s\n", cubicOne);
    if (reference <= 0) {
        std::printf("  ImageMagick reference             skipped (no working convert)\n");
        return;
    }
    std::printf("  ImageMagick Lanczos, 1 thread     %8.3f s\n", reference);
    std::printf("  scaleLanczos / reference          %8.2f (target <= 1.0) %s\n", lanczos / reference,
                lanczos / reference <= 1.0 ? "met" : "MISSED");
    std::printf("  bicubic threads / reference       %8.2f (target <= 0.5) %s\n", cubic / reference,
                cubic / reference <= 0.5 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = std::max(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3);
#ifndef __OPTIMIZE__
    std::printf("warning: built without optimisation; the figures say little\n");
#endif
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    runCase(runs, dir, QSize(4000, 6000), QSize(1300, 1950));
    runCase(runs, dir, QSize(1000, 1500), QSize(2000, 3000));
    return 0;
}
