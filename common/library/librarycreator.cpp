#include "library/librarycreator.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "library/comichash.h"
#include "library/existinglibrarydatabase.h"
#include "library/comicinfoxmlreader.h"
#include "library/initialcomicinfoextractor.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "log/logger.h"
#include "util/librarypaths.h"
#include "util/naturalsort.h"
#include "util/supportedfiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QMutex>
#include <QSettings>
#include <QWaitCondition>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QFuture>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

const QString dataFolderName = QStringLiteral(".tessarylibrary");

void sortByName(QFileInfoList &entries)
{
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return libraryEntryCompare(a.fileName(), b.fileName()) < 0;
    });
}

QString errorText(const QSqlError &error)
{
    return error.databaseText() + QStringLiteral("-") + error.driverText();
}

// Ahead of the archive reads already queued: the next window's hashes must
// not wait for the reads of the windows before it.
constexpr int hashPriority = 1;

// The hashes of a window's files, computed by the pool's threads as they
// come free, ahead of the archive reads queued before them; the creator
// takes them when it comes to the window and, should they not all be done
// by then, takes its share of what is left. A thread that starts late finds
// nothing left and holds nothing but the batch.
class HashBatch
{
public:
    explicit HashBatch(QList<QFileInfo> files)
        : m_files(std::move(files))
        , m_hashes(m_files.size())
    {
    }

    static std::shared_ptr<HashBatch> start(QList<QFileInfo> files)
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = int(std::min<qsizetype>(files.size(), pool->maxThreadCount()));
        auto batch = std::make_shared<HashBatch>(std::move(files));
        for (int i = 0; i < threads; ++i)
            pool->start([batch] { batch->work(); }, hashPriority);
        return batch;
    }

    bool isDone()
    {
        const QMutexLocker locker(&m_mutex);
        return m_done == m_files.size();
    }

    QList<QString> takeHashes()
    {
        work();
        QMutexLocker locker(&m_mutex);
        while (m_done < m_files.size())
            m_allDone.wait(&m_mutex);
        return m_hashes;
    }

private:
    void work()
    {
        for (qsizetype i = m_next++; i < m_files.size(); i = m_next++) {
            QString hash = comicHash(m_files.at(i));
            const QMutexLocker locker(&m_mutex);
            m_hashes[i] = std::move(hash);
            if (++m_done == m_files.size())
                m_allDone.wakeAll();
        }
    }

    const QList<QFileInfo> m_files;
    std::atomic<qsizetype> m_next { 0 };
    QMutex m_mutex;
    QWaitCondition m_allDone;
    QList<QString> m_hashes;
    qsizetype m_done = 0;
};

} // namespace

int libraryEntryCompare(const QString &a, const QString &b)
{
    const int natural = naturalCompare(a, b);
    if (natural != 0)
        return natural;
    return QString::compare(a, b, Qt::CaseSensitive);
}

// One window of new files: their hashes, computed as soon as the window is
// collected; the lookups, taken in window order once the hashes are there;
// and the archive reads the worker threads run meanwhile.
struct LibraryCreator::ComicWindow
{
    struct Job
    {
        qsizetype comic = 0;
        QString path;
        QString cover;
        int coverPage = 1;
        Extraction result;
    };

    ComicWindow() = default;
    ComicWindow(const ComicWindow &) = delete;
    ComicWindow &operator=(const ComicWindow &) = delete;
    // The jobs are the workers' until they are done.
    ~ComicWindow() { reading.waitForFinished(); }

    QList<QueuedComic> comics;
    std::shared_ptr<HashBatch> hashing;
    bool readingStarted = false;
    QList<Prefetched> prefetched;
    QSet<QString> hashes;
    QList<Job> jobs;
    QFuture<void> reading;
};

LibraryCreator::LibraryCreator(QSettings *settings, QObject *parent)
    : QThread(parent)
    , m_nameFilters(Tessary::comicFileNameFilters())
    , m_settings(settings)
{
}

LibraryCreator::~LibraryCreator()
{
    // A thread object must not go while its thread runs; a job still running
    // then is abandoned, not half committed.
    cancel();
    wait();
}

void LibraryCreator::createLibrary(const QString &source, const QString &target)
{
    m_stopRequested = false;
    m_cancelRequested = false;
    m_creating = true;
    m_partial = false;
    m_compareModifiedDate = m_settings && m_settings->value(QStringLiteral("COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES"), false).toBool();
    m_source = source;
    m_target = target;
    m_mode = 0;
}

void LibraryCreator::updateLibrary(const QString &source, const QString &target)
{
    m_stopRequested = false;
    m_cancelRequested = false;
    m_creating = false;
    m_compareModifiedDate = m_settings && m_settings->value(QStringLiteral("COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES"), false).toBool();
    m_partial = false;
    m_source = source;
    m_target = target;
    m_mode = 1;
}

