#include "library/librarycreator.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "library/comichash.h"
#include "library/comicinfoxmlreader.h"
#include "library/initialcomicinfoextractor.h"
#include "lifecycle/librarymaintenancelock.h"
#include "log/logger.h"
#include "util/librarypaths.h"
#include "util/naturalsort.h"
#include "util/supportedfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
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

} // namespace

int libraryEntryCompare(const QString &a, const QString &b)
{
    const int natural = naturalCompare(a, b);
    if (natural != 0)
        return natural;
    return QString::compare(a, b, Qt::CaseSensitive);
}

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
    if (!DataBaseManagement::resumeInterruptedRestore(m_source, &error, true)) {
        QLOG_ERROR() << error;
        failByCreating(error);
        return;
    }

    const QString dbFile = libraryDbFilePath(m_source);
    if (m_creating)
        m_mode = DataBaseManagement::checkValidDB(dbFile).isEmpty() ? 0 : 1;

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

    if (!m_connectionName.isEmpty()) {
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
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
    m_folderStack.append({ root, true });
}

void LibraryCreator::create()
{
    QLOG_INFO() << "Starting to create new library ( " << m_source << "," << m_target << ")";

    QString error;
    if (!DataBaseManagement::prepareRecreation(m_source, &error)) {
        QLOG_ERROR() << error;
        emit failedCreatingDB(error);
        return;
    }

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

    m_walkedCanonicalPaths.clear();
    creationWalk(m_source);
    DBHelper::updateChildrenInfo(db);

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
    QLOG_INFO() << "Create library END";
    if (m_partial)
        emit updatedCurrentFolder(m_folderId);
    m_creating = false;
}

void LibraryCreator::update()
{
    QLOG_INFO() << "Starting to update folder" << m_folderPath << "in library ( " << m_source << "," << m_target << ")";

    QString error;
    if (!DataBaseManagement::backupDatabase(m_source, DataBaseManagement::BackupKind::AutoUpdate, &error)) {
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
        m_folderStack.clear();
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
    updateWalk(m_partial ? m_folderPath : m_source);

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
    QLOG_INFO() << "Update library END";
    if (m_partial)
        emit updatedCurrentFolder(m_folderId);
    m_creating = false;
}

bool LibraryCreator::prepareFolderStack()
{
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
            const StackEntry &top = m_folderStack.constLast();
            std::optional<Folder> found;
            if (top.stored)
                found = DBHelper::loadFolderByName(part, top.folder.id, db);
            if (found) {
                m_folderStack.append({ *found, true });
            } else {
                // A component the database does not know yet is stored under
                // its own name once a comic below it is added.
                Folder folder;
                folder.parentId = top.stored ? top.folder.id : 0;
                folder.name = part;
                folder.path = pathSoFar;
                m_folderStack.append({ folder, false });
            }
            const Folder &pushed = m_folderStack.constLast().folder;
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
    m_folderStack.append({ entry, false });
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

    // Runs of files between folders are read in parallel and stored in the
    // listing's order.
    QFileInfoList files;
    for (const QFileInfo &entry : entries) {
        if (m_stopRequested)
            break;
        if (entry.isDir()) {
            addComicsInParallel(files);
            files.clear();
            if (m_stopRequested)
                break;
            if (entry.fileName() == dataFolderName)
                continue;
            QLOG_TRACE() << "Parsing folder" << entry.canonicalFilePath();
            if (!pushNewFolder(entry))
                continue;
            creationWalk(entry.absoluteFilePath());
            m_folderStack.removeLast();
        } else {
            files.append(entry);
        }
    }
    addComicsInParallel(files);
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
    const StackEntry &top = m_folderStack.constLast();
    QList<Folder> storedFolders;
    QList<ComicDB> storedComics;
    if (top.stored) {
        storedFolders = DBHelper::getFoldersFromParent(top.folder.id, db, false);
        storedComics = DBHelper::getComicsFromParentAsItems(top.folder.id, db, false);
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
                addComic(relativePathOf(entry.absoluteFilePath()), entry, true);
            ++disk;
            continue;
        }

        if (diskIsFolder && storedIsFolder) {
            const Folder &folder = storedFolders.at(stored);
            const int order = libraryEntryCompare(entry.fileName(), folder.name);
            if (order == 0) {
                const QString canonical = entry.canonicalFilePath();
                if (!canonical.isEmpty() && !m_walkedCanonicalPaths.contains(canonical)) {
                    m_folderStack.append({ folder, true });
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
                DBHelper::removeFolder(folder.id, db);
                ++stored;
            }
        } else if (diskIsFolder) {
            newFolder(entry);
            ++disk;
        } else if (storedIsFolder) {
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
                addComic(relativePathOf(entry.absoluteFilePath()), entry, true);
                ++disk;
            } else {
                DBHelper::removeComic(comic.id, db);
                ++stored;
            }
        }
    }
    m_walkedCanonicalPaths.removeLast();
}

