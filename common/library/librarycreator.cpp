/*
 * Runs one library job on its own thread. A setup call records the job, and run() then takes the
 * maintenance lock, finishes an interrupted restore, decides between a new and an existing
 * database and hands over to create() or update(). Files reach addComic(), which looks up the
 * hash, reads the archive if needed, writes the pending folder rows and inserts the comic. The
 * folder stack, folder marks, cover names, statements and connection are shared members that live
 * for one job, so run() drops most of them at its end, the connection last.
 */
#include "library/librarycreator.h"

#include "db/dbhelper.h"
#include "db/sqlid.h"
#include "library/comichash.h"
#include "library/comicinfoxmlreader.h"
#include "library/existinglibrarydatabase.h"
#include "library/initialcomicinfoextractor.h"
#include "library/librarycreator_p.h"
#include "lifecycle/backupschemacheck.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "log/logger.h"
#include "util/librarypaths.h"
#include "util/supportedfiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QSettings>
#include <QSqlQuery>

// The job's frame: its settings, the thread's run, the creation mode, the
// folder stack and the storing of one comic. The create walk, the update walk
// and the windows of parallel reads have a file each.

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

// Only records the job; nothing is read or written until the thread is started.
void LibraryCreator::createLibrary(const QString &source, const QString &target)
{
    setJob({ .kind = Job::Kind::Create, .source = source, .target = target });
}

void LibraryCreator::updateLibrary(const QString &source, const QString &target)
{
    setJob({ .kind = Job::Kind::UpdateLibrary, .source = source, .target = target });
}

void LibraryCreator::updateFolder(const QString &source, const QString &target, const QString &folderPath,
                                  quint64 folderId)
{
    // The path is cleaned here so that later comparisons see one spelling: "/lib/A/../B/" becomes
    // "/lib/B".
    setJob({ .kind = Job::Kind::UpdateFolder,
             .source = source,
             .target = target,
             .folderPath = QDir::cleanPath(folderPath),
             .folderId = folderId });
}

// Must be called while the thread is not running, since the run reads m_job without a lock. With
// no settings object, modified dates are not compared.
void LibraryCreator::setJob(Job job)
{
    // Cleared here and not in run(), so that a stop or cancel arriving between the setup and the
    // thread's start still counts, while one meant for the previous job does not.
    m_stopRequested = false;
    m_cancelRequested = false;
    job.compareModifiedDate = m_settings
            && m_settings->value(QStringLiteral("COMPARE_MODIFIED_DATE_ON_LIBRARY_UPDATES"), false).toBool();
    m_job = std::move(job);
}

// The walk looks at the flag between entries and breaks off; what was queued by then is still
// stored and committed.
void LibraryCreator::stop()
{
    m_stopRequested = true;
}

void LibraryCreator::cancel()
{
    // The cancel flag goes up before the stop flag. In the other order the walk could end on the
    // stop, find no cancel yet and commit what should be rolled back.
    m_cancelRequested = true;
    m_stopRequested = true;
}

// Picks the signal by the job that was asked for, not by the path taken: a creation that goes on
// as an update of a readable database still reports failedCreatingDB.
void LibraryCreator::failByCreating(const QString &message)
{
    if (m_job.kind == Job::Kind::Create)
        emit failedCreatingDB(message);
    else
        emit failedOpeningDB(message);
}

// Returns a handle to the job's connection, or an invalid one while none is open.
QSqlDatabase LibraryCreator::database()
{
    return m_connection ? m_connection->db() : QSqlDatabase();
}

// Gives the library's own form of a path, with a leading slash: for the source "/lib",
// "/lib/A/b.cbz" becomes "/A/b.cbz" and "/lib" itself "/". A path outside the library comes back
// cleaned but otherwise whole.
QString LibraryCreator::relativePathOf(const QString &absolutePath) const
{
    // Only the leading library folder goes: a folder inside the library may
    // repeat the library's own path in its name.
    const QString clean = QDir::cleanPath(absolutePath);
    QString prefix = QDir::cleanPath(m_job.source);
    // Only a root source keeps its slash after cleaning. Chopped, "/" becomes an empty prefix, so
    // "/A" matches the test below and stays "/A".
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (clean == prefix)
        return QStringLiteral("/");
    // The slash is part of the test, so that "/lib2/x" is not taken for something inside "/lib".
    if (clean.startsWith(prefix + QLatin1Char('/')))
        return clean.mid(prefix.size());
    return clean;
}

