// The library operations of LibraryManagementCoordinator: creating,
// updating, rescanning, packaging, adding, renaming and removing libraries,
// and what their workers report.

#include "librarymanagementcoordinator.h"

#include "librarymaintenanceaccess.h"

#include "db/dbhelper.h"
#include "library/librarieslistlock.h"
#include "library/librarycreator.h"
#include "library/libraryregistration.h"
#include "library/packagemanager.h"
#include "library/tessarylibraries.h"
#include "library/xmlinfolibraryscanner.h"
#include "library_dialogs/addlibrarydialog.h"
#include "library_dialogs/createlibrarydialog.h"
#include "library_dialogs/exportlibrarydialog.h"
#include "library_dialogs/importlibrarydialog.h"
#include "lifecycle/databaselifecycle.h"
#include "log/logger.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace {

// Looks the text up in this class's own context, since a free function has no tr(). The context
// string is part of the lookup key: a text moved between ownTr and windowTr becomes another entry
// and stays untranslated unless that context holds it too.
QString ownTr(const char *text)
{
    return QCoreApplication::translate("LibraryManagementCoordinator", text);
}

QString windowTr(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}

// The folder's stored path ("/" for the library folder); "/" without an item.
QString folderPathOf(const QModelIndex &folderIndex)
{
    if (!folderIndex.isValid() || !folderIndex.internalPointer())
        return QStringLiteral("/");
    // The cast is unchecked, so the index has to come straight from a model that keeps FolderItem
    // pointers in its indexes; a proxy model's index would be read as the wrong type. Column 1
    // holds the path.
    return static_cast<const FolderItem *>(folderIndex.internalPointer())->data(1).toString();
}

} // namespace

// Meant to run once, after the workers exist: the connections are not unique ones, so a second
// call would run each slot twice per signal. The workers are used without a test, the dialogs only
// after one.
void LibraryManagementCoordinator::makeOperationConnections()
{
    connect(m_libraryCreator, &LibraryCreator::created, this, &LibraryManagementCoordinator::registerPendingLibrary);
    connect(m_libraryCreator, &LibraryCreator::failedCreatingDB, this,
            &LibraryManagementCoordinator::handleCreationFailure);
    connect(m_libraryCreator, &LibraryCreator::failedOpeningDB, this,
            &LibraryManagementCoordinator::handleLibraryOpenFailure);
    if (m_createLibraryDialog) {
        connect(this, &LibraryManagementCoordinator::libraryRecreationRequested, m_createLibraryDialog,
                &CreateLibraryDialog::setDataAndStart);
        connect(m_createLibraryDialog, &CreateLibraryDialog::createLibrary, this,
                &LibraryManagementCoordinator::createLibrary);
        connect(m_createLibraryDialog, &CreateLibraryDialog::libraryExists, this,
                &LibraryManagementCoordinator::showLibraryAlreadyExists);
        connect(m_createLibraryDialog, &CreateLibraryDialog::cancelCreate, this, &LibraryManagementCoordinator::stop);
    }
    if (m_addLibraryDialog)
        connect(m_addLibraryDialog, &AddLibraryDialog::addLibrary, this,
                &LibraryManagementCoordinator::addExistingLibrary);
    if (m_exportLibraryDialog) {
        connect(m_exportLibraryDialog, &ExportLibraryDialog::exportPath, this,
                &LibraryManagementCoordinator::exportCurrentLibrary);
        connect(m_exportLibraryDialog, &QDialog::rejected, m_packageManager, &PackageManager::cancel);
        connect(m_packageManager, &PackageManager::exported, m_exportLibraryDialog, &ExportLibraryDialog::close);
    }
    if (m_importLibraryDialog) {
        connect(m_importLibraryDialog, &ImportLibraryDialog::unpackCLC, this,
                &LibraryManagementCoordinator::importLibraryPackage);
        connect(m_importLibraryDialog, &QDialog::rejected, this, &LibraryManagementCoordinator::cancelPackageImport);
        connect(m_importLibraryDialog, &ImportLibraryDialog::libraryExists, this,
                &LibraryManagementCoordinator::showLibraryAlreadyExists);
        // Hiding a QDialog emits no rejected(). A rejection here would run cancelPackageImport,
        // which forgets the pending library before it can be registered.
        connect(m_packageManager, &PackageManager::imported, m_importLibraryDialog, &QWidget::hide);
    }
    // Connected after the hide above, so the import dialog is already gone when the registration
    // has to show a message. A created library and an imported one both end in the same slot.
    connect(m_packageManager, &PackageManager::imported, this, &LibraryManagementCoordinator::registerPendingLibrary);
    connect(m_packageManager, &PackageManager::failed, this, &LibraryManagementCoordinator::packageFailed);
    // The thread's finished signal says nothing about success, so the handler asks the scanner for
    // its error text.
    connect(m_xmlInfoLibraryScanner, &QThread::finished, this, &LibraryManagementCoordinator::handleXmlScanFinished);
}

