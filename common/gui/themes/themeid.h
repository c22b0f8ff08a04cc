#pragma once

#include <QString>
#include <QStringList>

// Theme ids are "builtin/" + the name of a compiled-in theme or "user/" + a
// safe name (a UUID for the themes this system makes). An id also names the
// theme's file and the folder its recoloured icons are written to, so an id
// read from a file is only trusted in one of those two forms.

// The names of the built-in themes, in built-in order.
const QStringList &builtinThemeNames();

// "user/" + a fresh random UUID (36 characters, no braces).
QString newUserThemeId();

// True for "builtin/<built-in name>" and "user/<name>" with a safe name.
bool isAcceptedThemeId(const QString &id);

// ASCII letters, digits, "-" and "_", 1 to 64 characters, not starting with
// "-" (nor with ".", which is no allowed character at all).
bool isSafeUserThemeName(QStringView name);

// The id to use for a theme whose file said `id`: the id itself when it is
// accepted or empty; otherwise a user id derived from it, the same every time,
// so that repeated builds of one file write into one folder.
QString usableThemeId(const QString &id);
