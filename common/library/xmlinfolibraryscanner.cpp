/*
 * Rescans the XML metadata of stored comics on a worker thread and commits the result as a whole
 * or not at all. A setup call stores the job, then run() takes the maintenance lock and hands over
 * to runJob(), which backs up the database, opens the transaction and selects the comics.
 * readComics() walks that selection, and its return value together with the cancel flag decides
 * between commit and rollback. The two atomic flags are how other threads reach a running job; the
 * results are left in members for the owner to read afterwards.
 */
#include "library/xmlinfolibraryscanner.h"

#include "db/columnlists.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "library/comicinfoxmlreader.h"
#include "library/initialcomicinfoextractor.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Tessary {

XMLInfoLibraryScanner::XMLInfoLibraryScanner(QObject *parent)
    : QThread(parent)
{
}

void XMLInfoLibraryScanner::scanLibrary(const QString &source, const QString &target)
{
    m_source = source;
    m_target = target;
    // The flags are cleared here and not in run(), so a cancel() that arrives between setup and
    // the start of the thread still counts.
    m_stopRequested = false;
    m_cancelRequested = false;
    m_partial = false;
    m_folderPath.clear();
}

void XMLInfoLibraryScanner::scanFolder(const QString &source, const QString &target, const QString &folderPath)
{
    // Has to come first, because scanLibrary() resets m_partial and the folder path.
    scanLibrary(source, target);
    m_partial = true;
    m_folderPath = folderPath;
}

void XMLInfoLibraryScanner::stop()
{
    // Only sets a flag: readComics() looks at it between comics, so the comic in hand is finished
    // first.
    m_stopRequested = true;
}

void XMLInfoLibraryScanner::cancel()
{
    // Set before the stop flag, so a loop that ends because of this stop finds the cancel flag
    // already set and runJob() does not commit.
    m_cancelRequested = true;
    m_stopRequested = true;
}

void XMLInfoLibraryScanner::run()
{
    m_error.clear();
    m_lockFailure = {};
    m_committed = false;
    if (m_cancelRequested)
        return;

    LibraryMaintenanceLock lock(m_source);
    if (!lock.tryLock(false)) {
        // Copied into a member because the lock object is gone once run() returns, while the owner
        // asks for the details later.
        m_lockFailure = { lock.error(), lock.ownerActive(), lock.ownerDescription(), lock.recoveryToken() };
        m_error = lock.errorString();
        emit failed(m_error);
        return;
    }

    m_updated = 0;
    m_failed = 0;
    runJob();
    // Nothing is added or removed by a rescan; its updates count only once
    // committed.
    QLOG_INFO().noquote() << QStringLiteral(
                                     "ComicInfo.xml rescan END ( %1 ): 0 added, %2 updated, 0 removed, %3 failed%4")
                                     .arg(m_source)
                                     .arg(m_committed ? m_updated : 0)
                                     .arg(m_failed)
                                     .arg(m_committed ? QString() : QStringLiteral(", nothing stored"));
    // A cancelled job ends quietly: the caller asked for nothing to happen.
    if (!m_error.isEmpty() && !m_cancelRequested)
        emit failed(m_error);
}

