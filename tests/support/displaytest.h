#pragma once

#include <QImage>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QWidget>

// Helpers for the tests labelled "display": they run on an X server of their
// own with a window manager (tests/support/run-with-display.sh) and look at
// the program from outside, as a person or an assistive tool would.
namespace DisplayTest {

// Why the test cannot run here (not on an X display, a tool missing), or
// empty when it can.
QString unavailableReason();

// The window manager's name as it announces itself ("Openbox").
QString windowManagerName();

// The X window ids of the top-level windows titled exactly `title`, waiting
// up to `timeoutMs` for one to be mapped. Keeps the event loop running.
QStringList findWindowsByTitle(const QString &title, int timeoutMs = 10000);

// One node of the accessibility tree as an assistive tool reads it over
// AT-SPI: its depth below the window, role name ("push button") and name.
struct AccessibleNode
{
    int depth = 0;
    QString role;
    QString name;
};

// The accessibility tree of this process's top-level window titled `title`,
// read through AT-SPI by another process (python3-pyatspi). Empty, with
// `error` set, when it cannot be read.
QList<AccessibleNode> accessibleTree(const QString &title, QString *error = nullptr);

// The names of this process's windows as an assistive tool lists them over
// AT-SPI (python3-pyatspi). Empty, with `error` set, when they cannot be read.
QStringList accessibleWindowNames(QString *error = nullptr);

// Where the test's artefacts go: <build>/artefacts/<test program name>.
QString artefactDir();

// The whole screen as the X server shows it (window manager frames included),
// saved as <artefactDir>/<name>.png; the path, or empty when nothing could be
// grabbed or written.
QString saveScreenshot(const QString &name);

// Shows the widget, waits until it is exposed and the window manager has
// given it focus and, unless it is frameless, its frame.
bool showAndWait(QWidget *widget);

// Texts of the visible buttons, unwrapped labels and group titles under
// `root` that their widgets cut off, one line each naming the text and the
// widths. A widget of fixed width needs only its text to fit; any other its
// minimum size hint.
QStringList clippedTexts(QWidget *root);

// The hints (placeholder texts) of the visible empty line edits under `root`
// that do not fit their field and are drawn elided, one line each.
QStringList clippedPlaceholders(QWidget *root);

// The frame the window manager drew around the top-level window, as it
// announces it (_NET_FRAME_EXTENTS); null while it has not framed it.
QMargins frameExtents(WId window);

// The whole screen as the X server shows it now.
QImage grabScreen();

} // namespace DisplayTest
