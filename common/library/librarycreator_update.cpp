/*
 * Brings a library database into line with the folder on disk. update() wraps the whole run in one
 * transaction: updateWalk() compares each folder's sorted listing with its sorted rows and
 * recurses into folders that both sides have. New comics go through the queue and its read-ahead
 * windows, while removals and replacements are written directly, so the queue is emptied before
 * them. The last entry of m_folderStack must be the folder being walked; for an UpdateFolder job
 * prepareFolderStack() has to build that stack before update() runs. Cover files are deleted only
 * once the commit has succeeded.
 */
#include "library/librarycreator.h"

#include "db/dbhelper.h"
#include "library/comichash.h"
#include "library/librarycreator_p.h"
#include "lifecycle/databaselifecycle.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

// The walk of an existing library: the folder's entries on disk and in the
// database, both sorted alike, compared side by side; what is new is queued,
// what went is removed, what changed is replaced.
//
// The two sides only need one order they agree on, never shown to anyone:
// names compare by their UTF-16 code units, so that two entries are the
// same only when their names are identical, and a sort costs no collation.

using LibraryCreatorDetail::errorText;

namespace {

// A file's modification time in seconds since the epoch, read as the file
// system stores it. QFileInfo hands it out in local time, and each conversion
// back reads the zone information again: a walk over a large library paid
// that for every comic. The stored "added" values are these same seconds.
qint64 modifiedSeconds(const QFileInfo &file)
{
    struct stat status
    { };
    // Follows links, as the listing does. A failure gives 0, which checkForChange() treats as no
    // recorded time: a comic stored with it gets its time filled in by a later walk.
    if (::stat(QFile::encodeName(file.absoluteFilePath()).constData(), &status) != 0)
        return 0;
    return static_cast<qint64>(status.st_mtim.tv_sec);
}

// An entry of a folder on disk with what the merge compares it by.
struct DiskEntry
{
    QString name;
    qint64 size = 0;
    qint64 modified = 0; // seconds since the epoch
};

// Two lists rather than one, because the walk takes all folders before all files and tells an
// entry's kind from its position alone.
struct FolderListing
{
    std::vector<DiskEntry> folders;
    std::vector<DiskEntry> files;
};

// Whether a file name passes the name filters, as QDir's case-insensitive
// wildcards would pass it; the comic filters are all "*.suffix".
class NameFilter
{
public:
    explicit NameFilter(const QStringList &filters)
    {
        for (const QString &filter : filters) {
            // "*.cbz" has its only wildcard in front, so ".cbz" is kept and a plain suffix
            // comparison will do. "*.cb?" holds a second wildcard and becomes a regular
            // expression.
            if (filter.startsWith(QLatin1Char('*')) && !filter.mid(1).contains(QLatin1Char('*'))
                && !filter.contains(QLatin1Char('?')) && !filter.contains(QLatin1Char('[')))
                m_suffixes.append(filter.mid(1));
            else
                m_patterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(filter),
                                                     QRegularExpression::CaseInsensitiveOption));
        }
    }

    bool accepts(const QString &name) const
    {
        for (const QString &suffix : m_suffixes) {
            // The name must be longer than the suffix: "a.cbz" passes for ".cbz" with 5 characters
            // against 4, a file named just ".cbz" does not.
            if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
                return true;
        }
        for (const QRegularExpression &pattern : m_patterns) {
            if (pattern.match(name).hasMatch())
                return true;
        }
        // Also the answer for an empty filter list: without filters no file is accepted.
        return false;
    }

private:
    QStringList m_suffixes;
    QList<QRegularExpression> m_patterns;
};

