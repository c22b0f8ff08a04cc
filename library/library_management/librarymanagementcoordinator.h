#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <future>

class AddLibraryDialog;
class CreateLibraryDialog;
class ExportLibraryDialog;
class ImportLibraryDialog;
class LibraryCreator;
class PackageManager;
class QSettings;
class QWidget;
class TessaryLibraries;

namespace Tessary {
class XMLInfoLibraryScanner;
}

// Carries out the library-level operations of the library manager: loading
// the library chosen in the selector (with the checks and questions that can
// raise), upgrading an old database, and creating, adding, updating,
// rescanning, packaging, renaming and removing libraries. It is given what
// it needs and reports through signals; it never sees the window.
//
// Runs on the GUI thread. The creator, the XML scanner and the package
// manager are its children and run their jobs on threads of their own; the
// database upgrade runs in a task of its own. Results come back queued.
class LibraryManagementCoordinator : public QObject
{
    Q_OBJECT

public:
    // The dialogs may be null (a window without them, the tests); the
    // settings are only handed to the creator.
    LibraryManagementCoordinator(QSettings *settings, TessaryLibraries *libraries, QWidget *parentWidget,
                                 CreateLibraryDialog *createLibraryDialog, AddLibraryDialog *addLibraryDialog,
                                 ExportLibraryDialog *exportLibraryDialog, ImportLibraryDialog *importLibraryDialog,
                                 std::function<QString()> currentLibraryName,
                                 std::function<QModelIndex()> currentFolderIndex, QString libraryInfoTitle);
    // Waits for a running upgrade task.
    ~LibraryManagementCoordinator() override;

    // The address opened when a library was written by a newer program.
    static QString downloadPageAddress();
    // Whether the library folder holds nothing but its data folder, as after
    // a covers-package import. Lists at most two entries of the folder.
    static bool isReadOnlyLibraryFolder(const QString &libraryPath);

    // The workers, for the tests that watch or hold them.
    LibraryCreator *creator() const { return m_libraryCreator; }
    Tessary::XMLInfoLibraryScanner *xmlScanner() const { return m_xmlInfoLibraryScanner; }
    PackageManager *packages() const { return m_packageManager; }

signals:
    void loadStarted();
    void noLibrariesRequested();
    void libraryReady(const QString &libraryDataPath, bool readOnly);
    void libraryManagementOnlyRequested();
    void databaseRecoveryRequested(const QString &libraryName);
    void upgradeStarted();
    void upgradeFailed(const QString &libraryDataPath);
    void libraryReloadRequested(const QString &libraryName);
    void libraryRecreationRequested(const QString &libraryName, const QString &libraryPath);
    void openingError(const QString &error);
    void creationStarted();
    void updateStarted();
    void operationUiResetRequested();
    void operationAborted();
    void operationFinished();
    void currentLibraryReloadRequested();
    void libraryAdded(const QString &libraryName, const QString &libraryPath);
    void libraryRemoved(const QString &libraryName, bool librariesEmpty);
    void libraryRenamed(const QString &oldName, const QString &newName);
    void folderUpdateFinished(qulonglong folderId);
    void comicAdded(const QString &relativePath, const QString &coverPath);
    void creationFailed(const QString &error);
    void updateFailed(const QString &error);
    void xmlScanStarted();
    void xmlScanFinished();
    void xmlComicScanned(const QString &relativePath, const QString &coverPath);
    void packageFailed(const QString &error);

public slots:
    void loadLibrary(const QString &libraryName);
    void showCreateLibraryDialog();
    void showAddLibraryDialog();
    void showExportLibraryDialog();
    void showImportLibraryDialog();
    void createLibrary(const QString &source, const QString &destination, const QString &name);
    void updateCurrentLibrary();
    void updateCurrentFolder();
    void updateFolder(const QModelIndex &folderIndex);
    void rescanCurrentLibraryForXMLInfo();
    void rescanCurrentFolderForXMLInfo();
    void rescanFolderForXMLInfo(const QModelIndex &folderIndex);
    void exportCurrentLibrary(const QString &destinationPath);
    void importLibraryPackage(const QString &packagePath, const QString &destinationPath, const QString &libraryName);
    void addExistingLibrary(const QString &libraryPath, const QString &libraryName);
    void askToRemoveCurrentLibrary();
    void deleteCurrentLibrary(bool deleteMetadata);
    void renameCurrentLibrary(const QString &newName);
    void openCurrentLibraryFolder();
    void showCurrentLibraryInfo();
    void warnIfLibraryCountIsHigh();
    void showLibraryAlreadyExists(const QString &libraryName);
    void stop();
    void recoverCurrentLibraryAccess();

private:
    void makeOperationConnections();
    void loadLibraryAtPath(const QString &libraryName, const QString &libraryPath, bool restoreRecoveryTried);
    // The reason a database file that is no readable library database cannot
    // be opened, as the SQL driver gives it.
    static QString openingErrorOf(const QString &libraryDataPath);
    void startUpgrade(const QString &libraryName, const QString &libraryPath, const QString &libraryDataPath,
                      bool lockRecoveryTried);
    void finishUpgrade(const QString &libraryName, const QString &libraryPath, const QString &libraryDataPath,
                       bool lockRecoveryTried, bool busy, bool locked, const QString &error, bool upgraded);
    void showCritical(const QString &title, const QString &text);

    void registerPendingLibrary();
    // Unregisters the library under the list lock; with deleteMetadata its
    // data folder goes too (never the comic files).
    void removeLibrary(const QString &libraryName, bool deleteMetadata);
    void startFolderUpdate(const QString &libraryName, const QString &libraryPath, const QString &folderPath,
                           qulonglong folderId);
    void handleCreationFailure(const QString &error);
    void handleLibraryOpenFailure(const QString &error);
    void handleXmlScanFinished();
    bool retryAfterMaintenanceLockFailure();
    // The folder is already in the list under another name: says so, true.
    bool refuseFolderInList(const QString &libraryPath);
    void showFolderInList(const QString &libraryPath, const QString &holder);
    // Rejecting the import dialog: the extraction stops, a destination it
    // made goes, and nothing is registered.
    void cancelPackageImport();
    void showListLockedMessage();
    void showListNotSavedMessage();

    TessaryLibraries *m_libraries;
    QWidget *m_parentWidget;
    CreateLibraryDialog *m_createLibraryDialog;
    AddLibraryDialog *m_addLibraryDialog;
    ExportLibraryDialog *m_exportLibraryDialog;
    ImportLibraryDialog *m_importLibraryDialog;
    std::function<QString()> m_currentLibraryName;
    std::function<QModelIndex()> m_currentFolderIndex;
    QString m_libraryInfoTitle;
    LibraryCreator *m_libraryCreator;
    PackageManager *m_packageManager;
    Tessary::XMLInfoLibraryScanner *m_xmlInfoLibraryScanner;
    QString m_pendingLibraryName;
    QString m_pendingLibraryPath;
    // The library whose database the user agreed to create again, until its
    // creation starts; the pending library is that one, already listed.
    QString m_recreationName;
    bool m_pendingIsListed = false;
    QString m_operationLibraryName;
    QString m_operationLibraryPath;
    bool m_lockRecoveryTried = false;
    bool m_creatingLibrary = false;
    QString m_xmlScanLibraryPath;
    bool m_xmlLockRecoveryTried = false;
    bool m_importTargetExisted = false;
    QPointer<QTimer> m_importCleanup;
    std::future<void> m_upgradeTask;
};
