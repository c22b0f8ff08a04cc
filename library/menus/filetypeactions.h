#pragma once

#include "db/filetype.h"

#include <array>
#include <functional>

class QAction;
class QMenu;
class QObject;

// The five checkable actions of a "Set type" submenu, one per reading type,
// in the order of the type values.
struct FileTypeActions
{
    std::array<QAction *, 5> actions {};
};

// Makes the five actions as children of the submenu and adds them to it.
FileTypeActions createTypeActions(QMenu *submenu);
// Each action calls chosen with its type; the context ends the connections.
void connectTypeActions(const FileTypeActions &actions, const QObject *context,
                        const std::function<void(Tessary::FileType)> &chosen);
// Checks the action of that type and unchecks the others (all of them for a
// value out of range).
void checkTypeAction(const FileTypeActions &actions, Tessary::FileType type);
