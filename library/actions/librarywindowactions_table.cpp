/*
 * Holds the constant table that describes the window's actions and gives access to it whole or by
 * group. Each row joins an editor group, a string key or null, source texts and a flag with a
 * pointer to the LibraryWindowActions member that holds the action. Since a row names a member and
 * not an action, the table needs no window to exist and serves whichever object is passed in
 * later. rows() hands out the table itself, and groupActions() goes through it to turn the rows of
 * one group into the actions of a given object.
 */
#include "actions/librarywindowactions_table.h"

#include <QtGlobal>

#include <array>

namespace LibraryActionTable {

namespace {

using A = LibraryWindowActions;
using enum Group;

// QT_TRANSLATE_NOOP leaves its literal as it is, so the rows hold plain source texts and nothing
// is translated while the table is built. The translation has to be looked up when a text is used,
// under the same context: the name written here must stay equal to the context constant in the
// header, or the lookup finds nothing and the source text is shown. Rows with equal texts, such as
// the two "Rename files..." for comics and for folders, share one translation, because context and
// text are the same. The macro is undefined after the table so that its short name does not reach
// later code.
#define T(text) QT_TRANSLATE_NOOP("LibraryWindowActions", text)

// The rows of each group in the editor's order; the actions of no group last.
const std::array<Row, 85> table { {
        // Comics
        { { Comics, "OPEN_COMIC_ACTION_TL", T("Open current comic"), T("Open current comic in Tessary"), Window },
          &A::openComicAction },
        { { Comics, "SAVE_COVERS_TO_ACTION_TL", T("Save selected covers to..."),
            T("Save covers of the selected comics as JPG files"), Window },
          &A::saveCoversToAction },
        { { Comics, "SET_AS_READ_ACTION_TL", T("Set as read"), T("Set comic as read"), NoFlag }, &A::setAsReadAction },
        { { Comics, "SET_AS_NON_READ_ACTION_TL", T("Set as unread"), T("Set comic as unread"), NoFlag },
          &A::setAsNonReadAction },
        { { Comics, "SET_AS_MANGA_ACTION_TL", T("manga"), T("Set issue as manga"), NoFlag }, &A::setMangaAction },
        { { Comics, "SET_AS_NORMAL_ACTION_TL", T("comic"), T("Set issue as normal"), NoFlag }, &A::setNormalAction },
        { { Comics, "OPEN_CONTAINING_FOLDER_COMIC_ACTION_TL", T("Open containing folder..."), nullptr, Window },
          &A::openContainingFolderComicAction },
        { { Comics, "RENAME_COMICS_FILES_ACTION_TL", T("Rename files..."), nullptr, Window },
          &A::renameComicsFilesAction },
        { { Comics, "ORGANIZE_COMICS_FILES_ACTION_TL", T("Organize into folders..."), nullptr, Window },
          &A::organizeComicsFilesAction },
        { { Comics, "RESET_COMIC_RATING_ACTION_TL", T("Reset rating"), nullptr, Window }, &A::resetComicRatingAction },
        { { Comics, "SELECT_ALL_COMICS_ACTION_TL", T("Select all comics"), nullptr, NoFlag },
          &A::selectAllComicsAction },
        { { Comics, "EDIT_SELECTED_COMICS_ACTION_TL", T("Edit"), nullptr, NoFlag }, &A::editSelectedComicsAction },
        { { Comics, "ASIGN_ORDER_ACTION_TL", T("Assign current order to comics"), nullptr, NoFlag },
          &A::asignOrderAction },
        { { Comics, "DELETE_METADATA_FROM_COMICS_ACTION_TL", T("Delete metadata from selected comics"), nullptr,
            Window },
          &A::deleteMetadataAction },
        { { Comics, "DELETE_COMICS_ACTION_TL", T("Delete selected comics"), nullptr, NoFlag }, &A::deleteComicsAction },
        { { Comics, "GET_INFO_ACTION_TL", T("Download tags from Comic Vine"), nullptr, NoFlag }, &A::getInfoAction },

        // Folders
        { { Folders, "ADD_FOLDER_ACTION_TL", T("Add new folder"), T("Add new folder to the current library"), NoFlag },
          &A::addFolderAction },
        { { Folders, nullptr, T("Rename folder"), T("Rename the current folder on disk and in the library"), NoFlag },
          &A::renameFolderAction },
        { { Folders, "REMOVE_FOLDER_ACTION_TL", T("Delete folder"), T("Delete current folder from disk"), NoFlag },
          &A::deleteFolderAction },
        { { Folders, "SET_ROOT_INDEX_ACTION_TL", nullptr, T("Select root node"), NoFlag }, &A::setRootIndexAction },
        { { Folders, "EXPAND_ALL_NODES_ACTION_TL", nullptr, T("Expand all nodes"), NoFlag }, &A::expandAllNodesAction },
        { { Folders, "COLAPSE_ALL_NODES_ACTION_TL", nullptr, T("Collapse all nodes"), NoFlag },
          &A::colapseAllNodesAction },
        { { Folders, "OPEN_CONTAINING_FOLDER_ACTION_TL", T("Open folder..."), nullptr, Window },
          &A::openContainingFolderAction },
        { { Folders, "RENAME_FILES_ACTION_TL", T("Rename files..."), nullptr, Window }, &A::renameFilesAction },
        { { Folders, "ORGANIZE_FILES_ACTION_TL", T("Organize into folders..."), nullptr, Window },
          &A::organizeFilesAction },
        { { Folders, "SET_FOLDER_AS_NOT_COMPLETED_ACTION_TL", T("Set as uncompleted"), nullptr, Window },
          &A::setFolderAsNotCompletedAction },
        { { Folders, "SET_FOLDER_AS_COMPLETED_ACTION_TL", T("Set as completed"), nullptr, Window },
          &A::setFolderAsCompletedAction },
        { { Folders, "SET_FOLDER_AS_READ_ACTION_TL", T("Set as read"), nullptr, Window }, &A::setFolderAsReadAction },
        { { Folders, "SET_FOLDER_AS_UNREAD_ACTION_TL", T("Set as unread"), nullptr, Window },
          &A::setFolderAsUnreadAction },
        { { Folders, "SET_FOLDER_AS_MANGA_ACTION_TL", T("manga"), nullptr, Window }, &A::setFolderAsMangaAction },
        { { Folders, "SET_FOLDER_AS_NORMAL_ACTION_TL", T("comic"), nullptr, Window }, &A::setFolderAsNormalAction },
        { { Folders, "UPDATE_CURRENT_FOLDER_ACTION_TL", T("Update current folder"), nullptr, Window },
          &A::updateCurrentFolderAction },
        { { Folders, "SCAN_XML_FROM_CURRENT_FOLDER_ACTION_TL", T("Scan legacy XML metadata"), nullptr, Window },
          &A::rescanXMLFromCurrentFolderAction },
        { { Folders, "SET_FOLDER_COVER_ACTION_TL", T("Set custom cover"), nullptr, Window }, &A::setFolderCoverAction },
        { { Folders, "DELETE_CUSTOM_FOLDER_COVER_ACTION_TL", T("Delete custom cover"), nullptr, Window },
          &A::deleteCustomFolderCoverAction },

        // Lists
        { { Lists, "ADD_READING_LIST_ACTION_TL", T("New reading list"),
            T("Add a new reading list to the current library"), Window },
          &A::addReadingListAction },
        { { Lists, "ADD_SMART_LIST_ACTION_TL", T("New smart list..."), T("Add a saved search to the current library"),
            Window },
          &A::addSmartListAction },
        { { Lists, "ADD_LIST_FOLDER_ACTION_TL", T("New folder..."), T("Add a folder for reading lists or smart lists"),
            Window },
          &A::addListFolderAction },
        { { Lists, "IMPORT_READING_LISTS_ACTION_TL", T("Import reading lists..."),
            T("Import CBL reading lists into the current library"), Window },
          &A::importReadingListsAction },
        { { Lists, "REMOVE_READING_LIST_ACTION_TL", T("Remove reading list"),
            T("Remove current reading list from the library"), NoFlag },
          &A::deleteReadingListAction },
        { { Lists, "ADD_LABEL_ACTION_TL", T("Add new label"), T("Add a new label to this library"), NoFlag },
          &A::addLabelAction },
        { { Lists, "RENAME_LIST_ACTION_TL", T("Rename selected list"), T("Rename any selected labels or lists"),
            NoFlag },
          &A::renameListAction },

        // General
        { { General, "BACK_ACTION_TL", nullptr, nullptr, NoFlag }, &A::backAction },
        { { General, "FORWARD_ACTION_TL", nullptr, nullptr, NoFlag }, &A::forwardAction },
        { { General, "FOCUS_SEARCH_LINE_ACTION_TL", T("Focus search line"), nullptr, Window },
          &A::focusSearchLineAction },
        { { General, "FOCUS_COMICS_VIEW_ACTION_TL", T("Focus comics view"), nullptr, Window },
          &A::focusComicsViewAction },
        { { General, "HELP_ABOUT_ACTION_TL", nullptr, T("Help, About Tessary"), NoFlag }, &A::helpAboutAction },
        { { General, "OPTIONS_ACTION_TL", nullptr, T("Show options dialog"), NoFlag }, &A::optionsAction },
        { { General, "SERVER_CONFIG_ACTION_TL", nullptr, T("Show comics server options dialog"), NoFlag },
          &A::serverConfigAction },
        { { General, "SHOW_EDIT_SHORTCUTS_ACTION_TL", T("Edit shortcuts"), nullptr, ApplicationWide },
          &A::showEditShortcutsAction },
        { { General, "QUIT_ACTION_TL", T("&Quit"), nullptr, Window }, &A::quitAction },

        // Libraries
        { { Libraries, "CREATE_LIBRARY_ACTION_TL", nullptr, T("Create a new library"), NoFlag },
          &A::createLibraryAction },
        { { Libraries, "OPEN_LIBRARY_ACTION_TL", nullptr, T("Open an existing library"), NoFlag },
          &A::openLibraryAction },
        { { Libraries, "EXPORT_COMICS_INFO_ACTION_TL", T("Export comics info"), T("Export comics info"), NoFlag },
          &A::exportComicsInfoAction },
        { { Libraries, "IMPORT_COMICS_INFO_ACTION_TL", T("Import comics info"), T("Import comics info"), NoFlag },
          &A::importComicsInfoAction },
        { { Libraries, "EXPORT_LIBRARY_ACTION_TL", T("Pack covers"), T("Pack the covers of the selected library"),
            NoFlag },
          &A::exportLibraryAction },
        { { Libraries, "IMPORT_LIBRARY_ACTION_TL", T("Unpack covers"), T("Unpack a catalog"), NoFlag },
          &A::importLibraryAction },
        { { Libraries, "UPDATE_LIBRARY_ACTION_TL", T("Update library"), T("Update current library"), NoFlag },
          &A::updateLibraryAction },
        { { Libraries, "BACKUP_LIBRARY_ACTION_TL", T("Back up library database"),
            T("Create a backup of the current library database"), NoFlag },
          &A::backupLibraryAction },
        { { Libraries, "RESTORE_LIBRARY_ACTION_TL", T("Restore library database backup"),
            T("Restore the current library database from a backup"), NoFlag },
          &A::restoreLibraryAction },
        { { Libraries, "REPAIR_LIBRARY_DATABASE_ACTION_TL", T("Repair library database..."),
            T("Check the current library database and attempt to repair any damage"), NoFlag },
          &A::repairLibraryDatabaseAction },
        { { Libraries, "RECOVER_LIBRARY_ACCESS_ACTION_TL", T("Recover library access..."),
            T("Recover access after an interrupted library maintenance operation"), NoFlag },
          &A::recoverLibraryAccessAction },
        { { Libraries, "REPAIR_LIBRARY_ACTION_TL", T("Repair covers and comic info"),
            T("Retry comics with missing covers or incomplete information"), NoFlag },
          &A::repairLibraryAction },
        { { Libraries, "RENAME_LIBRARY_ACTION_TL", T("Rename library"), T("Rename current library"), NoFlag },
          &A::renameLibraryAction },
        { { Libraries, "REMOVE_LIBRARY_ACTION_TL", T("Remove library"),
            T("Remove current library from your collection"), NoFlag },
          &A::removeLibraryAction },
        { { Libraries, "RESCAN_LIBRARY_XML_INFO_ACTION_TL", T("Rescan library for XML info"),
            T("Tries to find XML info embedded in comic files. You only need to do this if the library was created "
              "with version 9.8.2 or earlier, or if you are using third party software to embed XML info in the "
              "files."),
            NoFlag },
          &A::rescanLibraryForXMLInfoAction },
        { { Libraries, "OPEN_LIBRARY_FOLDER_ACTION_TL", T("Open library folder..."),
            T("Open the root folder of the current library"), NoFlag },
          &A::openLibraryFolderAction },
        { { Libraries, "SHOW_LIBRARY_INFO_ACTION_TL", T("Show library info"),
            T("Show information about the current library"), NoFlag },
          &A::showLibraryInfoAction },

        // Visualization
        { { Visualization, "SHOW_HIDE_MARKS_ACTION_TL", T("Show/Hide marks"), T("Show or hide read marks"), NoFlag },
          &A::showHideMarksAction },
        { { Visualization, "SHOW_HIDE_RECENT_INDICATOR_ACTION_TL", T("Show/Hide recent indicator"),
            T("Show or hide recent indicator"), NoFlag },
          &A::showHideRecentIndicatorAction },
        { { Visualization, "TOGGLE_FULL_SCREEN_ACTION_TL", T("Fullscreen mode on/off"), T("Fullscreen mode on/off"),
            Window },
          &A::toggleFullScreenAction },
        { { Visualization, "TOGGLE_COMICS_VIEW_ACTION_TL", T("Change between comics views"),
            T("Change between comics views"), NoFlag },
          &A::toggleComicsViewAction },

        // In no group
        { { None, "SET_AS_WESTERN_MANGA_ACTION_TL", T("western manga"), T("Set issue as western manga"), NoFlag },
          &A::setAsWesternMangaAction },
        { { None, "SET_AS_WEB_COMIC_ACTION_TL", T("web comic"), T("Set issue as web comic"), NoFlag },
          &A::setAsWebComicAction },
        { { None, "SET_AS_YONKOMA_ACTION_TL", T("yonkoma"), T("Set issue as yonkoma"), NoFlag },
          &A::setAsYonkomaAction },
        { { None, "SET_FOLDER_AS_WESTERN_MANGA_ACTION_TL", T("western manga (left to right)"), nullptr, Window },
          &A::setFolderAsWesternMangaAction },
        { { None, "SET_FOLDER_AS_WEB_COMIC_ACTION_TL", T("web comic"), nullptr, Window },
          &A::setFolderAsWebComicAction },
        { { None, "SET_FOLDER_AS_YONKOMA_ACTION_TL", T("yonkoma"), nullptr, Window }, &A::setFolderAsYonkomaAction },
        { { None, "ADD_TO_FAVORITES_ACTION_TL", T("Favorites"), T("Add selected comics to favorites list"), NoFlag },
          &A::addToFavoritesAction },
        // A view mode's tool tip is its text.
        { { None, nullptr, T("Grid view"), T("Grid view"), ViewMode }, &A::gridViewAction },
        { { None, nullptr, T("Flow view"), T("Flow view"), ViewMode }, &A::flowViewAction },
        { { None, nullptr, T("Info view"), T("Info view"), ViewMode }, &A::infoViewAction },
        { { None, nullptr, T("Update folder"), nullptr, NoFlag }, &A::updateFolderAction },
        { { None, nullptr, T("New"), T("Add or import reading lists"), NoFlag }, &A::newListMenuAction },
        { { None, nullptr, T("Add to..."), nullptr, NoFlag }, &A::addToMenuAction },
} };

#undef T

} // namespace

// The span is a view of the table, not a copy: it costs nothing to pass around, owns nothing, and
// stays usable as long as the program's static data does. The rows are const, so a caller can read
// but not change them. A new row also needs the array's size raised. With too small a size the
// code does not compile, but with too large a one it does, and the surplus entries at the end get
// a null member pointer, which must not be applied to an object.
std::span<const Row> rows()
{
    // The array converts to a span that carries its length, so callers need not know the number
    // 85. That number is the sum of the sections: 16 comics, 19 folders, 7 lists, 9 general, 17
    // libraries and 4 visualization rows, then 13 in no group. Index 0 is therefore
    // openComicAction and index 84 addToMenuAction. A caller that walks the whole span also meets
    // the rows of group None, and rows whose key or texts are null, such as backAction with
    // neither text, so it has to allow for both.
    return table;
}

// The member pointers are read from the object during the call, so its actions must have been
// created before; a list taken earlier would hold whatever the members held then and would not
// follow later changes. The list holds plain pointers and takes no ownership of the actions. For
// Visualization the result is showHideMarksAction, showHideRecentIndicatorAction,
// toggleFullScreenAction and toggleComicsViewAction, in the order of their rows, so moving a row
// within its section moves its action in the result. None is a group like the others here and
// selects the thirteen rows at the end of the table.
QList<QAction *> groupActions(const LibraryWindowActions &actions, Group group)
{
    // The namespace in front of the call picks the shared helper; without it the name would mean
    // this function's own overloads first. The helper knows only rows and groups, and the lambda
    // supplies the step that needs the window: row.member is read first, because the dot binds
    // tighter than .*, and the pointer found is then applied to the object. For the first row this
    // gives actions.openComicAction. The object is const, but that makes only the pointer const
    // and not the QAction behind it, so the result can go into a list of ordinary QAction
    // pointers. Capturing by reference avoids copying the window's object.
    return ActionRows::groupActions(rows(), group, [&actions](const Row &row) { return actions.*row.member; });
}

} // namespace LibraryActionTable
