#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QStyle>

// The palette of a dark desktop, as the system would hand it to a program
// together with its dark theme, laid over `base` (the roles it leaves alone
// stay as they are there).
inline QPalette darkDesktopPalette(QPalette base = QPalette())
{
    QPalette palette = base;
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor field(0x1e, 0x1e, 0x20);
    const QColor text(0xe8, 0xe8, 0xe8);
    const QColor disabled(0x70, 0x70, 0x70);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, field);
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x29));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, field);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::Text, disabled);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return palette;
}

// The desktop a theme row of a screenshot sheet is shown on: the dark
// desktop for "dark", the style's own palette otherwise. Plain dialogs take
// their colours from it, as they do from the system's.
inline void useDesktopPaletteFor(const QString &themeName)
{
    QApplication::setPalette(themeName == QLatin1String("dark") ? darkDesktopPalette()
                                                                : QApplication::style()->standardPalette());
}
