#include "gui/shortcuts/programshortcuts.h"

// The viewer's default keys, by action id. The table is filled in together
// with the viewer's action table, which names the ids; until then every
// viewer action starts without a key and takes what the user stored.
QList<QPair<QString, QKeySequence>> programDefaultShortcuts()
{
    return {};
}

QString programShortcutsSettingsFileName()
{
    return QStringLiteral("Tessary.ini");
}
