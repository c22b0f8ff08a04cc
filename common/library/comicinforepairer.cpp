/*
 * Finds comic records with an unusable page count, cover file or cover ratio and rebuilds those
 * values from the comic files, on a thread of its own. repairLibrary() stores the paths and
 * options and starts run(), which takes the library lock, backs up the database and tidies the
 * covers folder before repair() begins. repair() alternates between loadBatch(), which only reads,
 * and handleItem(), which picks one of three repairs by status. Each repair updates a single row
 * in its own transaction, so a stop or a failure keeps what was repaired before it. Results gather
 * in m_statistics, whose error text ends the loop.
 */
#include "library/comicinforepairer.h"
#include "db/sqlid.h"

#include "db/comicinfo.h"
#include "db/coverimage.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "library/comicinfoxmlreader.h"
#include "library/coverreplacement.h"
#include "library/initialcomicinfoextractor.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/librarymaintenancelock.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace Tessary {

namespace {

constexpr int batchSize = 1000;
// Both are appended to the full cover path during a swap: the first marks the previous cover set
// aside, the second the new cover before it takes the final name. cleanCoversFolder() recognises
// leftovers by these endings.
const QString repairOldSuffix = QStringLiteral(".repair-old");
const QString repairNewSuffix = QStringLiteral(".repair-new.jpg");

QString sizeText(int width, int height)
{
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

} // namespace

// Rejects NULL, text that is not a number, NaN, infinity, zero and negative values; 0.65 passes,
// as a number or as text.
bool isUsableCoverSizeRatio(const QVariant &ratio)
{
    if (ratio.isNull() || !ratio.isValid())
        return false;
    bool ok = false;
    const double value = ratio.toDouble(&ok);
    return ok && std::isfinite(value) && value > 0;
}

ComicInfoRepairer::ComicInfoRepairer(QSettings *settings, QObject *parent)
    : QThread(parent)
    , m_settings(settings)
{
}

void ComicInfoRepairer::repairLibrary(const QString &source, const QString &target)
{
    // run() reads the members set below without a lock, so they must not change while it is
    // running.
    if (isRunning())
        return;
    m_source = QDir::cleanPath(source);
    m_target = QDir::cleanPath(target);
    // The setting is read here, on the caller's thread, and run() sees just the resulting flag.
    // Without a settings object no XML is imported.
    m_importXml = m_settings && m_settings->value(QStringLiteral("IMPORT_COMIC_INFO_XML_METADATA"), false).toBool();
    // Reset before start(), so a stop() from an earlier run does not end this one at once.
    m_stopRequested = false;
    m_statistics = {};
    start();
}

void ComicInfoRepairer::stop()
{
    m_stopRequested = true;
}

void ComicInfoRepairer::run()
{
    // A local object, so it lives until run() returns and spans the backup, the cleaning and the
    // repairs.
    LibraryMaintenanceLock lock(m_source);
    if (!lock.tryLock(false)) {
        m_statistics.lockError = lock.error();
        m_statistics.lockBusy = lock.error() == 1;
        m_statistics.lockHolder = lock.ownerDescription();
        m_statistics.lockHolderAlive = lock.ownerActive();
        m_statistics.error = lock.errorString();
        // A busy library is not a failure of the repair: the caller reads
        // lockBusy and tells the user to wait.
        if (!m_statistics.lockBusy)
            emit failed(m_statistics.error);
        return;
    }

    QString error;
    // Comes before the backup, so that the backup is not taken while an interrupted restore is
    // still pending.
    if (!DatabaseLifecycle::resumeInterruptedRestore(m_source, &error, true)) {
        m_statistics.error = error;
        emit failed(error);
        return;
    }

    error.clear();
    // No record is repaired without a backup: a failure here ends the run before the connection
    // for the repairs is opened.
    if (!DatabaseLifecycle::backupDatabase(m_source, DatabaseLifecycle::BackupKind::BeforeRepair, &error)) {
        m_statistics.error = QStringLiteral("Unable to back up library database: %1").arg(error);
        QLOG_ERROR() << m_statistics.error;
        emit failed(m_statistics.error);
        return;
    }

    // The archive readers are linked into the program: there is no archive
    // library to load before the first file is opened.

    OwnedConnection connection(m_target);
    if (!connection.isOpen()) {
        m_statistics.error = QStringLiteral("Unable to open database at: %1").arg(m_target);
        emit failed(m_statistics.error);
        return;
    }
    // Must precede repair(), because loadBatch() looks for cover files by name: a cover still
    // lying under its backup name would be taken for missing and rendered again.
    cleanCoversFolder();
    repair(connection.db());
}

void ComicInfoRepairer::cleanCoversFolder() const
{
    const QString coversFolder = coversFolderPath(m_target);
    QDir covers(coversFolder);
    if (!covers.exists())
        return;
    const QStringList files = covers.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files) {
        if (!name.endsWith(repairOldSuffix))
            continue;
        const QString backup = covers.filePath(name);
        const QString original = backup.chopped(repairOldSuffix.size());
        // A backup beside an existing cover is superseded and goes. Without that cover, the swap
        // was interrupted between its two renames and the backup holds the previous image, so it
        // gets its name back: "x.repair-old" becomes "x" again.
        if (QFileInfo::exists(original))
            QFile::remove(backup);
        else
            renameFile(backup, original);
    }
    // These files had not taken their final names when a run ended; the image can be rendered
    // again from the comic.
    for (const QString &name : covers.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.endsWith(repairNewSuffix))
            QFile::remove(covers.filePath(name));
    }
    cleanUpStagedCovers(coversFolder);
}

