#pragma once

#include <QString>

class LibraryMaintenanceLock;
class QWidget;

// The prompt shown when an operation finds a library's maintenance lock held:
// it names the holder, lets the user retry once the holder is done, or
// recover a lock that an operation on another computer left behind. Once the
// lock is held, a restore that a crash interrupted is finished first.
//
// Both functions run modal boxes on the GUI thread and touch the lock files
// and the library database. Every failure is told to the user in a box;
// false then means "do not go on".

// Takes the lock on the given object, prompting when needed. True with the
// lock held by lock. One object is used through the whole prompt: a stale
// lock is only ever removed by the object that saw it held.
bool acquireWithPrompt(LibraryMaintenanceLock &lock, const QString &libraryPath, QWidget *parent, const QString &title);

// Whether access can be had now: acquireWithPrompt on a lock of its own,
// released before it returns, so the caller's operation can take it next.
bool checkLibraryMaintenanceAccess(QWidget *parent, const QString &libraryPath, const QString &title);