void LibraryCreator::run()
{
    // Results of the previous job are cleared before the first early return, so that a job that
    // fails at once does not show them as its own.
    m_lockFailure = {};
    m_counts = {};
    m_importXml = m_settings && m_settings->value(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA"), false).toBool();
    m_damagedDatabaseCopy.clear();

    if (m_job.kind == Job::Kind::Create) {
        // mkpath also succeeds when the folder is already there, so a creation over an existing
        // data folder passes. An update never makes the folder: a missing one means the library's
        // data is gone.
        if (!QDir().mkpath(m_job.target)) {
            emit failedCreatingDB(tr("Unable to create the library data folder: %1. Check folder access and available "
                                     "disk space.")
                                          .arg(m_job.target));
            return;
        }
    } else if (!QFileInfo::exists(m_job.target)) {
        emit failedOpeningDB(tr("The library data folder is missing: %1. Restore it or recreate the library before "
                                "updating.")
                                     .arg(m_job.target));
        return;
    }

    // The archive readers are linked into the program, so there is no archive
    // library to load here; an extraction that finds them missing says so.

    LibraryMaintenanceLock lock(m_job.source);
    if (!lock.tryLock(false)) {
        // Copied out because the lock object goes with this return, while the owner asks for the
        // details after the thread has finished.
        m_lockFailure = { lock.error(), lock.ownerActive(), lock.ownerDescription(), lock.recoveryToken() };
        QLOG_ERROR() << lock.errorString();
        failByCreating(lock.errorString());
        return;
    }

    QString error;
    // Comes before anything looks at the database file, because a restore cut short may still
    // change what lies there.
    if (!DatabaseLifecycle::resumeInterruptedRestore(m_job.source, &error, true)) {
        QLOG_ERROR() << error;
        failByCreating(error);
        return;
    }

    const QString dbFile = libraryDbFilePath(m_job.source);
    // A creation over a readable database updates it.
    bool newDatabase = false;
    if (m_job.kind == Job::Kind::Create) {
        const CreationStart start = chooseCreationStart(dbFile);
        if (start == CreationStart::Refused)
            return;
        newDatabase = start == CreationStart::NewDatabase;
    }

    // Taken by both kinds of update and by a creation that found a readable database.
    if (!newDatabase) {
        if (!QFileInfo::exists(dbFile)) {
            emit failedOpeningDB(tr("The library database is missing: %1. Restore a backup or recreate the library "
                                    "before updating.")
                                         .arg(dbFile));
            return;
        }
        if (refuseIncompleteDatabase(dbFile))
            return;
        if (m_job.kind == Job::Kind::UpdateFolder && !prepareFolderStack())
            return;
    }

    if (newDatabase)
        create();
    else
        update();

    // The order matters: queries must be gone before their connection is removed. The cover names
    // are dropped too, so the next job lists the folder afresh.
    m_collecting.clear();
    m_inFlight.clear();
    m_statements.reset();
    m_folderMarks.clear();
    m_coverNames.reset();
    // The statements are gone: the job's connection goes on its own thread.
    m_connection.reset();
}

// Leaves the database alone when it is usable, in use or not accessible, and moves it aside only
// when it is damaged. Refused is returned after the failure signal has been sent, so the caller
// just returns.
LibraryCreator::CreationStart LibraryCreator::chooseCreationStart(const QString &dbFile)
{
    using State = ExistingLibraryDatabase::State;
    ExistingLibraryDatabase existing = ExistingLibraryDatabase::inspect(dbFile);
    if (existing.state == State::Readable) {
        // Without the tables of its version (a restored backup that lacked
        // them) it would be updated into a library of nothing.
        bool checked = false;
        const BackupSchemaCheck::LackingObjects lacking = BackupSchemaCheck::lackingObjects(dbFile, &checked);
        // When the check itself could not be made, the database keeps its Readable state: only a
        // proven lack turns it into a damaged one.
        if (checked && !lacking.description.isEmpty()) {
            existing.state = State::Damaged;
            existing.detail = QStringLiteral("it lacks %1 of %2").arg(lacking.description, lacking.libraryOfVersion());
        }
    }
    switch (existing.state) {
    case State::None:
        return CreationStart::NewDatabase;
    case State::Readable:
        return CreationStart::ExistingDatabase;
    // No access, like a busy database below, says nothing about the content. Treating either as
    // damage would put an empty library in the place of a good one.
    case State::NoAccess: {
        const QString message = tr("Unable to read the library database: %1 (%2). Check that this user may read and "
                                   "write it; nothing was changed.")
                                        .arg(dbFile, existing.detail);
        QLOG_ERROR().noquote() << message;
        emit failedCreatingDB(message);
        return CreationStart::Refused;
    }
    case State::Busy: {
        const QString message = tr("The library database is in use by another program: %1 (%2). Close it and "
                                   "retry; nothing was changed.")
                                        .arg(dbFile, existing.detail);
        QLOG_ERROR().noquote() << message;
        emit failedCreatingDB(message);
        return CreationStart::Refused;
    }
    case State::Damaged:
        break;
    }

    // What a damaged database still holds (reading state, ratings, lists)
    // may be salvaged later: it is kept before a new one takes its place.
    QString error;
    m_damagedDatabaseCopy = ExistingLibraryDatabase::keepDamagedCopy(m_job.source, &error);
    // Without a kept copy the creation stops, since going on would replace the only file that
    // holds the user's data.
    if (m_damagedDatabaseCopy.isEmpty()) {
        QLOG_ERROR().noquote() << error;
        emit failedCreatingDB(error);
        return CreationStart::Refused;
    }
    QLOG_WARN().noquote() << "The library database could not be read (" + existing.detail + "); it was moved to"
                          << m_damagedDatabaseCopy;
    return CreationStart::NewDatabase;
}

// Returns true when the job must end, with the signal already sent. Also runs for a creation that
// continues as an update.
bool LibraryCreator::refuseIncompleteDatabase(const QString &dbFile)
{
    bool checked = false;
    const BackupSchemaCheck::LackingObjects lacking = BackupSchemaCheck::lackingObjects(dbFile, &checked);
    // A schema that cannot be read is for the backup and the opening to report.
    if (!checked || lacking.description.isEmpty())
        return false;
    const QString message = lacking.noTables
            ? tr("The library database has no tables: %1. Its creation did not finish; recreate the library (or "
                 "restore a backup) before updating.")
                      .arg(dbFile)
            : tr("The library database lacks %1 of %2: %3. Restore a backup or recreate the library before "
                 "updating.")
                      .arg(lacking.description, lacking.libraryOfVersion(), dbFile);
    QLOG_ERROR().noquote() << message;
    failByCreating(message);
    return true;
}

// Starts the walk's folder list anew with the root at index 0. The root is its own parent by id,
// but has parent index -1, which ends the climbs through the list.
void LibraryCreator::pushRoot(const QSqlDatabase &db)
{
    Folder root;
    root.id = rootFolderId;
    root.parentId = rootFolderId;
    root.name = QStringLiteral("root");
    root.path = QStringLiteral("/");
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT type FROM folder WHERE id = :id"));
    query.bindValue(QStringLiteral(":id"), sqlId(rootFolderId));
    // The root's type is passed down to new folders and their comics; without a readable row it
    // falls back to Comic.
    if (query.exec() && query.next())
        root.type = Tessary::fileTypeFromVariant(query.value(0));
    else
        root.type = Tessary::FileType::Comic;
    m_folders.clear();
    m_folderStack.clear();
    // Marked as stored, since its row is in the database already; storePendingFolders() stops
    // climbing here.
    pushFolder(root, true);
}

// The parent is the folder on top of the stack. With the root at 0, A gets index 1 and parent 0,
// and B inside A index 2 and parent 1. Once both are popped, a sibling C gets index 3 and parent
// 0: popping shortens the stack, not the list.
void LibraryCreator::pushFolder(const Folder &folder, bool stored)
{
    const qsizetype parent = m_folderStack.isEmpty() ? -1 : m_folderStack.constLast();
    m_folders.push_back({ folder, stored, parent });
    m_folderStack.append(qsizetype(m_folders.size()) - 1);
}

bool LibraryCreator::coverExists(const QString &hash)
{
    if (!m_coverNames) {
        m_coverNames.emplace();
        QDirIterator names(coversFolderPath(m_job.target),
                           QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        while (names.hasNext()) {
            names.next();
            m_coverNames->insert(names.fileName());
        }
    }
    return m_coverNames->contains(hash + QStringLiteral(".jpg"));
}

// Before the first listing there is nothing to keep current: the listing will find the file
// itself.
void LibraryCreator::noteCoverWritten(const QString &hash)
{
    if (m_coverNames)
        m_coverNames->insert(hash + QStringLiteral(".jpg"));
}

// Needs the statements and the open transaction, so it must run before the statements are reset
// and the job commits. A cancelled job skips it, as its changes are rolled back.
void LibraryCreator::storeFolderMarks()
{
    if (m_cancelRequested)
        return;
    for (auto it = m_folderMarks.cbegin(); it != m_folderMarks.cend(); ++it)
        m_statements->markFolderUpdated(it.key(), it.value());
    m_folderMarks.clear();
}

// Folder rows are written only when a comic needs them, so a new folder without usable comics gets
// none. On failure the folders inserted so far stay marked, and the next comic tries only the
// rest.
bool LibraryCreator::storePendingFolders(qsizetype folder)
{
    QList<qsizetype> pending;
    // Climbs from the comic's folder to the nearest stored one, prepending, so that parents come
    // first. For A (1) and B (2) under the root the list is 1, 2: A's new id must exist before B
    // can take it as parentId.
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

// Stores one file as a comic of the folder at the given index and returns false when it was left
// out. A null prefetched means that hash and pages are read here, on the calling thread.
bool LibraryCreator::addComic(const QString &relativePath, const QFileInfo &file, bool matchPlaceholders,
                              qsizetype folder, const Prefetched *prefetched)
{
    const QString cleanPath = QDir::cleanPath(file.absoluteFilePath());
    const QString hash = prefetched ? prefetched->hash : comicHash(file);
    if (hash.isEmpty()) {
        QLOG_WARN() << "Unable to read comic file" << file.absoluteFilePath();
        return false;
    }
    // The prefetched row counts only when lookedUp is set; otherwise its empty value would pass
    // for "no such hash" and a known comic would be taken for a new one.
    const std::optional<LibraryScanStatements::StoredInfo> stored
            = prefetched && prefetched->lookedUp ? prefetched->stored : m_statements->findInfo(hash);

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

    const QString cover = coverPathForComicHash(m_job.target, hash);
    const bool hasPrefetched = prefetched && prefetched->extracted;
    // A prefetched extraction has written the cover already; what counts is
    // whether it was there before.
    const bool coverExisted = hasPrefetched ? prefetched->extraction.coverExisted : QFileInfo::exists(cover);

    int numPages = 0;
    QPair<int, int> coverSize { 0, 0 };
    QByteArray xml;
    // The archive is not opened here when the hash has a row, a page count and a cover. A row with
    // 24 pages whose cover file was deleted is extracted again, which also brings the cover back.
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

    // Comes after the refusals above, so that an unusable file does not leave an empty folder in
    // the library.
    if (!storePendingFolders(folder))
        return false;

    const bool xmlRead = parseComicInfoXml(xml, comic.info);
    comic.info.numPages = numPages;
    // Keeps the ratio from dividing by zero when no size is known. A cover of 1000 by 1500 gives
    // "1000x1500" and a ratio of about 0.67.
    if (coverSize.second > 0) {
        comic.info.originalCoverSize = QStringLiteral("%1x%2").arg(coverSize.first).arg(coverSize.second);
        comic.info.coverSizeRatio = float(coverSize.first) / float(coverSize.second);
    }
    // Read only now, because a new folder has its final id and type only once its row is stored.
    const Folder &parent = m_folders.at(folder).folder;
    comic.parentId = parent.id;
    comic.info.type = static_cast<int>(parent.type);

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const quint64 id = m_statements->insertComic(comic, xmlRead, now);
    // The folders above the comic, below the root, are marked as updated
    // once, when the job ends, with the time of their last comic.
    for (qsizetype i = folder; i >= 0 && m_folders.at(i).folder.id != rootFolderId; i = m_folders.at(i).parent)
        m_folderMarks.insert(m_folders.at(i).folder.id, now);
    if (id == 0)
        return false;
    comic.id = id;
    comic.comicInfoId = comic.info.id;

    // The creation walk queues its files with this off. The matcher is made at the first comic
    // that needs it and then reused.
    if (matchPlaceholders) {
        if (!m_matcher)
            m_matcher = std::make_shared<MissingComicMatcher>();
        QSqlDatabase db = database();
        m_matcher->matchComic(comic, m_job.target, db, m_placeholderCleanup);
    }
    return true;
}

void LibraryCreator::countAdded(bool added)
{
    if (added)
        ++m_counts.added;
    else
        ++m_counts.failed;
}

// The counters are zeroed when run() starts, so the text covers one job.
QString LibraryCreator::countsText() const
{
    return QStringLiteral("%1 added, %2 updated, %3 removed, %4 failed")
            .arg(m_counts.added)
            .arg(m_counts.updated)
            .arg(m_counts.removed)
            .arg(m_counts.failed);
}