void ComicInfoRepairer::repair(const QSqlDatabase &db)
{
    quint64 afterId = 0;
    while (true) {
        if (m_stopRequested) {
            m_statistics.stopped = true;
            break;
        }
        const Batch batch = loadBatch(afterId, db);
        if (!batch.error.isEmpty()) {
            m_statistics.error = batch.error;
            emit failed(batch.error);
            break;
        }
        for (const RepairItem &item : batch.items) {
            if (m_stopRequested) {
                m_statistics.stopped = true;
                break;
            }
            if (!handleItem(item, db))
                break;
        }
        if (m_statistics.stopped || !m_statistics.error.isEmpty())
            break;
        // A batch that was not cut short has read its query to the end, so no records are left.
        if (!batch.cutShort)
            break;
        // Continues after the last record examined, healthy or damaged, so a record whose repair
        // failed is not tried again in this run.
        afterId = batch.lastId;
    }
}

ComicInfoRepairer::Batch ComicInfoRepairer::loadBatch(quint64 afterId, const QSqlDatabase &db) const
{
    Batch batch;
    batch.lastId = afterId;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The order by record id puts the rows of one record next to each other, which the grouping
    // below depends on. The inner join leaves out records that no comic refers to.
    query.prepare(QStringLiteral("SELECT ci.id, ci.hash, ci.numPages, ci.coverSizeRatio, ci.coverPage, "
                                 "ci.usesExternalCover, c.path FROM comic_info ci INNER JOIN comic c ON "
                                 "c.comicInfoId = ci.id WHERE ci.id > :afterId ORDER BY ci.id, c.id"));
    query.bindValue(QStringLiteral(":afterId"), sqlId(afterId));
    if (!query.exec()) {
        batch.error = query.lastError().text();
        QLOG_ERROR() << "Unable to load comics for repair:" << batch.error;
        return batch;
    }

    bool havePrevious = false;
    bool previousTaken = false;
    quint64 previousId = 0;
    while (true) {
        if (m_stopRequested) {
            // Marking the batch as cut short brings repair() back to its own stop check even when
            // no item was collected, so the run is recorded as stopped.
            batch.cutShort = true;
            break;
        }
        if (!query.next())
            break;
        const quint64 id = query.value(0).toULongLong();
        const QString path = query.value(6).toString();
        // Another comic sharing the record just seen. Rows (7, a), (7, b), (8, c) give record 7
        // both paths if it needs repair; if it is healthy, its further paths are skipped.
        if (havePrevious && id == previousId) {
            if (previousTaken)
                batch.items.last().paths.append(path);
            continue;
        }
        // Tested only when a new id appears, so the last item of a full batch still gets all its
        // paths. The row just read is not lost: lastId still names the record before it, and the
        // next batch reads this one again.
        if (batch.items.size() >= batchSize) {
            batch.cutShort = true;
            break;
        }
        havePrevious = true;
        previousId = id;
        // Moves on for healthy records too; otherwise the next batch would examine them a second
        // time.
        batch.lastId = id;
        previousTaken = false;

        const QString hash = query.value(1).toString();
        const QVariant numPages = query.value(2);
        // The first match wins, and the order runs from the widest repair to the narrowest: the
        // page count repair also sees to the cover and ratio, and the cover repair also writes the
        // ratio. A record with several defects thus needs one pass.
        int status = -1;
        if (numPages.isNull() || numPages.toInt() < 1)
            status = 0;
        else if (!QFileInfo::exists(coverPathForComicHash(m_target, hash)))
            status = 1;
        else if (!isUsableCoverSizeRatio(query.value(3)))
            status = 2;
        if (status < 0)
            continue;

        RepairItem item;
        item.status = status;
        item.id = id;
        item.hash = hash;
        item.coverPage = query.value(4).toInt();
        item.usesExternalCover = query.value(5).toBool();
        item.paths.append(path);
        batch.items.append(item);
        previousTaken = true;
    }
    return batch;
}

