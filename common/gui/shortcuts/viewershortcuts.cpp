/*
 * Gives the viewer's answers to two questions about shortcuts: which key each action id starts
 * with, and what the ini file for its settings is called. Both functions are constants in function
 * form: they take no argument, keep no state and build their result anew on each call, so a caller
 * may change the returned list without affecting a later call.
 */
#include "gui/shortcuts/programshortcuts.h"

// The viewer's default keys, in the order they are registered; every other
// id has none. Letters are plain keys. Three ids have no "_ACTION" part
// (OPEN_LATEST_COMIC_T and the two double-page offsets): the id is the key
// under which users' choices are stored.
QList<QPair<QString, QKeySequence>> programDefaultShortcuts()
{
    // A list of pairs keeps the written order, which a hash would lose, but nothing here rejects a
    // repeated id or key. No two rows share a key sequence, and a new row has to keep to that: Qt
    // reports two enabled shortcuts with the same keys in one context as ambiguous and triggers
    // neither. Modifiers make a sequence distinct, so Left, Ctrl+Left and Ctrl+Shift+Left can
    // serve PREV_ACTION_T, OPEN_PREVIOUS_COMIC_ACTION_T and OFFSET_DOUBLE_PAGE_TO_THE_LEFT_T side
    // by side, as M and Ctrl+M serve two bookmark actions.
    return {
        { QStringLiteral("OPEN_ACTION_T"), QKeySequence(Qt::Key_O) },
        { QStringLiteral("OPEN_LATEST_COMIC_T"), QKeySequence(Qt::CTRL | Qt::Key_R) },
        { QStringLiteral("OPEN_FOLDER_ACTION_T"), QKeySequence(Qt::CTRL | Qt::Key_O) },
        { QStringLiteral("OPEN_PREVIOUS_COMIC_ACTION_T"), QKeySequence(Qt::CTRL | Qt::Key_Left) },
        { QStringLiteral("OPEN_NEXT_COMIC_ACTION_T"), QKeySequence(Qt::CTRL | Qt::Key_Right) },
        { QStringLiteral("PREV_ACTION_T"), QKeySequence(Qt::Key_Left) },
        { QStringLiteral("NEXT_ACTION_T"), QKeySequence(Qt::Key_Right) },
        { QStringLiteral("LEFT_ROTATION_ACTION_T"), QKeySequence(Qt::Key_L) },
        { QStringLiteral("RIGHT_ROTATION_ACTION_T"), QKeySequence(Qt::Key_R) },
        { QStringLiteral("DOUBLE_PAGE_ACTION_T"), QKeySequence(Qt::Key_D) },
        { QStringLiteral("DOUBLE_MANGA_PAGE_ACTION_T"), QKeySequence(Qt::Key_J) },
        { QStringLiteral("GO_TO_PAGE_ACTION_T"), QKeySequence(Qt::Key_G) },
        { QStringLiteral("OPTIONS_ACTION_T"), QKeySequence(Qt::Key_C) },
        { QStringLiteral("HELP_ABOUT_ACTION_T"), QKeySequence(Qt::Key_F1) },
        { QStringLiteral("SHOW_MAGNIFYING_GLASS_ACTION_T"), QKeySequence(Qt::Key_Z) },
        { QStringLiteral("SET_BOOKMARK_ACTION_T"), QKeySequence(Qt::CTRL | Qt::Key_M) },
        { QStringLiteral("SHOW_BOOKMARKS_ACTION_T"), QKeySequence(Qt::Key_M) },
        { QStringLiteral("SHOW_INFO_ACTION_T"), QKeySequence(Qt::Key_I) },
        { QStringLiteral("CLOSE_ACTION_T"), QKeySequence(Qt::Key_Escape) },
        { QStringLiteral("SHOW_DICTIONARY_ACTION_T"), QKeySequence(Qt::Key_T) },
        { QStringLiteral("ADJUST_TO_FULL_SIZE_ACTION_T"), QKeySequence(Qt::Key_W) },
        { QStringLiteral("SHOW_FLOW_ACTION_T"), QKeySequence(Qt::Key_S) },
        { QStringLiteral("ZOOM_PLUS_ACTION_T"), QKeySequence(Qt::Key_Plus) },
        { QStringLiteral("ZOOM_MINUS_ACTION_T"), QKeySequence(Qt::Key_Minus) },
        { QStringLiteral("RESET_ZOOM_ACTION_T"), QKeySequence(Qt::CTRL | Qt::Key_0) },
        { QStringLiteral("TOGGLE_FULL_SCREEN_ACTION_T"), QKeySequence(Qt::Key_F) },
        { QStringLiteral("TOGGLE_TOOL_BARS_ACTION_T"), QKeySequence(Qt::Key_H) },
        { QStringLiteral("CHANGE_FIT_ACTION_T"), QKeySequence(Qt::Key_A) },
        { QStringLiteral("AUTO_SCROLL_FORWARD_ACTION_T"), QKeySequence(Qt::Key_Space) },
        { QStringLiteral("AUTO_SCROLL_BACKWARD_ACTION_T"), QKeySequence(Qt::Key_B) },
        { QStringLiteral("MOVE_DOWN_ACTION_T"), QKeySequence(Qt::Key_Down) },
        { QStringLiteral("MOVE_UP_ACTION_T"), QKeySequence(Qt::Key_Up) },
        { QStringLiteral("GO_TO_FIRST_PAGE_ACTION_T"), QKeySequence(Qt::Key_Home) },
        { QStringLiteral("GO_TO_LAST_PAGE_ACTION_T"), QKeySequence(Qt::Key_End) },
        { QStringLiteral("OFFSET_DOUBLE_PAGE_TO_THE_LEFT_T"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left) },
        { QStringLiteral("OFFSET_DOUBLE_PAGE_TO_THE_RIGHT_T"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right) },
        { QStringLiteral("SIZE_UP_MGLASS_ACTION_T"), QKeySequence(Qt::Key_BracketRight) },
        { QStringLiteral("SIZE_DOWN_MGLASS_ACTION_T"), QKeySequence(Qt::Key_BracketLeft) },
        { QStringLiteral("ZOOM_IN_MGLASS_ACTION_T"), QKeySequence(Qt::Key_Asterisk) },
        { QStringLiteral("ZOOM_OUT_MGLASS_ACTION_T"), QKeySequence(Qt::Key_Underscore) },
        { QStringLiteral("RESET_MGLASS_ACTION_T"), QKeySequence(Qt::Key_Slash) },
    };
}

QString programShortcutsSettingsFileName()
{
    // A bare name without a folder: whoever opens the file has to put the folder in front, or the
    // name is taken relative to the working directory.
    return QStringLiteral("Tessary.ini");
}
