/*
 * Runs command-line tools as child processes and measures live widgets, so that a test can check a
 * window from the side of the X server, the window manager and AT-SPI. The outside queries share
 * one path: the function builds the arguments, runTool() starts the tool and spins an event loop
 * until it ends or its time is up, and the caller parses the standard output. Events are handled
 * meanwhile, so timers and slots of the program under test can run in the middle of such a call.
 * The two checks for clipped text start no process and skip hidden widgets, so their window has to
 * be shown first.
 */
#include "displaytest.h"
#include "windowwait.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

namespace DisplayTest {

namespace {

// The defaults stand for a tool that never started. The exit code means something only when
// `finished` is true, which is why callers test both.
struct ToolRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a tool while this process keeps answering events: an accessibility
// client calls back into us, and a window manager waits for our replies.
ToolRun runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    ToolRun run;
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // The clock starts before the process does, so the time spent on starting counts against the
    // timeout too.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return run;
    // A quick tool may be done before the loop starts, and a quit() sent to a loop that is not
    // running is lost; without this test the call would then sit out the whole timeout.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // The loop ends the same way for the finished signal and for the timer; only the process state
    // tells which of them it was.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        run.err = process.readAllStandardError() + "\n(timed out)";
        return run;
    }
    // A tool that crashed counts as not finished, even if it had written output by then.
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// python3-pyatspi is there for Debian's own python, whatever else comes
// first on the PATH.
QString debianPython()
{
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStringLiteral("python3");
}

// xdotool matches names with a POSIX extended expression.
QString exactTitlePattern(const QString &title)
{
    // The anchors make the match exact: without them a search for "Settings" would also find
    // "Settings - Fonts". A title "Save (1)" becomes "^Save \(1\)$".
    QString pattern = QStringLiteral("^");
    for (const QChar c : title) {
        if (QStringLiteral(".[]{}()\\*+?^$|").contains(c))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    return pattern + QLatin1Char('$');
}

} // namespace

QString unavailableReason()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("needs an X display (ctest runs it on one of its own through run-with-display.sh)");
    for (const char *tool : { "xdotool", "wmctrl", "python3" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral("needs %1 (scripts/test.sh installs it)").arg(QString::fromLatin1(tool));
    }
    return QString();
}

QString windowManagerName()
{
    const ToolRun run = runTool(QStringLiteral("wmctrl"), { QStringLiteral("-m") }, 10000);
    for (const QByteArray &line : run.out.split('\n')) {
        // The line looks like "Name: Openbox"; dropping its first 5 characters leaves " Openbox",
        // and trimming removes the blank. If the tool fails there is no such line and the result
        // is empty.
        if (line.startsWith("Name:"))
            return QString::fromUtf8(line.mid(5)).trimmed();
    }
    return QString();
}

QStringList findWindowsByTitle(const QString &title, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        const ToolRun run = runTool(QStringLiteral("xdotool"),
                                    { QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                      exactTitlePattern(title) },
                                    10000);
        const QStringList ids = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The time is checked only after a search, so there is at least one search even with a
        // timeout of 0, and the last one may run past the limit.
        if (!ids.isEmpty() || elapsed.elapsed() > timeoutMs)
            return ids;
        // Waits with events running, since a window of this very process needs them to get shown.
        QTest::qWait(100);
    }
}

QList<AccessibleNode> accessibleTree(const QString &title, QString *error)
{
    const QString script = QStringLiteral(TESSARY_DISPLAYTEST_DIR "/atspi-tree.py");
    const ToolRun run = runTool(debianPython(),
                                { script, QString::number(QCoreApplication::applicationPid()), title }, 60000);
    QList<AccessibleNode> nodes;
    // Output of a failed run is dropped as a whole, so a caller never gets half a tree.
    if (!run.finished || run.exitCode != 0) {
        if (error)
            *error = QString::fromUtf8(run.err).trimmed();
        return nodes;
    }
    for (const QString &line : QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A line "2<tab>push button<tab>OK" becomes a node of depth 2. Empty fields are kept by
        // the split, so a node without a name still has three fields and is listed; a line with
        // any other number of fields is skipped.
        if (fields.size() == 3)
            nodes.append({ fields.at(0).toInt(), fields.at(1), fields.at(2) });
    }
    return nodes;
}

QStringList accessibleWindowNames(QString *error)
{
    const QString script = QStringLiteral(TESSARY_DISPLAYTEST_DIR "/atspi-windows.py");
    const ToolRun run = runTool(debianPython(), { script, QString::number(QCoreApplication::applicationPid()) }, 60000);
    if (!run.finished || run.exitCode != 0) {
        if (error)
            *error = QString::fromUtf8(run.err).trimmed();
        return {};
    }
    return QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString artefactDir()
{
    // A directory for each test program keeps equally named screenshots of different programs
    // apart.
    const QString dir = QStringLiteral(TESSARY_TEST_ARTEFACT_DIR "/") +
                        QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Does nothing when the directory exists. A failure is not reported here; it shows when a file
    // cannot be saved into it.
    QDir().mkpath(dir);
    return dir;
}

QString saveScreenshot(const QString &name)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    const QPixmap shot = screen->grabWindow(0);
    const QString path = artefactDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (shot.isNull() || !shot.save(path, "PNG"))
        return QString();
    return path;
}

