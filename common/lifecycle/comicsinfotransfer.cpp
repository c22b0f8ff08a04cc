/*
 * Copies comic metadata between a library database and a standalone SQLite file. The export
 * attaches the library to a new temporary database, selects the rows worth keeping into it, then
 * syncs it and renames it over the output. The import walks the file's rows in one transaction on
 * the library, matches them by hash and updates the row found or inserts a new one. Covers are
 * extracted after the commit, from hashes gathered on the way. Both directions share one column
 * list, which shapes the exported table and names the values bound on import.
 */
#include "lifecycle/comicsinfotransfer.h"
#include "lifecycle/databaselifecycle.h"
#include "lifecycle/durablefiles.h"

#include "db/databaseconnection.h"
#include "db/databasemanagement.h"
#include "db/ownedconnection.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>

namespace {

// Used twice: spliced into the export's SELECT and split at the commas for binding on import, so
// it must stay free of spaces. A name the library's comic_info table lacks makes the whole export
// statement fail.
const char exportColumnList[]
        = "title,coverPage,numPages,number,isBis,count,volume,storyArc,arcNumber,arcCount,genere,writer,penciller,"
          "inker,"
          "colorist,letterer,coverArtist,date,publisher,format,color,ageRating,synopsis,characters,notes,hash,edited,"
          "read,"
          "hasBeenOpened,rating,currentPage,bookmark1,bookmark2,bookmark3,brightness,contrast,gamma,comicVineID,"
          "lastTimeOpened,added,type,editor,imprint,teams,locations,series,alternateSeries,alternateNumber,"
          "alternateCount,"
          "languageISO,seriesGroup,mainCharacterOrTeam,review,tags,imageFiltersJson,lastTimeImageFiltersSet,"
          "lastTimeCoverSet,usesExternalCover,lastTimeMetadataSet";

// What an existing row takes from the file (everything but the hash), and
// what a new row is inserted with (the reading state keeps its defaults).
const QStringList &updatedColumns()
{
    // The hash is left out because it selects the row in the WHERE clause. The columns
    // coverSizeRatio and originalCoverSize are left out too, so an existing row keeps its own
    // values for them.
    static const QStringList columns
            = QStringLiteral(
                      "title,coverPage,numPages,number,isBis,count,volume,storyArc,arcNumber,arcCount,genere,writer,"
                      "penciller,"
                      "inker,colorist,letterer,coverArtist,date,publisher,format,color,ageRating,synopsis,characters,"
                      "notes,read,"
                      "edited,hasBeenOpened,currentPage,bookmark1,bookmark2,bookmark3,brightness,contrast,gamma,rating,"
                      "comicVineID,lastTimeOpened,imageFiltersJson,lastTimeImageFiltersSet,lastTimeCoverSet,"
                      "usesExternalCover,"
                      "lastTimeMetadataSet,added,type,editor,imprint,teams,locations,series,alternateSeries,"
                      "alternateNumber,"
                      "alternateCount,languageISO,seriesGroup,mainCharacterOrTeam,review,tags")
                      .split(QLatin1Char(','));
    return columns;
}

const QStringList &insertedColumns()
{
    // Unlike the update list this one has coverSizeRatio and originalCoverSize, but not rating,
    // currentPage, the bookmarks or the image settings brightness, contrast and gamma. The hash is
    // missing because the INSERT statement appends it itself.
    static const QStringList columns
            = QStringLiteral(
                      "title,coverPage,numPages,number,isBis,count,volume,storyArc,arcNumber,arcCount,genere,writer,"
                      "penciller,"
                      "inker,colorist,letterer,coverArtist,date,publisher,format,color,ageRating,synopsis,characters,"
                      "notes,read,"
                      "edited,comicVineID,lastTimeOpened,imageFiltersJson,lastTimeImageFiltersSet,lastTimeCoverSet,"
                      "usesExternalCover,lastTimeMetadataSet,coverSizeRatio,originalCoverSize,added,type,editor,"
                      "imprint,teams,"
                      "locations,series,alternateSeries,alternateNumber,alternateCount,languageISO,seriesGroup,"
                      "mainCharacterOrTeam,review,tags")
                      .split(QLatin1Char(','));
    return columns;
}

// Doubles each single quote and wraps the text in quotes, so that a path with an apostrophe stays
// one SQL literal: it's.tdb becomes 'it''s.tdb'.
QString sqlStringLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Runs the export statements on the new file through the given connection
// (added, not yet opened); false with the logged text of the first step that
// failed.
bool writeExport(QSqlDatabase &db, const QString &file, const QString &libraryDatabaseFile, QString *error)
{
    db.setDatabaseName(file);
    const auto fail = [error](const QString &text) {
        QLOG_ERROR().noquote() << text;
        if (error)
            *error = text;
        return false;
    };
    if (!db.open())
        return fail(QStringLiteral("exportComicsInfo: failed to create export database %1 %2")
                            .arg(file, db.lastError().text()));

    QSqlQuery query(db);
    // ATTACH creates a missing file: never leave an empty database where the
    // library's should be.
    if (!QFileInfo(libraryDatabaseFile).isFile())
        return fail(QStringLiteral("exportComicsInfo: failed to attach source database %1 %2")
                            .arg(libraryDatabaseFile, QStringLiteral("no such file")));
    if (!query.exec(QStringLiteral("ATTACH DATABASE %1 AS source")
                            .arg(sqlStringLiteral(QDir::toNativeSeparators(libraryDatabaseFile)))))
        return fail(QStringLiteral("exportComicsInfo: failed to attach source database %1 %2")
                            .arg(libraryDatabaseFile, query.lastError().text()));
    // Without a schema prefix the table is created in the main database, the new file, and not in
    // the attached library.
    if (!query.exec(QStringLiteral("CREATE TABLE db_info (version TEXT NOT NULL)")))
        return fail(
                QStringLiteral("exportComicsInfo: failed to create db_info table %1").arg(query.lastError().text()));
    if (!query.exec(QStringLiteral("INSERT INTO db_info (version) VALUES ('%1')")
                            .arg(QLatin1String(DataBaseManagement::currentDatabaseVersion))))
        return fail(QStringLiteral("exportComicsInfo: failed to write db_info %1").arg(query.lastError().text()));
    // A row with edited 0 and no comicVineID stays out; either one alone is enough to export it.
    // The source prefix is needed because the new table has the same name. CREATE TABLE AS copies
    // values but no primary key, defaults or constraints.
    if (!query.exec(QStringLiteral("CREATE TABLE comic_info AS SELECT %1 FROM source.comic_info WHERE "
                                   "source.comic_info.edited = 1 OR source.comic_info.comicVineID IS NOT NULL")
                            .arg(QLatin1String(exportColumnList))))
        return fail(QStringLiteral("exportComicsInfo: failed to export comic_info %1").arg(query.lastError().text()));
    // The library is detached and the query finished before the close, so that no statement keeps
    // the new file open when the caller syncs and renames it.
    query.exec(QStringLiteral("DETACH DATABASE source"));
    query.finish();
    db.close();
    return true;
}

} // namespace

