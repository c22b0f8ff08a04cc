// The library operations of LibraryManagementCoordinator: creating,
// updating, rescanning, packaging, adding, renaming and removing libraries,
// and what their workers report.

#include "librarymanagementcoordinator.h"

#include "librarymaintenanceaccess.h"

#include "library/librarieslistlock.h"
#include "library/librarycreator.h"
#include "library/packagemanager.h"
#include "library/tessarylibraries.h"
#include "library/xmlinfolibraryscanner.h"
#include "lifecycle/databaselifecycle.h"
#include "models/folderitem.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Free functions have no tr() of their own, so the class name is given as the context. Texts
// passed here must be catalogued under that context, or translate() returns them unchanged.
QString ownTr(const char *text)
{
    return QCoreApplication::translate("LibraryManagementCoordinator", text);
}

// Looks the text up in the LibraryWindow context. Moving a text from this helper to ownTr() would
// lose its existing translation.
QString windowTr(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}

// The folder's stored path ("/" for the library folder); "/" without an item.
QString folderPathOf(const QModelIndex &folderIndex)
{
    if (!folderIndex.isValid() || !folderIndex.internalPointer())
        return QStringLiteral("/");
    // The cast is unchecked, so the index must come from a model whose internal pointers are
    // FolderItem objects; an index of a proxy model has to be mapped to its source first.
    return static_cast<const FolderItem *>(folderIndex.internalPointer())->data(1).toString();
}

} // namespace

// Must run once per coordinator: a second call would double the connections and run every handler
// twice for one signal.
void LibraryManagementCoordinator::makeOperationConnections()
{
    // A created library and an imported package end in the same registration, which relies on the
    // pending name and path having been set before the worker reports.
    connect(m_libraryCreator, &LibraryCreator::created, this, &LibraryManagementCoordinator::registerPendingLibrary);
    connect(m_libraryCreator, &LibraryCreator::failedCreatingDB, this,
            &LibraryManagementCoordinator::handleCreationFailure);
    connect(m_libraryCreator, &LibraryCreator::failedOpeningDB, this,
            &LibraryManagementCoordinator::handleLibraryOpenFailure);
    connect(m_packageManager, &PackageManager::imported, this, &LibraryManagementCoordinator::registerPendingLibrary);
    connect(m_packageManager, &PackageManager::failed, this, &LibraryManagementCoordinator::packageFailed);
    // The signal is emitted from the scanner's own thread; with this object as receiver the
    // handler is queued to the coordinator's thread, where it may open message boxes.
    connect(m_xmlInfoLibraryScanner, &QThread::finished, this, &LibraryManagementCoordinator::handleXmlScanFinished);
}

void LibraryManagementCoordinator::registerPendingLibrary()
{
    // Both values are needed. They are cleared after a registration, so a repeated signal finds
    // them empty and adds nothing twice.
    if (m_pendingLibraryName.isEmpty() || m_pendingLibraryPath.isEmpty())
        return;
    m_libraries->addLibrary(m_pendingLibraryName, m_pendingLibraryPath);
    m_libraries->save();
    // Sent before the members are cleared, because the arguments are those members themselves.
    emit libraryAdded(m_pendingLibraryName, m_pendingLibraryPath);
    m_pendingLibraryName.clear();
    m_pendingLibraryPath.clear();
}

