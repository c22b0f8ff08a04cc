/*
 * Gathers comics from a folder tree or the selection and runs the organizer dialog on them under
 * the library's maintenance lock. The folder and selection slots differ only in how they collect;
 * both end in organizeComics, which takes the lock, builds the request and hands the dialog its
 * update and undo functions. The models and the callbacks for selection, current folder and
 * library are supplied from outside, and the callbacks are asked anew on each call. If the dialog
 * says the library changed, a signal goes out after it closes.
 */
#include "organize_files/organizefilescoordinator.h"

#include "db/dbhelper.h"
#include "library_management/librarymaintenanceaccess.h"
#include "lifecycle/librarymaintenancelock.h"
#include "models/comicmodel.h"
#include "models/foldermodel.h"
#include "organize_files/organizefilesdialog.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QMessageBox>

OrganizeFilesCoordinator::OrganizeFilesCoordinator(QSettings *settings, QWidget *parent, ComicModel *comicsModel,
                                                   FolderModel *folderModel,
                                                   std::function<QModelIndexList()> selectedComics,
                                                   std::function<QModelIndex()> currentFolder,
                                                   std::function<LibraryContext()> libraryContext)
    : QObject(parent)
    , m_settings(settings)
    , m_parentWidget(parent)
    , m_comicsModel(comicsModel)
    , m_folderModel(folderModel)
    , m_selectedComics(std::move(selectedComics))
    , m_currentFolder(std::move(currentFolder))
    , m_libraryContext(std::move(libraryContext))
{
    // Defaults for the two replaceable steps. The dialog runner has to block until the dialog is
    // done, because organizeComics keeps the dialog and the lock on its stack.
    m_runDialog = [](OrganizeFilesDialog &dialog, const OrganizeFiles::Request &) { dialog.exec(); };
    m_acquireLock = [](LibraryMaintenanceLock &lock, const QString &libraryPath, QWidget *parentWidget,
                       const QString &title) { return acquireWithPrompt(lock, libraryPath, parentWidget, title); };
}

void OrganizeFilesCoordinator::renameCurrentFolder()
{
    // Without a callback an invalid index is passed on, and organizeFolderInMode returns on that
    // without a message.
    organizeFolderInMode(OrganizeFiles::RenameMode, m_currentFolder ? m_currentFolder() : QModelIndex());
}

void OrganizeFilesCoordinator::organizeCurrentFolder()
{
    organizeFolderInMode(OrganizeFiles::OrganizeMode, m_currentFolder ? m_currentFolder() : QModelIndex());
}

void OrganizeFilesCoordinator::renameFolder(const QModelIndex &folderIndex)
{
    organizeFolderInMode(OrganizeFiles::RenameMode, folderIndex);
}

void OrganizeFilesCoordinator::organizeFolder(const QModelIndex &folderIndex)
{
    organizeFolderInMode(OrganizeFiles::OrganizeMode, folderIndex);
}

void OrganizeFilesCoordinator::renameSelectedComics()
{
    organizeSelectedInMode(OrganizeFiles::RenameMode);
}

void OrganizeFilesCoordinator::organizeSelectedComics()
{
    organizeSelectedInMode(OrganizeFiles::OrganizeMode);
}

// Returns false without touching the outputs when the index does not lead to the folder model. A
// folder with id 0 also counts as not found, but by then both outputs have been written.
bool OrganizeFilesCoordinator::folderOfIndex(const QModelIndex &index, quint64 *id, QString *path) const
{
    // The folder tree's views may show it through proxies.
    QModelIndex source = index;
    // Unwraps one proxy per round, however many are stacked, until the index belongs to
    // m_folderModel. A foreign model that is no proxy ends the search.
    while (source.isValid() && source.model() != m_folderModel) {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(source.model());
        if (!proxy)
            return false;
        source = proxy->mapToSource(source);
    }
    if (!source.isValid() || !m_folderModel)
        return false;
    const Folder folder = m_folderModel->getFolder(source);
    *id = folder.id;
    *path = folder.path;
    return folder.id != 0;
}

