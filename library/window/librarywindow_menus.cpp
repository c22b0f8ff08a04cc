// The window's context menus: the menus object for the views, the folders
// tree and the library selector, and the lists side bar's own menu.

#include "window/librarywindow.h"

#include "comic_management/comicmanagementcoordinator.h"
#include "content/tessarycontentviewsmanager.h"
#include "context/librarycontext.h"
#include "gui/library_widgets/tessaryfoldersview.h"
#include "gui/library_widgets/tessarylibrarylistwidget.h"
#include "gui/library_widgets/tessaryreadinglistsview.h"
#include "gui/library_widgets/tessarysidebar.h"
#include "library/tessarylibraries.h"
#include "library_management/librarymanagementcoordinator.h"
#include "menus/librarywindowmenus.h"
#include "models/readinglistmodel.h"
#include "models/readinglistmodelproxy.h"
#include "navigation/tessarynavigationcontroller.h"
#include "reading_lists/readinglistmanagementcoordinator.h"

#include <QMenu>
#include <QPersistentModelIndex>
#include <QScopeGuard>

#include <functional>

// Side bar, views manager, models and coordinators are handed over as pointers, so they must all
// exist before this runs. The menus object only reports a type change, a folder update or a rescan
// by signal; the window and the library coordinator carry them out.
void LibraryWindow::createMenus()
{
    // The selection, the library's id and its path change while the menus live, so they are passed
    // as functions that ask the context each time. These capture a copy of the context pointer,
    // not the window. The theme's function names its return type because a lambda would otherwise
    // return a copy of the theme instead of a reference.
    m_menus = new LibraryWindowMenus(
            this, &m_actions, m_sideBar->selectedLibrary(), m_sideBar->foldersView(), m_contentViewsManager,
            m_folderModel, m_folderProxy, m_readingListModel, m_folderCoordinator, m_comicCoordinator,
            m_organizeFilesCoordinator, [context = m_context] { return context->selectedComics(); },
            [context = m_context] { return context->libraryId(); },
            [context = m_context] { return context->libraryPath(); }, [this]() -> const Theme & { return theme; });
    m_menus->setupMenus();
    m_contentViewsManager->setLibraryWindowMenus(m_menus);
    connect(m_menus, &LibraryWindowMenus::currentLibraryTypeChangeRequested, this, &LibraryWindow::setCurrentLibraryAs);
    connect(m_menus, &LibraryWindowMenus::folderUpdateRequested, m_libraryCoordinator,
            &LibraryManagementCoordinator::updateFolder);
    connect(m_menus, &LibraryWindowMenus::folderXmlRescanRequested, m_libraryCoordinator,
            &LibraryManagementCoordinator::rescanFolderForXMLInfo);

    TessaryReadingListsView *lists = m_sideBar->readingListsView();
    // Under this policy the view emits customContextMenuRequested for a right click; with the
    // default policy the slot connected below would not be called.
    lists->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lists, &QWidget::customContextMenuRequested, this, &LibraryWindow::showListsContextMenu);
}