// Works in three steps: the list entry goes under the lock, then the data folder if asked for,
// then the signal. A failed lock or save returns before the last two, so a library that is still
// listed keeps its data.
void LibraryManagementCoordinator::removeLibrary(const QString &libraryName, bool deleteMetadata)
{
    QString libraryPath;
    {
        // The server and the console share the list: change it only from a
        // copy read under the lock, or their changes would be written over.
        LibrariesListLock listLock;
        if (!listLock.lock()) {
            showCritical(windowTr("Remove library"),
                         windowTr("The list of libraries is in use by another program. The library '%1' was not "
                                  "removed; try again later.")
                                 .arg(libraryName));
            return;
        }
        m_libraries->load();
        // The path has to be read before the entry is removed, since the name is the only key to
        // it.
        libraryPath = m_libraries->getPath(libraryName);
        m_libraries->remove(libraryName);
        if (!m_libraries->save()) {
            // Reads the stored list again to undo the removal in memory, so that the list shown
            // and the list on disk agree.
            m_libraries->load();
            showCritical(windowTr("Remove library"),
                         windowTr("The list of libraries could not be saved. The library '%1' was not removed.")
                                 .arg(libraryName));
            return;
        }
    }

    // Only a data folder that is where this library keeps it goes: an empty
    // or unknown path would name one relative to the working folder.
    if (deleteMetadata && !libraryPath.isEmpty() && QDir::isAbsolutePath(libraryPath)) {
        // Cleaning drops a trailing slash, with which fileName() below would be empty and the name
        // test would fail.
        const QString dataPath = QDir::cleanPath(libraryDataFolderPath(libraryPath));
        const QFileInfo data(dataPath);
        // isDir() follows links, so the isSymLink() test is what keeps the contents of a folder
        // elsewhere from being deleted through a link.
        if (data.fileName() == libraryDataFolderName() && data.isDir() && !data.isSymLink())
            QDir(dataPath).removeRecursively();
    }
    // The second argument is true when the last library has gone. The signal reports the list
    // entry's removal, whether or not a data folder was deleted.
    emit libraryRemoved(libraryName, m_libraries->getNames().isEmpty());
}

void LibraryManagementCoordinator::showCreateLibraryDialog()
{
    warnIfLibraryCountIsHigh();
}

void LibraryManagementCoordinator::showAddLibraryDialog()
{
    warnIfLibraryCountIsHigh();
}

void LibraryManagementCoordinator::showExportLibraryDialog() { }

void LibraryManagementCoordinator::showImportLibraryDialog() { }

void LibraryManagementCoordinator::createLibrary(const QString &source, const QString &destination,
                                                 const QString &name)
{
    Q_UNUSED(source)
    Q_UNUSED(destination)
    Q_UNUSED(name)
}

void LibraryManagementCoordinator::updateCurrentLibrary() { }

void LibraryManagementCoordinator::updateCurrentFolder()
{
    updateFolder(m_currentFolderIndex ? m_currentFolderIndex() : QModelIndex());
}

void LibraryManagementCoordinator::updateFolder(const QModelIndex &folderIndex)
{
    Q_UNUSED(folderIndex)
}

void LibraryManagementCoordinator::startFolderUpdate(const QString &libraryName, const QString &libraryPath,
                                                     const QString &folderPath, qulonglong folderId)
{
    Q_UNUSED(libraryName)
    Q_UNUSED(libraryPath)
    Q_UNUSED(folderPath)
    Q_UNUSED(folderId)
}

void LibraryManagementCoordinator::rescanCurrentLibraryForXMLInfo() { }

void LibraryManagementCoordinator::rescanCurrentFolderForXMLInfo()
{
    rescanFolderForXMLInfo(m_currentFolderIndex ? m_currentFolderIndex() : QModelIndex());
}

void LibraryManagementCoordinator::rescanFolderForXMLInfo(const QModelIndex &folderIndex)
{
    Q_UNUSED(folderPathOf(folderIndex))
}

void LibraryManagementCoordinator::exportCurrentLibrary(const QString &destinationPath)
{
    Q_UNUSED(destinationPath)
}

void LibraryManagementCoordinator::importLibraryPackage(const QString &packagePath, const QString &destinationPath,
                                                        const QString &libraryName)
{
    Q_UNUSED(packagePath)
    Q_UNUSED(destinationPath)
    Q_UNUSED(libraryName)
}

void LibraryManagementCoordinator::addExistingLibrary(const QString &libraryPath, const QString &libraryName)
{
    Q_UNUSED(libraryPath)
    Q_UNUSED(libraryName)
}

void LibraryManagementCoordinator::askToRemoveCurrentLibrary() { }

// The name is asked for at the moment of the call, so the library that is current then is the one
// removed.
void LibraryManagementCoordinator::deleteCurrentLibrary(bool deleteMetadata)
{
    removeLibrary(m_currentLibraryName ? m_currentLibraryName() : QString(), deleteMetadata);
}

void LibraryManagementCoordinator::renameCurrentLibrary(const QString &newName)
{
    Q_UNUSED(newName)
}

void LibraryManagementCoordinator::openCurrentLibraryFolder() { }

void LibraryManagementCoordinator::showCurrentLibraryInfo() { }