bool showAndWait(QWidget *widget)
{
    // The limit holds for each of the waits below on its own, so the call can take about three
    // times as long before it gives up.
    constexpr int limitMs = TestSupport::windowWaitMs;
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget, limitMs))
        return false;
    // Only a request to the window manager, made once the window is on screen; the wait after it
    // finds out whether it was granted.
    widget->activateWindow();
    if (!QTest::qWaitForWindowActive(widget, limitMs))
        return false;
    // The window manager announces its frame some time after the window is
    // active, later still on a loaded machine: geometry checks and screenshots
    // want the framed window.
    if (widget->windowFlags().testFlag(Qt::FramelessWindowHint))
        return true;
    // Each poll runs xprop anew. Extents that are all 0 count as not framed yet, so under a window
    // manager that draws no frame this ends in false.
    return QTest::qWaitFor([widget] { return !frameExtents(widget->winId()).isNull(); }, limitMs);
}

QMargins frameExtents(WId window)
{
    // Asked of the X server, not of Qt: Qt keeps the margins it read before
    // the window manager reparented the window until the next configure event.
    const ToolRun run = runTool(QStringLiteral("xprop"),
                                { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS") },
                                10000);
    // A window without the property gets a message with no "=" in it, which gives null margins
    // like a failed run.
    const int equals = run.out.indexOf('=');
    if (!run.finished || run.exitCode != 0 || equals < 0)
        return {};
    // "= 1, 3, 20, 5" gives left 1, right 3, top 20 and bottom 5. QMargins takes left, top, right,
    // bottom, hence the swapped indexes below.
    const QList<QByteArray> values = run.out.mid(equals + 1).trimmed().split(',');
    if (values.size() != 4)
        return {};
    // left, right, top, bottom
    return { values.at(0).trimmed().toInt(), values.at(2).trimmed().toInt(), values.at(1).trimmed().toInt(),
             values.at(3).trimmed().toInt() };
}

QImage grabScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    // The search covers all descendants but not `root` itself.
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        QString text;
        // An icon-only tool button keeps its action's text for tool tips and
        // screen readers but never draws it.
        if (auto *tool = qobject_cast<QToolButton *>(widget);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            continue;
        // Widgets that are neither a button nor an unwrapped label leave the text empty and drop
        // out below. Wrapped labels are left out because their text can go on to another line.
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (auto *label = qobject_cast<QLabel *>(widget); label && !label->wordWrap())
            text = label->text();
        if (text.isEmpty())
            continue;
        // A size hint includes the style's padding, which a widget fixed to a small width is meant
        // to do without. A button fixed at 24 px with a text of 12 px passes, even if its hint
        // asks for 80.
        const bool fixedWidth = widget->minimumWidth() == widget->maximumWidth();
        const int needed = fixedWidth ? widget->fontMetrics().horizontalAdvance(text)
                                      : widget->minimumSizeHint().width();
        if (widget->width() < needed)
            clipped.append(QStringLiteral("\"%1\" is %2 px wide, needs %3").arg(text).arg(widget->width()).arg(needed));
    }
    for (QGroupBox *group : root->findChildren<QGroupBox *>()) {
        // A title has to be narrower than its group: one of 120 px in a group 120 px wide is
        // already reported.
        if (group->isVisible() && group->width() <= group->fontMetrics().horizontalAdvance(group->title()))
            clipped.append(QStringLiteral("group \"%1\" clipped").arg(group->title()));
    }
    return clipped;
}

QStringList clippedPlaceholders(QWidget *root)
{
    QStringList clipped;
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        // A hint is drawn only while the field is empty, so a field with text in it has nothing to
        // check.
        if (!edit->isVisible() || !edit->text().isEmpty() || edit->placeholderText().isEmpty())
            continue;
        // Where the line edit draws its text: its contents rectangle, less
        // the text margins and the 2 px it keeps at either side.
        QStyleOptionFrame option;
        // The style works out the contents rectangle from the option's rectangle and line width,
        // so both have to be set before it is asked.
        option.initFrom(edit);
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        // With contents 150 px wide and a right text margin of 20, the room is 150 - 20 - 4 = 126
        // px, and a hint of 130 px is reported.
        const int room = contents.width() - margins.left() - margins.right() - 2 * 2;
        const int needed = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
        if (room < needed)
            clipped.append(QStringLiteral("hint \"%1\" of %2 has %3 px, needs %4")
                                   .arg(edit->placeholderText(), edit->objectName())
                                   .arg(room)
                                   .arg(needed));
    }
    return clipped;
}

} // namespace DisplayTest