void LibraryCreator::updateFolder(const QString &source, const QString &target, const QString &folderPath,
                                  quint64 folderId)
{
    m_stopRequested = false;
    m_cancelRequested = false;
    m_creating = false;
    m_compareModifiedDate = m_settings && m_settings->value(QStringLiteral("COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES"), false).toBool();
    m_partial = true;
    m_folderId = folderId;
    m_folderPath = QDir::cleanPath(folderPath);
    m_source = source;
    m_target = target;
    m_mode = 1;
}

void LibraryCreator::stop()
{
    m_stopRequested = true;
}

void LibraryCreator::cancel()
{
    m_cancelRequested = true;
    m_stopRequested = true;
}

void LibraryCreator::failByCreating(const QString &message)
{
    if (m_creating)
        emit failedCreatingDB(message);
    else
        emit failedOpeningDB(message);
}

QSqlDatabase LibraryCreator::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QString LibraryCreator::relativePathOf(const QString &absolutePath) const
{
    // Only the leading library folder goes: a folder inside the library may
    // repeat the library's own path in its name.
    const QString clean = QDir::cleanPath(absolutePath);
    QString prefix = QDir::cleanPath(m_source);
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (clean == prefix)
        return QStringLiteral("/");
    if (clean.startsWith(prefix + QLatin1Char('/')))
        return clean.mid(prefix.size());
    return clean;
}

void LibraryCreator::run()
{
    m_lockFailure = {};
    m_counts = {};
    m_importXml = m_settings && m_settings->value(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA"), false).toBool();
    m_damagedDatabaseCopy.clear();

    if (m_creating) {
        if (!QDir().mkpath(m_target)) {
            emit failedCreatingDB(tr("Unable to create the library data folder: %1. Check folder access and available "
                                     "disk space.")
                                          .arg(m_target));
            return;
        }
    } else if (!QFileInfo::exists(m_target)) {
        emit failedOpeningDB(tr("The library data folder is missing: %1. Restore it or recreate the library before "
                                "updating.")
                                     .arg(m_target));
        return;
    }

    // The archive readers are linked into the program, so there is no archive
    // library to load here; an extraction that finds them missing says so.

    LibraryMaintenanceLock lock(m_source);
    if (!lock.tryLock(false)) {
        m_lockFailure = { lock.error(), lock.ownerActive(), lock.ownerDescription(), lock.recoveryToken() };
        QLOG_ERROR() << lock.errorString();
        failByCreating(lock.errorString());
        return;
    }

    m_connectionName.clear();
    QString error;
    if (!DatabaseLifecycle::resumeInterruptedRestore(m_source, &error, true)) {
        QLOG_ERROR() << error;
        failByCreating(error);
        return;
    }

    const QString dbFile = libraryDbFilePath(m_source);
    if (m_creating && !chooseCreationMode(dbFile))
        return;

    if (m_mode == 1) {
        if (!QFileInfo::exists(dbFile)) {
            emit failedOpeningDB(tr("The library database is missing: %1. Restore a backup or recreate the library "
                                    "before updating.")
                                         .arg(dbFile));
            return;
        }
        if (m_partial && !prepareFolderStack())
            return;
    }

    if (m_mode == 0)
        create();
    else
        update();

    m_collecting.clear();
    m_inFlight.clear();
    m_statements.reset();
    m_folderMarks.clear();
    m_coverNames.reset();
    if (!m_connectionName.isEmpty()) {
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
}

bool LibraryCreator::chooseCreationMode(const QString &dbFile)
{
    using State = ExistingLibraryDatabase::State;
    const ExistingLibraryDatabase existing = ExistingLibraryDatabase::inspect(dbFile);
    switch (existing.state) {
    case State::None:
        m_mode = 0;
        return true;
    case State::Readable:
        m_mode = 1;
        return true;
    case State::NoAccess: {
        const QString message = tr("Unable to read the library database: %1 (%2). Check that this user may read and "
                                   "write it; nothing was changed.")
                                        .arg(dbFile, existing.detail);
        QLOG_ERROR().noquote() << message;
        emit failedCreatingDB(message);
        return false;
    }
    case State::Busy: {
        const QString message = tr("The library database is in use by another program: %1 (%2). Close it and "
                                   "retry; nothing was changed.")
                                        .arg(dbFile, existing.detail);
        QLOG_ERROR().noquote() << message;
        emit failedCreatingDB(message);
        return false;
    }
    case State::Damaged:
        break;
    }

    // What a damaged database still holds (reading state, ratings, lists)
    // may be salvaged later: it is kept before a new one takes its place.
    QString error;
    m_damagedDatabaseCopy = ExistingLibraryDatabase::keepDamagedCopy(m_source, &error);
    if (m_damagedDatabaseCopy.isEmpty()) {
        QLOG_ERROR().noquote() << error;
        emit failedCreatingDB(error);
        return false;
    }
    QLOG_WARN().noquote() << "The library database could not be read (" + existing.detail + "); it was moved to"
                          << m_damagedDatabaseCopy;
    m_mode = 0;
    return true;
}

void LibraryCreator::pushRoot(const QSqlDatabase &db)
{
    Folder root;
    root.id = 1;
    root.parentId = 1;
    root.name = QStringLiteral("root");
    root.path = QStringLiteral("/");
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("SELECT type FROM folder WHERE id = 1")) && query.next())
        root.type = Tessary::fileTypeFromVariant(query.value(0));
    else
        root.type = Tessary::FileType::Comic;
    m_folders.clear();
    m_folderStack.clear();
    pushFolder(root, true);
}