// Puts the pending library into the list and announces it. With nothing pending it does nothing,
// which is how a result that arrives after a cancelled import is dropped.
void LibraryManagementCoordinator::registerPendingLibrary()
{
    if (m_pendingLibraryName.isEmpty() || m_pendingLibraryPath.isEmpty())
        return;
    // Copies, because the members are cleared before the signal that still needs both values.
    const QString name = m_pendingLibraryName;
    const QString path = m_pendingLibraryPath;
    // The server and the console share the list: it is changed only from a
    // copy read under the lock, or their changes would be written over.
    using LibraryRegistration::Outcome;
    const LibraryRegistration::Result registration
            = LibraryRegistration::add(*m_libraries, name, path, m_pendingIsListed);
    switch (registration.outcome) {
    case Outcome::Added:
    case Outcome::AlreadyListed:
        break;
    case Outcome::ListLocked:
        showListLockedMessage();
        return;
    case Outcome::NameTaken:
        showLibraryAlreadyExists(name);
        return;
    case Outcome::FolderTaken:
        showFolderInList(path, registration.folderHolder);
        return;
    case Outcome::NotSaved:
        // Reading the file again drops the entry from the copy in memory, so the list shown agrees
        // with the message that nothing was changed.
        m_libraries->load();
        showListNotSavedMessage();
        return;
    }
    // Reached only with the library in the list. The pending state goes before the signal, so a
    // slot that leads back here finds nothing to register twice.
    m_pendingLibraryName.clear();
    m_pendingLibraryPath.clear();
    m_pendingIsListed = false;
    emit libraryAdded(name, path);
}

// The entry is removed and saved first, and the data folder is deleted afterwards. A locked or
// unsaved list therefore returns with the library's data still in place. The inner block ends the
// lock before the deletion, which can take long, and before the signal.
void LibraryManagementCoordinator::removeLibrary(const QString &libraryName, bool deleteMetadata)
{
    QString libraryPath;
    {
        // The server and the console share the list: change it only from a
        // copy read under the lock, or their changes would be written over.
        LibrariesListLock listLock;
        if (!listLock.lock()) {
            showListLockedMessage();
            return;
        }
        m_libraries->load();
        // The path has to be read before the entry goes, as the deletion below still needs it.
        libraryPath = m_libraries->getPath(libraryName);
        m_libraries->remove(libraryName);
        if (!m_libraries->save()) {
            m_libraries->load();
            showListNotSavedMessage();
            return;
        }
    }

    // Only a data folder that is where this library keeps it goes: an empty
    // or unknown path would name one relative to the working folder.
    if (deleteMetadata && !libraryPath.isEmpty() && QDir::isAbsolutePath(libraryPath)) {
        // Cleaning also drops a trailing slash; with one, fileName() would be empty and the
        // comparison below would fail.
        const QString dataPath = QDir::cleanPath(libraryDataFolderPath(libraryPath));
        const QFileInfo data(dataPath);
        // isDir() follows links, so the isSymLink() test is what keeps a linked data folder from
        // being emptied at its target.
        if (data.fileName() == libraryDataFolderName() && data.isDir() && !data.isSymLink())
            QDir(dataPath).removeRecursively();
    }
    // The second argument is taken after the removal, so it is true when the last library has just
    // gone.
    emit libraryRemoved(libraryName, m_libraries->getNames().isEmpty());
}

