#include "folder_management/foldermanagementcoordinator.h"

#include "db/coverimage.h"
#include "gui/widgets/coverimagefiles.h"
#include "log/logger.h"
#include "models/foldermodel.h"

#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>

namespace {

QString windowText(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}

} // namespace

void FolderManagementCoordinator::selectAndSetFolderCover(qulonglong folderId, const QString &libraryPath)
{
    if (!folderIndexInCurrentLibrary(folderId, libraryPath).isValid())
        return;
    const QString imagePath = selectCustomCoverImage(m_dialogParent);
    if (!imagePath.isEmpty())
        setFolderCover(folderId, libraryPath, imagePath);
}

void FolderManagementCoordinator::setFolderCover(qulonglong folderId, const QString &libraryPath,
                                                 const QString &imagePath)
{
    if (imagePath.isEmpty())
        return;
    const QModelIndex folder = folderIndexInCurrentLibrary(folderId, libraryPath);
    if (!folder.isValid())
        return;
    const QImage image(imagePath);
    if (image.isNull()) {
        QMessageBox::warning(m_dialogParent, windowText("Invalid image"),
                             windowText("The selected file is not a valid image."));
        return;
    }

    const QString dataFolder = libraryDataFolderPath(libraryPath);
    const QString coverPath = folderCoverPath(dataFolder, folderId);
    const QString coversFolder = coversFolderPath(dataFolder);
    const bool hadCover = !m_folderModel->getFolder(folder).customImage.isEmpty();
    // The loading of a library makes the folder; one made before that, or
    // emptied by hand, still takes a cover.
    QDir().mkpath(QFileInfo(coverPath).absolutePath());
    bool stored = saveCoverImage(coverPath, image);
    if (stored) {
        const QString relativePath
                = coverPath.startsWith(coversFolder) ? coverPath.mid(coversFolder.size()) : coverPath;
        stored = m_folderModel->updateFolderCustomImage(folder, relativePath);
        // A folder that had no cover keeps none: the file would be an orphan
        // the library does not name.
        if (!stored && !hadCover)
            QFile::remove(coverPath);
    }
    if (!stored)
        QMessageBox::warning(m_dialogParent, windowText("Error saving cover"),
                             windowText("There was an error saving the cover image."));
}

void FolderManagementCoordinator::resetFolderCover(qulonglong folderId, const QString &libraryPath)
{
    const QModelIndex folder = folderIndexInCurrentLibrary(folderId, libraryPath);
    if (!folder.isValid())
        return;
    // The database first, the file only once the empty image is stored: a
    // failed write leaves the folder with its cover file and its path.
    if (!m_folderModel->updateFolderCustomImage(folder, QString())) {
        QLOG_WARN() << "The custom cover of folder" << folderId << "was kept: the library could not be written.";
        return;
    }
    const QString coverPath = folderCoverPath(libraryDataFolderPath(libraryPath), folderId);
    if (QFileInfo::exists(coverPath) && !QFile::remove(coverPath))
        QLOG_WARN() << "Unable to delete the folder cover file" << coverPath;
}