void LibraryCreator::pushFolder(const Folder &folder, bool stored)
{
    const qsizetype parent = m_folderStack.isEmpty() ? -1 : m_folderStack.constLast();
    m_folders.push_back({ folder, stored, parent });
    m_folderStack.append(qsizetype(m_folders.size()) - 1);
}

void LibraryCreator::create()
{
    QLOG_DEBUG() << "Starting to create new library ( " << m_source << "," << m_target << ")";

    QString error;
    if (!DatabaseLifecycle::prepareRecreation(m_source, &error)) {
        QLOG_ERROR() << error;
        emit failedCreatingDB(error);
        return;
    }

    m_folders.clear();
    m_folderStack.clear();
    QDir().mkpath(QDir(m_target).filePath(QStringLiteral("covers")));
    QSqlDatabase db = DataBaseManagement::createDatabase(QDir::cleanPath(m_target) + QStringLiteral("/library.tdb"));
    m_connectionName = db.connectionName();
    if (!db.isOpen()) {
        const QString text = errorText(db.lastError());
        QLOG_ERROR() << "Unable to create data base" << text;
        emit failedCreatingDB(text);
        m_creating = false;
        return;
    }

    pushRoot(db);
    if (!db.transaction()) {
        emit failedCreatingDB(tr("Unable to start a library database transaction: %1").arg(db.lastError().text()));
        return;
    }

    m_statements = std::make_unique<LibraryScanStatements>(db);
    m_walkedCanonicalPaths.clear();
    creationWalk(m_source);
    storeQueuedComics();
    storeFolderMarks();
    DBHelper::updateChildrenInfo(db);

    m_statements.reset();
    const bool cancelled = m_cancelRequested;
    if (cancelled || !db.commit()) {
        const QString lastError = db.lastError().text();
        db.rollback();
        db.close();
        if (!cancelled)
            emit failedCreatingDB(tr("Unable to commit the library database: %1").arg(lastError));
        return;
    }

    db.close();
    emit created();
    QLOG_INFO().noquote() << QStringLiteral("Create library END ( %1 ): %2").arg(m_source, countsText());
    if (m_partial)
        emit updatedCurrentFolder(m_folderId);
    m_creating = false;
}

void LibraryCreator::update()
{
    QLOG_DEBUG() << "Starting to update folder" << m_folderPath << "in library ( " << m_source << "," << m_target << ")";

    QString error;
    if (!DatabaseLifecycle::backupDatabase(m_source, DatabaseLifecycle::BackupKind::AutoUpdate, &error)) {
        const QString message = QStringLiteral("Unable to back up library database: %1").arg(error);
        QLOG_ERROR() << message;
        emit failedOpeningDB(message);
        return;
    }

    QSqlDatabase db = DataBaseManagement::loadDatabase(m_target);
    if (!db.isValid()) {
        const QString message = QStringLiteral("Unable to find database at: ") + m_target;
        QLOG_ERROR() << message;
        emit failedOpeningDB(message);
        return;
    }
    m_connectionName = db.connectionName();
    if (!db.isOpen()) {
        const QString text = errorText(db.lastError());
        QLOG_ERROR() << "Unable to open database" << text;
        emit failedOpeningDB(text);
        m_creating = false;
        return;
    }

    if (!m_partial) {
        pushRoot(db);
        QLOG_DEBUG() << "update whole library";
    }

    QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!db.transaction()) {
        emit failedOpeningDB(tr("Unable to start a library database transaction: %1").arg(db.lastError().text()));
        return;
    }

    m_placeholderCleanup = {};
    m_matcher.reset();
    m_walkedCanonicalPaths.clear();
    m_statements = std::make_unique<LibraryScanStatements>(db);
    // Removals cascade to the comics of removed folders: what went is told by
    // the count of comics, a replaced comic going and coming back.
    const auto comicCount = [&db]() -> qint64 {
        QSqlQuery count(db);
        return count.exec(QStringLiteral("SELECT COUNT(*) FROM comic")) && count.next() ? count.value(0).toLongLong()
                                                                                       : 0;
    };
    const qint64 comicsBefore = comicCount();
    updateWalk(m_partial ? m_folderPath : m_source);
    storeQueuedComics();
    m_counts.removed = std::max<qint64>(0, comicsBefore + m_counts.added - comicCount());
    storeFolderMarks();
    m_statements.reset();

    QList<QString> purgedHashes;
    QList<QString> placeholderKeys;
    if (!m_cancelRequested) {
        if (!m_partial) {
            DBHelper::updateChildrenInfo(db);
            if (QFileInfo::exists(QDir(m_target).filePath(QStringLiteral("covers"))))
                purgedHashes = DBHelper::purgeUnusedComicInfo(db);
        } else {
            const Folder folder = DBHelper::updateChildrenInfo(m_folderId, db);
            DBHelper::updateParentsChildrenInfo(folder, db);
        }
        placeholderKeys = DBHelper::removeUnusedPlaceholders(db).value_or(QList<QString>());
    }

    const bool cancelled = m_cancelRequested;
    const bool committed = !cancelled && db.commit();
    if (committed) {
        for (const QString &hash : std::as_const(purgedHashes)) {
            if (isSafeCoverName(hash))
                QFile::remove(coverPathForComicHash(m_target, hash));
        }
        DBHelper::removePlaceholderCovers(m_target, placeholderKeys);
    } else {
        const QString lastError = db.lastError().text();
        db.rollback();
        if (!cancelled)
            emit failedOpeningDB(tr("Unable to commit the library database: %1").arg(lastError));
    }
    finishPlaceholderLinkCovers(m_target, m_placeholderCleanup, committed);
    m_placeholderCleanup = {};
    db.close();

    if (!committed)
        return;
    if (!m_partial) {
        if (m_creating)
            emit created();
        else
            emit updated();
    }
    QLOG_INFO().noquote() << QStringLiteral("Update library END ( %1 ): %2").arg(m_source, countsText());
    if (m_partial)
        emit updatedCurrentFolder(m_folderId);
    m_creating = false;
}

