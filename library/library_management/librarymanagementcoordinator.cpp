/*
 * Decides what happens when a library is opened: it completes an interrupted restore, compares the
 * database version with the current one, and then announces the library as ready, upgrades it, or
 * leaves the window with management actions only. Upgrades run in a background task that takes the
 * maintenance lock and posts its result back to the GUI thread. Outcomes leave as signals, and
 * some of these are also connected to this object, so emitting a reload request loads the library
 * again and emitting an error shows its box. Flags passed along with each attempt limit lock
 * recovery to one try.
 */
#include "librarymanagementcoordinator.h"

#include "folderentries.h"
#include "librarymaintenanceaccess.h"

#include "db/databasemanagement.h"
#include "db/ownedconnection.h"
#include "library/librarycreator.h"
#include "library/packagemanager.h"
#include "library/tessarylibraries.h"
#include "library/xmlinfolibraryscanner.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

QString ownTr(const char *text)
{
    return QCoreApplication::translate("LibraryManagementCoordinator", text);
}

// Translations are looked up by context, so a text moved between this function and ownTr loses its
// translation until the catalogues follow.
QString windowTr(const char *text)
{
    return QCoreApplication::translate("LibraryWindow", text);
}

} // namespace

// The creator, package manager and scanner are children of this object and go with it. The dialogs
// and the libraries object come from outside and are only pointed to.
LibraryManagementCoordinator::LibraryManagementCoordinator(
        QSettings *settings, TessaryLibraries *libraries, QWidget *parentWidget,
        CreateLibraryDialog *createLibraryDialog, AddLibraryDialog *addLibraryDialog,
        ExportLibraryDialog *exportLibraryDialog, ImportLibraryDialog *importLibraryDialog,
        std::function<QString()> currentLibraryName, std::function<QModelIndex()> currentFolderIndex,
        QString libraryInfoTitle)
    : QObject(parentWidget)
    , m_libraries(libraries)
    , m_parentWidget(parentWidget)
    , m_createLibraryDialog(createLibraryDialog)
    , m_addLibraryDialog(addLibraryDialog)
    , m_exportLibraryDialog(exportLibraryDialog)
    , m_importLibraryDialog(importLibraryDialog)
    , m_currentLibraryName(std::move(currentLibraryName))
    , m_currentFolderIndex(std::move(currentFolderIndex))
    , m_libraryInfoTitle(std::move(libraryInfoTitle))
    , m_libraryCreator(new LibraryCreator(settings, this))
    , m_packageManager(new PackageManager(this))
    , m_xmlInfoLibraryScanner(new Tessary::XMLInfoLibraryScanner(this))
{
    // The upgrade-failure box is queued so that it comes after the reactions
    // to what the same step emitted (the switch to management-only mode).
    connect(
            this, &LibraryManagementCoordinator::upgradeFailed, this,
            [this](const QString &libraryDataPath) {
                showCritical(windowTr("Upgrade failed"),
                             windowTr("There were errors during library upgrade in: ") + libraryDataPath
                                     + QStringLiteral("/library.tdb"));
            },
            Qt::QueuedConnection);
    // This is the thread's own signal, so it arrives whichever way the run ends, not only after a
    // successful update.
    connect(m_libraryCreator, &QThread::finished, this, &LibraryManagementCoordinator::operationFinished);
    connect(m_libraryCreator, &LibraryCreator::updated, this,
            &LibraryManagementCoordinator::currentLibraryReloadRequested);
    connect(m_libraryCreator, &LibraryCreator::updatedCurrentFolder, this,
            &LibraryManagementCoordinator::folderUpdateFinished);
    connect(m_libraryCreator, &LibraryCreator::comicAdded, this, &LibraryManagementCoordinator::comicAdded);
    // Sender and receiver are the same object, so the call is direct: loadLibrary has run, boxes
    // included, before the emit returns. Code placed after such an emit sees the state the load
    // left behind.
    connect(this, &LibraryManagementCoordinator::libraryReloadRequested, this,
            &LibraryManagementCoordinator::loadLibrary);
    // Direct as well, so whoever emits one of the three error signals goes on only after the user
    // has closed the box.
    connect(this, &LibraryManagementCoordinator::openingError, this,
            [this](const QString &error) { showCritical(ownTr("Error opening the library"), error); });
    connect(this, &LibraryManagementCoordinator::creationFailed, this,
            [this](const QString &error) { showCritical(ownTr("Error creating the library"), error); });
    connect(this, &LibraryManagementCoordinator::updateFailed, this,
            [this](const QString &error) { showCritical(ownTr("Error updating the library"), error); });
    connect(m_xmlInfoLibraryScanner, &Tessary::XMLInfoLibraryScanner::comicScanned, this,
            &LibraryManagementCoordinator::xmlComicScanned);

    makeOperationConnections();
}

