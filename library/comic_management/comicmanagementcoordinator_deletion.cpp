// Deleting comics: from the current label or list, or their files from disk
// (on a thread of their own while the window stays usable) with their rows
// and records, and missing-issue placeholders out of the folder shown.

#include "comic_management/comicmanagementcoordinator.h"
#include "comic_management/comicmanagementcoordinator_p.h"

#include "library/comicsremover.h"
#include "log/logger.h"
#include "models/foldermodel.h"
#include "models/readinglistmodel.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <memory>

using ComicManagementTexts::windowText;

// What one deletion from disk keeps while its files go.
struct ComicManagementCoordinator::DeletionRun
{
    SelectionContext context;
    // The folder of each comic handed to the remover.
    QHash<qulonglong, qulonglong> folderOfComic;
    // The folders that lost comics, in the order they did.
    QList<qulonglong> foldersThatLostComics;
    // Runs the remover; waited for when the coordinator goes first.
    QPointer<QThread> thread;
};

void ComicManagementCoordinator::waitForDeletion()
{
    // The remover records each file it deletes in the library itself, so
    // letting it finish is all that keeps the library in step with the disk.
    if (m_deletion && m_deletion->thread)
        m_deletion->thread->wait();
}

void ComicManagementCoordinator::deleteSelectedComics()
{
    const QModelIndex list = m_currentListIndex();
    const int type = list.isValid() ? list.data(ReadingListModel::TypeListsRole).toInt() : 0;
    if (list.isValid()
        && (type == ReadingListModel::ReadingListFolderType || type == ReadingListModel::SmartListFolderType))
        return;
    const SelectionContext context = currentContext();
    if (list.isValid() && type != ReadingListModel::SmartListType) {
        const QList<ComicRowId> rowIds = selectedRowIds(ComicModel::RemoveFromList);
        if (!rowIds.isEmpty())
            removeComicsFromList(rowIds, context, type, list.data(ReadingListModel::IDRole).toULongLong());
        return;
    }
    const QList<ComicRowId> comics = selectedRowIds(ComicModel::ManageFiles);
    const QList<ComicRowId> placeholders = selectedRowIds(ComicModel::RemoveFromFolder);
    if (!comics.isEmpty() || !placeholders.isEmpty())
        deleteComicsFromDisk(comics, placeholders, context);
}