void LibraryManagementCoordinator::showCreateLibraryDialog()
{
    warnIfLibraryCountIsHigh();
    if (m_createLibraryDialog)
        m_createLibraryDialog->open(*m_libraries);
}

void LibraryManagementCoordinator::showAddLibraryDialog()
{
    warnIfLibraryCountIsHigh();
    // The qualified call runs QDialog's own open(), whatever the dialog class declares under that
    // name. The create and import dialogs have an open() that takes the list instead.
    if (m_addLibraryDialog)
        m_addLibraryDialog->QDialog::open();
}

void LibraryManagementCoordinator::showExportLibraryDialog()
{
    if (m_exportLibraryDialog)
        m_exportLibraryDialog->QDialog::open();
}

void LibraryManagementCoordinator::showImportLibraryDialog()
{
    if (m_importLibraryDialog)
        m_importLibraryDialog->open(*m_libraries);
}

void LibraryManagementCoordinator::warnIfLibraryCountIsHigh()
{
    // Counts the libraries already listed, before the new one: with 9 there is no message, with 10
    // there is. It is advice only, and the caller goes on to open its dialog once the box is
    // closed.
    if (m_libraries->getNames().size() < 10)
        return;
    QMessageBox::warning(m_parentWidget, windowTr("You are adding too many libraries."),
                         windowTr("You are adding too many libraries.\n\nYou probably only need one library in your "
                                  "top-level comics folder. You can browse any subfolders using the folders section "
                                  "in the left sidebar.\n\nTessaryLibrary will not stop you from creating more "
                                  "libraries, but you should keep the number of libraries low."),
                         QMessageBox::Ok);
}

void LibraryManagementCoordinator::showLibraryAlreadyExists(const QString &libraryName)
{
    QMessageBox::information(m_parentWidget, windowTr("Library name already exists"),
                             windowTr("There is another library with the name '%1'.").arg(libraryName),
                             QMessageBox::Ok);
}

// Checks the list as it is in memory, so callers load it first. This early refusal spares a
// useless job; the list can still change while a job runs, which is why the registration has a
// FolderTaken outcome of its own.
bool LibraryManagementCoordinator::refuseFolderInList(const QString &libraryPath)
{
    const QString holder = m_libraries->nameOfFolder(libraryPath);
    if (holder.isEmpty())
        return false;
    showFolderInList(libraryPath, holder);
    return true;
}

// Both strings go into one arg() call, which fills the markers in a single pass. With two chained
// calls, a folder whose name contains "%2" would have the library name put into its path.
void LibraryManagementCoordinator::showFolderInList(const QString &libraryPath, const QString &holder)
{
    // Two entries would share one library id, and every update of all
    // libraries would scan the folder twice.
    QMessageBox::warning(m_parentWidget, windowTr("Library already in the list"),
                         windowTr("The folder %1 is already in the list as the library \"%2\".")
                                 .arg(QDir::toNativeSeparators(libraryPath), holder),
                         QMessageBox::Ok);
}

// Starts the creator and returns; nothing is listed yet. The created signal later leads to
// registerPendingLibrary, and a failure to handleCreationFailure, both working from the fields set
// here.
void LibraryManagementCoordinator::createLibrary(const QString &source, const QString &destination, const QString &name)
{
    // A running job keeps its parameters until it ends.
    if (m_libraryCreator->isRunning())
        return;
    m_libraries->load();
    // A listed library created again under its own name keeps its entry;
    // any other folder of the list is still refused.
    const bool recreation
            = !m_recreationName.isEmpty() && name == m_recreationName && m_libraries->nameOfFolder(source) == name;
    // The user's agreement is used up by this attempt, even if the folder is refused on the next
    // line.
    m_recreationName.clear();
    // With "Comics" agreed for recreation, the name "Comics" passes for the folder listed as
    // "Comics". The same name with a folder listed as "Old" is refused, and so is a new name for
    // the "Comics" folder.
    if (!recreation && refuseFolderInList(source))
        return;
    QLOG_INFO() << QStringLiteral("About to create a library from '%1' to '%2' with name '%3'")
                           .arg(source, destination, name);
    // The pending fields say what is to be listed after success. The operation fields name the
    // library the running job works on, for the retry and the failure handlers; an update sets
    // only those.
    m_pendingLibraryName = name;
    m_operationLibraryName = name;
    m_pendingLibraryPath = source;
    m_pendingIsListed = recreation;
    m_operationLibraryPath = source;
    m_lockRecoveryTried = false;
    // Tells the retry which start signal to repeat, creationStarted or updateStarted.
    m_creatingLibrary = true;
    emit creationStarted();
    // The parameters are set before the thread starts and stay with the creator, so a retry after
    // a lock failure needs only start().
    m_libraryCreator->createLibrary(source, destination);
    m_libraryCreator->start();
}

