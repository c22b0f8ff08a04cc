/*
 * Runs the database work a library scan repeats: looking up an information row by hash, inserting
 * a comic, marking a folder, listing a folder's files. A comic is stored as two rows joined
 * through comic.info.id: when that id is 0, insertComic creates the information row first,
 * otherwise the comic joins the row the id names. Each method binds its values, runs its statement
 * and then finishes or resets it, so the next call can bind again. Failures do not throw; they
 * come back as no value, 0, false or a shorter list.
 */
#include "library/libraryscanstatements.h"

#include "db/dbhelper.h"
#include "db/filetype.h"
#include "db/sqlid.h"
#include "log/logger.h"

#include <QSqlError>

namespace {

// A failed prepare is logged and goes no further: the query then fails at exec(), and the calling
// method returns its failure value.
void prepare(QSqlQuery &query, const QString &statement)
{
    // This has to come before prepare() to take effect; it spares Qt from caching rows that are
    // read once.
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        QLOG_ERROR() << "Unable to prepare a library statement:" << query.lastError().text();
}

void logFailure(const char *what, const QSqlQuery &query)
{
    QLOG_ERROR() << what << query.lastError().text();
}

} // namespace

// The copies of db share one connection, so the statements run inside whatever transaction the job
// has open on it. A negative cache_size counts KiB instead of pages: 65536 KiB is 64 MB at any
// page size.
LibraryScanStatements::LibraryScanStatements(const QSqlDatabase &db)
    : m_db(db)
    , m_findInfo(db)
    , m_insertInfo(db)
    , m_insertComic(db)
    , m_markFolder(db)
{
    // The inserts of a large job land all over the hash index; with the
    // default cache of 2 MB most of them would read its pages again.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -65536"));
    // findInfo reads these columns by position, so their order must match its value() calls.
    prepare(m_findInfo, QStringLiteral("SELECT id, numPages, coverPage, number FROM comic_info WHERE hash = :hash"));
    prepare(m_insertInfo,
            QStringLiteral("INSERT INTO comic_info (hash,numPages,coverSizeRatio,originalCoverSize,added,"
                           "type) VALUES (:hash,:numPages,:coverSizeRatio,:originalCoverSize,:added,"
                           ":type)"));
    prepare(m_insertComic,
            QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES "
                           "(:parentId,:comicInfoId,:name, :path)"));
    prepare(m_markFolder, QStringLiteral("UPDATE folder SET updated = :updated WHERE id = :id "));
    // The hash ends in the file's size after its 40 digits of SHA-1: only
    // that tail is read.
    m_comicFilesOfFolder = std::make_unique<SqliteStatement>(
            db,
            QStringLiteral("SELECT c.id, c.comicInfoId, c.fileName, substr(ci.hash, 41), ci.added FROM comic c "
                           "INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = :parentId"));
    if (!m_comicFilesOfFolder->isPrepared())
        QLOG_ERROR() << "Unable to prepare a library statement:" << m_comicFilesOfFolder->errorText();
}

std::optional<LibraryScanStatements::StoredInfo> LibraryScanStatements::findInfo(const QString &hash)
{
    m_findInfo.bindValue(QStringLiteral(":hash"), hash);
    std::optional<StoredInfo> found;
    if (m_findInfo.exec() && m_findInfo.next())
        found = StoredInfo { m_findInfo.value(0).toULongLong(), m_findInfo.value(1), m_findInfo.value(2),
                             m_findInfo.value(3) };
    // The values were copied out above, since finish() gives up the current row. It also ends the
    // read, which would otherwise stay open on the connection until the next lookup.
    m_findInfo.finish();
    return found;
}

