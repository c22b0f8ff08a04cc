// Prints how long building a theme takes for each built-in theme of one
// program: the first build of the process (resources still compressed) and
// the median of the next builds, which is what every theme change costs.
// Then what one step of the theme editor's live preview costs as a person
// sees it: the edited JSON built and made current, every live themed widget
// restyled, and the windows laid out and painted again.
//
//   bench_themebuilder [repetitions]          the library manager's themes,
//                                             then the viewer's (its own
//                                             program, bench_themebuilder_viewer)
//   bench_themebuilder_viewer [repetitions]   the viewer's alone
//
// Icons go to a temporary data folder, not the user's. Run it on a release
// build (build/bench), not the sanitizer one.

#include "gui/themes/appearanceconfiguration.h"
#include "gui/themes/appearancetabwidget.h"
#include "gui/themes/themable.h"
#include "gui/themes/themeeditordialog.h"
#include "gui/themes/thememanager.h"
#include "gui/themes/themepreviewthrottle.h"
#include "gui/themes/themerepository.h"

#if defined(TESSARY_GUI_LIBRARY)
#include "gui/widgets/tessarytitledtoolbar.h"
#else
#include "optionsdialog.h"
#endif

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures
{
    double median = 0;
    double max = 0;
};

Figures measure(int repetitions, const std::function<void(int)> &step)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < repetitions; ++i) {
        timer.start();
        step(i);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// The same, for steps that time only their own part.
Figures measureSteps(int repetitions, const std::function<double(int)> &step)
{
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i)
        times.push_back(step(i));
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// Keeps the event loop turning for a while.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A colour that moves with the step, as a colour dialog's does under the mouse.
QString movingColor(int i)
{
    return QStringLiteral("#%1%2%3").arg(40 + i % 180, 2, 16, QLatin1Char('0')).arg(0x80, 2, 16).arg(200 - i % 150, 2, 16, QLatin1Char('0')).toUpper();
}

QJsonObject withColor(QJsonObject json, const QStringList &path, const QString &color)
{
    ThemeEditorDialog::setJsonValueAtPath(json, path, color);
    return json;
}

// Themed widgets restyling themselves the way the program's own do: style
// sheets from the theme on views, fields and labels, icons on tool buttons.
// A window holds a few heavy ones (the comics table, the folder tree), some
// tool bars and many small ones.
enum class ProbeKind { Views, ToolBar, Small };

class ProbeWidget : public QWidget, protected Themable
{
public:
    ProbeWidget(ProbeKind kind, QWidget *parent) : QWidget(parent)
    {
        auto *layout = new QHBoxLayout(this);
        if (kind == ProbeKind::Views) {
            m_table = new QTableView(this);
            auto *model = new QStandardItemModel(60, 8, m_table);
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column)
                    model->setItem(row, column, new QStandardItem(QStringLiteral("Comic %1").arg(row)));
            m_table->setModel(model);
            m_tree = new QTreeView(this);
            m_tree->setModel(model);
            layout->addWidget(m_tree, 1);
            layout->addWidget(m_table, 3);
        } else if (kind == ProbeKind::Small) {
            m_edit = new QLineEdit(this);
            m_label = new QLabel(QStringLiteral("Page 3 of 24"), this);
            m_slider = new QSlider(Qt::Horizontal, this);
            layout->addWidget(m_label);
            layout->addWidget(m_edit);
            layout->addWidget(m_slider);
        }
        const int buttons = kind == ProbeKind::ToolBar ? 8 : kind == ProbeKind::Small ? 2 : 0;
        for (int i = 0; i < buttons; ++i) {
            auto *button = new QToolButton(this);
            button->setIconSize(QSize(24, 24));
            m_buttons.push_back(button);
            layout->addWidget(button);
        }
        layout->addStretch();
        initTheme(this);
    }

protected:
    void applyTheme(const Theme &current) override
    {
#if defined(TESSARY_GUI_LIBRARY)
        if (m_table) {
            m_table->setStyleSheet(current.comicsViewTable.tableViewStyleSheet);
            m_tree->setStyleSheet(current.navigationTree.treeViewStyleSheet);
        }
        if (m_edit) {
            m_edit->setStyleSheet(current.metadataScraperDialog.lineEditStyleSheet.arg(4));
            m_label->setStyleSheet(current.metadataScraperDialog.labelStyleSheet);
            m_slider->setStyleSheet(current.metadataScraperDialog.scrollAreaStyleSheet);
        }
        setStyleSheet(current.comicsViewToolbar.toolbarStyleSheet);
        const QIcon icons[] = {current.mainToolbar.backIcon,     current.mainToolbar.forwardIcon,
                               current.mainToolbar.settingsIcon, current.mainToolbar.serverIcon,
                               current.mainToolbar.helpIcon,     current.mainToolbar.gridIcon,
                               current.mainToolbar.flowIcon,     current.mainToolbar.infoIcon};
#else
        if (m_table) {
            m_table->setStyleSheet(current.translator.scrollBarStyleSheet);
            m_tree->setStyleSheet(current.translator.textEditStyleSheet);
        }
        if (m_edit) {
            m_edit->setStyleSheet(current.goToFlowWidget.editStyleSheet);
            m_label->setStyleSheet(current.viewer.infoLabelStyleSheet.arg(12));
            m_slider->setStyleSheet(current.goToFlowWidget.sliderStyleSheet);
        }
        setStyleSheet(current.toolbar.toolbarStyleSheet);
        const QIcon icons[] = {current.toolbar.open.icon,         current.toolbar.openFolder.icon,
                               current.toolbar.previousPage.icon, current.toolbar.nextPage.icon,
                               current.toolbar.zoom.icon,         current.toolbar.options.icon,
                               current.toolbar.fitWidth.icon,     current.toolbar.fitHeight.icon};
#endif
        for (size_t i = 0; i < m_buttons.size(); ++i)
            m_buttons[i]->setIcon(icons[i]);
    }

private:
    QTableView *m_table = nullptr;
    QTreeView *m_tree = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_label = nullptr;
    QSlider *m_slider = nullptr;
    std::vector<QToolButton *> m_buttons;
};

