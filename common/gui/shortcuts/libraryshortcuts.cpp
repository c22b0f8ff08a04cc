#include "gui/shortcuts/programshortcuts.h"

// The library manager's default keys; every other id has none. Letters and
// digits are plain keys. COLAPSE_ALL_NODES_ACTION_TL is spelled so: the id is
// the key under which users' choices are stored.
QList<QPair<QString, QKeySequence>> programDefaultShortcuts()
{
    return {
        { QStringLiteral("FOCUS_SEARCH_LINE_ACTION_TL"), QKeySequence(Qt::CTRL | Qt::Key_F) },
        { QStringLiteral("CREATE_LIBRARY_ACTION_TL"), QKeySequence(Qt::Key_A) },
        { QStringLiteral("OPEN_LIBRARY_ACTION_TL"), QKeySequence(Qt::Key_O) },
        { QStringLiteral("UPDATE_LIBRARY_ACTION_TL"), QKeySequence(Qt::Key_U) },
        { QStringLiteral("RENAME_LIBRARY_ACTION_TL"), QKeySequence(Qt::Key_R) },
        { QStringLiteral("OPEN_COMIC_ACTION_TL"), QKeySequence(Qt::Key_Return) },
        { QStringLiteral("SHOW_HIDE_MARKS_ACTION_TL"), QKeySequence(Qt::Key_M) },
        { QStringLiteral("TOGGLE_FULL_SCREEN_ACTION_TL"), QKeySequence(Qt::Key_F) },
        { QStringLiteral("HELP_ABOUT_ACTION_TL"), QKeySequence(Qt::Key_F1) },
        { QStringLiteral("SET_ROOT_INDEX_ACTION_TL"), QKeySequence(Qt::Key_0) },
        { QStringLiteral("EXPAND_ALL_NODES_ACTION_TL"), QKeySequence(Qt::Key_Plus) },
        { QStringLiteral("COLAPSE_ALL_NODES_ACTION_TL"), QKeySequence(Qt::Key_Minus) },
        { QStringLiteral("OPTIONS_ACTION_TL"), QKeySequence(Qt::Key_C) },
        { QStringLiteral("SERVER_CONFIG_ACTION_TL"), QKeySequence(Qt::Key_S) },
        { QStringLiteral("QUIT_ACTION_TL"), QKeySequence(Qt::CTRL | Qt::Key_Q) },
        { QStringLiteral("TOGGLE_COMICS_VIEW_ACTION_TL"), QKeySequence(Qt::Key_V) },
    };
}

QString programShortcutsSettingsFileName()
{
    return QStringLiteral("TessaryLibrary.ini");
}
