#include "folder_management/foldermanagementcoordinator.h"

#include "folder_management/foldername.h"
#include "gui/dialogs/textinputbox.h"
#include "models/foldermodel.h"

#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QUrl>

FolderManagementCoordinator::FolderManagementCoordinator(FolderModel *folderModel, QWidget *dialogParent,
                                                         FolderIndexSource currentFolder,
                                                         FolderIndexSource selectedFolder,
                                                         LibraryPathSource libraryPath, QObject *parent)
    : QObject(parent)
    , m_folderModel(folderModel)
    , m_dialogParent(dialogParent)
    , m_currentFolder(std::move(currentFolder))
    , m_selectedFolder(std::move(selectedFolder))
    , m_libraryPath(std::move(libraryPath))
{
}

FolderManagementCoordinator::~FolderManagementCoordinator()
{
    // A deletion still running finishes its folder before the window goes:
    // its thread is a child of this object and must not be destroyed while
    // it runs. Its remover is deleted as the thread ends.
    const QList<QThread *> threads = findChildren<QThread *>(QString(), Qt::FindDirectChildrenOnly);
    for (QThread *thread : threads) {
        thread->quit();
        thread->wait();
    }
}

QModelIndex FolderManagementCoordinator::folderIndexInCurrentLibrary(qulonglong folderId,
                                                                     const QString &libraryPath) const
{
    if (libraryPath.isEmpty() || m_folderModel->dataPath().isEmpty())
        return {};
    if (QDir::cleanPath(libraryPath + QLatin1Char('/') + libraryDataFolderName())
        != QDir::cleanPath(m_folderModel->dataPath()))
        return {};
    return m_folderModel->getIndexFromFolderId(folderId);
}

QString FolderManagementCoordinator::folderDirectory(const QModelIndex &folder, const QString &libraryPath) const
{
    const QString folderPath = folder.isValid() ? m_folderModel->getFolder(folder).path : QStringLiteral("/");
    return QDir::cleanPath(libraryPath + folderPath);
}

void FolderManagementCoordinator::showNoFolderSelected()
{
    QMessageBox::information(m_dialogParent, QCoreApplication::translate("LibraryWindow", "No folder selected"),
                             QCoreApplication::translate("LibraryWindow", "Please select a folder first"));
}

void FolderManagementCoordinator::addFolderToCurrentFolder()
{
    emit folderCreationStarted();
    const QPersistentModelIndex parent = m_selectedFolder();
    const bool belowAFolder = parent.isValid();
    const QString libraryPath = m_libraryPath();
    // Without a library the directory would be made at the file system's root.
    if (libraryPath.isEmpty())
        return;

    bool accepted = false;
    const QString name
            = Tessary::askForText(m_dialogParent, tr("Add new folder"), tr("Folder name:"), QString(), &accepted);
    if (!accepted || name.isEmpty() || folderNameHasForbiddenCharacters(name))
        return;
    // "." and ".." name no new folder: at the root ".." would make a row that
    // points outside the library. The data folder is no library folder either.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    if (!belowAFolder && name == libraryDataFolderName())
        return;
    // The parent may have gone while the dialog was open (a reload): the new
    // folder must not land at the root instead.
    if (belowAFolder && !parent.isValid())
        return;
    const QModelIndex parentIndex = parent;
    const QString parentDirectory = folderDirectory(parentIndex, libraryPath);

    // The same name below the same parent is that folder again, not a second
    // row for one directory.
    for (int row = 0; row < m_folderModel->rowCount(parentIndex); ++row) {
        const QModelIndex sibling = m_folderModel->index(row, 0, parentIndex);
        if (sibling.data(FolderModel::NameRole).toString() == name) {
            emit folderNavigationRequested(sibling);
            return;
        }
    }

    QDir directory(parentDirectory);
    if (!directory.mkdir(name) && !QFileInfo(directory.filePath(name)).isDir())
        return;
    const QModelIndex added = m_folderModel->addFolder(name, parentIndex);
    if (added.isValid())
        emit folderNavigationRequested(added);
}

void FolderManagementCoordinator::openCurrentFolder()
{
    const QString libraryPath = m_libraryPath();
    if (libraryPath.isEmpty())
        return;
    const QModelIndex folder = m_currentFolder();
    const QString path = folderDirectory(folder, libraryPath);
    // From the local path, not by pasting "file:///" before it: a "#", "?"
    // or "%" in a folder name would otherwise be read as URL syntax.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool FolderManagementCoordinator::currentFolderId(qulonglong *folderId, QString *libraryPath) const
{
    const QModelIndex folder = m_currentFolder();
    if (!folder.isValid())
        return false;
    *libraryPath = m_libraryPath();
    *folderId = folder.data(FolderModel::IdRole).toULongLong();
    return true;
}

void FolderManagementCoordinator::setFolderCompleted(qulonglong folderId, const QString &libraryPath, bool completed)
{
    const QModelIndex folder = folderIndexInCurrentLibrary(folderId, libraryPath);
    if (folder.isValid())
        m_folderModel->updateFolderCompletedStatus({ folder }, completed);
}

void FolderManagementCoordinator::setFolderRead(qulonglong folderId, const QString &libraryPath, bool read)
{
    const QModelIndex folder = folderIndexInCurrentLibrary(folderId, libraryPath);
    if (folder.isValid())
        m_folderModel->updateFolderFinishedStatus({ folder }, read);
}

void FolderManagementCoordinator::setFolderType(qulonglong folderId, const QString &libraryPath, Tessary::FileType type)
{
    const QModelIndex folder = folderIndexInCurrentLibrary(folderId, libraryPath);
    if (folder.isValid())
        m_folderModel->updateFolderType({ folder }, type);
}

void FolderManagementCoordinator::setCurrentFolderCompleted(bool completed)
{
    qulonglong folderId = 0;
    QString libraryPath;
    if (currentFolderId(&folderId, &libraryPath))
        setFolderCompleted(folderId, libraryPath, completed);
}

void FolderManagementCoordinator::setCurrentFolderRead(bool read)
{
    qulonglong folderId = 0;
    QString libraryPath;
    if (currentFolderId(&folderId, &libraryPath))
        setFolderRead(folderId, libraryPath, read);
}

void FolderManagementCoordinator::setCurrentFolderType(Tessary::FileType type)
{
    qulonglong folderId = 0;
    QString libraryPath;
    if (currentFolderId(&folderId, &libraryPath))
        setFolderType(folderId, libraryPath, type);
}

void FolderManagementCoordinator::selectAndSetCurrentFolderCover()
{
    qulonglong folderId = 0;
    QString libraryPath;
    if (currentFolderId(&folderId, &libraryPath))
        selectAndSetFolderCover(folderId, libraryPath);
}

void FolderManagementCoordinator::resetCurrentFolderCover()
{
    qulonglong folderId = 0;
    QString libraryPath;
    if (currentFolderId(&folderId, &libraryPath))
        resetFolderCover(folderId, libraryPath);
}