#if defined(TESSARY_GUI_LIBRARY)
const char *const programName = "library manager";
const QStringList editedColorPath{QStringLiteral("mainToolbar"), QStringLiteral("iconColor")};
#else
const char *const programName = "viewer";
const QStringList editedColorPath{QStringLiteral("toolbar"), QStringLiteral("iconColor")};
#endif

void benchBuilds(ThemeRepository &repository, int repetitions)
{
    std::printf("%-18s %10s %10s %10s\n", "theme", "first ms", "median ms", "max ms");
    double worstMedian = 0;
    for (const ThemeEntry &entry : repository.builtinThemes()) {
        const QJsonObject json = repository.themeJson(entry.id);
        QElapsedTimer timer;
        timer.start();
        Theme theme = themeFromJson(json);
        const double first = timer.nsecsElapsed() / 1e6;
        const Figures figures = measure(repetitions, [&](int) { theme = themeFromJson(json); });
        worstMedian = std::max(worstMedian, figures.median);
        std::printf("%-18s %10.1f %10.1f %10.1f\n", qPrintable(entry.id), first, figures.median, figures.max);
    }
    std::printf("slowest median %.1f ms (target: under 100 ms)\n", worstMedian);

    // The same theme id built again with one colour changed, and, as the
    // worst case, with every colour changed.
    const QJsonObject dark = repository.themeJson(QStringLiteral("builtin/dark"));
    QJsonObject light = repository.themeJson(QStringLiteral("builtin/light"));
    ThemeEditorDialog::setJsonValueAtPath(light, {QStringLiteral("meta"), QStringLiteral("id")},
                                          QStringLiteral("builtin/dark"));
    const Figures oneColour =
            measure(repetitions, [&](int i) { const Theme theme = themeFromJson(withColor(dark, editedColorPath, movingColor(i))); });
    const Figures allColours = measure(repetitions, [&](int i) { const Theme theme = themeFromJson(i % 2 ? dark : light); });
    std::printf("build, one colour changed: median %.1f ms, max %.1f ms\n", oneColour.median, oneColour.max);
    std::printf("build, every colour changed: median %.1f ms, max %.1f ms\n", allColours.median, allColours.max);
}

