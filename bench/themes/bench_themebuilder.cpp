// Prints how long buildTheme takes for each built-in library theme: the first
// build of the process (resources still compressed) and the median of the
// next builds, which is what every theme change and every step of the theme
// editor's live preview costs.
//
//   bench_themebuilder [repetitions]
//
// Icons go to a temporary data folder, not the user's.

#include "gui/themes/themereader.h"
#include "gui/themes/themerepository.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessary"));
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    ThemeRepository repository(QStringLiteral(":/themes"), defaultUserThemesFolderPath(), QStringLiteral("TessaryLibrary"));
    repository.loadBuiltinThemes();

    std::printf("device pixel ratio %.2f, %d builds per theme\n", app.devicePixelRatio(), repetitions);
    std::printf("%-18s %10s %10s %10s\n", "theme", "first ms", "median ms", "max ms");
    double worstMedian = 0;
    for (const ThemeEntry &entry : repository.builtinThemes()) {
        const QJsonObject json = repository.themeJson(entry.id);
        QElapsedTimer timer;
        timer.start();
        Theme theme = themeFromJson(json);
        const double first = timer.nsecsElapsed() / 1e6;

        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i) {
            timer.restart();
            theme = themeFromJson(json);
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        worstMedian = std::max(worstMedian, median);
        std::printf("%-18s %10.1f %10.1f %10.1f\n", qPrintable(entry.id), first, median, times.back());
    }
    std::printf("slowest median %.1f ms (target: under 100 ms)\n", worstMedian);

    // The theme editor's live preview: the same theme id built again with one
    // colour changed, and, as the worst case, with every colour changed.
    const QJsonObject dark = repository.themeJson(QStringLiteral("builtin/dark"));
    QJsonObject light = repository.themeJson(QStringLiteral("builtin/light"));
    QJsonObject lightMeta = light.value(QLatin1String("meta")).toObject();
    lightMeta.insert(QLatin1String("id"), QStringLiteral("builtin/dark"));
    light.insert(QLatin1String("meta"), lightMeta);
    const auto median = [repetitions](auto step) {
        std::vector<double> times;
        QElapsedTimer timer;
        for (int i = 0; i < repetitions; ++i) {
            timer.start();
            step(i);
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double oneColour = median([&dark](int i) {
        QJsonObject edited = dark;
        QJsonObject toolbar = edited.value(QLatin1String("mainToolbar")).toObject();
        toolbar.insert(QLatin1String("iconColor"), i % 2 ? QStringLiteral("#FF8800") : QStringLiteral("#0088FF"));
        edited.insert(QLatin1String("mainToolbar"), toolbar);
        const Theme theme = themeFromJson(edited);
    });
    const double allColours = median([&](int i) { const Theme theme = themeFromJson(i % 2 ? dark : light); });
    std::printf("preview step, one colour changed: median %.1f ms\n", oneColour);
    std::printf("preview step, every colour changed: median %.1f ms\n", allColours);
    return 0;
}