const QStringList &comicInfoExportColumns()
{
    static const QStringList columns = QString::fromLatin1(exportColumnList).split(QLatin1Char(','));
    return columns;
}

// Accepts 40 lowercase hexadecimal digits followed by at least one decimal digit. Forty digits
// alone, uppercase letters or an empty string are refused, and so is a null hash, which reads as
// an empty string.
bool isComicIdentityHash(const QString &hash)
{
    static const QRegularExpression identity(QStringLiteral("^[0-9a-f]{40}[0-9]+$"));
    return identity.match(hash).hasMatch();
}

bool DatabaseLifecycle::exportComicsInfo(const QString &libraryDatabaseFile, const QString &outputFile, QString *error)
{
    // Checked before anything is created: the final rename would otherwise put the export in the
    // place of the library itself.
    if (DurableFiles::sameFile(outputFile, libraryDatabaseFile)) {
        const QString text = QStringLiteral("exportComicsInfo: the output file is the library database %1")
                                     .arg(libraryDatabaseFile);
        QLOG_ERROR().noquote() << text;
        if (error)
            *error = text;
        return false;
    }

    // Written beside the output and renamed over it once complete, so that a
    // failed export leaves neither a partial file nor a lost earlier export.
    QString temporaryName;
    {
        // The object serves to reserve a unique name in the output's own folder, which keeps the
        // later rename within one file system. Auto-removal is off so that the empty file outlives
        // this block; SQLite opens a file of zero length as an empty database.
        QTemporaryFile reservation(outputFile + QStringLiteral(".XXXXXX.tmp"));
        reservation.setAutoRemove(false);
        if (!reservation.open()) {
            const QString text = QStringLiteral("exportComicsInfo: failed to create export database %1 %2")
                                         .arg(outputFile, reservation.errorString());
            QLOG_ERROR().noquote() << text;
            if (error)
                *error = text;
            return false;
        }
        temporaryName = reservation.fileName();
    }

    bool written = false;
    {
        // A plain connection: the export is a new file, not a library database.
        OwnedConnection connection = OwnedConnection::adopt(QSqlDatabase::addDatabase(
                QStringLiteral("QSQLITE"), databaseConnectionName(QDir::cleanPath(outputFile))));
        // The connection is named after the output file, but writeExport points it at the
        // temporary one. The block ends its ownership before the file is renamed or deleted.
        written = writeExport(connection.db(), temporaryName, libraryDatabaseFile, error);
    }

    QString renameError;
    if (written) {
        // Contents go to disk before the name changes. In the other order a power loss could leave
        // the output name on a file whose data was never written.
        DurableFiles::syncFileToDisk(temporaryName);
        if (DurableFiles::renameReplacing(temporaryName, outputFile, &renameError))
            return true;
        const QString text = QStringLiteral("exportComicsInfo: failed to create export database %1 %2")
                                     .arg(outputFile, renameError);
        QLOG_ERROR().noquote() << text;
        if (error)
            *error = text;
    }
    // Reached when the writing or the renaming failed. The reservation no longer removes its file,
    // so it has to be deleted here.
    removeDatabaseFiles(temporaryName);
    return false;
}

