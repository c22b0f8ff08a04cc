#pragma once

#include <QColor>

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