void LibraryCreator::addComicsInParallel(const QFileInfoList &files)
{
    struct Job
    {
        QString path;
        QString cover;
        int coverPage = 1;
        Extraction result;
    };

    const QSqlDatabase db = database();
    const bool importXml =
            m_settings && m_settings->value(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA"), false).toBool();
    // Small windows keep a stop request prompt and bound the covers written
    // ahead of the rows.
    const qsizetype window = std::max(2, QThread::idealThreadCount() * 2);

    for (qsizetype start = 0; start < files.size() && !m_stopRequested; start += window) {
        const QFileInfoList part = files.mid(start, window);
        const QList<QString> hashes =
                QtConcurrent::blockingMapped<QList<QString>>(part, [](const QFileInfo &file) { return comicHash(file); });

        // Which files need their archive read is decided here, against the
        // rows stored so far, exactly as adding them one by one would; a hash
        // met twice is read once (its second file then finds the row).
        QList<Job> jobs;
        QSet<QString> scheduled;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QString path = QDir::cleanPath(part.at(i).absoluteFilePath());
            const QString &hash = hashes.at(i);
            m_prefetchedHashes.insert(path, hash);
            if (hash.isEmpty() || scheduled.contains(hash))
                continue;
            const std::optional<ComicInfo> stored = DBHelper::loadComicInfoByHash(hash, db);
            const QString cover = coverPathForComicHash(m_target, hash);
            const bool coverExists = QFileInfo::exists(cover);
            if (stored && stored->numPages.toInt() > 0 && coverExists)
                continue;
            scheduled.insert(hash);
            Job job { path, cover, stored ? stored->coverPage.toInt() : 1, {} };
            job.result.coverExisted = coverExists;
            jobs.append(job);
        }

        QtConcurrent::blockingMap(jobs, [importXml](Job &job) {
            Tessary::InitialComicInfoExtractor extractor(job.path, job.cover, job.coverPage, importXml);
            extractor.extract();
            job.result.fileSupported = extractor.isFileSupported();
            job.result.numPages = extractor.getNumPages();
            job.result.coverSize = extractor.getOriginalCoverSize();
            job.result.xml = extractor.getXMLInfoRawData();
        });
        for (const Job &job : std::as_const(jobs))
            m_prefetchedExtractions.insert(job.path, job.result);

        for (const QFileInfo &file : part) {
            if (m_stopRequested)
                break;
            QLOG_TRACE() << "Parsing file" << file.filePath();
            addComic(relativePathOf(file.absoluteFilePath()), file, false);
        }
        m_prefetchedHashes.clear();
        m_prefetchedExtractions.clear();
    }
}

