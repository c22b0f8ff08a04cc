#include "folder_management/foldermanagementcoordinator.h"

#include "library/comicsremover.h"
#include "models/foldermodel.h"

#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPersistentModelIndex>
#include <QThread>

namespace {

QString windowText(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}

bool isInside(const QString &path, const QString &folder)
{
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// Only a folder strictly inside the library may go, and never the library's
// data folder: a row whose path climbs out of the root ("/../x") or names
// the root itself would otherwise send the library, or whatever lies
// beside it, to the trash.
bool isDeletableFolderPath(const QString &folderPath, const QString &relativePath, const QString &libraryPath)
{
    if (libraryPath.isEmpty() || relativePath.isEmpty() || relativePath == QLatin1String("/"))
        return false;
    if (folderPath == libraryPath || !isInside(folderPath, libraryPath))
        return false;
    const QString dataFolder = QDir::cleanPath(libraryDataFolderPath(libraryPath));
    return folderPath != dataFolder && !isInside(folderPath, dataFolder);
}

} // namespace

void FolderManagementCoordinator::deleteCurrentFolder()
{
    const QModelIndex selected = m_selectedFolder();
    if (!selected.isValid()) {
        showNoFolderSelected();
        return;
    }
    const QString libraryPath = QDir::cleanPath(m_libraryPath());
    const QString relativePath = m_folderModel->getFolder(selected).path;
    const QString folderPath = QDir::cleanPath(libraryPath + relativePath);
    if (!isDeletableFolderPath(folderPath, relativePath, libraryPath)) {
        QMessageBox::critical(m_dialogParent, windowText("Error in path"),
                              windowText("There was an error accessing the folder's path"));
        return;
    }

    const QPersistentModelIndex folder = selected;
    const QMessageBox::StandardButton answer = QMessageBox::question(
            m_dialogParent, windowText("Delete folder"),
            windowText("The selected folder and all its contents will be deleted from your disk. Are you sure?")
                    + QStringLiteral("\n\nFolder : ") + folderPath,
            QMessageBox::Yes | QMessageBox::No);
    // A reload while the question was open may have taken the row away.
    if (answer != QMessageBox::Yes || !folder.isValid())
        return;

    emit folderAboutToBeDeleted(m_folderModel->parent(folder));
    startFolderDeletion(folder, folderPath);
}

void FolderManagementCoordinator::startFolderDeletion(const QModelIndex &folder, const QString &folderPath)
{
    auto *remover = new FoldersRemover({ folder }, { folderPath });
    auto *thread = new QThread(this);
    remover->moveToThread(thread);

    // The remover reports the plain index it was given, which another change
    // of the tree (a reload, a second deletion) may have moved to another row
    // by the time the report arrives: the row is found again by a persistent
    // index held here, and a folder that has gone is not deleted twice.
    const QPersistentModelIndex deleted = folder;
    connect(thread, &QThread::started, remover, &FoldersRemover::process);
    connect(remover, &FoldersRemover::remove, this, [this, deleted] {
        if (deleted.isValid())
            m_folderModel->deleteFolder(deleted);
    });
    connect(remover, &FoldersRemover::removeError, this, &FolderManagementCoordinator::showDeletionError);
    connect(remover, &FoldersRemover::finished, this, &FolderManagementCoordinator::folderDeletionFinished);
    connect(remover, &FoldersRemover::finished, remover, &QObject::deleteLater);
    connect(remover, &FoldersRemover::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void FolderManagementCoordinator::showDeletionError()
{
    QMessageBox::critical(m_dialogParent, windowText("Unable to delete"),
                          windowText("There was an issue trying to delete the selected folders. Please check for "
                                     "write permissions and be sure that no applications are using these folders or "
                                     "any of the contained files."));
}
