#pragma once

#include "folder_management/folderrenameresult.h"

#include "db/filetype.h"

#include <QModelIndex>
#include <QObject>
#include <QString>

#include <functional>

class FolderModel;
class QWidget;

// The library window's operations on the folders of the open library:
// creating a subfolder, showing one in the file manager, renaming and
// deleting it on disk and in the library, its marks, the reading type of a
// folder tree and its custom cover. Disk first, database second; a folder
// that is not one of the library the folder model shows is left alone.
// GUI thread; a deletion runs on a thread of its own per folder.
class FolderManagementCoordinator : public QObject
{
    Q_OBJECT

public:
    using FolderIndexSource = std::function<QModelIndex()>;
    using LibraryPathSource = std::function<QString()>;

    // dialogParent parents every box and dialog (the window). currentFolder:
    // the folders tree's current index as a folder model index, selection
    // or not; selectedFolder: the same but invalid while no row is selected
    // or no library is shown; libraryPath: the path of the library selected
    // in the side bar.
    FolderManagementCoordinator(FolderModel *folderModel, QWidget *dialogParent, FolderIndexSource currentFolder,
                                FolderIndexSource selectedFolder, LibraryPathSource libraryPath,
                                QObject *parent = nullptr);
    ~FolderManagementCoordinator() override;

    // The folder's index when the library path is the library the folder
    // model shows; invalid otherwise.
    QModelIndex folderIndexInCurrentLibrary(qulonglong folderId, const QString &libraryPath) const;

    // For the context menus, which know a folder and a library path. A
    // folder of another library than the model's counts as none.
    void renameFolder(const QModelIndex &folder, const QString &libraryPath);
    void setFolderCompleted(qulonglong folderId, const QString &libraryPath, bool completed);
    void setFolderRead(qulonglong folderId, const QString &libraryPath, bool read);
    void setFolderType(qulonglong folderId, const QString &libraryPath, Tessary::FileType type);
    void selectAndSetFolderCover(qulonglong folderId, const QString &libraryPath);
    // Writes the cover file and the folder's custom image (disk, database).
    void setFolderCover(qulonglong folderId, const QString &libraryPath, const QString &imagePath);
    // Clears the custom image and, once that is stored, deletes the file.
    void resetFolderCover(qulonglong folderId, const QString &libraryPath);

public slots:
    void addFolderToCurrentFolder();
    void openCurrentFolder();
    void renameCurrentFolder();
    void deleteCurrentFolder();
    void setCurrentFolderCompleted(bool completed);
    void setCurrentFolderRead(bool read);
    void setCurrentFolderType(Tessary::FileType type);
    void selectAndSetCurrentFolderCover();
    void resetCurrentFolderCover();

signals:
    // Before the add dialog: the window leaves a search so the tree is whole.
    void folderCreationStarted();
    void folderNavigationRequested(const QModelIndex &folder);
    void folderRenamed();
    // The user confirmed a deletion; the worker starts right after.
    void folderAboutToBeDeleted(const QModelIndex &parentFolder);
    // The deletion's worker ended, successfully or not.
    void folderDeletionFinished();

private:
    // The directory of a folder of the library: the root for an invalid index.
    QString folderDirectory(const QModelIndex &folder, const QString &libraryPath) const;
    FolderRenameResult renameFolderOnDisk(const QModelIndex &folder, const QString &libraryPath,
                                          const QString &newName);
    void showRenameFailure(const FolderRenameResult &result, const QString &newName);
    void startFolderDeletion(const QModelIndex &folder, const QString &folderPath);
    void showDeletionError();
    void showNoFolderSelected();
    // The current folder's id and the library path, for the slots that act
    // on the folder shown; false without a current folder.
    bool currentFolderId(qulonglong *folderId, QString *libraryPath) const;

    FolderModel *m_folderModel;
    QWidget *m_dialogParent;
    FolderIndexSource m_currentFolder;
    FolderIndexSource m_selectedFolder;
    LibraryPathSource m_libraryPath;
};
