#pragma once

#include <QColor>
#include <QPixmap>

// The parts of a theme that the help-and-about and what's-new dialogs read,
// alike in the library manager's and the viewer's theme files: those dialogs
// are compiled into both programs and see one shape in either record.

struct HelpAboutDialogParams
{
    QColor headingColor;
    QColor linkColor;
};

struct WhatsNewDialogParams
{
    QColor backgroundColor;
    QColor headerTextColor;
    QColor versionTextColor;
    QColor contentTextColor;
    QColor linkColor;
    QColor closeButtonColor;
    QColor headerDecorationColor;
};

struct HelpAboutDialogTheme
{
    QColor headingColor;
    QColor linkColor;
};

// The what's-new dialog's colours and its two recoloured images (the close
// button in closeButtonColor, the header decoration in headerDecorationColor).
struct WhatsNewDialogTheme
{
    QColor backgroundColor;
    QColor headerTextColor;
    QColor versionTextColor;
    QColor contentTextColor;
    QColor linkColor;
    QPixmap closeButtonPixmap;
    QPixmap headerDecorationPixmap;
};