// The future is not valid until a first upgrade has started, and waiting on it then would be
// undefined. A result that was posted but not yet delivered is discarded along with this object.
LibraryManagementCoordinator::~LibraryManagementCoordinator()
{
    // The task posts its result to this object; waiting here keeps it from
    // outliving the strings and the coordinator it reports to.
    if (m_upgradeTask.valid())
        m_upgradeTask.wait();
}

QString LibraryManagementCoordinator::downloadPageAddress()
{
    return QStringLiteral("https://tessary.invalid/download");
}

// Two entries are enough to decide, so the count stops there even in a huge folder. With 0 or 1
// entry the answer is true, with 2 or more false. A folder that cannot be read counts as 0 and so
// also gives true.
bool LibraryManagementCoordinator::isReadOnlyLibraryFolder(const QString &libraryPath)
{
    return countFolderEntries(libraryPath, 2) <= 1;
}

void LibraryManagementCoordinator::showCritical(const QString &title, const QString &text)
{
    QMessageBox::critical(m_parentWidget, title, text, QMessageBox::Ok);
}

void LibraryManagementCoordinator::loadLibrary(const QString &libraryName)
{
    if (m_libraries->getNames().isEmpty()) {
        emit noLibrariesRequested();
        return;
    }
    loadLibraryAtPath(libraryName, m_libraries->getPath(libraryName), false);
}

