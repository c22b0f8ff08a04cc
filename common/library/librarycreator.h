#pragma once

#include "db/folder.h"
#include "db/ownedconnection.h"
#include "library/libraryscanstatements.h"
#include "library/maintenancelockfailure.h"
#include "library/missingcomicmatcher.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

// Turns a folder tree of comic files into a library database and keeps the
// database in step with the tree: a job (create, update the whole library or
// one folder of it) is set up on the owner's thread while the thread is not
// running, start() runs it on the creator's own thread with its own
// connection, and the signals report progress and the outcome. The whole job
// is one transaction and holds the library's maintenance lock from start to
// end. Reads and writes the library folder, its data folder and its database.
class LibraryCreator : public QThread
{
    Q_OBJECT

public:
    // Keeps the pointer (not owned); the settings are read with the group
    // "libraryConfig" open.
    explicit LibraryCreator(QSettings *settings, QObject *parent = nullptr);
    ~LibraryCreator() override;

    // source: the library folder; target: its data folder ".tessarylibrary".
    void createLibrary(const QString &source, const QString &target);
    void updateLibrary(const QString &source, const QString &target);
    void updateFolder(const QString &source, const QString &target, const QString &folderPath, quint64 folderId);

    // Any thread. stop keeps what was done; cancel rolls everything back and
    // sends no result signal.
    void stop();
    void cancel();

    // Valid after the thread has finished.
    MaintenanceLockFailure lockFailure() const { return m_lockFailure; }
    // Where the last creation kept a database that was there but could not
    // be read, before it made a new one; empty when it found none.
    QString damagedDatabaseCopy() const { return m_damagedDatabaseCopy; }

signals:
    void comicAdded(const QString &relativePath, const QString &coverPath);
    void created();
    void updated();
    void updatedCurrentFolder(qulonglong folderId);
    void failedCreatingDB(const QString &message);
    void failedOpeningDB(const QString &message);

protected:
    void run() override;

private:
    // What a job is asked to do: set once when it is asked, on the owner's
    // thread, and only read by the run.
    struct Job
    {
        enum class Kind {
            Create,
            UpdateLibrary,
            UpdateFolder,
        };
        Kind kind = Kind::Create;
        QString source; // the library folder
        QString target; // its data folder
        // UpdateFolder: the folder's clean path and its id.
        QString folderPath {};
        quint64 folderId = 0;
        bool compareModifiedDate = false;
    };

    // How a creation starts, from what lies where its database goes.
    enum class CreationStart {
        NewDatabase,
        ExistingDatabase,
        // After the failure signal: it must not go on.
        Refused,
    };

    // A folder of the job's walk. Entries are only ever appended during a job,
    // so the files queued for storing keep their folder by its index.
    struct FolderEntry
    {
        Folder folder;
        bool stored = false;
        qsizetype parent = -1;
    };

    // What the worker threads read of a file before the creator's thread
    // stores it.
    struct Extraction
    {
        bool coverExisted = false;
        bool coverWritten = false;
        bool fileSupported = true;
        int numPages = 0;
        QPair<int, int> coverSize { 0, 0 };
        QByteArray xml;
    };
    struct Prefetched
    {
        QString hash;
        bool lookedUp = false; // stored is the row of hash as the file will find it
        std::optional<LibraryScanStatements::StoredInfo> stored;
        bool extracted = false;
        Extraction extraction;
    };
    struct QueuedComic
    {
        QFileInfo file;
        QString relativePath;
        qsizetype folder = 0;
        bool matchPlaceholders = false;
    };
    struct ComicWindow;