void LibraryManagementCoordinator::warnIfLibraryCountIsHigh() { }

void LibraryManagementCoordinator::showLibraryAlreadyExists(const QString &libraryName)
{
    Q_UNUSED(libraryName)
}

// Blocks the caller until both workers have ended. Each is told to stop before it is waited for;
// waiting alone would last as long as its whole run.
void LibraryManagementCoordinator::stop()
{
    m_libraryCreator->stop();
    m_libraryCreator->wait();
    m_xmlInfoLibraryScanner->stop();
    m_xmlInfoLibraryScanner->wait();
}

void LibraryManagementCoordinator::handleCreationFailure(const QString &error)
{
    // True means the retry has taken over the failure and sends its own signals, so reporting it
    // here as well would end the operation twice.
    if (retryAfterMaintenanceLockFailure())
        return;
    emit creationFailed(error);
    emit operationAborted();
}

void LibraryManagementCoordinator::handleLibraryOpenFailure(const QString &error)
{
    // The failure can be reported while the worker's thread is still running; its state is read,
    // and the worker perhaps restarted, only once it has ended.
    m_libraryCreator->wait();
    if (retryAfterMaintenanceLockFailure())
        return;
    emit operationUiResetRequested();
    // Recovery is offered only for a database file that exists, is invalid and did not fail on a
    // lock. A lock failure that was already retried has error 1, not 0, and so falls through to
    // the plain failure below, as does a missing file.
    if (m_libraryCreator->lockFailure().error == 0 && !m_operationLibraryPath.isEmpty()
        && QFileInfo::exists(libraryDbFilePath(m_operationLibraryPath))
        && !DatabaseLifecycle::isLibraryDatabaseValid(m_operationLibraryPath)) {
        emit libraryManagementOnlyRequested();
        emit databaseRecoveryRequested(m_operationLibraryName);
        return;
    }
    emit updateFailed(error);
    emit operationAborted();
}

// Returns true when it has dealt with the failure, by a restart or by aborting, and false when the
// caller must report it. Only error 1 is retried, and only while m_lockRecoveryTried is unset.
bool LibraryManagementCoordinator::retryAfterMaintenanceLockFailure()
{
    if (m_lockRecoveryTried || m_libraryCreator->lockFailure().error != 1)
        return false;
    // Set before the restart: if the second run fails with error 1 too, this method returns false
    // and the caller reports it instead of looping.
    m_lockRecoveryTried = true;
    // start() does nothing on a thread that is still running, so the first run must be over before
    // the restart.
    m_libraryCreator->wait();
    emit operationUiResetRequested();
    if (checkLibraryMaintenanceAccess(m_parentWidget, m_operationLibraryPath, ownTr("Library maintenance"))) {
        // Queued so that the failure handler returns to the event loop before the operation begins
        // again.
        QMetaObject::invokeMethod(
                this,
                [this] {
                    // The start signal goes out before the worker starts, so listeners hear it
                    // ahead of any result of the new run.
                    if (m_creatingLibrary)
                        emit creationStarted();
                    else
                        emit updateStarted();
                    m_libraryCreator->start();
                },
                Qt::QueuedConnection);
    } else {
        emit operationAborted();
    }
    return true;
}

void LibraryManagementCoordinator::handleXmlScanFinished()
{
    // finished() is emitted shortly before the thread has really ended; waiting makes it possible
    // to read the error and to start the scanner again.
    m_xmlInfoLibraryScanner->wait();
    emit xmlScanFinished();
    const QString error = m_xmlInfoLibraryScanner->error();
    if (error.isEmpty())
        return;
    // A first error 1 leads to one more scan if access is granted. If that scan ends with error 1
    // again, the flag is set and the message below is shown.
    if (!m_xmlLockRecoveryTried && m_xmlInfoLibraryScanner->lockFailure().error == 1) {
        m_xmlLockRecoveryTried = true;
        if (checkLibraryMaintenanceAccess(m_parentWidget, m_xmlScanLibraryPath, ownTr("XML information rescan"))) {
            // xmlScanFinished() was already sent for the failed run, so the second run needs its
            // own start signal to keep the two paired.
            emit xmlScanStarted();
            m_xmlInfoLibraryScanner->start();
        }
        return;
    }
    showCritical(ownTr("XML information rescan"), error);
}