void LibraryManagementCoordinator::updateCurrentLibrary()
{
    if (m_libraryCreator->isRunning())
        return;
    const QString name = m_currentLibraryName ? m_currentLibraryName() : QString();
    const QString path = m_libraries->getPath(name);
    // Without a current library the path is empty, and the call ends before updateStarted, so
    // listeners are not left waiting for an end that never comes.
    if (path.isEmpty())
        return;
    m_lockRecoveryTried = false;
    m_creatingLibrary = false;
    m_operationLibraryName = name;
    m_operationLibraryPath = path;
    emit updateStarted();
    m_libraryCreator->updateLibrary(path, libraryDataFolderPath(path));
    m_libraryCreator->start();
}

void LibraryManagementCoordinator::updateCurrentFolder()
{
    updateFolder(m_currentFolderIndex ? m_currentFolderIndex() : QModelIndex());
}

void LibraryManagementCoordinator::updateFolder(const QModelIndex &folderIndex)
{
    if (m_libraryCreator->isRunning())
        return;
    const QString name = m_currentLibraryName ? m_currentLibraryName() : QString();
    const QString stored = m_libraries->getPath(name);
    if (stored.isEmpty())
        return;
    // The cleaned path has no trailing slash, so the stored folder path, which begins with one,
    // can simply be appended.
    const QString libraryPath = QDir::cleanPath(stored);
    emit updateStarted();
    // An invalid index has no model. It gives the id 0 and the path "/", which stands for the
    // whole library folder.
    const qulonglong folderId = folderIndex.model() ? folderIndex.data(FolderModel::IdRole).toULongLong() : 0;
    // For the library "/comics", the stored path "/new" gives "/comics/new", while "/" gives
    // "/comics/", cleaned to "/comics".
    const QString folderPath = QDir::cleanPath(libraryPath + folderPathOf(folderIndex));
    startFolderUpdate(name, libraryPath, folderPath, folderId);
}

// Expects the caller to have made sure that the creator is idle and to have emitted updateStarted;
// it does neither itself.
void LibraryManagementCoordinator::startFolderUpdate(const QString &libraryName, const QString &libraryPath,
                                                     const QString &folderPath, qulonglong folderId)
{
    m_lockRecoveryTried = false;
    m_creatingLibrary = false;
    m_operationLibraryName = libraryName;
    m_operationLibraryPath = libraryPath;
    m_libraryCreator->updateFolder(libraryPath, libraryDataFolderPath(libraryPath), folderPath, folderId);
    m_libraryCreator->start();
}

void LibraryManagementCoordinator::rescanCurrentLibraryForXMLInfo()
{
    if (m_xmlInfoLibraryScanner->isRunning())
        return;
    const QString path = m_libraries->getPath(m_currentLibraryName ? m_currentLibraryName() : QString());
    if (path.isEmpty())
        return;
    // The scan keeps its own path and retry flag, apart from those of the creator, so an update
    // started meanwhile cannot change what a retried scan checks.
    m_xmlScanLibraryPath = path;
    m_xmlLockRecoveryTried = false;
    emit xmlScanStarted();
    m_xmlInfoLibraryScanner->scanLibrary(path, libraryDataFolderPath(path));
    m_xmlInfoLibraryScanner->start();
}