// Returns true whatever the outcome, so one unreadable comic does not end the run; the outcome
// goes into the statistics.
bool ComicInfoRepairer::handleItem(const RepairItem &item, const QSqlDatabase &db)
{
    const QString cover = coverPathForComicHash(m_target, item.hash);

    QString foundPath;
    QString foundFile;
    // Comics that share a record share its hash, so the first path that is a file on disk serves
    // for all of them.
    for (const QString &path : item.paths) {
        const QString file = QDir::cleanPath(m_source + path);
        if (QFileInfo(file).isFile()) {
            foundPath = path;
            foundFile = file;
            break;
        }
    }
    // Counted apart from failures: with no file to read, the record and its cover stay as they
    // are, and the first path stands for the comic in the report.
    if (foundFile.isEmpty()) {
        ++m_statistics.missing;
        m_statistics.missingPaths.append(item.paths.constFirst());
        emit comicProcessed(item.paths.constFirst(), cover);
        return true;
    }

    bool repaired = false;
    // A hash read from the database names a file in the covers folder; one
    // that would lead out of it is never written to.
    if (isSafeCoverName(item.hash)) {
        switch (item.status) {
        case 0:
            repaired = repairPageCount(item, foundFile, cover, db);
            break;
        case 1:
            repaired = repairCover(item, foundFile, cover, db);
            break;
        default:
            repaired = repairRatio(item, cover, db);
            break;
        }
    } else {
        QLOG_ERROR() << "Refusing to repair a comic with an unusable hash:" << item.hash;
    }

    if (repaired) {
        ++m_statistics.repaired;
    } else {
        ++m_statistics.failed;
        m_statistics.failedPaths.append(foundPath);
    }
    emit comicProcessed(foundPath, cover);
    return true;
}

bool ComicInfoRepairer::repairPageCount(const RepairItem &item, const QString &file, const QString &cover,
                                        const QSqlDatabase &db)
{
    const std::optional<ComicInfo> old = DBHelper::loadComicInfoByHash(item.hash, db);
    QImage keptCover;
    // A cover marked as external does not come from the comic's pages, so rendering could not
    // bring it back. It is kept if the file still loads as an image; otherwise a page takes its
    // place.
    const bool keepCover = old && old->usesExternalCover.toBool() && keptCover.load(cover) && !keptCover.isNull();

    const RepairScan scan = scanFile(file, item.coverPage, m_importXml);
    // A kept cover makes the rendered one unnecessary, but a page count of at least 1 is needed
    // either way. The height check also protects the division for the ratio below.
    if (!old || scan.numPages < 1 || !(keepCover || (scan.realCover && scan.height > 0)))
        return false;

    // The XML is parsed over a copy of the stored record, so a field the parser does not touch is
    // written back with its stored value.
    ComicInfo copy = *old;
    const bool xmlRead = m_importXml && parseComicInfoXml(scan.xml, copy);
    const bool storedRatioUsable = isUsableCoverSizeRatio(old->coverSizeRatio);
    const bool usedExternalCover = old->usesExternalCover.toBool();

    // The columns depend on the case, and the bindings further down repeat the same conditions. A
    // change to one must be made in the other, or placeholders and values no longer match.
    QStringList assignments { QStringLiteral("numPages = :numPages") };
    if (keepCover) {
        if (!storedRatioUsable)
            assignments.append(QStringLiteral("coverSizeRatio = :coverSizeRatio"));
    } else {
        assignments.append(QStringLiteral("originalCoverSize = :originalCoverSize"));
        assignments.append(QStringLiteral("coverSizeRatio = :coverSizeRatio"));
        // The rendered page replaces the external cover, so the marks that described the old one
        // are cleared in the same update.
        if (usedExternalCover) {
            assignments.append(QStringLiteral("usesExternalCover = 0"));
            assignments.append(QStringLiteral("lastTimeCoverSet = 0"));
        }
    }
    if (xmlRead) {
        // Column names cannot be bound as values, so they are put into the statement's text; they
        // come from the program's own field table, not from the XML.
        for (const XmlImportedField &field : xmlImportedFields())
            assignments.append(QStringLiteral("%1 = :%1").arg(field.column));
    }

    QSqlQuery query(db);
    query.prepare(
            QStringLiteral("UPDATE comic_info SET %1 WHERE id = :id").arg(assignments.join(QStringLiteral(", "))));
    query.bindValue(QStringLiteral(":numPages"), scan.numPages);
    query.bindValue(QStringLiteral(":id"), sqlId(item.id));
    if (keepCover) {
        // The ratio is width over height of the kept image itself: 600 by 900 gives about 0.667.
        if (!storedRatioUsable)
            query.bindValue(QStringLiteral(":coverSizeRatio"), double(keptCover.width()) / double(keptCover.height()));
    } else {
        query.bindValue(QStringLiteral(":originalCoverSize"), sizeText(scan.width, scan.height));
        query.bindValue(QStringLiteral(":coverSizeRatio"), double(scan.width) / double(scan.height));
    }
    if (xmlRead) {
        for (const XmlImportedField &field : xmlImportedFields()) {
            QVariant value = copy.*field.member;
            // Bound as an integer; a null is left alone, because toInt() would turn it into 0.
            if (field.column == QLatin1String("type") && !value.isNull())
                value = value.toInt();
            query.bindValue(QLatin1Char(':') + field.column, value);
        }
    }

    // The cover file does not change here, so the row is updated without a file swap.
    if (keepCover)
        return runInTransaction(query, db);
    return installCover(cover, scan.cover, QSize(scan.width, scan.height), query, db);
}