    void setJob(Job job);
    void create();
    void update();
    bool prepareFolderStack();
    void pushRoot(const QSqlDatabase &db);
    void pushFolder(const Folder &folder, bool stored);
    const FolderEntry &currentFolder() const { return m_folders.at(m_folderStack.constLast()); }
    CreationStart chooseCreationStart(const QString &dbFile);
    void failByCreating(const QString &message);
    // After the failure signal when the database lacks tables or triggers of
    // its version: an update would store nothing and report success.
    bool refuseIncompleteDatabase(const QString &dbFile);
    // Writes the new database's schema and moves it into place at dbFile;
    // false after the failure signal.
    bool installNewDatabase(const QString &dbFile);
    void creationWalk(const QString &absolutePath);
    void updateWalk(const QString &absolutePath);
    bool pushNewFolder(const QFileInfo &folder);
    bool storePendingFolders(qsizetype folder);
    bool addComic(const QString &relativePath, const QFileInfo &file, bool matchPlaceholders, qsizetype folder,
                  const Prefetched *prefetched);
    void queueComic(const QFileInfo &file, bool matchPlaceholders);
    std::unique_ptr<ComicWindow> collectWindow(QList<QueuedComic> comics);
    // Starts the reads of the windows, in order, whose hashes are done.
    void startReadyWindows();
    void startReading(ComicWindow &window);
    void storeWindow(ComicWindow &window);
    void dispatchQueuedComics();
    void storeQueuedComics();
    void storeFolderMarks();
    // Whether the cover file of the hash is there, as a stat would tell,
    // from one listing of the covers folder and what this job wrote since.
    bool coverExists(const QString &hash);
    void noteCoverWritten(const QString &hash);
    void replaceComic(const QString &relativePath, const QFileInfo &file, const ComicDB &stored);
    bool carryMetadataOver(const ComicInfo &oldInfo, ComicInfo &freshInfo, qint64 fileModified);
    // Replaces the stored comic when its file changed (another size, or a
    // newer time when times are compared); stores a missing added time.
    void checkForChange(const QString &filePath, qint64 size, qint64 modified,
                        const LibraryScanStatements::StoredComicFile &stored);
    QString relativePathOf(const QString &absolutePath) const;
    // The job's connection; not valid before create() or update() opened it.
    QSqlDatabase database();
    void countAdded(bool added);
    // "<added> added, <updated> updated, <removed> removed, <failed> failed".
    QString countsText() const;

    Job m_job;
    QStringList m_nameFilters;
    // Opened and removed on the creator's thread, within one run.
    std::optional<OwnedConnection> m_connection;
    std::vector<FolderEntry> m_folders;
    // Indexes into m_folders, from the root to the folder being walked.
    QList<qsizetype> m_folderStack;
    // Canonical paths of the folders being walked, so that a link back to an
    // ancestor is not followed round for ever.
    QStringList m_walkedCanonicalPaths;
    std::atomic_bool m_stopRequested { false };
    std::atomic_bool m_cancelRequested { false };
    bool m_importXml = false;
    QSettings *m_settings = nullptr;
    MaintenanceLockFailure m_lockFailure;
    // What the job did to comics, for its closing log line. Failed: files
    // that could not be added or replaced.
    struct JobCounts
    {
        qint64 added = 0;
        qint64 updated = 0;
        qint64 removed = 0;
        qint64 failed = 0;
    };
    JobCounts m_counts;
    QString m_damagedDatabaseCopy;
    PlaceholderLinkCleanup m_placeholderCleanup;
    std::shared_ptr<MissingComicMatcher> m_matcher;
    std::unique_ptr<LibraryScanStatements> m_statements;

    // New files walked and not stored yet, in walk order: the ones being
    // collected into the next window, and the windows whose archives the
    // worker threads read while the oldest of them is stored. Only ever
    // touched on the creator's thread.
    QList<QueuedComic> m_collecting;
    std::deque<std::unique_ptr<ComicWindow>> m_inFlight;
    // Folders below the root holding a comic added by this job, with the time
    // of the last one; written once per folder before the job commits.
    QHash<quint64, qint64> m_folderMarks;
    // The names in the covers folder ("<hash>.jpg"), listed when the job
    // first needs them: a stat per new file would wait on the folder's lock
    // while the workers create covers in it.
    std::optional<QSet<QString>> m_coverNames;
};