// Each way through ends in libraryReady, in libraryManagementOnlyRequested, or in a retry or
// upgrade that takes over. A new branch must keep to this, or the window stays in the state
// loadStarted put it in. A retry emits loadStarted again.
void LibraryManagementCoordinator::loadLibraryAtPath(const QString &libraryName, const QString &libraryPath,
                                                     bool restoreRecoveryTried)
{
    emit loadStarted();

    QString restoreError;
    int lockError = 0;
    // Comes before any look at the files, since an interrupted restore can change them and the
    // decisions below rest on what is found.
    if (!DatabaseLifecycle::resumeInterruptedRestore(libraryPath, &restoreError, false, &lockError)) {
        // The prompt comes only once. If the lock is still busy on the second pass, the plain
        // error box below is shown.
        if (lockError == 1 && !restoreRecoveryTried) {
            if (checkLibraryMaintenanceAccess(m_parentWidget, libraryPath, ownTr("Restore recovery")))
                loadLibraryAtPath(libraryName, libraryPath, true);
            else
                emit libraryManagementOnlyRequested();
            return;
        }
        showCritical(windowTr("Restore recovery failed"), restoreError);
        emit libraryManagementOnlyRequested();
        return;
    }

    const QString dataPath = libraryDataFolderPath(libraryPath);
    const QString databasePath = libraryDbFilePath(libraryPath);
    const QString folderCoversPath = libraryCoversFolderPath(libraryPath) + QStringLiteral("/folders");
    // Folder and database are tested separately so that the end of this method can tell a missing
    // library, a missing database and an unusable one apart.
    const bool dataFolderExists = QFileInfo(dataPath).isDir();
    const bool databaseExists = QFileInfo::exists(databasePath);

    QString version;
    if (dataFolderExists && databaseExists)
        version = DatabaseLifecycle::checkValidDB(databasePath);

    if (!version.isEmpty()) {
        // Creates just this last level, and does nothing if the folder exists. The result is
        // ignored, as loading does not depend on it.
        QDir().mkdir(folderCoversPath);
        // The sign decides: above 0 the library is newer than this program, 0 means equal, below 0
        // it is older and needs an upgrade.
        const int comparison = DatabaseLifecycle::compareVersions(
                version, QString::fromLatin1(DataBaseManagement::currentDatabaseVersion));
        if (comparison > 0) {
            const auto answer = QMessageBox::question(
                    m_parentWidget, windowTr("Download new version"),
                    windowTr("This library was created with a newer version of TessaryLibrary. Download the new "
                             "version now?"),
                    QMessageBox::Yes | QMessageBox::No);
            if (answer == QMessageBox::Yes)
                QDesktopServices::openUrl(QUrl(downloadPageAddress()));
            // Sent whatever the answer was, so a database from a newer version is not opened here.
            emit libraryManagementOnlyRequested();
        } else if (comparison == 0) {
            emit libraryReady(dataPath, isReadOnlyLibraryFolder(libraryPath));
        } else if (!DatabaseLifecycle::isLibraryDatabaseValid(libraryPath)) {
            // Checked only for older databases, before an upgrade would work on a damaged one. The
            // mode is switched first, so it is in place when the recovery request is handled.
            emit libraryManagementOnlyRequested();
            emit databaseRecoveryRequested(libraryName);
        } else {
            const auto answer = QMessageBox::question(
                    m_parentWidget, windowTr("Update needed"),
                    windowTr("This library was created with a previous version of TessaryLibrary. It needs to be "
                             "updated. Update now?"),
                    QMessageBox::Yes | QMessageBox::No);
            if (answer == QMessageBox::Yes)
                startUpgrade(libraryName, libraryPath, dataPath, false);
            else
                emit libraryManagementOnlyRequested();
        }
        return;
    }

    // No version could be read. Without a data folder the user may unregister the library; with a
    // folder and a database the error is shown; with a folder but no database the user may create
    // it again. The window is switched first because each case opens a box or may do so.
    emit libraryManagementOnlyRequested();
    if (!dataFolderExists) {
        const auto answer
                = QMessageBox::question(m_parentWidget, windowTr("Library not available"),
                                        windowTr("Library '%1' is no longer available. Do you want to remove it?")
                                                .arg(libraryName + QStringLiteral(" -> ") + libraryPath),
                                        QMessageBox::Yes | QMessageBox::No);
        // The folder was missing when asked, so nothing of it is left to
        // delete; should it be back by now (a drive mounted while the box was
        // open), deleting it would destroy the library. Only unregister.
        if (answer == QMessageBox::Yes)
            removeLibrary(libraryName, false);
    } else if (databaseExists) {
        emit openingError(openingErrorOf(dataPath));
    } else {
        const auto answer = QMessageBox::question(
                m_parentWidget, windowTr("Old library"),
                windowTr("Library '%1' has been created with an older version of TessaryLibrary. It must be created "
                         "again. Do you want to create the library now?")
                        .arg(libraryName),
                QMessageBox::Yes | QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            // Stored before the signal, so a handler that runs within the emit already finds the
            // name.
            m_recreationName = libraryName;
            emit libraryRecreationRequested(libraryName, libraryPath);
        }
    }
}

// Called after the version check has failed, to get a text that explains it. The connection is
// given the data folder, not the database file.
QString LibraryManagementCoordinator::openingErrorOf(const QString &libraryDataPath)
{
    OwnedConnection connection(libraryDataPath);
    QSqlError sqlError = connection.db().lastError();
    // SQLite opens lazily: a file that is no database opens without
    // error, and only the first read tells why it cannot be used.
    if (sqlError.databaseText().isEmpty() && sqlError.driverText().isEmpty()) {
        // Declared in the inner block, so the query is destroyed before its connection; Qt needs
        // that order to close a connection properly.
        QSqlQuery query(connection.db());
        if (!query.exec(QStringLiteral("SELECT version FROM db_info")))
            sqlError = query.lastError();
    }
    return sqlError.databaseText() + QStringLiteral("-") + sqlError.driverText();
}