bool LibraryCreator::prepareFolderStack()
{
    m_folders.clear();
    m_folderStack.clear();
    QString relative = relativePathOf(m_folderPath);
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QStringList parts = relative.split(QLatin1Char('/'));

    QString connectionName;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(m_target);
        if (!db.isValid() || !db.isOpen()) {
            const QString message = QStringLiteral("Unable to find database at: ") + m_target;
            QLOG_ERROR() << message;
            emit failedOpeningDB(message);
            if (db.isValid())
                connectionName = db.connectionName();
            db = QSqlDatabase();
            if (!connectionName.isEmpty())
                QSqlDatabase::removeDatabase(connectionName);
            return false;
        }
        connectionName = db.connectionName();

        pushRoot(db);
        QString pathSoFar;
        for (const QString &part : parts) {
            if (part.isEmpty())
                break;
            pathSoFar += QLatin1Char('/') + part;
            const FolderEntry &top = currentFolder();
            std::optional<Folder> found;
            if (top.stored)
                found = DBHelper::loadFolderByName(part, top.folder.id, db);
            if (found) {
                pushFolder(*found, true);
            } else {
                // A component the database does not know yet is stored under
                // its own name once a comic below it is added.
                Folder folder;
                folder.parentId = top.stored ? top.folder.id : 0;
                folder.name = part;
                folder.path = pathSoFar;
                pushFolder(folder, false);
            }
            const Folder &pushed = currentFolder().folder;
            QLOG_DEBUG() << "Folder appended : " << pushed.id << " " << pushed.name << " with parent" << pushed.parentId;
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    QLOG_DEBUG() << "Relative path : " << relative;
    return true;
}

bool LibraryCreator::pushNewFolder(const QFileInfo &folder)
{
    const QString canonical = folder.canonicalFilePath();
    if (canonical.isEmpty() || m_walkedCanonicalPaths.contains(canonical)) {
        QLOG_WARN() << "Skipping a folder that leads back into the folders being scanned:" << folder.absoluteFilePath();
        return false;
    }
    Folder entry;
    entry.name = folder.fileName();
    entry.path = relativePathOf(folder.absoluteFilePath());
    pushFolder(entry, false);
    return true;
}

void LibraryCreator::creationWalk(const QString &absolutePath)
{
    const QString canonical = QFileInfo(absolutePath).canonicalFilePath();
    m_walkedCanonicalPaths.append(canonical);

    QDir dir(absolutePath);
    dir.setNameFilters(m_nameFilters);
    dir.setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QFileInfoList entries = dir.entryInfoList();

    // The files are read in parallel, across folder boundaries, and stored
    // in the listing's order.
    for (const QFileInfo &entry : entries) {
        if (m_stopRequested)
            break;
        if (entry.isDir()) {
            if (entry.fileName() == dataFolderName)
                continue;
            QLOG_TRACE() << "Parsing folder" << entry.canonicalFilePath();
            if (!pushNewFolder(entry))
                continue;
            creationWalk(entry.absoluteFilePath());
            m_folderStack.removeLast();
        } else {
            queueComic(entry, false);
        }
    }
    m_walkedCanonicalPaths.removeLast();
}

void LibraryCreator::updateWalk(const QString &absolutePath)
{
    if (m_stopRequested)
        return;

    m_walkedCanonicalPaths.append(QFileInfo(absolutePath).canonicalFilePath());

    const QDir dir(absolutePath);
    QFileInfoList folders = dir.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot);
    QFileInfoList files = dir.entryInfoList(m_nameFilters, QDir::Files | QDir::NoDotAndDotDot);
    sortByName(folders);
    sortByName(files);

    const QSqlDatabase db = database();
    const FolderEntry &top = currentFolder();
    QList<Folder> storedFolders;
    QList<ComicDB> storedComics;
    if (top.stored) {
        storedFolders = DBHelper::getFoldersFromParent(top.folder.id, db, false);
        storedComics = m_statements->comicsOfFolder(top.folder.id);
    }
    std::sort(storedFolders.begin(), storedFolders.end(),
              [](const Folder &a, const Folder &b) { return libraryEntryCompare(a.name, b.name) < 0; });
    std::sort(storedComics.begin(), storedComics.end(),
              [](const ComicDB &a, const ComicDB &b) { return libraryEntryCompare(a.name, b.name) < 0; });

    const qsizetype diskCount = folders.size() + files.size();
    const qsizetype storedCount = storedFolders.size() + storedComics.size();
    qsizetype disk = 0;
    qsizetype stored = 0;

    const auto newFolder = [this](const QFileInfo &folder) {
        if (folder.fileName() == dataFolderName)
            return;
        if (!pushNewFolder(folder))
            return;
        creationWalk(folder.absoluteFilePath());
        m_folderStack.removeLast();
    };

    while (disk < diskCount || stored < storedCount) {
        if (m_stopRequested)
            break;
        const bool diskIsFolder = disk < folders.size();
        const bool storedIsFolder = stored < storedFolders.size();

        if (disk >= diskCount) {
            // Writes other than new comics wait for the queued ones, so the
            // database sees the changes in walk order.
            storeQueuedComics();
            if (storedIsFolder)
                DBHelper::removeFolder(storedFolders.at(stored).id, db);
            else
                DBHelper::removeComic(storedComics.at(stored - storedFolders.size()).id, db);
            ++stored;
            continue;
        }

        const QFileInfo &entry = diskIsFolder ? folders.at(disk) : files.at(disk - folders.size());
        if (stored >= storedCount) {
            if (diskIsFolder)
                newFolder(entry);
            else
                queueComic(entry, true);
            ++disk;
            continue;
        }

        if (diskIsFolder && storedIsFolder) {
            const Folder &folder = storedFolders.at(stored);
            const int order = libraryEntryCompare(entry.fileName(), folder.name);
            if (order == 0) {
                const QString canonical = entry.canonicalFilePath();
                if (!canonical.isEmpty() && !m_walkedCanonicalPaths.contains(canonical)) {
                    pushFolder(folder, true);
                    updateWalk(entry.absoluteFilePath());
                    m_folderStack.removeLast();
                }
                ++disk;
                ++stored;
            } else if (order < 0) {
                newFolder(entry);
                ++disk;
            } else if (entry.fileName() == dataFolderName) {
                ++disk;
            } else {
                storeQueuedComics();
                DBHelper::removeFolder(folder.id, db);
                ++stored;
            }
        } else if (diskIsFolder) {
            newFolder(entry);
            ++disk;
        } else if (storedIsFolder) {
            storeQueuedComics();
            DBHelper::removeFolder(storedFolders.at(stored).id, db);
            ++stored;
        } else {
            const ComicDB &comic = storedComics.at(stored - storedFolders.size());
            const int order = libraryEntryCompare(entry.fileName(), comic.name);
            if (order == 0) {
                checkForChange(relativePathOf(entry.absoluteFilePath()), entry, comic);
                ++disk;
                ++stored;
            } else if (order < 0) {
                queueComic(entry, true);
                ++disk;
            } else {
                storeQueuedComics();
                DBHelper::removeComic(comic.id, db);
                ++stored;
            }
        }
    }
    m_walkedCanonicalPaths.removeLast();
}

