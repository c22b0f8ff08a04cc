#pragma once

#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QString>

// What differs between the two programs' shortcuts, one source file per
// program (libraryshortcuts.cpp, viewershortcuts.cpp): the default key of each
// action id that has one, and the settings file holding the user's choices.
QList<QPair<QString, QKeySequence>> programDefaultShortcuts();
QString programShortcutsSettingsFileName();