// Returns the id of the new comic row, or 0 when either row could not be inserted. With an
// information id already set, withMetadata and now have no effect. No transaction is opened here,
// so grouping the two inserts is up to the caller.
quint64 LibraryScanStatements::insertComic(ComicDB &comic, bool withMetadata, qint64 now)
{
    if (comic.info.id == 0) {
        m_insertInfo.bindValue(QStringLiteral(":hash"), comic.info.hash);
        m_insertInfo.bindValue(QStringLiteral(":numPages"), comic.info.numPages);
        m_insertInfo.bindValue(QStringLiteral(":coverSizeRatio"), comic.info.coverSizeRatio);
        m_insertInfo.bindValue(QStringLiteral(":originalCoverSize"), comic.info.originalCoverSize);
        m_insertInfo.bindValue(QStringLiteral(":added"), now);
        m_insertInfo.bindValue(
                QStringLiteral(":type"),
                comic.info.type.isNull() ? 0 : static_cast<int>(Tessary::fileTypeFromVariant(comic.info.type)));
        if (m_insertInfo.exec()) {
            // The new id is stored in comic.info before the metadata update, which is handed that
            // object, and is used again for the comic row below. A failed update is logged and the
            // comic is still inserted.
            comic.info.id = m_insertInfo.lastInsertId().toULongLong();
            comic.info.added = now;
            if (withMetadata && !DBHelper::update(&comic.info, m_db))
                QLOG_ERROR() << "Unable to store the metadata of a new comic:" << comic.name;
        } else {
            logFailure("Unable to insert the information of a comic:", m_insertInfo);
        }
        m_insertInfo.finish();
    }

    // Without its information row the comic row would only fail on its key.
    if (comic.info.id == 0)
        return 0;
    m_insertComic.bindValue(QStringLiteral(":parentId"), sqlId(comic.parentId));
    m_insertComic.bindValue(QStringLiteral(":comicInfoId"), sqlId(comic.info.id));
    m_insertComic.bindValue(QStringLiteral(":name"), comic.name);
    m_insertComic.bindValue(QStringLiteral(":path"), comic.path);
    quint64 comicId = 0;
    if (m_insertComic.exec())
        comicId = m_insertComic.lastInsertId().toULongLong();
    else
        logFailure("Unable to insert a comic:", m_insertComic);
    m_insertComic.finish();
    return comicId;
}

// True means the statement ran; an id that no folder has also gives true, because an UPDATE that
// touches no row succeeds.
bool LibraryScanStatements::markFolderUpdated(quint64 folderId, qint64 when)
{
    m_markFolder.bindValue(QStringLiteral(":updated"), when);
    m_markFolder.bindValue(QStringLiteral(":id"), sqlId(folderId));
    const bool done = m_markFolder.exec();
    if (!done)
        logFailure("Unable to mark a folder as updated:", m_markFolder);
    m_markFolder.finish();
    return done;
}

// When binding fails the list is empty; when reading fails part way, the rows read until then are
// returned and the error is logged.
std::vector<LibraryScanStatements::StoredComicFile> LibraryScanStatements::comicFilesOfFolder(quint64 folderId)
{
    std::vector<StoredComicFile> comics;
    SqliteStatement &statement = *m_comicFilesOfFolder;
    // SQLite refuses new bindings on a statement that is still being stepped.
    statement.reset();
    if (!statement.bindValue(QStringLiteral(":parentId"), qint64(folderId))) {
        QLOG_ERROR() << "Unable to read the comics of a folder:" << statement.errorText();
        return comics;
    }
    // SQLite types each value, not the column, so an added time may be held as something other
    // than an integer; such a value goes through the QVariant conversion.
    const auto number = [&statement](int column) {
        return statement.holdsInteger(column) ? statement.integer(column) : statement.value(column).toLongLong();
    };
    while (statement.next()) {
        StoredComicFile comic;
        comic.id = quint64(statement.integer(0));
        comic.comicInfoId = quint64(statement.integer(1));
        comic.fileName = statement.text(2);
        // As ComicDB::getFileSize reads it.
        bool ok = false;
        // A hash of 40 digits followed by 52428800 gives the size 52428800; a hash of just 40
        // digits leaves an empty text, which fails to convert and counts as 0.
        comic.size = statement.text(3).toLongLong(&ok);
        if (!ok)
            comic.size = 0;
        comic.added = number(4);
        comics.push_back(std::move(comic));
    }
    if (statement.failed())
        QLOG_ERROR() << "Unable to read the comics of a folder:" << statement.errorText();
    // No read stays open between folders.
    statement.reset();
    return comics;
}