bool LibraryCreator::storePendingFolders()
{
    const QSqlDatabase db = database();
    for (qsizetype i = 1; i < m_folderStack.size(); ++i) {
        StackEntry &entry = m_folderStack[i];
        if (entry.stored)
            continue;
        const Folder &parent = m_folderStack.at(i - 1).folder;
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

bool LibraryCreator::addComic(const QString &relativePath, const QFileInfo &file, bool matchPlaceholders)
{
    const QString cleanPath = QDir::cleanPath(file.absoluteFilePath());
    const auto prefetchedHash = m_prefetchedHashes.constFind(cleanPath);
    const QString hash = prefetchedHash != m_prefetchedHashes.cend() ? prefetchedHash.value() : comicHash(file);
    if (hash.isEmpty()) {
        QLOG_WARN() << "Unable to read comic file" << file.absoluteFilePath();
        return false;
    }
    QSqlDatabase db = database();
    ComicDB comic = DBHelper::loadComicByHash(file.fileName(), relativePath, hash, db);
    const QString cover = coverPathForComicHash(m_target, hash);
    const auto prefetched = m_prefetchedExtractions.constFind(cleanPath);
    const bool hasPrefetched = prefetched != m_prefetchedExtractions.cend();
    // A prefetched extraction has written the cover already; what counts is
    // whether it was there before.
    const bool coverExisted = hasPrefetched ? prefetched->coverExisted : QFileInfo::exists(cover);
    const bool importXml =
            m_settings && m_settings->value(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA"), false).toBool();

    int numPages = 0;
    QPair<int, int> coverSize { 0, 0 };
    QByteArray xml;
    const bool known = comic.info.id != 0 && comic.info.numPages.toInt() > 0 && coverExisted;
    if (!known) {
        Extraction extraction;
        if (hasPrefetched) {
            extraction = prefetched.value();
        } else {
            Tessary::InitialComicInfoExtractor extractor(cleanPath, cover, comic.info.coverPage.toInt(), importXml);
            extractor.extract();
            extraction.fileSupported = extractor.isFileSupported();
            extraction.numPages = extractor.getNumPages();
            extraction.coverSize = extractor.getOriginalCoverSize();
            extraction.xml = extractor.getXMLInfoRawData();
        }
        if (!extraction.fileSupported)
            return false;
        numPages = extraction.numPages;
        if (numPages > 0)
            emit comicAdded(relativePath, cover);
        else if (!coverExisted)
            return false;
        coverSize = extraction.coverSize;
        xml = extraction.xml;
    }

    if (!storePendingFolders())
        return false;

    const bool xmlRead = parseComicInfoXml(xml, comic.info);
    comic.info.numPages = numPages;
    if (coverSize.second > 0) {
        comic.info.originalCoverSize = QStringLiteral("%1x%2").arg(coverSize.first).arg(coverSize.second);
        comic.info.coverSizeRatio = float(coverSize.first) / float(coverSize.second);
    }
    const Folder &parent = m_folderStack.constLast().folder;
    comic.parentId = parent.id;
    comic.info.type = static_cast<int>(parent.type);

    const quint64 id = DBHelper::insert(comic, db, xmlRead);
    if (id == 0)
        return false;
    comic.id = id;
    comic.comicInfoId = comic.info.id;

    if (matchPlaceholders) {
        if (!m_matcher)
            m_matcher = std::make_shared<MissingComicMatcher>();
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
        replaceComic(relativePath, file, stored);
        QLOG_INFO() << "Repaced" << relativePath << " last modified:  " << file.lastModified()
                    << " added: " << QDateTime::fromSecsSinceEpoch(added);
    } else if (added == 0 && modified > 0) {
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
        return;
    }
    const QSqlDatabase db = database();
    const bool hadRow = DBHelper::loadComicInfoByHash(newHash, db).has_value();

    QSqlQuery savepoint(db);
    if (!savepoint.exec(QStringLiteral("SAVEPOINT replace_comic"))) {
        QLOG_ERROR() << "Unable to replace" << relativePath << ":" << savepoint.lastError().text();
        return;
    }

    const qint64 modified = file.lastModified().toSecsSinceEpoch();
    DBHelper::removeComic(stored.id, db);
    bool replaced = false;
    if (addComic(relativePath, file, false)) {
        if (std::optional<ComicInfo> fresh = DBHelper::loadComicInfoByHash(newHash, db)) {
            if (fresh->id == stored.info.id) {
                fresh->added = modified;
                replaced = DBHelper::updateAdded(*fresh, db);
            } else if (!hadRow) {
                replaced = carryMetadataOver(stored.info, *fresh, modified)
                        && DBHelper::moveEntriesToComicInfo(stored.info.id, fresh->id, db);
            } else {
                replaced = DBHelper::moveEntriesToComicInfo(stored.info.id, fresh->id, db);
            }
        }
    }

    QSqlQuery end(db);
    if (!replaced)
        end.exec(QStringLiteral("ROLLBACK TO replace_comic"));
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