void LibraryCreator::queueComic(const QFileInfo &file, bool matchPlaceholders)
{
    m_collecting.append({ file, relativePathOf(file.absoluteFilePath()), m_folderStack.constLast(), matchPlaceholders });
    // Small windows keep a stop request prompt and bound the covers written
    // ahead of the rows; on one or two cores a window of a few comics would
    // hand every comic from thread to thread, ten times the switches.
    const qsizetype window = std::max(16, QThread::idealThreadCount() * 2);
    if (m_collecting.size() >= window)
        dispatchQueuedComics();
}

std::unique_ptr<LibraryCreator::ComicWindow> LibraryCreator::collectWindow(QList<QueuedComic> comics)
{
    auto window = std::make_unique<ComicWindow>();
    window->comics = std::move(comics);
    QList<QFileInfo> files;
    files.reserve(window->comics.size());
    for (const QueuedComic &comic : std::as_const(window->comics))
        files.append(comic.file);
    window->hashing = HashBatch::start(std::move(files));
    return window;
}

void LibraryCreator::startReadyWindows()
{
    for (const std::unique_ptr<ComicWindow> &window : m_inFlight) {
        if (window->readingStarted)
            continue;
        if (!window->hashing->isDone())
            break;
        startReading(*window);
    }
}

void LibraryCreator::startReading(ComicWindow &window)
{
    window.readingStarted = true;
    const QList<QString> hashes = window.hashing->takeHashes();
    window.hashing.reset();

    // Which files need their archive read is decided here, against the rows
    // stored so far, exactly as adding them one by one would. A hash that a
    // file stored before this one (earlier in this window or in the window
    // still being stored) may add is not looked up now: that file finds the
    // row itself when it is stored, and a hash met twice is read once.
    window.prefetched.resize(window.comics.size());
    for (qsizetype i = 0; i < window.comics.size(); ++i) {
        Prefetched &prefetched = window.prefetched[i];
        prefetched.hash = hashes.at(i);
        const QString &hash = prefetched.hash;
        if (hash.isEmpty())
            continue;
        const bool pending = window.hashes.contains(hash)
                || std::any_of(m_inFlight.cbegin(), m_inFlight.cend(),
                               [&hash](const std::unique_ptr<ComicWindow> &earlier) { return earlier->hashes.contains(hash); });
        window.hashes.insert(hash);
        if (pending)
            continue;
        prefetched.lookedUp = true;
        prefetched.stored = m_statements->findInfo(hash);
        const QString cover = coverPathForComicHash(m_target, hash);
        const bool hasCover = coverExists(hash);
        if (prefetched.stored && prefetched.stored->numPages.toInt() > 0 && hasCover)
            continue;
        ComicWindow::Job job { i, QDir::cleanPath(window.comics.at(i).file.absoluteFilePath()), cover,
                               prefetched.stored ? prefetched.stored->coverPage.toInt() : 1, {} };
        job.result.coverExisted = hasCover;
        window.jobs.append(job);
    }

    const bool importXml = m_importXml;
    window.reading = QtConcurrent::map(window.jobs, [importXml](ComicWindow::Job &job) {
        Tessary::InitialComicInfoExtractor extractor(job.path, job.cover, job.coverPage, importXml);
        extractor.extract();
        job.result.fileSupported = extractor.isFileSupported();
        job.result.numPages = extractor.getNumPages();
        job.result.coverSize = extractor.getOriginalCoverSize();
        job.result.xml = extractor.getXMLInfoRawData();
        job.result.coverWritten = extractor.coverWritten();
    });
}