void LibraryManagementCoordinator::rescanCurrentFolderForXMLInfo()
{
    rescanFolderForXMLInfo(m_currentFolderIndex ? m_currentFolderIndex() : QModelIndex());
}

void LibraryManagementCoordinator::rescanFolderForXMLInfo(const QModelIndex &folderIndex)
{
    // Unlike updateFolder, an invalid index is refused here and does not stand for the library
    // folder.
    if (!folderIndex.isValid() || m_xmlInfoLibraryScanner->isRunning())
        return;
    const QString path = m_libraries->getPath(m_currentLibraryName ? m_currentLibraryName() : QString());
    if (path.isEmpty())
        return;
    m_xmlScanLibraryPath = path;
    m_xmlLockRecoveryTried = false;
    emit xmlScanStarted();
    const QString folderPath = QDir::cleanPath(path + folderPathOf(folderIndex));
    // The scanner gets the folder relative to the library with a leading slash: in "/comics", the
    // folder "/comics/new/a" becomes "/new/a". The library folder itself gives ".", which is
    // turned into "/".
    const QString relative = QDir(path).relativeFilePath(folderPath);
    m_xmlInfoLibraryScanner->scanFolder(path, libraryDataFolderPath(path),
                                        relative == QLatin1String(".") ? QStringLiteral("/")
                                                                       : QStringLiteral("/") + relative);
    m_xmlInfoLibraryScanner->start();
}

void LibraryManagementCoordinator::exportCurrentLibrary(const QString &destinationPath)
{
    const QString name = m_currentLibraryName ? m_currentLibraryName() : QString();
    const QString path = m_libraries->getPath(name);
    if (path.isEmpty())
        return;
    // What is packaged is the data folder, not the comic files. Destination "/out" and library
    // "Comics" give the target "/out/Comics".
    m_packageManager->createPackage(libraryDataFolderPath(path), destinationPath + QLatin1Char('/') + name);
}

void LibraryManagementCoordinator::importLibraryPackage(const QString &packagePath, const QString &destinationPath,
                                                        const QString &libraryName)
{
    const QString target = destinationPath + QLatin1Char('/') + libraryName;
    // A clean-up of a cancelled import must not touch the new one.
    if (m_importCleanup)
        m_importCleanup->deleteLater();
    // A cancelled import removes only a folder it made itself.
    m_importTargetExisted = QFileInfo::exists(target);
    // The existence test above has to come before this call: the job makes the target folder, and
    // a later test could no longer tell whose folder it is.
    m_packageManager->extractPackage(packagePath, target);
    // Setting the pending library after the call is still in time, because the package manager's
    // result arrives queued, once this method has returned.
    m_pendingLibraryName = libraryName;
    m_pendingLibraryPath = target;
    m_pendingIsListed = false;
}

void LibraryManagementCoordinator::cancelPackageImport()
{
    m_packageManager->cancel();
    // Kept for the clean-up before the field is cleared. It is empty when the dialog is rejected
    // with no import pending, and then nothing is removed.
    const QString target = m_pendingLibraryPath;
    m_pendingLibraryName.clear();
    m_pendingLibraryPath.clear();
    if (target.isEmpty() || m_importTargetExisted)
        return;

    // The cancelled job sends nothing when it ends, and it makes the folder
    // first and removes only its staging folder: the folder goes once no
    // staging folder is left in it, and again should the job still make it.
    auto *cleanup = new QTimer(this);
    // The QPointer turns null when the timer is deleted, so importLibraryPackage can test whether
    // a clean-up is still there.
    m_importCleanup = cleanup;
    cleanup->setInterval(100);
    // The counters must outlive a single tick. The lambda holds shared pointers to them, and they
    // are freed together with the timer's connection.
    auto ticks = std::make_shared<int>(0);
    auto quiet = std::make_shared<int>(0);
    connect(cleanup, &QTimer::timeout, cleanup, [cleanup, target, ticks, quiet] {
        const QDir folder(target);
        // The staging folder's name begins with a dot, so without QDir::Hidden it would be missed
        // on systems that hide such names, and the target would be removed while the job still
        // writes to it.
        const bool staging = folder.exists()
                && !folder.entryList({ QStringLiteral(".clc-unpack-*") }, QDir::Dirs | QDir::Hidden).isEmpty();
        // A target that holds a data folder is left alone, even though the import was cancelled.
        if (!staging && folder.exists() && !QFileInfo::exists(libraryDataFolderPath(target)))
            QDir(target).removeRecursively();
        *quiet = folder.exists() ? 0 : *quiet + 1;
        // At 100 ms a tick, the clean-up ends after five ticks in a row without the folder, about
        // half a second, or after 600 ticks, about a minute. Finding the folder again sets the
        // first count back to 0.
        if (*quiet >= 5 || ++*ticks >= 600)
            cleanup->deleteLater();
    });
    cleanup->start();
}