void benchEditorSteps(ThemeRepository &repository, AppearanceConfiguration &configuration, int repetitions)
{
    startThemeManager(&configuration, &repository);
    ThemeManager &manager = ThemeManager::instance();

    // The program's windows as they stand while the editor is open: the
    // options dialog with its appearance page, and a window of themed widgets.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    const std::pair<ProbeKind, int> probeSet[] = {{ProbeKind::Views, 2}, {ProbeKind::ToolBar, 4}, {ProbeKind::Small, 16}};
    int probes = 0;
    for (const auto &[kind, count] : probeSet) {
        for (int i = 0; i < count; ++i, ++probes)
            layout->addWidget(new ProbeWidget(kind, &window), kind == ProbeKind::Views ? 10 : 0);
    }
#if defined(TESSARY_GUI_LIBRARY)
    constexpr int toolBars = 4;
    for (int i = 0; i < toolBars; ++i)
        layout->addWidget(new TessaryTitledToolBar(QStringLiteral("LIBRARIES"), &window));
    AppearanceTabWidget tab(
            manager.configuration(), manager.repository(), [] { return ThemeManager::instance().currentThemeJson(); },
            [](const QJsonObject &json) { ThemeManager::instance().applyThemeJson(json); });
    tab.show();
    const int themed = probes + toolBars;
    AppearanceTabWidget *shownTab = &tab;
#else
    Tessary::OptionsDialog options(nullptr);
    options.setModal(false);
    options.show();
    const int themed = probes + 1;
    auto *shownTab = options.findChild<AppearanceTabWidget *>();
#endif
    window.resize(1200, 900);
    window.show();
    QApplication::processEvents();

    const auto buttons = shownTab->findChildren<QPushButton *>();
    for (QPushButton *button : buttons) {
        if (button->text() == QLatin1String("Open Theme Editor..."))
            button->click();
    }
    ThemeEditorDialog *editor = shownTab->themeEditor();
    if (!editor) {
        std::printf("the theme editor did not open\n");
        return;
    }
    QApplication::processEvents();
    const QJsonObject start = editor->workingJson();

    // One step alone, as a toggle or a number edit makes it: the edited JSON
    // announced, built and made current, every themed widget restyled; then
    // the event loop lays out and paints what changed. Steps are spaced out
    // so that each is the first of a quiet moment.
    std::printf("editor step with %d live themed widgets and the editor open:\n", themed);
    int applied = 0;
    QObject::connect(&manager, &ThemeManager::themeChanged, [&applied] { ++applied; });
    const auto pause = [] { idle(ThemePreviewThrottle::minimumPauseMs * 4); };
    const Figures apply = measureSteps(repetitions, [&](int i) {
        pause();
        QElapsedTimer step;
        step.start();
        emit editor->themeJsonChanged(withColor(start, editedColorPath, movingColor(i)));
        return step.nsecsElapsed() / 1e6;
    });
    const Figures whole = measureSteps(repetitions, [&](int i) {
        pause();
        QElapsedTimer step;
        step.start();
        emit editor->themeJsonChanged(withColor(start, editedColorPath, movingColor(i + 1)));
        QApplication::processEvents();
        return step.nsecsElapsed() / 1e6;
    });
    std::printf("  applyThemeJson and restyling: median %.1f ms, max %.1f ms\n", apply.median, apply.max);
    std::printf("  with layout and painting:     median %.1f ms, max %.1f ms (target: under 100 ms)\n", whole.median,
                whole.max);

    // A drag in the colour dialog: a new colour every 16 ms for a second.
    // What counts is how long the program stays busy at a stretch (a move,
    // or a waiting preview applied between moves), and that the colour the
    // drag ends on is the one shown.
    constexpr int moves = 60;
    const auto drag = [&](const char *how, const std::function<void(const QJsonObject &)> &send, int base) {
        applied = 0;
        std::vector<double> busy;
        QElapsedTimer clock;
        clock.start();
        const auto turn = [&busy](const std::function<void()> &work) {
            QElapsedTimer stretch;
            stretch.start();
            work();
            busy.push_back(stretch.nsecsElapsed() / 1e6);
        };
        for (int i = 0; i < moves; ++i) {
            while (clock.elapsed() < i * 16)
                turn([] { QApplication::processEvents(QEventLoop::AllEvents, 1); });
            turn([&] {
                send(withColor(start, editedColorPath, movingColor(base + i)));
                QApplication::processEvents();
            });
        }
        const double dragMs = clock.elapsed();
        while (clock.elapsed() < dragMs + 400)
            turn([] { QApplication::processEvents(QEventLoop::AllEvents, 1); });
        std::sort(busy.begin(), busy.end());
        const QString last = movingColor(base + moves - 1);
        const QString shown = manager.currentTheme()
                                      .sourceJson.value(editedColorPath.first())
                                      .toObject()
                                      .value(editedColorPath.last())
                                      .toString();
        std::printf("  %s: %d moves took %.0f ms, %d previews built; longest busy stretch %.1f ms; "
                    "ends on %s, shows %s%s\n",
                    how, moves, dragMs, applied, busy.back(), qPrintable(last), qPrintable(shown),
                    last == shown ? "" : "  <-- LOST");
    };
    std::printf("a drag in the colour dialog, a move every 16 ms (target: busy stretches under 100 ms):\n");
    drag("paced by the appearance page", [editor](const QJsonObject &json) { emit editor->themeJsonChanged(json); },
         1000);
    drag("every move applied (for comparison)", [&manager](const QJsonObject &json) { manager.applyThemeJson(json); },
         2000);
    editor->close();
}

} // namespace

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
    QCoreApplication::setApplicationName(programThemeTargetApp());
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));

    ThemeRepository repository(programBuiltinThemesFolder(), defaultUserThemesFolderPath(), programThemeTargetApp());
    repository.loadBuiltinThemes();
    AppearanceConfiguration configuration(home.filePath(QStringLiteral("appearance.ini")));

    std::printf("== %s: device pixel ratio %.2f, %d builds per theme\n", programName, app.devicePixelRatio(),
                repetitions);
    benchBuilds(repository, repetitions);
    benchEditorSteps(repository, configuration, std::max(repetitions, 20));

#if defined(TESSARY_BENCH_VIEWER_VARIANT)
    // The viewer's copy is a program of its own: both copies of the shared
    // code cannot live in one.
    std::fflush(stdout);
    QProcess viewer;
    viewer.setProcessChannelMode(QProcess::ForwardedChannels);
    viewer.start(QStringLiteral(TESSARY_BENCH_VIEWER_VARIANT), {QString::number(repetitions)});
    viewer.waitForFinished(-1);
    return viewer.exitCode();
#else
    return 0;
#endif
}