void OrganizeFilesCoordinator::organizeFolderInMode(OrganizeFiles::Mode mode, const QModelIndex &folderIndex)
{
    if (!folderIndex.isValid() || !m_libraryContext)
        return;
    const LibraryContext context = m_libraryContext();
    quint64 folderId = 0;
    QString folderPath;
    if (!folderOfIndex(folderIndex, &folderId, &folderPath))
        return;
    const QString root = QDir::cleanPath(context.libraryPath);

    QList<ComicDB> comics;
    // Override cursors stack, so this one needs its matching restore before the message box or the
    // dialog can appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DBHelper::forEachComicsOfFolderTree(context.libraryId, folderId,
                                        [&comics](const QList<ComicDB> &folderComics) { comics.append(folderComics); });
    QApplication::restoreOverrideCursor();
    if (comics.isEmpty()) {
        QMessageBox::information(m_parentWidget, tr("Organize files"), tr("This folder does not contain any comics."));
        return;
    }
    // No separator is inserted, so the folder's path has to bring its leading slash. A path of "/"
    // cleans to the root itself, which organizeComics then treats as no particular folder.
    organizeComics(mode, comics, root, QDir::cleanPath(root + folderPath));
}

void OrganizeFilesCoordinator::organizeSelectedInMode(OrganizeFiles::Mode mode)
{
    if (!m_comicsModel || !m_selectedComics || !m_libraryContext)
        return;
    const QModelIndexList supported
            = m_comicsModel->indexesSupportingAction(m_selectedComics(), ComicModel::ManageFiles);
    const QList<ComicDB> comics = m_comicsModel->getComics(supported);
    if (comics.isEmpty())
        return;
    const LibraryContext context = m_libraryContext();
    const QString root = QDir::cleanPath(context.libraryPath);
    QString folderPath;
    quint64 folderId = 0;
    QString path;
    // The current folder is optional here: if it cannot be resolved, folderPath stays empty and
    // the selected comics are still organized.
    if (m_currentFolder && folderOfIndex(m_currentFolder(), &folderId, &path))
        folderPath = QDir::cleanPath(root + path);
    organizeComics(mode, comics, root, folderPath);
}

void OrganizeFilesCoordinator::organizeComics(OrganizeFiles::Mode mode, const QList<ComicDB> &comics,
                                              const QString &libraryPath, const QString &folderPath)
{
    const QString root = QDir::cleanPath(libraryPath);
    // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
    LibraryMaintenanceLock lock(root);
    if (!m_acquireLock || !m_acquireLock(lock, root, m_parentWidget, tr("Organize files")))
        return;

    OrganizeFiles::Request request;
    request.mode = mode;
    request.libraryPath = root;
    const QString folder = folderPath.isEmpty() ? QString() : QDir::cleanPath(folderPath);
    // An empty folderPath in the request stands for the library root as well as for no folder.
    // Both sides are cleaned first, so a trailing slash cannot make equal paths differ.
    request.folderPath = folder == root ? QString() : folder;
    request.comics = comicEntries(comics, root);

    OrganizeFilesDialog dialog(request, m_settings, m_parentWidget);
    // The root is captured by value because the function runs on a worker's thread. A forward run
    // has no rows to restore and no ids to remove, hence the two empty lists.
    dialog.setUpdateLibrary([root](const QList<OrganizeFiles::FileMove> &moves, const QStringList &removedFolders,
                                   const QString &recordPath, QString *error) {
        return applyMovesToDatabase(moves, removedFolders, root, recordPath, {}, {}, error);
    });
    dialog.setUndoRun([root](const QString &recordPath, QList<OrganizeFiles::FileFailure> *failures, QString *error,
                             const ProgressCallback &progress, const std::function<void()> &updating) {
        return undoLastRun(root, recordPath, failures, error, progress, updating);
    });
    m_runDialog(dialog, request);
    // Emitted while the lock is still held, so directly connected slots run under it.
    if (dialog.libraryChanged())
        emit libraryContentChanged();
    // The lock is released here, once the dialog has closed.
}

QList<OrganizeFiles::ComicEntry> OrganizeFilesCoordinator::comicEntries(const QList<ComicDB> &comics,
                                                                        const QString &libraryPath)
{
    const QString root = QDir::cleanPath(libraryPath);
    QList<OrganizeFiles::ComicEntry> entries;
    entries.reserve(comics.size());
    for (const ComicDB &comic : comics) {
        OrganizeFiles::ComicEntry entry;
        entry.comicId = qint64(comic.id);
        // The cleaned root normally ends without a slash, so comic.path must start with one for
        // the two to join into a file path.
        OrganizeFiles::setEntryFile(entry, root + comic.path);
        OrganizeFiles::setEntryMetadata(entry, comic.info);
        entries.append(entry);
    }
    return entries;
}
