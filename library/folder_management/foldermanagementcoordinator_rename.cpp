#include "folder_management/foldermanagementcoordinator.h"

#include "folder_management/foldername.h"
#include "gui/dialogs/textinputbox.h"
#include "models/foldermodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <sys/stat.h>

namespace {

QString windowText(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}

bool somethingAt(const QString &path)
{
    struct stat info
    { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Whether both paths name one directory entry's inode: the only case in
// which an existing target may be the folder itself, as when a
// case-insensitive file system answers for "ABC" with "abc". Comparing the
// texts without case would let "abc" be renamed onto a separate "ABC" on a
// case-sensitive one.
bool sameInode(const QString &first, const QString &second)
{
    struct stat a
    { };
    struct stat b
    { };
    return ::lstat(QFile::encodeName(first).constData(), &a) == 0
            && ::lstat(QFile::encodeName(second).constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString withErrorText(const QString &message, const QString &errorText)
{
    return errorText.isEmpty() ? message : message + QStringLiteral("\n\n") + errorText;
}

} // namespace

void FolderManagementCoordinator::renameCurrentFolder()
{
    const QString libraryPath = m_libraryPath();
    const QModelIndex folder = m_selectedFolder();
    if (!folder.isValid()) {
        showNoFolderSelected();
        return;
    }
    renameFolder(folderIndexInCurrentLibrary(folder.data(FolderModel::IdRole).toULongLong(), libraryPath), libraryPath);
}

void FolderManagementCoordinator::renameFolder(const QModelIndex &folderIndex, const QString &libraryPath)
{
    // The directory renamed is the library path's: a folder of the library
    // the model shows, renamed under another library's path, would rename
    // a directory of that other library.
    const bool inThisLibrary = folderIndex.isValid()
            && folderIndexInCurrentLibrary(folderIndex.data(FolderModel::IdRole).toULongLong(), libraryPath).isValid();
    if (!inThisLibrary) {
        showNoFolderSelected();
        return;
    }
    const QPersistentModelIndex folder = folderIndex;
    const QString oldName = folder.data(FolderModel::NameRole).toString();
    bool accepted = false;
    const QString newName = Tessary::askForText(m_dialogParent, windowText("Rename folder"), windowText("Folder name:"),
                                                oldName, &accepted);
    if (!accepted || newName == oldName)
        return;
    // A reload while the dialog was open may have taken the folder away.
    if (!folder.isValid())
        return;

    const FolderRenameResult result = renameFolderOnDisk(folder, libraryPath, newName);
    if (result.status == FolderRenameStatus::Success)
        emit folderRenamed();
    else
        showRenameFailure(result, newName);
}

FolderRenameResult FolderManagementCoordinator::renameFolderOnDisk(const QModelIndex &folder,
                                                                   const QString &libraryPath, const QString &newName)
{
    FolderRenameResult result;
    if (newName.isEmpty() || newName == QLatin1String(".") || newName == QLatin1String("..")
        || folderNameHasForbiddenCharacters(newName)) {
        result.status = FolderRenameStatus::InvalidName;
        return result;
    }

    const QString oldPath = folderDirectory(folder, libraryPath);
    result.folderPath = oldPath;
    // Renaming the library's root is no folder rename.
    if (!folder.isValid()) {
        result.status = FolderRenameStatus::DiskRenameFailed;
        return result;
    }
    const QString parentDirectory = QFileInfo(oldPath).absolutePath();
    const QString newPath = QDir::cleanPath(parentDirectory + QLatin1Char('/') + newName);
    if (somethingAt(newPath) && !sameInode(oldPath, newPath)) {
        result.status = FolderRenameStatus::NameTaken;
        return result;
    }

    // The directory's own name on disk, which the folder's path spells.
    const QString oldName = QFileInfo(oldPath).fileName();
    QDir parent(parentDirectory);
    if (!parent.rename(oldName, newName)) {
        result.status = FolderRenameStatus::DiskRenameFailed;
        return result;
    }
    if (m_folderModel->renameFolder(folder, newName, &result.errorText)) {
        result.status = FolderRenameStatus::Success;
        result.folderPath.clear();
        return result;
    }
    // The library still names the old directory: give it its name back.
    result.status = parent.rename(newName, oldName) ? FolderRenameStatus::DatabaseFailedReverted
                                                    : FolderRenameStatus::DatabaseFailedNotReverted;
    return result;
}

void FolderManagementCoordinator::showRenameFailure(const FolderRenameResult &result, const QString &newName)
{
    const QString title = windowText("Unable to rename folder");
    switch (result.status) {
    case FolderRenameStatus::Success:
        break;
    case FolderRenameStatus::InvalidName:
        QMessageBox::warning(m_dialogParent, windowText("Invalid folder name"),
                             windowText("The folder name is empty or contains characters that are not supported."));
        break;
    case FolderRenameStatus::NameTaken:
        QMessageBox::warning(m_dialogParent, title,
                             windowText("A file or folder named '%1' already exists.").arg(newName));
        break;
    case FolderRenameStatus::DiskRenameFailed:
        QMessageBox::critical(m_dialogParent, title,
                              windowText("The folder could not be renamed on disk. Please check the folder name and "
                                         "write permissions.\n\nFolder: %1")
                                      .arg(result.folderPath));
        break;
    case FolderRenameStatus::DatabaseFailedReverted:
        QMessageBox::critical(m_dialogParent, title,
                              withErrorText(windowText("The library database could not be updated. The folder "
                                                       "rename on disk was reverted."),
                                            result.errorText));
        break;
    case FolderRenameStatus::DatabaseFailedNotReverted:
        QMessageBox::critical(m_dialogParent, title,
                              withErrorText(windowText("The library database could not be updated, and the folder "
                                                       "rename on disk could not be reverted. The library now needs "
                                                       "to be updated manually."),
                                            result.errorText));
        break;
    }
}