// The folders and the comic files of a folder as QDir lists them (links
// followed, hidden entries and broken links left out), with one stat for
// each file and none for an entry whose type the listing tells; each list in
// code-unit order of the names.
FolderListing listFolder(const QString &path, const NameFilter &filter)
{
    FolderListing listing;
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return listing;
    // Lets fstatat() below resolve bare entry names without building a full path for each. The
    // descriptor belongs to dir and is closed by closedir(), so it must not be closed separately.
    const int descriptor = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        // ".", ".." and every other hidden entry.
        if (entry->d_name[0] == '.')
            continue;
        QString name = QFile::decodeName(entry->d_name);
        // A link, or an entry on a file system that reports no type, leaves both flags false; the
        // stat below then decides what it is.
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        // Tested before the stat, so that regular files which are no comics cost no system call.
        if (isFile && !filter.accepts(name))
            continue;
        struct stat status
        { };
        if (!isFolder) {
            // Flags of 0 make this follow links: a link to a folder is listed as a folder, and a
            // broken link fails here and is skipped. Because links are followed, updateWalk() has
            // to watch for loops.
            if (::fstatat(descriptor, entry->d_name, &status, 0) != 0)
                continue;
            isFolder = S_ISDIR(status.st_mode);
            isFile = S_ISREG(status.st_mode);
        }
        // The filter is asked again here because links and entries of unknown type have not met it
        // yet. Sockets, devices and the like match neither branch and are dropped.
        if (isFolder)
            listing.folders.push_back({ std::move(name), 0, 0 });
        else if (isFile && filter.accepts(name))
            listing.files.push_back({ std::move(name), qint64(status.st_size), qint64(status.st_mtim.tv_sec) });
    }
    ::closedir(dir);
    // Must stay the same order as the sorts and comparisons in updateWalk(). By code units "B"
    // (66) comes before "a" (97); a locale-aware order on one side only would make the merge take
    // known entries for new or removed ones.
    const auto byName = [](const DiskEntry &a, const DiskEntry &b) { return a.name < b.name; };
    std::sort(listing.folders.begin(), listing.folders.end(), byName);
    std::sort(listing.files.begin(), listing.files.end(), byName);
    return listing;
}

