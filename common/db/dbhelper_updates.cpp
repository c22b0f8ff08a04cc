/*
 * Writes changes to comic_info and placeholder rows, and clears out comic_info rows that nothing
 * refers to. One path rewrites the whole row from a ComicInfo; the narrow ones set a few columns
 * and leave the rest as stored, and descriptive metadata goes through MetadataUpdateWriter. When a
 * comic gets a new info row, its list entries have to be moved before the purge, since an entry
 * that still points to the old row keeps it alive. Statements that fail here are logged and come
 * back as false, or as an empty list from the purge.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "db/metadataupdatewriter.h"
#include "log/logger.h"

#include <QStringList>

using namespace DBHelperPrivate;

namespace {

const QString &fullUpdateStatement()
{
    // Joined once, on the first call, and shared from then on. Each :name in the fixed part needs
    // its bindValue in update(), and the metadata names are bound by bindMetadataValues, so a new
    // column has to be added in both places.
    static const QString text = QStringLiteral("UPDATE comic_info SET ") + metadataAssignments().join(QLatin1Char(','))
            + QStringLiteral(",coverPage = :coverPage,numPages = :numPages,read = :read,edited = :edited,"
                             "hasBeenOpened = :hasBeenOpened,currentPage = :currentPage,bookmark1 = :bookmark1,"
                             "bookmark2 = :bookmark2,bookmark3 = :bookmark3,brightness = :brightness,"
                             "contrast = :contrast, gamma = :gamma,rating = :rating,lastTimeOpened = :lastTimeOpened,"
                             "coverSizeRatio = :coverSizeRatio,originalCoverSize = :originalCoverSize,added = :added,"
                             "type = :type,imageFiltersJson = :imageFiltersJson,"
                             "lastTimeImageFiltersSet = :lastTimeImageFiltersSet,lastTimeCoverSet = :lastTimeCoverSet,"
                             "usesExternalCover = :usesExternalCover,lastTimeMetadataSet = :lastTimeMetadataSet "
                             "WHERE id = :id");
    return text;
}

} // namespace

bool DBHelper::update(ComicInfo *comicInfo, const QSqlDatabase &db)
{
    if (!comicInfo)
        return false;
    // The whole row is written from this record, so it must have been fully loaded: a member still
    // at its default overwrites what the database holds.
    ComicInfo &info = *comicInfo;

    QSqlQuery query(db);
    if (!prepareLogged(query, fullUpdateStatement(), QStringLiteral("Unable to update a comic:")))
        return false;
    bindMetadataValues(info, query);
    query.bindValue(QStringLiteral(":coverPage"), info.coverPage);
    query.bindValue(QStringLiteral(":numPages"), info.numPages);

    // Reaching the last page marks the comic read, for the caller as well. A
    // comic whose page count is unknown is never read by its page.
    const int numPages = info.numPages.toInt();
    // Must come before :read is bound, or the row would miss the change. With 20 pages, being on
    // page 20 sets the flag; going back to page 5 later does not clear it.
    if (!info.read && numPages > 0 && numPages == info.currentPage)
        info.read = true;
    query.bindValue(QStringLiteral(":read"), info.read ? 1 : 0);
    query.bindValue(QStringLiteral(":id"), sqlId(info.id));
    query.bindValue(QStringLiteral(":edited"), info.edited ? 1 : 0);
    // A page past the first counts as opened: currentPage 2 stores 1 even when the flag is false.
    // Unlike the read flag, the caller's record is not changed.
    query.bindValue(QStringLiteral(":hasBeenOpened"), (info.hasBeenOpened || info.currentPage > 1) ? 1 : 0);
    query.bindValue(QStringLiteral(":currentPage"), info.currentPage);
    query.bindValue(QStringLiteral(":bookmark1"), info.bookmark1);
    query.bindValue(QStringLiteral(":bookmark2"), info.bookmark2);
    query.bindValue(QStringLiteral(":bookmark3"), info.bookmark3);
    query.bindValue(QStringLiteral(":brightness"), info.brightness);
    query.bindValue(QStringLiteral(":contrast"), info.contrast);
    query.bindValue(QStringLiteral(":gamma"), info.gamma);
    query.bindValue(QStringLiteral(":rating"), info.rating);
    query.bindValue(QStringLiteral(":lastTimeOpened"), info.lastTimeOpened);
    query.bindValue(QStringLiteral(":coverSizeRatio"), info.coverSizeRatio);
    query.bindValue(QStringLiteral(":originalCoverSize"), info.originalCoverSize);
    query.bindValue(QStringLiteral(":added"), info.added);
    // A comic without a type is stored as 0; any other value is first turned into a FileType, so
    // the column holds the enum's integer.
    query.bindValue(QStringLiteral(":type"),
                    info.type.isNull() ? 0 : static_cast<int>(Tessary::fileTypeFromVariant(info.type)));
    query.bindValue(QStringLiteral(":imageFiltersJson"), info.imageFiltersJson);
    query.bindValue(QStringLiteral(":lastTimeImageFiltersSet"), info.lastTimeImageFiltersSet);
    query.bindValue(QStringLiteral(":lastTimeCoverSet"), info.lastTimeCoverSet);
    query.bindValue(QStringLiteral(":usesExternalCover"), info.usesExternalCover);
    query.bindValue(QStringLiteral(":lastTimeMetadataSet"), info.lastTimeMetadataSet);

    // The result is kept so that the debug lines are written after a success as well as after a
    // failure.
    const bool ok = query.exec();
    QLOG_DEBUG().noquote() << query.lastError().databaseText();
    QLOG_DEBUG().noquote() << query.lastError().text();
    QLOG_DEBUG().noquote() << query.lastQuery();
    if (!ok)
        logQueryError(QStringLiteral("Unable to update a comic:"), query);
    // True means that the statement ran. An UPDATE whose id matches no row is no SQL error, so it
    // gives true as well.
    return ok;
}

bool DBHelper::update(int libraryId, ComicInfo &comicInfo)
{
    // Held in a local variable so that the connection lasts until the update has finished. The
    // record is passed on by address, so the caller sees the read flag that the other overload may
    // set.
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen()) {
        QLOG_ERROR() << "Unable to update a comic: no open library with the id" << libraryId;
        return false;
    }
    return update(&comicInfo, library.db());
}

bool DBHelper::updateComicMetadata(quint64 comicInfoId, const DescriptiveComicMetadataUpdate &update,
                                   const QSqlDatabase &db)
{
    return MetadataUpdateWriter(db).updateComic(comicInfoId, update);
}

bool DBHelper::updatePlaceholderMetadata(quint64 placeholderId, const DescriptiveComicMetadataUpdate &update,
                                         const QSqlDatabase &db)
{
    return MetadataUpdateWriter(db).updatePlaceholder(placeholderId, update);
}

bool DBHelper::updatePlaceholderCover(quint64 placeholderId, const std::optional<QString> &coverKey,
                                      const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!prepareLogged(query, QStringLiteral("UPDATE placeholder SET coverKey = :coverKey WHERE id = :id"),
                       QStringLiteral("Unable to update the cover of a placeholder:")))
        return false;
    // No key is bound as a null of type QString, which stores NULL and so removes the cover key.
    query.bindValue(QStringLiteral(":coverKey"),
                    coverKey ? QVariant(*coverKey) : QVariant(QMetaType::fromType<QString>()));
    query.bindValue(QStringLiteral(":id"), sqlId(placeholderId));
    if (!query.exec()) {
        logQueryError(QStringLiteral("Unable to update the cover of a placeholder:"), query);
        return false;
    }
    // Exactly one row has to match, so an unknown id is a failure here, which the comic updates in
    // this file do not detect. SQLite counts matched rows even if the value stays the same, so
    // writing the same key again still passes.
    if (query.numRowsAffected() != 1) {
        QLOG_ERROR() << "Unable to update the cover of a placeholder:";
        return false;
    }
    return true;
}

bool DBHelper::updateComicType(quint64 comicInfoId, Tessary::FileType type, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // The edited flag is set in the same statement, so the type cannot change without the row
    // being marked as edited.
    if (!prepareLogged(query, QStringLiteral("UPDATE comic_info SET type = :type, edited = 1 WHERE id = :id"),
                       QStringLiteral("Unable to update the type of a comic:")))
        return false;
    query.bindValue(QStringLiteral(":type"), static_cast<int>(type));
    query.bindValue(QStringLiteral(":id"), sqlId(comicInfoId));
    if (query.exec())
        return true;
    logQueryError(QStringLiteral("Unable to update the type of a comic:"), query);
    return false;
}

bool DBHelper::updateComicCover(const ComicInfo &comicInfo, const QSqlDatabase &db)
{
    // Of the record, just the id and the five cover members are used; the caller may leave the
    // others unloaded. The row is marked as edited, whatever the record's own flag says.
    QSqlQuery query(db);
    if (!prepareLogged(query,
                       QStringLiteral("UPDATE comic_info SET coverPage = :coverPage, originalCoverSize = "
                                      ":originalCoverSize, coverSizeRatio = :coverSizeRatio, lastTimeCoverSet = "
                                      ":lastTimeCoverSet, usesExternalCover = :usesExternalCover, edited = 1 "
                                      "WHERE id = :id"),
                       QStringLiteral("Unable to update the cover of a comic:")))
        return false;
    query.bindValue(QStringLiteral(":coverPage"), comicInfo.coverPage);
    query.bindValue(QStringLiteral(":originalCoverSize"), comicInfo.originalCoverSize);
    query.bindValue(QStringLiteral(":coverSizeRatio"), comicInfo.coverSizeRatio);
    query.bindValue(QStringLiteral(":lastTimeCoverSet"), comicInfo.lastTimeCoverSet);
    query.bindValue(QStringLiteral(":usesExternalCover"), comicInfo.usesExternalCover);
    query.bindValue(QStringLiteral(":id"), sqlId(comicInfo.id));
    if (query.exec())
        return true;
    logQueryError(QStringLiteral("Unable to update the cover of a comic:"), query);
    return false;
}

bool DBHelper::updateAdded(const ComicInfo &comicInfo, const QSqlDatabase &db)
{
    // Sets the time alone and leaves the edited flag as it is, unlike the type and cover updates.
    QSqlQuery query(db);
    if (!prepareLogged(query, QStringLiteral("UPDATE comic_info SET added = :added WHERE id = :id "),
                       QStringLiteral("Unable to update the added time of a comic:")))
        return false;
    query.bindValue(QStringLiteral(":added"), comicInfo.added);
    query.bindValue(QStringLiteral(":id"), sqlId(comicInfo.id));
    if (query.exec())
        return true;
    logQueryError(QStringLiteral("Unable to update the added time of a comic:"), query);
    return false;
}

bool DBHelper::moveEntriesToComicInfo(quint64 oldComicInfoId, quint64 newComicInfoId, const QSqlDatabase &db)
{
    // Entries move when no comic uses the old info any more, so the comic must point to its new
    // info before this call. If comics A and B share info 7 and A changes to 9, the entries stay
    // with 7; once B has changed too, a call moves them. Entries held back this way still give
    // true.
    for (const EntryTable *table : { &readingListEntryTable, &labelEntryTable }) {
        // A table name cannot be a bound value, so it is put into the text, here and in the
        // statement.
        const QString failure
                = QStringLiteral("Unable to move the entries of %1 to the new comic info:").arg(table->table);
        QSqlQuery query(db);
        if (!prepareLogged(query,
                           QStringLiteral("UPDATE %1 SET comic_info_id = :new_comic_info_id WHERE comic_info_id = "
                                          ":old_comic_info_id AND NOT EXISTS (SELECT 1 FROM comic WHERE "
                                          "comicInfoId = :old_comic_info_id)")
                                   .arg(table->table),
                           failure))
            return false;
        query.bindValue(QStringLiteral(":new_comic_info_id"), sqlId(newComicInfoId));
        query.bindValue(QStringLiteral(":old_comic_info_id"), sqlId(oldComicInfoId));
        // No transaction is opened here: if the second table fails, the first one's move stands
        // unless the caller has a transaction to roll back.
        if (!query.exec()) {
            logQueryError(failure, query);
            return false;
        }
    }
    return true;
}

QList<QString> DBHelper::purgeUnusedComicInfo(const QSqlDatabase &db)
{
    // One condition for both statements, so the hashes returned belong to the rows deleted,
    // provided nothing writes in between. A row goes when no comic, reading list entry or label
    // entry refers to it; a single reference of any kind keeps it.
    const QString condition = QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM comic WHERE comicInfoId = comic_info.id) AND NOT EXISTS (SELECT 1 FROM "
            "reading_list_entry WHERE comic_info_id = comic_info.id) AND NOT EXISTS (SELECT 1 FROM label_entry WHERE "
            "comic_info_id = comic_info.id)");
    QList<QString> hashes;
    {
        // The block ends the reading statement before the DELETE starts on the same table.
        QSqlQuery select(db);
        select.setForwardOnly(true);
        if (!select.exec(QStringLiteral("SELECT hash FROM comic_info WHERE ") + condition)) {
            logQueryError(QStringLiteral("Error getting unused comic info:"), select);
            return {};
        }
        while (select.next())
            hashes.append(select.value(0).toString());
    }
    QSqlQuery remove(db);
    if (!remove.exec(QStringLiteral("DELETE FROM comic_info WHERE ") + condition)) {
        logQueryError(QStringLiteral("Error purging info from comic_info:"), remove);
        // The rows are still there, so the hashes already collected are not handed out. An empty
        // result therefore means either nothing to purge or a failure, and the log tells which.
        return {};
    }
    return hashes;
}