void ComicManagementCoordinator::removeComicsFromList(const QList<ComicRowId> &rowIds, const SelectionContext &context,
                                                      int listType, qulonglong listId)
{
    const bool specialList = listType == ReadingListModel::SpecialListType;
    QString text = windowText("Comics will only be deleted from the current label/list. Are you sure?");
    if (specialList && listId == ReadingListModel::Reading)
        text = windowText("Remove the comics from Reading? Their reading progress will be reset.");
    else if (specialList && listId == ReadingListModel::Favorites)
        text = windowText("The comics will be removed from Favorites. Are you sure?");
    if (QMessageBox::question(m_parentWindow, windowText("Remove comics"), text, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The side bar must still show the list the question was about.
    const QModelIndex list = m_currentListIndex();
    if (!list.isValid() || list.data(ReadingListModel::TypeListsRole).toInt() != listType
        || list.data(ReadingListModel::IDRole).toULongLong() != listId)
        return;
    const QModelIndexList indexes = resolveRowIds(rowIds, context);
    if (indexes.isEmpty())
        return;
    if (specialList) {
        if (listId == ReadingListModel::Reading)
            m_comicModel->deleteComicsFromReading(indexes);
        else if (listId == ReadingListModel::Favorites)
            m_comicModel->deleteComicsFromFavorites(indexes);
    } else if (listType == ReadingListModel::LabelType || listType == ReadingListModel::ReadingListType) {
        m_comicModel->deleteComicsFromCurrentList(indexes);
    }
}

void ComicManagementCoordinator::deleteComicsFromDisk(const QList<ComicRowId> &comicRowIds,
                                                      const QList<ComicRowId> &placeholderRowIds,
                                                      const SelectionContext &context)
{
    QString text;
    if (placeholderRowIds.isEmpty())
        text = windowText("All the selected comics will be deleted from your disk. Are you sure?");
    else if (comicRowIds.isEmpty())
        text = windowText("The selected missing comics will be removed from this folder. Are you sure?");
    else
        text = windowText("The selected comics will be deleted from your disk, and the selected missing comics will "
                          "be removed from this folder. Are you sure?");
    if (QMessageBox::question(m_parentWindow, windowText("Delete comics"), text, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!placeholderRowIds.isEmpty()) {
        const QModelIndexList placeholders = resolveRowIds(placeholderRowIds, context);
        if (!placeholders.isEmpty())
            m_comicModel->deletePlaceholders(placeholders);
    }
    if (comicRowIds.isEmpty())
        return;
    // One deletion at a time: its run keeps the folders to refresh and
    // whether a file could not be deleted.
    if (m_deletion) {
        QLOG_WARN() << "A deletion of comics is still running; the new one is not started.";
        return;
    }
    const QModelIndexList indexes = resolveRowIds(comicRowIds, context);
    if (indexes.isEmpty())
        return;
    const QList<ComicDB> comics = m_comicModel->getComics(indexes);
    if (comics.isEmpty())
        return;
    // Rows and comics in the same order: the rows of comics gone from the
    // library meanwhile are left out with them.
    QModelIndexList rows;
    QStringList paths;
    QList<qulonglong> comicIds;
    auto run = std::make_shared<DeletionRun>();
    run->context = context;
    QHash<qulonglong, ComicDB> stored;
    for (const ComicDB &comic : comics)
        stored.insert(comic.id, comic);
    for (const QModelIndex &index : indexes) {
        const ComicDB *shown = m_comicModel->items().at(index.row()).comicRecord();
        const auto comic = shown ? stored.constFind(shown->id) : stored.cend();
        if (comic == stored.cend())
            continue;
        const QString path = context.libraryPath + comic->path;
        QLOG_TRACE() << path << comic->id << comic->parentId;
        rows.append(index);
        paths.append(path);
        comicIds.append(comic->id);
        run->folderOfComic.insert(comic->id, comic->parentId);
    }
    if (rows.isEmpty())
        return;
    auto *remover = new ComicsRemover(rows, paths, comicIds, comics.first().parentId);
    remover->setLibraryDataFolder(m_comicModel->databasePath());
    auto *thread = new QThread(this);
    remover->moveToThread(thread);
    connect(thread, &QThread::started, remover, &ComicsRemover::process);
    connect(remover, &ComicsRemover::finished, remover, &QObject::deleteLater);
    // Direct: the coordinator's destructor may be waiting for the thread on
    // the thread a queued call would need.
    connect(remover, &ComicsRemover::finished, thread, &QThread::quit, Qt::DirectConnection);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);

    m_deletionFailed = false;
    run->thread = thread;
    m_deletion = run;
    // By id, not by row: the user may switch the source while the files go.
    // The remover has deleted the record already; the rows go only while the
    // model still shows what the deletion was started from.
    connect(remover, &ComicsRemover::removedComic, this, [this, run](qulonglong comicId) {
        if (isCurrentContext(run->context))
            m_comicModel->removeRowsOfComic(comicId);
        const qulonglong folderId = run->folderOfComic.value(comicId);
        if (!run->foldersThatLostComics.contains(folderId))
            run->foldersThatLostComics.append(folderId);
    });
    connect(remover, &ComicsRemover::removeError, this, [this] { m_deletionFailed = true; });
    // Once every record is gone: every folder that lost comics (a search or a
    // smart list spans folders), not only the first comic's.
    connect(remover, &ComicsRemover::removedItemsFromFolder, this, [this, run](qulonglong) {
        if (run->context.isSameLibrary(*m_folderModel))
            for (const qulonglong folderId : std::as_const(run->foldersThatLostComics))
                m_folderModel->updateFolderChildrenInfo(folderId);
    });
    connect(remover, &ComicsRemover::finished, this, &ComicManagementCoordinator::comicsRemoverFinished);
    thread->start();
}

void ComicManagementCoordinator::comicsRemoverFinished()
{
    // The remover has ended the thread's loop, but the thread may still be
    // on its way out; it is a child of this coordinator, which may be
    // destroyed right after the signal below, and a running thread must not
    // be. Its loop has been told to quit already, so this is brief.
    if (m_deletion && m_deletion->thread)
        m_deletion->thread->wait();
    m_deletion.reset();
    emit comicDeletionFinished();
    if (m_deletionFailed)
        QMessageBox::critical(m_parentWindow, windowText("Unable to delete"),
                              windowText("There was an issue trying to delete the selected comics. Please check for "
                                         "write permissions in the selected files or containing folder."),
                              QMessageBox::Ok);
    m_deletionFailed = false;
}