// The item's type decides which entries are added, and the menu then runs in its own loop until it
// is closed. The chosen entry's handler is queued, so it starts after this method has returned and
// must not refer to its local variables.
void LibraryWindow::showListsContextMenu(QPoint point)
{
    // The right press selected the item under it only for its menu: what the
    // window shows stays marked, and a refresh after the entry's dialog
    // reloads that, not the item.
    const auto keepMarks = qScopeGuard([this] { m_navigationController->markShownSource(); });
    TessaryReadingListsView *view = m_sideBar->readingListsView();
    // The view works with the proxy's indexes, while the roles and the coordinator calls below use
    // the source model's. A click on empty space gives an invalid index and shows no menu; the
    // guard above still restores the marks.
    const QModelIndex index = m_readingListProxy->mapToSource(view->indexAt(point));
    if (!index.isValid())
        return;
    const int type = index.data(ReadingListModel::TypeListsRole).toInt();

    QMenu menu;
    menu.setAccessibleName(tr("Lists menu"));
    // A plain index could point to another row by the time the queued handler runs. The persistent
    // one follows its item when rows move and turns invalid when the item is removed, so the
    // coordinator may be given an invalid index.
    const QPersistentModelIndex item(index);
    ReadingListManagementCoordinator *lists = m_readingListCoordinator;
    // Each entry runs after the menu's own loop has ended, on the item as it
    // is then.
    const auto addEntry = [&menu](const QString &text, QObject *context, std::function<void()> handler) {
        QAction *entry = menu.addAction(text);
        // The coordinator given as context is the receiver of the queued call. That call therefore
        // outlives the menu and its actions, which are destroyed on return, and is dropped if the
        // coordinator itself is gone.
        connect(entry, &QAction::triggered, context, std::move(handler), Qt::QueuedConnection);
    };
    const auto addListEntry
            = [&](const QString &text, void (ReadingListManagementCoordinator::*slot)(const QModelIndex &)) {
                  // Captured by value, as the outer lambda's references are dead when this runs.
                  // The persistent index is turned back into a plain one at that moment, not when
                  // the menu is built.
                  addEntry(text, lists, [lists, item, slot] { (lists->*slot)(item); });
              };

    switch (type) {
    case ReadingListModel::LabelType:
    case ReadingListModel::ReadingListType: {
        const ListKind kind = type == ReadingListModel::LabelType ? ListKind::Label : ListKind::ReadingList;
        // Matching takes the id and the name as they are now, so unlike the entries that pass the
        // item it does not depend on the row still being there.
        const qulonglong id = index.data(ReadingListModel::IDRole).toULongLong();
        const QString name = index.data(Qt::DisplayRole).toString();
        addEntry(tr("Match to library comics..."), lists,
                 [lists, kind, id, name] { lists->matchListToLibraryComics(kind, id, name); });
        // A label gets the matching entry alone; tracking, export and the folder entries are for
        // reading lists.
        if (type == ReadingListModel::LabelType)
            break;
        ComicManagementCoordinator *comics = m_comicCoordinator;
        addEntry(tr("Track missing issues..."), comics, [comics, id] { comics->trackMissingIssuesInReadingList(id); });
        addListEntry(tr("Export reading list..."), &ReadingListManagementCoordinator::exportReadingList);
        menu.addSeparator();
        addListEntry(tr("New folder..."), &ReadingListManagementCoordinator::addListFolderAt);
        // A list inside another one goes into no folder.
        if (!m_readingListModel->isReadingList(index))
            addListEntry(tr("Move to folder..."), &ReadingListManagementCoordinator::moveToFolder);
        break;
    }
    case ReadingListModel::SmartListType:
        addListEntry(tr("Edit smart list..."), &ReadingListManagementCoordinator::editSmartList);
        addListEntry(tr("Delete smart list"), &ReadingListManagementCoordinator::deleteList);
        menu.addSeparator();
        addListEntry(tr("New folder..."), &ReadingListManagementCoordinator::addListFolderAt);
        addListEntry(tr("Move to folder..."), &ReadingListManagementCoordinator::moveToFolder);
        break;
    // Folders of both kinds share one menu. Deleting a folder goes through the same deleteList as
    // deleting a smart list.
    case ReadingListModel::ReadingListFolderType:
    case ReadingListModel::SmartListFolderType:
        addListEntry(tr("New folder..."), &ReadingListManagementCoordinator::addListFolderAt);
        addListEntry(tr("Rename folder..."), &ReadingListManagementCoordinator::renameList);
        addListEntry(tr("Move to folder..."), &ReadingListManagementCoordinator::moveToFolder);
        addListEntry(tr("Delete folder"), &ReadingListManagementCoordinator::deleteList);
        break;
    // An item of another type has no entries, so the method leaves before an empty menu could be
    // opened.
    default:
        return;
    }
    // For a scrolling view Qt reports the click in the viewport's coordinates, which is also what
    // indexAt expects. Mapping from the view itself would shift the menu by the view's frame.
    menu.exec(view->viewport()->mapToGlobal(point));
}