// No worker is needed, as the data folder already exists: the checks run, the pending fields are
// filled and the library is registered at once, through the same path as a created or imported
// one.
void LibraryManagementCoordinator::addExistingLibrary(const QString &libraryPath, const QString &libraryName)
{
    m_libraries->load();
    if (m_libraries->contains(libraryName)) {
        showLibraryAlreadyExists(libraryName);
        return;
    }
    // Choosing the data folder itself names its library folder; only a
    // trailing data-folder component goes, so ".tessarylibrary-old" stays.
    const QString path = libraryFolderOfDataFolder(libraryPath);
    if (!QFileInfo(libraryDataFolderPath(path)).isDir()) {
        QMessageBox::warning(m_parentWidget, windowTr("Library not found"),
                             windowTr("The selected folder doesn't contain any library."), QMessageBox::Ok);
        return;
    }
    if (refuseFolderInList(path))
        return;
    m_pendingLibraryName = libraryName;
    m_pendingLibraryPath = path;
    m_pendingIsListed = false;
    registerPendingLibrary();
}

void LibraryManagementCoordinator::askToRemoveCurrentLibrary()
{
    // The name is taken once, before the box opens. The answer then applies to the library named
    // in the question, even if the selection changes while the box runs its event loop.
    const QString name = m_currentLibraryName ? m_currentLibraryName() : QString();
    QMessageBox box(QMessageBox::Question, windowTr("Are you sure?"),
                    windowTr("Do you want to remove the library '%1'?").arg(name),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::YesToAll, m_parentWidget);
    // YesToAll serves as a third button with a text of its own; its result value stays the same
    // and is tested below. No, or closing the box, matches neither branch and removes nothing.
    box.button(QMessageBox::YesToAll)->setText(windowTr("Remove and delete metadata and backups"));
    box.setWindowModality(Qt::WindowModal);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes)
        removeLibrary(name, false);
    else if (answer == QMessageBox::YesToAll)
        removeLibrary(name, true);
}

void LibraryManagementCoordinator::deleteCurrentLibrary(bool deleteMetadata)
{
    removeLibrary(m_currentLibraryName ? m_currentLibraryName() : QString(), deleteMetadata);
}

void LibraryManagementCoordinator::renameCurrentLibrary(const QString &newName)
{
    const QString oldName = m_currentLibraryName ? m_currentLibraryName() : QString();
    // An unchanged name still gets its signal, but without the lock: the check further down would
    // find the library's own entry and report the name as taken.
    if (oldName == newName) {
        emit libraryRenamed(oldName, newName);
        return;
    }
    LibrariesListLock listLock;
    if (!listLock.lock()) {
        showListLockedMessage();
        return;
    }
    // Loaded under the lock, so the name check also sees what other programs have added, and
    // nobody who respects the lock can change the list between this reading and the save.
    m_libraries->load();
    if (m_libraries->contains(newName)) {
        showLibraryAlreadyExists(newName);
        return;
    }
    m_libraries->rename(oldName, newName);
    if (!m_libraries->save()) {
        m_libraries->load();
        showListNotSavedMessage();
        return;
    }
    emit libraryRenamed(oldName, newName);
}

void LibraryManagementCoordinator::openCurrentLibraryFolder()
{
    const QString path = m_libraries->getPath(m_currentLibraryName ? m_currentLibraryName() : QString());
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(path)));
}

