// The folder menus: a folder card of the grid, the folders tree, and the
// grid's continue-reading comic.

#include "menus/librarywindowmenus.h"

#include "actions/librarywindowactions.h"
#include "comic_management/comicmanagementcoordinator.h"
#include "folder_management/foldermanagementcoordinator.h"
#include "gui/themes/theme.h"
#include "menus/filetypeactions.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"
#include "organize_files/organizefilescoordinator.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QTreeView>
#include <QUrl>

// Builds the menu for one folder card. popup() returns at once, so the model may change or another
// library may be opened before an entry is chosen. The entries therefore capture the folder's id
// and the library path, and look up an index only when they run, instead of keeping one that could
// have gone stale.
void LibraryWindowMenus::showGridFoldersContextMenu(QPoint point, Folder folder)
{
    QMenu *menu = m_popupMenus.create(tr("Folder menu"));
    const QString libraryPath = m_currentLibraryPath();
    // The reference is used only while the actions take their icons, so it does not have to
    // outlast this call.
    const Theme &theme = m_currentTheme();
    const qulonglong folderId = folder.id;
    FolderManagementCoordinator *folders = m_folderCoordinator;
    FolderModel *model = m_folderModel;
    // The card's folder as the model knows it when the entry is chosen.
    const auto folderIndex = [model, folderId] { return model->getIndexFromFolderId(folderId); };

    // The menu is the parent of these actions, which also frees the one for deleting the cover
    // when it is not added below.
    auto *open = new QAction(theme.menuIcons.openContainingFolderIcon, tr("Open folder..."), menu);
    auto *update = new QAction(theme.menuIcons.updateCurrentFolderIcon, tr("Update folder"), menu);
    auto *rename = new QAction(theme.sidebarIcons.renameListIcon, tr("Rename folder"), menu);
    auto *renameFiles = new QAction(tr("Rename files..."), menu);
    auto *organize = new QAction(tr("Organize into folders..."), menu);
    auto *rescan = new QAction(tr("Rescan library for XML info"), menu);
    auto *completed = new QAction(folder.completed ? tr("Set as uncompleted") : tr("Set as completed"), menu);
    auto *read = new QAction(folder.finished ? tr("Set as unread") : tr("Set as read"), menu);
    auto *setCover = new QAction(tr("Set custom cover"), menu);
    auto *deleteCover = new QAction(tr("Delete custom cover"), menu);
    auto *track = new QAction(tr("Track missing issues..."), menu);

    connect(open, &QAction::triggered, menu, [folders, model, folderId, libraryPath] {
        // An invalid index ends the command here, before the model is asked for a folder it no
        // longer has.
        const QModelIndex index = folders->folderIndexInCurrentLibrary(folderId, libraryPath);
        if (!index.isValid())
            return;
        // A local file URL: a "#", "?" or "%" in a folder name is part of the
        // path, not a fragment, a query or an escape.
        const QString path = QDir::cleanPath(libraryPath + QLatin1Char('/') + model->getFolder(index).path);
        // With a library at /comics and a folder path of /Saga, the join gives /comics//Saga,
        // which cleanPath() has reduced to /comics/Saga.
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
    connect(rename, &QAction::triggered, menu, [folders, folderId, libraryPath] {
        const QModelIndex index = folders->folderIndexInCurrentLibrary(folderId, libraryPath);
        if (index.isValid())
            folders->renameFolder(index, libraryPath);
    });
    // The index is looked up at the click and passed on as it comes, without a check.
    connect(update, &QAction::triggered, menu, [this, folderIndex] { emit folderUpdateRequested(folderIndex()); });
    ComicManagementCoordinator *comics = m_comicCoordinator;
    // The coordinator is the context here, not the menu: a queued call is dropped if its context
    // is destroyed before delivery, and the menu may go soon after the click.
    connect(
            track, &QAction::triggered, comics, [comics, folderId] { comics->trackMissingIssues(folderId); },
            Qt::QueuedConnection);
    OrganizeFilesCoordinator *organizer = m_organizeCoordinator;
    // Renaming and organizing share one function and differ only in the mode passed.
    connect(renameFiles, &QAction::triggered, menu,
            [organizer, folderIndex] { organizer->organizeFolderInMode(OrganizeFiles::RenameMode, folderIndex()); });
    connect(organize, &QAction::triggered, menu,
            [organizer, folderIndex] { organizer->organizeFolderInMode(OrganizeFiles::OrganizeMode, folderIndex()); });
    connect(rescan, &QAction::triggered, menu, [this, folderIndex] { emit folderXmlRescanRequested(folderIndex()); });
    // The state is kept as the entry's text showed it, so a choice does what was read even if the
    // folder has changed meanwhile. A completed folder offers "Set as uncompleted" and passes
    // false; the read entry works the same way.
    const bool wasCompleted = folder.completed;
    connect(completed, &QAction::triggered, menu, [folders, folderId, libraryPath, wasCompleted] {
        folders->setFolderCompleted(folderId, libraryPath, !wasCompleted);
    });
    const bool wasRead = folder.finished;
    connect(read, &QAction::triggered, menu,
            [folders, folderId, libraryPath, wasRead] { folders->setFolderRead(folderId, libraryPath, !wasRead); });
    connect(setCover, &QAction::triggered, menu,
            [folders, folderId, libraryPath] { folders->selectAndSetFolderCover(folderId, libraryPath); });
    connect(deleteCover, &QAction::triggered, menu,
            [folders, folderId, libraryPath] { folders->resetFolderCover(folderId, libraryPath); });

    auto *typeMenu = new QMenu(tr("Set type"), menu);
    const FileTypeActions typeActions = createTypeActions(typeMenu);
    // The type entries also act on the id and path from the request, so a later change of library
    // does not redirect them to another folder.
    connectTypeActions(typeActions, menu, [folders, folderId, libraryPath](Tessary::FileType type) {
        folders->setFolderType(folderId, libraryPath, type);
    });
    // The folder is the copy that came with the request, so the mark shows its type at that
    // moment.
    checkTypeAction(typeActions, folder.type);

    menu->addAction(open);
    menu->addAction(rename);
    menu->addAction(update);
    menu->addSeparator();
    menu->addAction(track);
    menu->addSeparator();
    menu->addAction(renameFiles);
    menu->addAction(organize);
    menu->addSeparator();
    menu->addAction(rescan);
    menu->addSeparator();
    menu->addAction(completed);
    menu->addSeparator();
    menu->addAction(read);
    menu->addSeparator();
    menu->addMenu(typeMenu);
    menu->addSeparator();
    menu->addAction(setCover);
    // An empty customImage means there is no custom cover to delete.
    if (!folder.customImage.isEmpty())
        menu->addAction(deleteCover);

    menu->popup(point);
}

// exec() runs its own event loop and returns when the menu has closed, after the chosen entry's
// handler has run. That is why the menu can live on the stack.
void LibraryWindowMenus::showContinueReadingContextMenu(QPoint point, ComicDB comic)
{
    QMenu menu;
    menu.setAccessibleName(tr("Continue reading menu"));
    QAction *unread = menu.addAction(m_currentTheme().comicsViewToolbar.setUnreadIcon, tr("Set as unread"));
    // Taken before the menu opens, because events handled inside exec() could change the current
    // library. The comic is captured by value, so the two stay together.
    const LibraryId libraryId = m_currentLibraryId();
    ComicManagementCoordinator *comics = m_comicCoordinator;
    connect(unread, &QAction::triggered, &menu,
            [comics, libraryId, comic] { comics->setComicUnread(libraryId, comic); });
    menu.exec(point);
}

void LibraryWindowMenus::showFoldersContextMenu(QPoint point)
{
    // indexAt() takes a viewport point and gives an index of the proxy, while the folder model
    // understands only its own, hence the mapping. A point on no row gives an invalid index, and
    // no menu opens.
    const QModelIndex index = m_foldersProxy->mapToSource(m_foldersView->indexAt(point));
    if (!index.isValid())
        return;
    const Folder folder = m_folderModel->getFolder(index);
    const LibraryWindowActions &a = *m_actions;

    // The order has to follow the type values, since the loop compares positions with the folder's
    // type: type 3 checks the web comic action and clears the other four.
    const QList<QAction *> typeActions
            = { a.setFolderAsNormalAction, a.setFolderAsMangaAction, a.setFolderAsWesternMangaAction,
                a.setFolderAsWebComicAction, a.setFolderAsYonkomaAction };
    // These actions are shared and still carry the marks of the folder asked about before, so each
    // one is set again, to true or to false.
    for (int type = 0; type < typeActions.size(); ++type) {
        typeActions.at(type)->setCheckable(true);
        typeActions.at(type)->setChecked(type == int(folder.type));
    }

    QMenu menu;
    menu.setAccessibleName(tr("Folders menu"));
    menu.addAction(a.openContainingFolderAction);
    menu.addAction(a.renameFolderAction);
    menu.addAction(a.updateFolderAction);
    menu.addSeparator();
    QAction *track = menu.addAction(tr("Track missing issues..."));
    ComicManagementCoordinator *comics = m_comicCoordinator;
    const qulonglong folderId = folder.id;
    // The queued call arrives after the click has been handled, when this menu may already be
    // gone. So the coordinator is the context, and the id travels by value.
    connect(
            track, &QAction::triggered, comics, [comics, folderId] { comics->trackMissingIssues(folderId); },
            Qt::QueuedConnection);
    menu.addSeparator();
    menu.addAction(a.renameFilesAction);
    menu.addAction(a.organizeFilesAction);
    menu.addSeparator();
    menu.addAction(a.rescanXMLFromCurrentFolderAction);
    menu.addSeparator();
    // Only the action that would change the folder's state is offered, here and for the read state
    // below.
    menu.addAction(folder.completed ? a.setFolderAsNotCompletedAction : a.setFolderAsCompletedAction);
    menu.addSeparator();
    menu.addAction(folder.finished ? a.setFolderAsUnreadAction : a.setFolderAsReadAction);
    menu.addSeparator();
    QMenu *typeMenu = menu.addMenu(tr("Set type"));
    // addActions() does not take ownership, so the shared actions survive when the submenu is
    // destroyed with the menu.
    typeMenu->addActions(typeActions);
    menu.addSeparator();
    menu.addAction(a.setFolderCoverAction);
    if (!folder.customImage.isEmpty())
        menu.addAction(a.deleteCustomFolderCoverAction);

    // The request's point is in the tree's viewport, below its header.
    menu.exec(m_foldersView->viewport()->mapToGlobal(point));
}