void LibraryCreator::storeWindow(ComicWindow &window)
{
    // The windows before it are stored, so this one is the first not started
    // when it is not started yet.
    if (!window.readingStarted)
        startReading(window);
    window.reading.waitForFinished();
    for (const ComicWindow::Job &job : std::as_const(window.jobs)) {
        Prefetched &prefetched = window.prefetched[job.comic];
        prefetched.extracted = true;
        prefetched.extraction = job.result;
        if (job.result.coverWritten)
            noteCoverWritten(prefetched.hash);
    }
    for (qsizetype i = 0; i < window.comics.size(); ++i) {
        if (m_stopRequested)
            break;
        const QueuedComic &comic = window.comics.at(i);
        QLOG_TRACE() << "Parsing file" << comic.file.filePath();
        countAdded(addComic(comic.relativePath, comic.file, comic.matchPlaceholders, comic.folder,
                            &window.prefetched.at(i)));
    }
}

void LibraryCreator::dispatchQueuedComics()
{
    if (m_collecting.isEmpty())
        return;
    // The archives of the windows ahead are read while the oldest is stored;
    // six ahead keep the workers busy past a window's slowest file and past
    // the moments the creator spends storing (with three, a thread per core
    // sat idle a tenth of the time at 100,000 small comics).
    constexpr std::size_t windowsAhead = 6;
    if (!m_stopRequested)
        m_inFlight.push_back(collectWindow(std::move(m_collecting)));
    m_collecting.clear();
    startReadyWindows();
    while (m_inFlight.size() > windowsAhead) {
        if (!m_stopRequested)
            storeWindow(*m_inFlight.front());
        m_inFlight.pop_front();
        if (!m_stopRequested)
            startReadyWindows();
    }
}

void LibraryCreator::storeQueuedComics()
{
    dispatchQueuedComics();
    while (!m_inFlight.empty()) {
        if (!m_stopRequested)
            storeWindow(*m_inFlight.front());
        m_inFlight.pop_front();
    }
}