QString childPath(const QString &folder, const QString &name)
{
    // Only the root keeps its trailing slash after cleanPath(), so "/" and "a" give "/a" and not
    // "//a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

// Runs a whole update job. m_stopRequested ends the walk early, yet what was stored by then is
// still committed; m_cancelRequested rolls everything back. Failures are reported through
// failedOpeningDB(), a cancel silently.
void LibraryCreator::update()
{
    QLOG_DEBUG() << "Starting to update folder" << m_job.folderPath << "in library ( " << m_job.source << ","
                 << m_job.target << ")";

    QString error;
    // The backup comes before the connection is opened and anything is written; if it fails, the
    // update does not start.
    if (!DatabaseLifecycle::backupDatabase(m_job.source, DatabaseLifecycle::BackupKind::AutoUpdate, &error)) {
        const QString message = QStringLiteral("Unable to back up library database: %1").arg(error);
        QLOG_ERROR() << message;
        emit failedOpeningDB(message);
        return;
    }

    m_connection.emplace(m_job.target);
    QSqlDatabase &db = m_connection->db();
    if (!db.isValid()) {
        const QString message = QStringLiteral("Unable to find database at: ") + m_job.target;
        QLOG_ERROR() << message;
        emit failedOpeningDB(message);
        return;
    }
    if (!db.isOpen()) {
        const QString text = errorText(db.lastError());
        QLOG_ERROR() << "Unable to open database" << text;
        emit failedOpeningDB(text);
        return;
    }

    const bool partial = m_job.kind == Job::Kind::UpdateFolder;
    // A folder update starts with the stack that prepareFolderStack() left, ending at the job's
    // folder. Pushing the root here would make the walk store that folder's entries under the
    // root.
    if (!partial) {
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
    updateWalk(partial ? m_job.folderPath : m_job.source);
    // The last windows are still in flight when the walk returns. Their rows must be in before the
    // comics are counted and the folder marks are written.
    storeQueuedComics();
    // With 100 comics before, 5 added and 102 now, 100 + 5 - 102 gives 3 removed. A failed count
    // reads as 0 and can push the sum below zero, hence the floor.
    m_counts.removed = std::max<qint64>(0, comicsBefore + m_counts.added - comicCount());
    storeFolderMarks();
    m_statements.reset();

    // Collected inside the transaction but acted on only after the commit: deleted files cannot be
    // rolled back, and after a rollback the restored rows would still need their covers.
    QList<QString> purgedHashes;
    QList<QString> placeholderKeys;
    if (!m_cancelRequested) {
        if (!partial) {
            DBHelper::updateChildrenInfo(db);
            if (QFileInfo::exists(coversFolderPath(m_job.target)))
                purgedHashes = DBHelper::purgeUnusedComicInfo(db);
        } else {
            const Folder folder = DBHelper::updateChildrenInfo(m_job.folderId, db);
            DBHelper::updateParentsChildrenInfo(folder, db);
        }
        placeholderKeys = DBHelper::removeUnusedPlaceholders(db).value_or(QList<QString>());
    }

    // Read once, so that a cancel arriving during the commit cannot change how the outcome is
    // reported below.
    const bool cancelled = m_cancelRequested;
    const bool committed = !cancelled && db.commit();
    if (committed) {
        for (const QString &hash : std::as_const(purgedHashes)) {
            if (isSafeCoverName(hash))
                QFile::remove(coverPathForComicHash(m_job.target, hash));
        }
        DBHelper::removePlaceholderCovers(m_job.target, placeholderKeys);
    } else {
        // Taken before the rollback, which may replace the connection's last error with its own.
        const QString lastError = db.lastError().text();
        db.rollback();
        if (!cancelled)
            emit failedOpeningDB(tr("Unable to commit the library database: %1").arg(lastError));
    }
    finishPlaceholderLinkCovers(m_job.target, m_placeholderCleanup, committed);
    m_placeholderCleanup = {};
    db.close();

    if (!committed)
        return;
    if (m_job.kind == Job::Kind::Create)
        emit created();
    else if (m_job.kind == Job::Kind::UpdateLibrary)
        emit updated();
    QLOG_INFO().noquote() << QStringLiteral("Update library END ( %1 ): %2").arg(m_job.source, countsText());
    if (partial)
        emit updatedCurrentFolder(m_job.folderId);
}

// Fills the stack with the root and each folder down to the job's, looking every path component up
// under the one before it. For "/A/B" the stack becomes root, A, B. Returns false, after emitting
// failedOpeningDB(), when the database cannot be opened.
bool LibraryCreator::prepareFolderStack()
{
    m_folders.clear();
    m_folderStack.clear();
    QString relative = relativePathOf(m_job.folderPath);
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QStringList parts = relative.split(QLatin1Char('/'));

    {
        // Lives only in this block, so it is gone before update() opens its own connection to the
        // same database.
        OwnedConnection connection(m_job.target);
        if (!connection.isOpen()) {
            const QString message = QStringLiteral("Unable to find database at: ") + m_job.target;
            QLOG_ERROR() << message;
            emit failedOpeningDB(message);
            return false;
        }
        const QSqlDatabase &db = connection.db();

        pushRoot(db);
        QString pathSoFar;
        for (const QString &part : parts) {
            // When the job's folder is the root itself, the split gives a single empty part, and
            // the stack holds just the root.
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
                // An unstored parent has no id yet, so 0 stands in. Below a component that was not
                // found, nothing is looked up any more, and the rest of the path is pushed as
                // unstored too.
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
    QLOG_DEBUG() << "Relative path : " << relative;
    return true;
}

// Merges one folder's disk entries with its rows. Two cursors move through the sorted sides: a
// name only on disk is new, a name only in the database is gone, a name on both is descended into
// or checked for change. With folders A, C on disk and B, C stored, A is added, B removed and C
// walked.
void LibraryCreator::updateWalk(const QString &absolutePath)
{
    if (m_stopRequested)
        return;

    // Holds the chain of real paths from the start of the walk down to this folder. Every way out
    // from here on must reach the removeLast() at the end, which is why the loop breaks on a stop
    // instead of returning.
    m_walkedCanonicalPaths.append(QFileInfo(absolutePath).canonicalFilePath());

    const NameFilter filter(m_nameFilters);
    const QString folderPath = QDir::cleanPath(absolutePath);
    const FolderListing listing = listFolder(folderPath, filter);
    const std::vector<DiskEntry> &folders = listing.folders;
    const std::vector<DiskEntry> &files = listing.files;

    const QSqlDatabase db = database();
    const FolderEntry &top = currentFolder();
    QList<Folder> storedFolders;
    std::vector<LibraryScanStatements::StoredComicFile> storedComics;
    // A folder without a row can have no children in the database; both lists stay empty and
    // everything on disk counts as new.
    if (top.stored) {
        storedFolders = DBHelper::getFoldersFromParent(top.folder.id, db, false);
        storedComics = m_statements->comicFilesOfFolder(top.folder.id);
    }
    std::sort(storedFolders.begin(), storedFolders.end(),
              [](const Folder &a, const Folder &b) { return a.name < b.name; });
    std::sort(storedComics.begin(), storedComics.end(),
              [](const LibraryScanStatements::StoredComicFile &a, const LibraryScanStatements::StoredComicFile &b) {
                  return a.fileName < b.fileName;
              });

    // Each cursor counts folders first, then files. With 2 folders and 3 files, disk runs from 0
    // to 4, and position 3 is files[1].
    const qsizetype diskFolders = qsizetype(folders.size());
    const qsizetype diskCount = diskFolders + qsizetype(files.size());
    const qsizetype storedCount = storedFolders.size() + qsizetype(storedComics.size());
    qsizetype disk = 0;
    qsizetype stored = 0;

    const auto newFolder = [this, &folderPath](const DiskEntry &folder) {
        if (folder.name == libraryDataFolderName())
            return;
        const QFileInfo info(childPath(folderPath, folder.name));
        // On false nothing is popped, so pushNewFolder() must leave the stack as it was in that
        // case.
        if (!pushNewFolder(info))
            return;
        creationWalk(info.absoluteFilePath());
        // Comics of this folder may still be queued at this point. queueComic() put the stack's
        // last entry into each of them, so they do not depend on the stack any longer.
        m_folderStack.removeLast();
    };
    const auto newComic = [this, &folderPath](const DiskEntry &file) {
        queueComic(QFileInfo(childPath(folderPath, file.name)), true);
    };
    // Takes a position on the stored side, which must lie past the stored folders.
    const auto storedComicAt = [&](qsizetype index) -> const LibraryScanStatements::StoredComicFile & {
        return storedComics[size_t(index - storedFolders.size())];
    };

    while (disk < diskCount || stored < storedCount) {
        if (m_stopRequested)
            break;
        const bool diskIsFolder = disk < diskFolders;
        const bool storedIsFolder = stored < storedFolders.size();

        if (disk >= diskCount) {
            // Writes other than new comics wait for the queued ones, so the
            // database sees the changes in walk order.
            storeQueuedComics();
            if (storedIsFolder)
                DBHelper::removeFolder(storedFolders.at(stored).id, db);
            else
                DBHelper::removeComic(storedComicAt(stored).id, db);
            ++stored;
            continue;
        }

        const DiskEntry &entry = diskIsFolder ? folders[size_t(disk)] : files[size_t(disk - diskFolders)];
        if (stored >= storedCount) {
            if (diskIsFolder)
                newFolder(entry);
            else
                newComic(entry);
            ++disk;
            continue;
        }

        if (diskIsFolder && storedIsFolder) {
            const Folder &folder = storedFolders.at(stored);
            // Case counts: a folder renamed from "comics" to "Comics" is a removal and an
            // addition, not a match.
            const int order = QString::compare(entry.name, folder.name, Qt::CaseSensitive);
            if (order == 0) {
                const QString path = childPath(folderPath, entry.name);
                const QString canonical = QFileInfo(path).canonicalFilePath();
                // The path is empty if the folder vanished after the listing, and already in the
                // chain if a link leads back to a folder being walked, which would recurse without
                // end. Either way the row is kept but not descended into.
                if (!canonical.isEmpty() && !m_walkedCanonicalPaths.contains(canonical)) {
                    pushFolder(folder, true);
                    updateWalk(path);
                    m_folderStack.removeLast();
                }
                ++disk;
                ++stored;
            } else if (order < 0) {
                newFolder(entry);
                // The data folder is never a library folder, so it is passed over. The stored
                // folder sorts before it, and hence before whatever disk entry follows, so the
                // next round still finds it missing and removes it.
                ++disk;
            } else if (entry.name == libraryDataFolderName()) {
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
            const LibraryScanStatements::StoredComicFile &comic = storedComicAt(stored);
            const int order = QString::compare(entry.name, comic.fileName, Qt::CaseSensitive);
            if (order == 0) {
                checkForChange(childPath(folderPath, entry.name), entry.size, entry.modified, comic);
                ++disk;
                ++stored;
            } else if (order < 0) {
                newComic(entry);
                ++disk;
            } else {
                // The stored name sorts before every remaining file on disk, so its file is gone.
                // A renamed comic arrives here under its old name and is queued as new under the
                // other.
                storeQueuedComics();
                DBHelper::removeComic(comic.id, db);
                ++stored;
            }
        }
    }
    m_walkedCanonicalPaths.removeLast();
}

void LibraryCreator::checkForChange(const QString &filePath, qint64 size, qint64 modified,
                                    const LibraryScanStatements::StoredComicFile &stored)
{
    const qint64 added = stored.added;
    // A different size is enough by itself. The time counts only if the job asks for it and one is
    // recorded: with 1000 stored, a file of 1500 is replaced, while one of 900 and equal size is
    // left alone.
    if (size != stored.size || (m_job.compareModifiedDate && added != 0 && added < modified)) {
        storeQueuedComics();
        const QFileInfo file(filePath);
        const QString relativePath = relativePathOf(file.absoluteFilePath());
        ComicDB comic;
        comic.id = stored.id;
        comic.comicInfoId = stored.comicInfoId;
        comic.name = stored.fileName;
        comic.info.id = stored.comicInfoId;
        comic.info.added = added;
        replaceComic(relativePath, file, comic);
        QLOG_DEBUG() << "Repaced" << relativePath << " last modified:  " << file.lastModified()
                     << " added: " << QDateTime::fromSecsSinceEpoch(added);
    } else if (added == 0 && modified > 0) {
        // No time was recorded and the size agrees, so the file is taken as unchanged and its time
        // noted, giving later walks something to compare with.
        storeQueuedComics();
        ComicInfo info;
        info.id = stored.comicInfoId;
        info.added = modified;
        DBHelper::updateAdded(info, database());
    }
}

// Swaps a changed file's row for a fresh one, all or nothing. The old comic is removed, the file
// added like a new one, and what belonged to the old info row is moved to the row the new hash
// leads to.
void LibraryCreator::replaceComic(const QString &relativePath, const QFileInfo &file, const ComicDB &stored)
{
    // Hashed before anything is written: an unreadable file counts as failed and its stored comic
    // stays untouched.
    const QString newHash = comicHash(file);
    if (newHash.isEmpty()) {
        QLOG_WARN() << "Unable to read comic file" << file.absoluteFilePath();
        ++m_counts.failed;
        return;
    }
    const QSqlDatabase db = database();
    // Must be asked before addComic(), after which a row for this hash exists in any case. It
    // decides below whether that row may be overwritten.
    const bool hadRow = m_statements->findInfo(newHash).has_value();
    // The walk read only what it compares; the metadata carried over is the
    // whole row.
    const ComicInfo oldInfo = DBHelper::loadComicInfo(stored.info.id, db).value_or(stored.info);
    // The savepoint covers only the database; this copy lets a failed replacement undo the marks
    // in memory as well.
    const QHash<quint64, qint64> marksBefore = m_folderMarks;

    QSqlQuery savepoint(db);
    // Nested in the transaction of update(), so that one failing comic is undone without losing
    // the rest of the walk.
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
            // The hash still leads to the info the comic had. Only the time is renewed, or a
            // comparison by date would replace the comic again on each walk.
            if (fresh->id == stored.info.id) {
                fresh->added = modified;
                // The info row was created just now for this file, so the old metadata can be
                // written over it.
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
    // Needed in both cases: ROLLBACK TO undoes the changes but leaves the savepoint open.
    end.exec(QStringLiteral("RELEASE replace_comic"));
}

bool LibraryCreator::carryMetadataOver(const ComicInfo &oldInfo, ComicInfo &freshInfo, qint64 fileModified)
{
    // Without a cover ratio the fresh row is left as it was added. The true lets replaceComic() go
    // on and move the entries.
    if (freshInfo.coverSizeRatio.isNull())
        return true;
    // Starts from the old metadata and puts back what identifies or measures the new file, so
    // whatever is not listed below carries over from the old row.
    ComicInfo merged = oldInfo;
    merged.id = freshInfo.id;
    merged.hash = freshInfo.hash;
    merged.numPages = freshInfo.numPages;
    merged.originalCoverSize = freshInfo.originalCoverSize;
    merged.coverSizeRatio = freshInfo.coverSizeRatio;
    // The old choice counted pages in the old file: page 40 means nothing in a new one of 20
    // pages.
    merged.coverPage = 1;
    // With the file's own time stored, checkForChange() finds added equal to modified next time
    // and leaves the comic alone.
    merged.added = fileModified;
    freshInfo = merged;
    return DBHelper::update(&freshInfo, database());
}