bool ComicInfoRepairer::repairCover(const RepairItem &item, const QString &file, const QString &cover,
                                    const QSqlDatabase &db)
{
    // Read without XML: the page count is usable in this case, and the repair is confined to the
    // cover and the columns that describe it.
    const RepairScan scan = scanFile(file, item.coverPage, false);
    if (!scan.realCover || scan.height <= 0)
        return false;
    QStringList assignments { QStringLiteral("originalCoverSize = :originalCoverSize"),
                              QStringLiteral("coverSizeRatio = :coverSizeRatio") };
    if (item.usesExternalCover) {
        assignments.append(QStringLiteral("usesExternalCover = 0"));
        assignments.append(QStringLiteral("lastTimeCoverSet = 0"));
    }
    QSqlQuery query(db);
    query.prepare(
            QStringLiteral("UPDATE comic_info SET %1 WHERE id = :id").arg(assignments.join(QStringLiteral(", "))));
    query.bindValue(QStringLiteral(":originalCoverSize"), sizeText(scan.width, scan.height));
    query.bindValue(QStringLiteral(":coverSizeRatio"), double(scan.width) / double(scan.height));
    query.bindValue(QStringLiteral(":id"), sqlId(item.id));
    return installCover(cover, scan.cover, QSize(scan.width, scan.height), query, db);
}

// Measures the cover already on disk and does not open the comic: 800 by 1000 pixels give 0.8. An
// image that does not load leaves the row unchanged.
bool ComicInfoRepairer::repairRatio(const RepairItem &item, const QString &cover, const QSqlDatabase &db)
{
    QImage image;
    if (!image.load(cover) || image.height() <= 0)
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE comic_info SET coverSizeRatio = :coverSizeRatio WHERE id = :id"));
    query.bindValue(QStringLiteral(":coverSizeRatio"), double(image.width()) / double(image.height()));
    query.bindValue(QStringLiteral(":id"), sqlId(item.id));
    return runInTransaction(query, db);
}

ComicInfoRepairer::RepairScan ComicInfoRepairer::extract(const QString &file, int coverPage, bool withXml)
{
    // Pages count from 1 here, so a stored 0, which is also what a NULL column reads as, means the
    // first page.
    InitialComicInfoExtractor extractor(file, QString(), coverPage > 0 ? coverPage : 1, withXml);
    extractor.extract();
    RepairScan scan;
    scan.numPages = extractor.getNumPages();
    scan.cover = extractor.getCover();
    scan.width = extractor.getOriginalCoverSize().first;
    scan.height = extractor.getOriginalCoverSize().second;
    scan.xml = extractor.getXMLInfoRawData();
    scan.realCover = extractor.hasValidCover();
    return scan;
}