bool LibraryCreator::coverExists(const QString &hash)
{
    if (!m_coverNames) {
        m_coverNames.emplace();
        QDirIterator names(QDir(m_target).filePath(QStringLiteral("covers")),
                           QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        while (names.hasNext()) {
            names.next();
            m_coverNames->insert(names.fileName());
        }
    }
    return m_coverNames->contains(hash + QStringLiteral(".jpg"));
}

void LibraryCreator::noteCoverWritten(const QString &hash)
{
    if (m_coverNames)
        m_coverNames->insert(hash + QStringLiteral(".jpg"));
}

void LibraryCreator::storeFolderMarks()
{
    if (m_cancelRequested)
        return;
    for (auto it = m_folderMarks.cbegin(); it != m_folderMarks.cend(); ++it)
        m_statements->markFolderUpdated(it.key(), it.value());
    m_folderMarks.clear();
}

bool LibraryCreator::storePendingFolders(qsizetype folder)
{
    QList<qsizetype> pending;
    for (qsizetype i = folder; i >= 0 && !m_folders.at(i).stored; i = m_folders.at(i).parent)
        pending.prepend(i);
    const QSqlDatabase db = database();
    for (qsizetype i : std::as_const(pending)) {
        FolderEntry &entry = m_folders[i];
        const Folder &parent = m_folders.at(entry.parent).folder;
        entry.folder.parentId = parent.id;
        entry.folder.type = parent.type;
        const quint64 id = DBHelper::insert(entry.folder, db);
        if (id == 0)
            return false;
        entry.folder.id = id;
        entry.stored = true;
    }
    return true;
}

bool LibraryCreator::addComic(const QString &relativePath, const QFileInfo &file, bool matchPlaceholders,
                              qsizetype folder, const Prefetched *prefetched)
{
    const QString cleanPath = QDir::cleanPath(file.absoluteFilePath());
    const QString hash = prefetched ? prefetched->hash : comicHash(file);
    if (hash.isEmpty()) {
        QLOG_WARN() << "Unable to read comic file" << file.absoluteFilePath();
        return false;
    }
    const std::optional<LibraryScanStatements::StoredInfo> stored =
            prefetched && prefetched->lookedUp ? prefetched->stored : m_statements->findInfo(hash);

    // A comic ready for insertion: the stored comic_info of the hash when
    // there is one (so its reading state and lists carry over), else a fresh one.
    ComicDB comic;
    comic.name = file.fileName();
    comic.path = relativePath;
    comic.info.hash = hash;
    if (stored) {
        comic.info.id = stored->id;
        comic.info.numPages = stored->numPages;
        comic.info.coverPage = stored->coverPage;
        comic.info.number = stored->number;
    } else {
        comic.info.coverPage = 1;
    }

    const QString cover = coverPathForComicHash(m_target, hash);
    const bool hasPrefetched = prefetched && prefetched->extracted;
    // A prefetched extraction has written the cover already; what counts is
    // whether it was there before.
    const bool coverExisted = hasPrefetched ? prefetched->extraction.coverExisted : QFileInfo::exists(cover);

    int numPages = 0;
    QPair<int, int> coverSize { 0, 0 };
    QByteArray xml;
    const bool known = comic.info.id != 0 && comic.info.numPages.toInt() > 0 && coverExisted;
    if (!known) {
        Extraction extraction;
        if (hasPrefetched) {
            extraction = prefetched->extraction;
        } else {
            Tessary::InitialComicInfoExtractor extractor(cleanPath, cover, comic.info.coverPage.toInt(), m_importXml);
            extractor.extract();
            if (extractor.coverWritten())
                noteCoverWritten(hash);
            extraction.fileSupported = extractor.isFileSupported();
            extraction.numPages = extractor.getNumPages();
            extraction.coverSize = extractor.getOriginalCoverSize();
            extraction.xml = extractor.getXMLInfoRawData();
        }
        if (!extraction.fileSupported)
            return false;
        numPages = extraction.numPages;
        // A file that yields no page is left out, on every run alike. A cover
        // file already there proves nothing: it may be the no-cover picture
        // an earlier run wrote when it refused this very file.
        if (numPages == 0)
            return false;
        emit comicAdded(relativePath, cover);
        coverSize = extraction.coverSize;
        xml = extraction.xml;
    }

    if (!storePendingFolders(folder))
        return false;

    const bool xmlRead = parseComicInfoXml(xml, comic.info);
    comic.info.numPages = numPages;
    if (coverSize.second > 0) {
        comic.info.originalCoverSize = QStringLiteral("%1x%2").arg(coverSize.first).arg(coverSize.second);
        comic.info.coverSizeRatio = float(coverSize.first) / float(coverSize.second);
    }
    const Folder &parent = m_folders.at(folder).folder;
    comic.parentId = parent.id;
    comic.info.type = static_cast<int>(parent.type);

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const quint64 id = m_statements->insertComic(comic, xmlRead, now);
    // The folders above the comic, below the root, are marked as updated
    // once, when the job ends, with the time of their last comic.
    for (qsizetype i = folder; i >= 0 && m_folders.at(i).folder.id != 1; i = m_folders.at(i).parent)
        m_folderMarks.insert(m_folders.at(i).folder.id, now);
    if (id == 0)
        return false;
    comic.id = id;
    comic.comicInfoId = comic.info.id;

    if (matchPlaceholders) {
        if (!m_matcher)
            m_matcher = std::make_shared<MissingComicMatcher>();
        QSqlDatabase db = database();
        m_matcher->matchComic(comic, m_target, db, m_placeholderCleanup);
    }
    return true;
}

void LibraryCreator::checkForChange(const QString &relativePath, const QFileInfo &file, const ComicDB &stored)
{
    if (!file.isFile())
        return;
    const qint64 modified = file.lastModified().toSecsSinceEpoch();
    const qint64 added = stored.info.added.toLongLong();
    if (file.size() != stored.getFileSize() || (m_compareModifiedDate && added != 0 && added < modified)) {
        storeQueuedComics();
        replaceComic(relativePath, file, stored);
        QLOG_DEBUG() << "Repaced" << relativePath << " last modified:  " << file.lastModified()
                     << " added: " << QDateTime::fromSecsSinceEpoch(added);
    } else if (added == 0 && modified > 0) {
        storeQueuedComics();
        ComicInfo info = stored.info;
        info.added = modified;
        DBHelper::updateAdded(info, database());
    }
}

void LibraryCreator::replaceComic(const QString &relativePath, const QFileInfo &file, const ComicDB &stored)
{
    const QString newHash = comicHash(file);
    if (newHash.isEmpty()) {
        QLOG_WARN() << "Unable to read comic file" << file.absoluteFilePath();
        ++m_counts.failed;
        return;
    }
    const QSqlDatabase db = database();
    const bool hadRow = m_statements->findInfo(newHash).has_value();
    // The walk read only what it compares; the metadata carried over is the
    // whole row.
    const ComicInfo oldInfo = DBHelper::loadComicInfo(stored.info.id, db).value_or(stored.info);
    const QHash<quint64, qint64> marksBefore = m_folderMarks;

    QSqlQuery savepoint(db);
    if (!savepoint.exec(QStringLiteral("SAVEPOINT replace_comic"))) {
        QLOG_ERROR() << "Unable to replace" << relativePath << ":" << savepoint.lastError().text();
        ++m_counts.failed;
        return;
    }

    const qint64 modified = file.lastModified().toSecsSinceEpoch();
    DBHelper::removeComic(stored.id, db);
    bool replaced = false;
    if (addComic(relativePath, file, false, m_folderStack.constLast(), nullptr)) {
        if (std::optional<ComicInfo> fresh = DBHelper::loadComicInfoByHash(newHash, db)) {
            if (fresh->id == stored.info.id) {
                fresh->added = modified;
                replaced = DBHelper::updateAdded(*fresh, db);
            } else if (!hadRow) {
                replaced = carryMetadataOver(oldInfo, *fresh, modified)
                        && DBHelper::moveEntriesToComicInfo(stored.info.id, fresh->id, db);
            } else {
                replaced = DBHelper::moveEntriesToComicInfo(stored.info.id, fresh->id, db);
            }
        }
    }

    QSqlQuery end(db);
    if (replaced)
        ++m_counts.updated;
    else
        ++m_counts.failed;
    if (!replaced) {
        end.exec(QStringLiteral("ROLLBACK TO replace_comic"));
        m_folderMarks = marksBefore;
    }
    end.exec(QStringLiteral("RELEASE replace_comic"));
}

bool LibraryCreator::carryMetadataOver(const ComicInfo &oldInfo, ComicInfo &freshInfo, qint64 fileModified)
{
    if (freshInfo.coverSizeRatio.isNull())
        return true;
    ComicInfo merged = oldInfo;
    merged.id = freshInfo.id;
    merged.hash = freshInfo.hash;
    merged.numPages = freshInfo.numPages;
    merged.originalCoverSize = freshInfo.originalCoverSize;
    merged.coverSizeRatio = freshInfo.coverSizeRatio;
    merged.coverPage = 1;
    merged.added = fileModified;
    freshInfo = merged;
    return DBHelper::update(&freshInfo, database());
}

void LibraryCreator::countAdded(bool added)
{
    if (added)
        ++m_counts.added;
    else
        ++m_counts.failed;
}

QString LibraryCreator::countsText() const
{
    return QStringLiteral("%1 added, %2 updated, %3 removed, %4 failed")
            .arg(m_counts.added)
            .arg(m_counts.updated)
            .arg(m_counts.removed)
            .arg(m_counts.failed);
}
