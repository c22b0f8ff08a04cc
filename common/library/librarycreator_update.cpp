#include "library/librarycreator.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "library/comichash.h"
#include "library/librarycreator_p.h"
#include "lifecycle/databaselifecycle.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <algorithm>

#include <sys/stat.h>

// The walk of an existing library: the folder's entries on disk and in the
// database, both sorted alike, compared side by side; what is new is queued,
// what went is removed, what changed is replaced.

using LibraryCreatorDetail::errorText;

namespace {

void sortByName(QFileInfoList &entries)
{
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return libraryEntryCompare(a.fileName(), b.fileName()) < 0;
    });
}

// A file's modification time in seconds since the epoch, read as the file
// system stores it. QFileInfo hands it out in local time, and each conversion
// back reads the zone information again: a walk over a large library paid
// that for every comic. The stored "added" values are these same seconds.
qint64 modifiedSeconds(const QFileInfo &file)
{
    struct stat status
    { };
    if (::stat(QFile::encodeName(file.absoluteFilePath()).constData(), &status) != 0)
        return 0;
    return static_cast<qint64>(status.st_mtim.tv_sec);
}

} // namespace

void LibraryCreator::update()
{
    QLOG_DEBUG() << "Starting to update folder" << m_folderPath << "in library ( " << m_source << "," << m_target
                 << ")";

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
            if (QFileInfo::exists(coversFolderPath(m_target)))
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
            QLOG_DEBUG() << "Folder appended : " << pushed.id << " " << pushed.name << " with parent"
                         << pushed.parentId;
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    QLOG_DEBUG() << "Relative path : " << relative;
    return true;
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
        if (folder.fileName() == libraryDataFolderName())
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
            } else if (entry.fileName() == libraryDataFolderName()) {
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

void LibraryCreator::checkForChange(const QString &relativePath, const QFileInfo &file, const ComicDB &stored)
{
    if (!file.isFile())
        return;
    const qint64 modified = modifiedSeconds(file);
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

    const qint64 modified = modifiedSeconds(file);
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