ComicInfoRepairer::RepairScan ComicInfoRepairer::scanFile(const QString &file, int coverPage, bool withXml) const
{
    RepairScan scan = extract(file, coverPage, withXml);
    // A later cover page that yields no image is replaced by the first page, provided the comic
    // has pages at all. For a stored page of 1 a second attempt would only repeat the first.
    if (scan.numPages > 0 && !scan.realCover && coverPage > 1) {
        const RepairScan first = extract(file, 1, withXml);
        // The XML of the first attempt is preferred and the second fills in if it was empty; the
        // other values come from the second attempt together, so that image and dimensions match.
        const QByteArray xml = scan.xml.isEmpty() ? first.xml : scan.xml;
        scan = first;
        scan.xml = xml;
    }
    return scan;
}

bool ComicInfoRepairer::runInTransaction(QSqlQuery &query, const QSqlDatabase &db)
{
    // transaction(), commit() and rollback() need a non-const object; the copy refers to the same
    // connection.
    QSqlDatabase connection = db;
    if (!connection.transaction()) {
        QLOG_ERROR() << "Unable to start comic info repair transaction:" << connection.lastError().text();
        return false;
    }
    // Exactly one row must change. Zero means the record is gone, which exec() alone would report
    // as success.
    if (!query.exec() || query.numRowsAffected() != 1) {
        QLOG_ERROR() << "Unable to update repaired comic info:" << query.lastError().text();
        connection.rollback();
        return false;
    }
    if (!connection.commit()) {
        QLOG_ERROR() << "Unable to commit repaired comic info:" << connection.lastError().text();
        connection.rollback();
        return false;
    }
    return true;
}

// Stores a new cover and its row together. The image is first written under a temporary name, then
// the row is updated inside the transaction, the files are swapped by renaming, and the commit
// comes last. Up to the commit each failure path rolls the row back and tries to leave the
// previous cover under its name. The caller passes the query prepared and bound but not yet
// executed.
bool ComicInfoRepairer::installCover(const QString &cover, const QImage &image, const QSize &pageSize, QSqlQuery &query,
                                     const QSqlDatabase &db)
{
    QSqlDatabase connection = db;
    const QString temp = cover + repairNewSuffix;
    // Empty when there was no cover before; the steps below then have nothing to set aside or put
    // back.
    const QString backup = QFileInfo::exists(cover) ? cover + repairOldSuffix : QString();

    QDir().mkpath(QFileInfo(cover).absolutePath());
    if (!saveCoverImage(temp, image, pageSize)) {
        QFile::remove(temp);
        QLOG_ERROR() << "Unable to save temporary repaired cover:" << temp;
        return false;
    }
    if (!connection.transaction()) {
        QFile::remove(temp);
        QLOG_ERROR() << "Unable to start comic info repair transaction:" << connection.lastError().text();
        return false;
    }
    // Runs before the existing cover is touched, so a failed update costs no more than the
    // temporary file.
    if (!query.exec() || query.numRowsAffected() != 1) {
        QLOG_ERROR() << "Unable to update repaired comic info:" << query.lastError().text();
        QFile::remove(temp);
        connection.rollback();
        return false;
    }
    if (!backup.isEmpty() && !renameFile(cover, backup)) {
        QFile::remove(temp);
        connection.rollback();
        QLOG_ERROR() << "Unable to back up existing cover:" << cover;
        return false;
    }
    // The old cover has already been moved aside at this point, so on failure it is moved back
    // before the row is rolled back.
    if (!renameFile(temp, cover)) {
        if (!backup.isEmpty())
            renameFile(backup, cover);
        QFile::remove(temp);
        connection.rollback();
        QLOG_ERROR() << "Unable to install repaired cover:" << cover;
        return false;
    }
    // The old cover is deleted only after the commit; until then it is what the failure path below
    // restores.
    if (connection.commit()) {
        if (!backup.isEmpty())
            QFile::remove(backup);
        return true;
    }
    // Saved now because the rollback further down can change lastError().
    const QString commitError = connection.lastError().text();
    // The new cover has to leave the name before the old one can return to it. If it cannot be
    // removed, the backup is left where it is.
    if (QFileInfo::exists(cover) && !QFile::remove(cover)) {
        QLOG_ERROR() << "Unable to remove failed repaired cover:" << cover;
    } else if (!backup.isEmpty() && !renameFile(backup, cover)) {
        QLOG_ERROR() << "Unable to restore previous cover:" << backup;
    }
    connection.rollback();
    QLOG_ERROR() << "Unable to commit repaired comic info:" << commitError;
    return false;
}

} // namespace Tessary
