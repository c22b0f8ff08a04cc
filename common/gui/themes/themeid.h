#pragma once

#include <QString>
#include <QStringList>

// Theme ids are "builtin/" + the name of a compiled-in theme or "user/" + a
// UUID. An id also names the folder the theme's recoloured icons are written
// to, so an id read from a file is only trusted in one of those two forms.

// The names of the built-in themes, in built-in order.
const QStringList &builtinThemeNames();

// "user/" + a fresh random UUID (36 characters, no braces).
QString newUserThemeId();

// True for "builtin/<built-in name>" and "user/<UUID>" (36 characters, no
// braces).
bool isAcceptedThemeId(const QString &id);

// The id to use for a theme whose file said `id`: the id itself when it is
// accepted or empty; otherwise a user id derived from it, the same every time,
// so that repeated builds of one file write into one folder.
QString usableThemeId(const QString &id);
