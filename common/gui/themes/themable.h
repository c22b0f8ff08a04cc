#pragma once

#include "gui/themes/programtheme.h"

class QObject;

// Mix-in base of every themed widget and dialog of a windowed program; the
// Theme is that program's record (gui/themes/programtheme.h).
// Themed classes derive from their widget class first and Themable second,
// and call initTheme(this) at the end of their constructor, so applyTheme runs
// with the final class's override and the current theme before the widget is
// shown, and again after every theme change until the widget is destroyed.
class Themable
{
public:
    Themable(const Themable &) = delete;
    Themable &operator=(const Themable &) = delete;

protected:
    Themable() = default;
    // Not virtual: a themed object is never destroyed through this base.
    ~Themable() = default;

    // Subscribes to theme changes for as long as the context object lives,
    // and applies the current theme at once.
    void initTheme(QObject *context);

    // Restyles the widget from the record (style sheets, icons, colours).
    virtual void applyTheme(const Theme &theme) = 0;

    Theme theme; // the widget's copy of the current theme
};
