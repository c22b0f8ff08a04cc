// Copying and moving dropped comic files into a folder of the library, each
// run on a thread of its own behind a window-modal progress dialog.

#include "comic_management/comicmanagementcoordinator.h"
#include "comic_management/comicmanagementcoordinator_p.h"

#include "db/folder.h"
#include "library/comicfilesmanager.h"
#include "log/logger.h"
#include "models/foldermodel.h"
#include "models/foldermodelproxy.h"

#include <QDir>
#include <QProgressDialog>
#include <QThread>

using ComicManagementTexts::windowText;

void ComicManagementCoordinator::copyAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>> comics)
{
    // No folder selected stands for the library root.
    copyAndImportComics(comics, m_currentFolderIndex(), m_currentLibraryPath());
}

void ComicManagementCoordinator::moveAndImportComicsToCurrentFolder(QList<std::pair<QString, QString>> comics)
{
    moveAndImportComics(comics, m_currentFolderIndex(), m_currentLibraryPath());
}

// The target comes from the view, so it is an index of the proxy model and must be translated
// before m_folderModel can read it.
void ComicManagementCoordinator::copyAndImportComicsToFolder(QList<std::pair<QString, QString>> comics,
                                                             QModelIndex folder)
{
    const QModelIndex folderIndex = m_folderModelProxy->mapToSource(folder);
    // Further down an invalid index means the library root. A target that maps to no folder is
    // therefore dropped here, or its comics would land in the root unasked.
    if (folderIndex.isValid())
        copyAndImportComics(comics, folderIndex, m_currentLibraryPath());
}

void ComicManagementCoordinator::moveAndImportComicsToFolder(QList<std::pair<QString, QString>> comics,
                                                             QModelIndex folder)
{
    // The same translation and check as for copying; here a wrong fallback to the root would also
    // take the files away from where they were.
    const QModelIndex folderIndex = m_folderModelProxy->mapToSource(folder);
    if (folderIndex.isValid())
        moveAndImportComics(comics, folderIndex, m_currentLibraryPath());
}

void ComicManagementCoordinator::copyAndImportComics(const QList<std::pair<QString, QString>> &comics,
                                                     const QModelIndex &folder, const QString &libraryPath)
{
    importComics(comics, folder, libraryPath, false);
}

void ComicManagementCoordinator::moveAndImportComics(const QList<std::pair<QString, QString>> &comics,
                                                     const QModelIndex &folder, const QString &libraryPath)
{
    importComics(comics, folder, libraryPath, true);
}

// Both kinds of import meet here and differ only in the label and in the worker's set-up call. The
// folder must be an index of m_folderModel or invalid, and an empty list returns before a dialog
// appears.
void ComicManagementCoordinator::importComics(const QList<std::pair<QString, QString>> &comics,
                                              const QModelIndex &folder, const QString &libraryPath, bool move)
{
    if (comics.isEmpty())
        return;
    const QString folderPath = folder.isValid() ? m_folderModel->getFolder(folder).path : QStringLiteral("/");
    // The folder path begins with a slash, so it is appended as it is: "/lib" and "/A/B" give
    // "/lib/A/B". For the root, "/lib/" is cleaned to "/lib".
    const QString destination = QDir::cleanPath(libraryPath + folderPath);
    const qulonglong folderId = folder.isValid() ? folder.data(FolderModel::IdRole).toULongLong() : 0;
    QLOG_DEBUG() << (move ? "Moving comics to" : "Copying comics to") << destination;
    // The maximum is the number of files, so the worker's progress values count files.
    QProgressDialog *dialog = createProgressDialog(
            move ? windowText("Moving comics...") : windowText("Copying comics..."), int(comics.size()));
    auto *worker = new ComicFilesManager();
    const ComicFilesManager::FileList files(comics.cbegin(), comics.cend());
    if (move)
        worker->setUpMove(files, destination, folderId);
    else
        worker->setUpCopy(files, destination, folderId);
    startComicFilesManager(worker, dialog);
}

// Uses show rather than exec, so the call returns and the worker can be started while the parent
// window is blocked. The dialog is deleted through the connections made in startComicFilesManager.
QProgressDialog *ComicManagementCoordinator::createProgressDialog(const QString &label, int maximum)
{
    auto *dialog = new QProgressDialog(label, QStringLiteral("Cancel"), 0, maximum, m_parentWindow);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumWidth(350);
    dialog->setAccessibleName(label);
    dialog->show();
    return dialog;
}

// Takes over the worker, already set up, and the dialog; the caller must not use or delete either
// afterwards. Everything is connected before the thread starts, so no signal of a very short run
// is missed.
void ComicManagementCoordinator::startComicFilesManager(ComicFilesManager *worker, QProgressDialog *dialog)
{
    connect(worker, &ComicFilesManager::progress, dialog, &QProgressDialog::setValue);
    // Without a parent, the thread is not destroyed along with the coordinator; it deletes itself
    // once it has finished.
    auto *thread = new QThread();
    worker->moveToThread(thread);
    // Direct: cancel runs at once on this thread while process runs on the
    // worker's, which reads the flag before its next file.
    connect(dialog, &QProgressDialog::canceled, worker, &ComicFilesManager::cancel, Qt::DirectConnection);
    connect(thread, &QThread::started, worker, &ComicFilesManager::process);
    connect(worker, &ComicFilesManager::success, this, &ComicManagementCoordinator::importRequested);
    // The teardown hangs on finished alone: the loop is told to quit, and the worker's deferred
    // deletion is carried out in its own thread, at the latest as that thread ends.
    connect(worker, &ComicFilesManager::finished, thread, &QThread::quit);
    connect(worker, &ComicFilesManager::finished, worker, &QObject::deleteLater);
    connect(worker, &ComicFilesManager::finished, dialog, &QWidget::close);
    connect(worker, &ComicFilesManager::finished, dialog, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