void XMLInfoLibraryScanner::runJob()
{
    if (!DatabaseLifecycle::resumeInterruptedRestore(m_source, &m_error, true)
        || !QFileInfo::exists(libraryDbFilePath(m_source))) {
        if (m_error.isEmpty())
            m_error = tr("The library database is missing. Restore a backup or recreate the library before rescanning "
                         "XML information.");
        return;
    }

    // Taken before the transaction begins; if it fails, the job ends with no metadata changed.
    if (!DatabaseLifecycle::backupDatabase(m_source, DatabaseLifecycle::BackupKind::BeforeRepair, &m_error)) {
        if (m_error.isEmpty())
            m_error = tr("Unable to back up the library database.");
        return;
    }
    // run() takes any text in m_error for a failure, so text left by the calls above must not
    // outlive their success.
    m_error.clear();

    // The archive readers are linked into the program: there is no archive
    // library to load before the extractors run.

    OwnedConnection connection(m_target);
    QSqlDatabase &db = connection.db();
    if (db.isOpen() && db.transaction()) {
        QString select = QStringLiteral("SELECT ") + selectColumns(QStringLiteral("c"), comicFileColumns())
                + QStringLiteral(", ") + selectColumns(QStringLiteral("ci"), comicInfoColumns())
                + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id)");
        bool folderExists = true;
        if (m_partial) {
            QSqlQuery folderQuery(db);
            folderQuery.prepare(QStringLiteral("SELECT id FROM folder WHERE path = :path"));
            folderQuery.bindValue(QStringLiteral(":path"), m_folderPath);
            // Without this check, a folder that has vanished would select no comics and the job
            // would commit as a success.
            folderExists = folderQuery.exec() && folderQuery.next();
            // Starts at the chosen folder and adds the children of each folder found. UNION drops
            // rows already collected, so the recursion ends even if a folder is its own ancestor.
            select = QStringLiteral("WITH RECURSIVE folders(id) AS (SELECT id FROM folder WHERE path = :path "
                                    "UNION SELECT f.id FROM folder f JOIN folders p ON f.parentId = p.id) ")
                    + select + QStringLiteral(" WHERE c.parentId IN (SELECT id FROM folders)");
        }

        if (!folderExists) {
            m_error = tr("The selected folder is no longer in this library. Reload the library before "
                         "rescanning.");
        } else {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            query.prepare(select);
            if (m_partial)
                query.bindValue(QStringLiteral(":path"), m_folderPath);
            if (!query.exec()) {
                QLOG_ERROR() << "XML rescan select failed:" << query.lastError().text();
                m_error = tr("Unable to read comics for the XML rescan.");
            } else if (readComics(query, db) && !m_cancelRequested) {
                // Releases the select before the commit, so it is no longer reading on this
                // connection.
                query.finish();
                m_committed = db.commit();
                if (!m_committed)
                    m_error = tr("Unable to commit XML metadata changes.");
            }
        }
        // Reached with nothing committed after a missing folder, a failed select, update or
        // commit, and a cancel.
        if (!m_committed)
            db.rollback();
    } else {
        m_error = tr("Unable to start an XML rescan transaction.");
    }
}

bool XMLInfoLibraryScanner::readComics(QSqlQuery &query, const QSqlDatabase &db)
{
    // The prefixes "c" and "ci" must match those runJob() used to build the select. The positions
    // are the same for every row, so they are resolved once.
    const QSqlRecord record = query.record();
    const ColumnPositions comicPositions = resolveColumnPositions(record, QStringLiteral("c"), comicFileColumns());
    const ColumnPositions infoPositions = resolveColumnPositions(record, QStringLiteral("ci"), comicInfoColumns());

    while (!m_stopRequested && query.next()) {
        const ComicDB comic = DBHelper::readComic(query, comicPositions, infoPositions);
        emit comicScanned(comic.path, comic.name);

        // Starts from the stored values, so a field the parser leaves alone keeps what it had.
        ComicInfo info = comic.info;
        // A cover page that is unset or not a number converts to 0 and becomes page 1 below; a
        // stored 3 stays 3.
        const int storedCoverPage = info.coverPage.toInt();
        InitialComicInfoExtractor extractor(QDir::cleanPath(m_source + comic.path), QStringLiteral("None"),
                                            storedCoverPage > 0 ? storedCoverPage : 1, true);
        extractor.extract();
        // An unsupported file is counted but does not end the job, and m_error stays empty.
        if (!extractor.isFileSupported()) {
            ++m_failed;
            continue;
        }
        // When the parser returns false, the stored row is left as it is and neither counter
        // moves.
        if (!parseComicInfoXml(extractor.getXMLInfoRawData(), info))
            continue;
        if (!DBHelper::update(&info, db)) {
            ++m_failed;
            // One failed update ends the whole job: if the 41st fails after 40 succeeded, false
            // makes runJob() roll back all 40, and the log reports 0 updated.
            m_error = tr("Unable to update XML metadata for %1.").arg(comic.path);
            return false;
        }
        ++m_updated;
    }
    // Also reached after a stop, which is why the comics done by then are committed.
    return true;
}

} // namespace Tessary