// The task gets copies of the strings, because the references may be gone while it runs. It uses
// this object only to post the result, and the destructor waits for it.
void LibraryManagementCoordinator::startUpgrade(const QString &libraryName, const QString &libraryPath,
                                                const QString &libraryDataPath, bool lockRecoveryTried)
{
    emit upgradeStarted();
    // Replacing the future waits for the previous task, which has at most its
    // clean-up left when a retry starts from its result handler.
    m_upgradeTask
            = std::async(std::launch::async, [this, libraryName, libraryPath, libraryDataPath, lockRecoveryTried] {
                  bool locked = false;
                  bool busy = false;
                  bool upgraded = false;
                  QString error;
                  {
                      LibraryMaintenanceLock lock(libraryPath);
                      // With false a leftover lock is not removed. That needs the user's decision,
                      // which can only be asked for on the GUI thread, so the task just reports
                      // busy.
                      locked = lock.tryLock(false);
                      busy = !locked && lock.error() == 1;
                      error = lock.errorString();
                      // The upgrade is not attempted unless the lock was obtained. This makes
                      // locked without upgraded mean that the upgrade itself failed.
                      upgraded = locked && DatabaseLifecycle::updateToCurrentVersion(libraryPath);
                  }
                  // The lock is released before the result is posted, so the handler
                  // can take it again.
                  QMetaObject::invokeMethod(
                          this,
                          [this, libraryName, libraryPath, libraryDataPath, lockRecoveryTried, busy, locked, error,
                           upgraded] {
                              finishUpgrade(libraryName, libraryPath, libraryDataPath, lockRecoveryTried, busy, locked,
                                            error, upgraded);
                          },
                          Qt::QueuedConnection);
              });
}

// Tells three failures apart. A busy lock gets one recovery try, a failed upgrade under the lock
// gives upgradeFailed, and a lock that was not obtained gives openingError. For example, busy on
// the second try has lockRecoveryTried true and locked false, so the lock's error text is shown.
void LibraryManagementCoordinator::finishUpgrade(const QString &libraryName, const QString &libraryPath,
                                                 const QString &libraryDataPath, bool lockRecoveryTried, bool busy,
                                                 bool locked, const QString &error, bool upgraded)
{
    // Comes first for each outcome, so the progress display is reset before a box or a new attempt
    // appears.
    emit operationUiResetRequested();
    if (upgraded) {
        // Loads from the beginning, so the new version is read from the database and not assumed.
        emit libraryReloadRequested(libraryName);
        return;
    }
    if (busy && !lockRecoveryTried) {
        if (checkLibraryMaintenanceAccess(m_parentWidget, libraryPath, ownTr("Library upgrade")))
            startUpgrade(libraryName, libraryPath, libraryDataPath, true);
        else
            emit libraryManagementOnlyRequested();
        return;
    }
    if (locked)
        emit upgradeFailed(libraryDataPath);
    else
        emit openingError(error);
    // The openingError box has been closed by now, while the queued upgradeFailed box is still to
    // come.
    emit libraryManagementOnlyRequested();
}

// Lets the user free a library on request, outside a load. If the prompt is declined or fails, the
// current state is kept and no signal is sent.
void LibraryManagementCoordinator::recoverCurrentLibraryAccess()
{
    const QString name = m_currentLibraryName ? m_currentLibraryName() : QString();
    const QString path = m_libraries->getPath(name);
    if (path.isEmpty())
        return;
    bool acquired = false;
    {
        // The inner block releases the lock before the library is loaded. An upgrade started by
        // that load takes the lock through an object of its own and would find it busy otherwise.
        LibraryMaintenanceLock lock(path);
        acquired = acquireWithPrompt(lock, path, m_parentWidget, ownTr("Recover library access"));
    }
    // The user has just been through the prompt, so true keeps the load from showing it again for
    // the restore check.
    if (acquired)
        loadLibraryAtPath(name, path, true);
}