// A column that is absent or null in the record binds nothing, so whatever the caller bound to
// that placeholder before stays in force. The import relies on this by binding NULL to its columns
// first.
void DatabaseLifecycle::bindField(const QString &name, const QSqlRecord &record, QSqlQuery &query)
{
    const int index = record.indexOf(name);
    if (index < 0 || record.isNull(index))
        return;
    query.bindValue(QLatin1Char(':') + name, record.value(index));
}

// Serves both the UPDATE and the INSERT: a name without a placeholder in the prepared statement
// has no effect. It also binds hash, edited and read from the file, so a caller that wants other
// values for them must bind those afterwards.
void DatabaseLifecycle::bindComicInfoFromRecord(const QSqlRecord &record, QSqlQuery &query)
{
    for (const QString &name : comicInfoExportColumns())
        bindField(name, record, query);
    // These two are not in the export column list, but a file that has them passes them on to
    // newly inserted rows.
    bindField(QStringLiteral("coverSizeRatio"), record, query);
    bindField(QStringLiteral("originalCoverSize"), record, query);
}

bool DatabaseLifecycle::importComicsInfo(const QString &comicsInfoFile, const QString &libraryDatabaseFile,
                                         const ComicCoverExtractor &extractCover, QString *error)
{
    const auto fail = [error](const QString &text) {
        QLOG_ERROR().noquote() << text;
        if (error)
            *error = text;
        return false;
    };

    // One thread holds one connection per file: the same file twice would
    // replace the first connection with the second.
    if (DurableFiles::sameFile(comicsInfoFile, libraryDatabaseFile))
        return fail(QStringLiteral("importComicsInfo: the comics information file is the library database %1")
                            .arg(libraryDatabaseFile));

    QList<QString> newCoverHashes;
    OwnedConnection sourceConnection = OwnedConnection::forFile(comicsInfoFile);
    OwnedConnection libraryConnection = OwnedConnection::forFile(libraryDatabaseFile);
    QSqlDatabase &source = sourceConnection.db();
    QSqlDatabase &library = libraryConnection.db();

    // Every failure leaves through this lambda's return value, and its queries, including the open
    // cursor on the file, are gone before the cover pass starts.
    const bool imported = [&]() {
        if (!source.isOpen())
            return fail(QStringLiteral("importComicsInfo: unable to open %1").arg(comicsInfoFile));
        if (!library.isOpen())
            return fail(QStringLiteral("importComicsInfo: unable to open %1").arg(libraryDatabaseFile));

        QSqlQuery rows(source);
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT * FROM comic_info")))
            return fail(QStringLiteral("importComicsInfo: unable to read %1 %2")
                                .arg(comicsInfoFile, rows.lastError().text()));
        // Taken from the result and not from a row, so the columns are known even when the table
        // is empty.
        const QSqlRecord columns = rows.record();
        if (columns.indexOf(QStringLiteral("hash")) < 0)
            return fail(QStringLiteral("importComicsInfo: %1 has no hash column").arg(comicsInfoFile));

        // An older export lacks some columns: they keep their values.
        const auto present = [&columns](const QStringList &names, const QStringList &forced) {
            QStringList kept;
            for (const QString &name : names) {
                if (forced.contains(name) || columns.indexOf(name) >= 0)
                    kept.append(name);
            }
            // Forced names join the statement even when the file lacks them, because the import
            // binds its own values to them.
            for (const QString &name : forced) {
                if (!kept.contains(name))
                    kept.append(name);
            }
            return kept;
        };
        const QStringList updateColumns = present(updatedColumns(), { QStringLiteral("edited") });
        const QStringList insertColumns
                = present(insertedColumns(), { QStringLiteral("read"), QStringLiteral("edited") });

        QStringList assignments;
        // With the columns title and edited this gives UPDATE comic_info SET title = :title,edited
        // = :edited WHERE hash = :hash.
        for (const QString &name : updateColumns)
            assignments.append(QStringLiteral("%1 = :%1").arg(name));
        const QString updateStatement
                = QStringLiteral("UPDATE comic_info SET %1 WHERE hash = :hash").arg(assignments.join(QLatin1Char(',')));
        // The separator carries the colon of each following placeholder: title and read give
        // (title,read,hash) VALUES (:title,:read,:hash).
        const QString insertStatement
                = QStringLiteral("INSERT INTO comic_info (%1,hash) VALUES (:%2,:hash)")
                          .arg(insertColumns.join(QLatin1Char(',')), insertColumns.join(QStringLiteral(",:")));

        // Speed over durability: one transaction, no sync per write.
        QSqlQuery(library).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        if (!library.transaction())
            return fail(QStringLiteral("importComicsInfo: unable to begin a transaction %1")
                                .arg(library.lastError().text()));

        // Undoes the rows already written, so a failed import leaves the library's data as it was.
        // The caller has built the text before this runs, so the rollback cannot replace the error
        // it quotes.
        const auto abandon = [&](const QString &text) {
            library.rollback();
            newCoverHashes.clear();
            return fail(text);
        };

        int refused = 0;
        while (rows.next()) {
            const QSqlRecord record = rows.record();
            const QString hash = record.value(QStringLiteral("hash")).toString();
            // A bad hash skips its row and not the import; the rows after it are still processed.
            if (!isComicIdentityHash(hash)) {
                ++refused;
                continue;
            }

            const QVariant coverPage = record.value(QStringLiteral("coverPage"));
            // Must run before the update below overwrites the old page. A library page of 1 and a
            // file page of 3 record the hash; equal pages, or a hash the library does not hold,
            // record nothing.
            if (coverPage.toInt() > 1) {
                QSqlQuery current(library);
                current.prepare(QStringLiteral("SELECT coverPage FROM comic_info where hash = :hash"));
                current.bindValue(QStringLiteral(":hash"), hash);
                if (!current.exec())
                    return abandon(QStringLiteral("importComicsInfo: unable to read the cover page of %1 %2")
                                           .arg(hash, current.lastError().text()));
                if (current.next() && current.value(0).toInt() != coverPage.toInt())
                    newCoverHashes.append(hash);
            }

            QSqlQuery update(library);
            update.prepare(updateStatement);
            // Binding NULL first lets an empty value in the file clear the library's: a null title
            // there sets title to NULL here. Columns the file lacks are not in the statement at
            // all.
            for (const QString &name : updateColumns)
                update.bindValue(QLatin1Char(':') + name, QVariant());
            bindComicInfoFromRecord(record, update);
            update.bindValue(QStringLiteral(":hash"), hash);
            // Bound after the record so that it overrides the file's value. The row then meets the
            // condition of a later export.
            update.bindValue(QStringLiteral(":edited"), true);
            if (!update.exec())
                return abandon(QStringLiteral("importComicsInfo: unable to update %1 %2")
                                       .arg(hash, update.lastError().text()));
            // SQLite counts a matched row as affected even when its values do not change, so zero
            // means that the hash is not in the library. A hash repeated in the file finds the row
            // its first occurrence inserted and updates it.
            if (update.numRowsAffected() > 0)
                continue;

            QSqlQuery insert(library);
            insert.prepare(insertStatement);
            for (const QString &name : insertColumns)
                insert.bindValue(QLatin1Char(':') + name, QVariant());
            bindComicInfoFromRecord(record, insert);
            insert.bindValue(QStringLiteral(":hash"), hash);
            insert.bindValue(QStringLiteral(":edited"), true);
            // A new row starts unread, even when the file marks it as read.
            insert.bindValue(QStringLiteral(":read"), false);
            if (!insert.exec())
                return abandon(QStringLiteral("importComicsInfo: unable to insert %1 %2")
                                       .arg(hash, insert.lastError().text()));
        }
        // The loop ends in the same way at the last row and at a read error; without this check a
        // partly read file would be committed.
        if (rows.lastError().isValid())
            return abandon(QStringLiteral("importComicsInfo: unable to read %1 %2")
                                   .arg(comicsInfoFile, rows.lastError().text()));
        if (!library.commit())
            return abandon(QStringLiteral("importComicsInfo: unable to commit %1").arg(library.lastError().text()));
        // Refused rows are only counted in the log; the import still succeeds, even if it refused
        // all of them.
        if (refused > 0) {
            QLOG_ERROR().noquote() << "importComicsInfo: refused rows without a valid identity hash:" << refused;
        }
        return true;
    }();

    // Runs after the commit, so no cover is extracted for a page change that was rolled back. The
    // outcome of an extraction does not alter the result.
    if (imported && extractCover) {
        const QString libraryFolder = libraryFolderOfDataFolder(QFileInfo(libraryDatabaseFile).path());
        for (const QString &hash : std::as_const(newCoverHashes)) {
            QSqlQuery comic(library);
            comic.prepare(QStringLiteral("SELECT c.path,ci.coverPage FROM comic c INNER JOIN comic_info ci ON "
                                         "(c.comicInfoId = ci.id) where ci.hash = :hash"));
            comic.bindValue(QStringLiteral(":hash"), hash);
            // Several comics may share one information row, and the cover path depends on the hash
            // alone, so the first comic found is enough. A hash with no comic attached is passed
            // over.
            if (comic.exec() && comic.next())
                extractCover(libraryFolder + comic.value(0).toString(), comicCoverPath(libraryFolder, hash),
                             comic.value(1).toInt());
        }
    }
    return imported;
}
