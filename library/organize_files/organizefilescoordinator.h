#pragma once

#include "organize_files/comicentry.h"
#include "organize_files/filemove.h"
#include "organize_files/request.h"

#include "db/comicdb.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class ComicModel;
class FolderModel;
class LibraryMaintenanceLock;
class OrganizeFilesDialog;
class QSettings;
class QWidget;

// The organizer's entry point in the library window: collects the comics of
// a folder (searched to any depth) or the selected ones, takes the library's
// maintenance lock for as long as the dialog is open, and runs the dialog
// with the two functions that keep the library database in step with the
// files after a run and after its undo. Slots run on the GUI thread; the two
// functions run on the workers' threads and open their own connections.
class OrganizeFilesCoordinator : public QObject
{
    Q_OBJECT

public:
    struct LibraryContext
    {
        int libraryId = -1;
        QString libraryPath;
    };
    using ProgressCallback = std::function<void(int done, int total, const QString &currentFile)>;
    // (lock, library path, parent, title) -> held; the maintenance prompt.
    using AcquireLock = std::function<bool(LibraryMaintenanceLock &, const QString &, QWidget *, const QString &)>;

    OrganizeFilesCoordinator(QSettings *settings, QWidget *parent, ComicModel *comicsModel, FolderModel *folderModel,
                             std::function<QModelIndexList()> selectedComics,
                             std::function<QModelIndex()> currentFolder,
                             std::function<LibraryContext()> libraryContext);

    using RunDialog = std::function<void(OrganizeFilesDialog &, const OrganizeFiles::Request &)>;
    // How the lock is taken: the maintenance prompt unless a test says otherwise.
    void setAcquireLock(AcquireLock acquire) { m_acquireLock = std::move(acquire); }
    // Runs the dialog modally; a test answers it instead.
    void setRunDialog(RunDialog run) { m_runDialog = std::move(run); }

    static QList<OrganizeFiles::ComicEntry> comicEntries(const QList<ComicDB> &comics, const QString &libraryPath);

    // Brings the library database in step with moved files, in one
    // transaction: comic rows, new folder rows, emptied folders, child
    // counts, unused placeholders. Appends the folder rows it deleted and
    // created to the run record when one is given. False with error set when
    // nothing was changed. Touches the disk and the database.
    static bool applyMovesToDatabase(const QList<OrganizeFiles::FileMove> &moves, const QStringList &removedFolders,
                                     const QString &libraryPath, const QString &recordPath,
                                     const QList<QVariantMap> &rowsToRestore, const QList<qint64> &idsToRemove,
                                     QString *error);
    // Replays the run record backwards, never outside the library, and
    // deletes the record once every file went back.
    static bool undoLastRun(const QString &libraryPath, const QString &recordPath,
                            QList<OrganizeFiles::FileFailure> *failures, QString *error,
                            const ProgressCallback &progress, const std::function<void()> &updating);

public slots:
    void renameCurrentFolder();
    void organizeCurrentFolder();
    void renameFolder(const QModelIndex &folderIndex);
    void organizeFolder(const QModelIndex &folderIndex);
    void renameSelectedComics();
    void organizeSelectedComics();
    void organizeFolderInMode(OrganizeFiles::Mode mode, const QModelIndex &folderIndex);

signals:
    void libraryContentChanged();

private:
    void organizeSelectedInMode(OrganizeFiles::Mode mode);
    void organizeComics(OrganizeFiles::Mode mode, const QList<ComicDB> &comics, const QString &libraryPath,
                        const QString &folderPath);
    bool folderOfIndex(const QModelIndex &index, quint64 *id, QString *path) const;

    QSettings *m_settings;
    QWidget *m_parentWidget;
    ComicModel *m_comicsModel;
    FolderModel *m_folderModel;
    std::function<QModelIndexList()> m_selectedComics;
    std::function<QModelIndex()> m_currentFolder;
    std::function<LibraryContext()> m_libraryContext;
    AcquireLock m_acquireLock;
    RunDialog m_runDialog;
};