void LibraryManagementCoordinator::showCurrentLibraryInfo()
{
    const QUuid uuid = m_libraries->getUuid(m_currentLibraryName ? m_currentLibraryName() : QString());
    QMessageBox box(m_parentWidget);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(m_libraryInfoTitle);
    box.setText(DBHelper::getLibraryInfoHtml(uuid));
    // A message box takes its size from its layout, so a wider minimum is set through a 420 pixel
    // spacer in a new last row across all columns. With another kind of layout the cast gives null
    // and the box keeps its usual width.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(420, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    box.setStandardButtons(QMessageBox::Close);
    box.setDefaultButton(QMessageBox::Close);
    box.exec();
}

void LibraryManagementCoordinator::showListLockedMessage()
{
    showCritical(windowTr("Libraries"),
                 windowTr("The list of libraries is in use by another program and was not "
                          "changed. Try again in a moment."));
}

void LibraryManagementCoordinator::showListNotSavedMessage()
{
    showCritical(windowTr("Libraries"), windowTr("The list of libraries could not be saved, so it was not changed."));
}

// Asks each worker to stop and then blocks the calling thread until it has ended; wait() returns
// at once for a thread that is not running. It is also the slot for cancelling a creation, so that
// ends a running XML scan too. Results already queued are still delivered afterwards.
void LibraryManagementCoordinator::stop()
{
    m_libraryCreator->stop();
    m_libraryCreator->wait();
    m_xmlInfoLibraryScanner->stop();
    m_xmlInfoLibraryScanner->wait();
}

void LibraryManagementCoordinator::handleCreationFailure(const QString &error)
{
    if (retryAfterMaintenanceLockFailure())
        return;
    emit creationFailed(error);
    emit operationAborted();
}

void LibraryManagementCoordinator::handleLibraryOpenFailure(const QString &error)
{
    // The failure arrives queued and the thread may still be finishing, so its end is awaited
    // before lockFailure() is read.
    m_libraryCreator->wait();
    if (retryAfterMaintenanceLockFailure())
        return;
    emit operationUiResetRequested();
    // The recovery question is for a database file that exists and is not valid, with no lock
    // failure reported. A missing file, a valid database or a second lock failure goes on to
    // updateFailed.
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

// Returns true when the failure has been dealt with here, even if that meant aborting, and the
// caller must then report nothing more. False leaves the reporting to the caller. A job gets one
// retry.
bool LibraryManagementCoordinator::retryAfterMaintenanceLockFailure()
{
    if (m_lockRecoveryTried || m_libraryCreator->lockFailure().error != 1)
        return false;
    m_lockRecoveryTried = true;
    // start() does nothing on a thread that is still running, so the retry has to wait for its
    // end.
    m_libraryCreator->wait();
    emit operationUiResetRequested();
    if (checkLibraryMaintenanceAccess(m_parentWidget, m_operationLibraryPath, ownTr("Library maintenance"))) {
        // Queued, so the restart happens after the failure handler has returned. The creator still
        // holds the parameters of the first attempt, and the start signal is repeated because the
        // interface was reset above.
        QMetaObject::invokeMethod(
                this,
                [this] {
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
    // finished() is emitted just before the thread has really ended. Waiting makes sure that the
    // start() below is not ignored.
    m_xmlInfoLibraryScanner->wait();
    // Sent before the error is looked at, so each run has its end signal; a retry then opens a new
    // pair with xmlScanStarted.
    emit xmlScanFinished();
    const QString error = m_xmlInfoLibraryScanner->error();
    if (error.isEmpty())
        return;
    if (!m_xmlLockRecoveryTried && m_xmlInfoLibraryScanner->lockFailure().error == 1) {
        m_xmlLockRecoveryTried = true;
        if (checkLibraryMaintenanceAccess(m_parentWidget, m_xmlScanLibraryPath, ownTr("XML information rescan"))) {
            emit xmlScanStarted();
            m_xmlInfoLibraryScanner->start();
        }
        // A refused access check ends the rescan here, without the error box below. If the one
        // retry fails on the lock again, the flag is set and that box is shown.
        return;
    }
    showCritical(ownTr("XML information rescan"), error);
}
