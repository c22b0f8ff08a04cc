/*
 * Puts a comic of the library in the place of a missing one, which is either a placeholder or a
 * comic_info row that no comic uses any more. The two linking functions fill in metadata, move
 * list entries and delete the missing row, and note file work in MissingComicLinkFiles. They open
 * no transaction and may return false after some statements have run, so the caller has to wrap
 * them in one and roll back on false. finishPlaceholderLinkCovers comes last, once the outcome is
 * known, because files do not roll back with the database.
 */
#include "db/entrycomicassigner.h"
#include "db/missingcomiclinks.h"
#include "db/sqlid.h"

#include "db/dbhelper_p.h"
#include "db/placeholdermetadata.h"
#include "log/logger.h"
#include "util/librarypaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Produces only digits and commas, so the result can be set into an IN list as text: 3 and 8 give
// 3,8. An empty list gives an empty string, which callers check for beforehand.
QString decimalList(const QList<qulonglong> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const qulonglong id : ids)
        texts.append(QString::number(id));
    return texts.join(QLatin1Char(','));
}

// Points the entries of both tables that name the missing comic at the comic.
bool moveEntries(const QString &statement, const QString &oldBindName, qulonglong oldId, qulonglong comicInfoId,
                 const QString &step, QSqlDatabase &db)
{
    // The statement carries %1 where the table name goes. A failure in the second table leaves the
    // first already changed, so the caller must give up its transaction.
    for (const QString &table : { QStringLiteral("reading_list_entry"), QStringLiteral("label_entry") }) {
        QSqlQuery query(db);
        if (!prepareOrLog(query, statement.arg(table), step))
            return false;
        query.bindValue(QStringLiteral(":comic_info_id"), sqlId(comicInfoId));
        query.bindValue(oldBindName, oldId);
        if (!execOrLog(query, step))
            return false;
    }
    return true;
}

} // namespace

// The step is a phrase that completes the log line: "delete a matched placeholder" is logged as
// "Unable to delete a matched placeholder:". execOrLog words its errors the same way, so one step
// text serves both calls.
bool prepareOrLog(QSqlQuery &query, const QString &statement, const QString &step)
{
    return DBHelperPrivate::prepareLogged(query, statement, QStringLiteral("Unable to %1:").arg(step));
}

bool execOrLog(QSqlQuery &query, const QString &step)
{
    if (query.exec())
        return true;
    QLOG_ERROR().noquote() << QStringLiteral("Unable to %1:").arg(step) << query.lastError().text();
    return false;
}

// Loads a comic_info row only if at least one comic row points to it. A row left behind by a
// deleted comic gives no value, and neither does a probe that fails.
std::optional<ComicInfo> loadComicInfoInUse(qulonglong comicInfoId, QSqlDatabase &db)
{
    {
        QSqlQuery used(db);
        used.prepare(QStringLiteral("SELECT 1 FROM comic WHERE comicInfoId = :id LIMIT 1"));
        used.bindValue(QStringLiteral(":id"), sqlId(comicInfoId));
        if (!used.exec() || !used.next())
            return std::nullopt;
    }
    return DBHelper::loadComicInfo(comicInfoId, db);
}

// Deletes the missing comic's entry from each label that already holds the comic, so that moving
// the entries does not list it twice. If label 4 holds placeholder 9 and comic 20, and label 5
// only placeholder 9, the entry in label 4 goes and the one in label 5 stays to be moved. With the
// comic_info_id column the two ids must differ, or an entry would count as a repeat of itself.
bool removeRepeatedLabelEntries(const QString &columnName, qulonglong id, qulonglong comicInfoId, QSqlDatabase &db)
{
    // The column goes into the statement text: only the two entry columns may.
    if (columnName != QLatin1String("placeholder_id") && columnName != QLatin1String("comic_info_id")) {
        QLOG_ERROR() << "Unable to remove label entries that repeat a comic: unknown column" << columnName;
        return false;
    }
    const QString step = QStringLiteral("remove label entries that repeat a comic");
    QSqlQuery query(db);
    if (!prepareOrLog(query,
                      QStringLiteral("DELETE FROM label_entry WHERE %1 = :id AND EXISTS (SELECT 1 FROM label_entry "
                                     "other WHERE other.label_id = label_entry.label_id AND other.comic_info_id = "
                                     ":comic_info_id)")
                              .arg(columnName),
                      step))
        return false;
    query.bindValue(QStringLiteral(":id"), sqlId(id));
    query.bindValue(QStringLiteral(":comic_info_id"), sqlId(comicInfoId));
    return execOrLog(query, step);
}

// Copies the placeholder's cover to the path of the comic's hash, then stores the cover fields,
// which it also changes in the caller's comicInfo. QFile::copy does not overwrite, so an existing
// target makes this fail; the caller checks for one first.
bool copyPlaceholderCover(const QString &coverKey, ComicInfo &comicInfo, const QString &libraryDataFolder,
                          QSqlDatabase &db, QStringList &copiedCoverPaths)
{
    const QString target = coverPathForComicHash(libraryDataFolder, comicInfo.hash);
    // A key or hash read from the database must not lead the copy out of the covers folder.
    if (!isSafeCoverName(coverKey) || !isSafeCoverName(comicInfo.hash)) {
        QLOG_ERROR().noquote() << "Unable to copy the cover of a missing comic to" << target
                               << "(the cover key or the comic hash is not a file name)";
        return false;
    }
    const QString source = placeholderCoverPath(libraryDataFolder, coverKey);

    // The image type is taken from the file's bytes, not its suffix. The size is asked for before
    // anything is created, so an unreadable source leaves no folder or file behind.
    QImageReader reader(source);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A zero height would make the ratio infinite; no decodable image has one.
    const bool copied = size.isValid() && size.height() > 0 && QDir().mkpath(QFileInfo(target).absolutePath())
            && QFile::copy(source, target);
    if (!copied) {
        QLOG_ERROR().noquote() << "Unable to copy the cover of a missing comic to" << target;
        return false;
    }
    // Noted before the database update, so that the file can still be removed if that update or a
    // later step fails.
    copiedCoverPaths.append(target);

    comicInfo.coverPage = QVariant();
    comicInfo.originalCoverSize = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    // Both sides are converted because whole number division would turn a portrait cover into 0:
    // 800 by 1200 has to give about 0.67.
    comicInfo.coverSizeRatio = static_cast<double>(size.width()) / static_cast<double>(size.height());
    comicInfo.lastTimeCoverSet = QDateTime::currentSecsSinceEpoch();
    comicInfo.usesExternalCover = true;
    return DBHelper::updateComicCover(comicInfo, db);
}

// Needs both the placeholder and a comic in use, and checks for them before changing anything. The
// placeholder row goes last, since its entries and placements must be dealt with first.
bool assignComicToPlaceholder(qulonglong placeholderId, qulonglong comicInfoId, const QString &libraryDataFolder,
                              QSqlDatabase &db, MissingComicLinkFiles &files)
{
    const std::optional<Placeholder> placeholder = DBHelper::loadPlaceholder(placeholderId, db);
    std::optional<ComicInfo> comic = loadComicInfoInUse(comicInfoId, db);
    if (!placeholder || !comic)
        return false;

    if (!DBHelper::updateComicMetadata(comicInfoId, fillMissingFromPlaceholder(*comic, *placeholder), db))
        return false;

    // A cover the comic already has on disk wins; the placeholder's is copied only where there is
    // none.
    if (placeholder->coverKey) {
        // An unsafe hash is not looked up on disk; the copy refuses it.
        const bool hasCover = isSafeCoverName(comic->hash)
                && QFileInfo::exists(coverPathForComicHash(libraryDataFolder, comic->hash));
        if (!hasCover
            && !copyPlaceholderCover(*placeholder->coverKey, *comic, libraryDataFolder, db, files.copiedCoverPaths))
            return false;
    }

    // Has to run before the move: afterwards the entries no longer carry the placeholder's id, and
    // repeats could not be found by it.
    if (!removeRepeatedLabelEntries(QStringLiteral("placeholder_id"), placeholderId, comicInfoId, db))
        return false;
    if (!moveEntries(QStringLiteral("UPDATE %1 SET comic_info_id = :comic_info_id, placeholder_id = NULL "
                                    "WHERE placeholder_id = :placeholder_id"),
                     QStringLiteral(":placeholder_id"), placeholderId, comicInfoId,
                     QStringLiteral("give a comic to the entries of a placeholder"), db))
        return false;

    {
        // Only placements in folders where the comic lies are removed. For a placeholder placed in
        // folders 3 and 7 and a comic in folder 3, the placement in 7 stays.
        const QString step = QStringLiteral("remove the placements of a matched placeholder");
        QSqlQuery placements(db);
        if (!prepareOrLog(placements,
                          QStringLiteral("DELETE FROM folder_placeholder WHERE placeholder_id = :placeholder_id AND "
                                         "folder_id IN (SELECT parentId FROM comic WHERE comicInfoId = "
                                         ":comic_info_id)"),
                          step))
            return false;
        placements.bindValue(QStringLiteral(":placeholder_id"), sqlId(placeholderId));
        placements.bindValue(QStringLiteral(":comic_info_id"), sqlId(comicInfoId));
        if (!execOrLog(placements, step))
            return false;
    }

    const QString removal = QStringLiteral("delete a matched placeholder");
    QSqlQuery remove(db);
    // A placeholder that still has a placement elsewhere is kept. The delete then affects no row,
    // and that counts as success.
    if (!prepareOrLog(remove,
                      QStringLiteral("DELETE FROM placeholder WHERE id = :id AND NOT EXISTS (SELECT 1 FROM "
                                     "folder_placeholder WHERE placeholder_id = :id)"),
                      removal))
        return false;
    remove.bindValue(QStringLiteral(":id"), sqlId(placeholderId));
    if (!execOrLog(remove, removal))
        return false;
    // The cover key is considered only if the row really went, and is checked after the delete so
    // that this row no longer counts as a user. The file itself stays until the commit.
    if (remove.numRowsAffected() == 1 && placeholder->coverKey)
        files.placeholderCoverKeys.append(DBHelperPrivate::coverKeysNoLongerUsed({ *placeholder->coverKey }, db));
    return true;
}

// Folds a comic_info row that no comic uses into the one of an existing comic and then deletes it.
// Refuses equal ids, and refuses a deleted comic that a comic row still points to.
bool mergeDeletedComicState(qulonglong deletedComicInfoId, qulonglong comicInfoId, QSqlDatabase &db,
                            MissingComicLinkFiles &files)
{
    if (deletedComicInfoId == comicInfoId)
        return false;
    const std::optional<ComicInfo> deleted = DBHelper::loadComicInfo(deletedComicInfoId, db);
    const std::optional<ComicInfo> comic = loadComicInfoInUse(comicInfoId, db);
    if (!deleted || !comic || loadComicInfoInUse(deletedComicInfoId, db))
        return false;

    if (!DBHelper::updateComicMetadata(comicInfoId, fillMissingFromPlaceholder(*comic, *deleted), db))
        return false;

    {
        // Read and opened are taken as a pair from one side. A comic that was opened but not
        // finished keeps its own state, even if the deleted one had been read.
        const bool takeDeletedProgress = !comic->read && !comic->hasBeenOpened;
        // A missing time converts to 0, so it loses to any later one. The newer time is kept
        // whichever side the progress came from.
        const qint64 comicOpened = comic->lastTimeOpened.toLongLong();
        const qint64 deletedOpened = deleted->lastTimeOpened.toLongLong();
        const QString step = QStringLiteral("merge the reading state of a deleted comic");
        QSqlQuery merge(db);
        if (!prepareOrLog(merge,
                          QStringLiteral("UPDATE comic_info SET read = :read, hasBeenOpened = :hasBeenOpened, "
                                         "rating = :rating, lastTimeOpened = :lastTimeOpened WHERE id = :id"),
                          step))
            return false;
        merge.bindValue(QStringLiteral(":read"), takeDeletedProgress ? deleted->read : comic->read);
        merge.bindValue(QStringLiteral(":hasBeenOpened"),
                        takeDeletedProgress ? deleted->hasBeenOpened : comic->hasBeenOpened);
        // A rating below 1 counts as none: 0 gives way to the deleted comic's 4, while a 2 stays.
        merge.bindValue(QStringLiteral(":rating"), comic->rating < 1 ? deleted->rating : comic->rating);
        merge.bindValue(QStringLiteral(":lastTimeOpened"),
                        deletedOpened > comicOpened ? deleted->lastTimeOpened : comic->lastTimeOpened);
        merge.bindValue(QStringLiteral(":id"), sqlId(comicInfoId));
        if (!execOrLog(merge, step))
            return false;
    }

    if (!removeRepeatedLabelEntries(QStringLiteral("comic_info_id"), deletedComicInfoId, comicInfoId, db))
        return false;
    // The entries move before the row goes: the schema refuses to delete a
    // comic_info row that entries still name.
    if (!moveEntries(QStringLiteral("UPDATE %1 SET comic_info_id = :comic_info_id, last_known_name = NULL, "
                                    "last_known_path = NULL WHERE comic_info_id = :deleted_comic_info_id"),
                     QStringLiteral(":deleted_comic_info_id"), deletedComicInfoId, comicInfoId,
                     QStringLiteral("give a comic to the entries of a deleted comic"), db))
        return false;

    const QString removal = QStringLiteral("delete a matched deleted comic");
    QSqlQuery remove(db);
    if (!prepareOrLog(remove, QStringLiteral("DELETE FROM comic_info WHERE id = :id"), removal))
        return false;
    remove.bindValue(QStringLiteral(":id"), sqlId(deletedComicInfoId));
    // Unlike a placeholder, which may stay behind, this row has to go: anything but one deleted
    // row is a failure.
    if (!execOrLog(remove, removal) || remove.numRowsAffected() != 1)
        return false;
    files.removedComicHashes.append(deleted->hash);
    return true;
}

bool assignComicToEntry(const ListItemId &entry, qulonglong comicInfoId, QSqlDatabase &db)
{
    return EntryComicAssigner(db).assign(entry, comicInfoId);
}

// Names the reading lists and labels, other than the current ones, with an entry for one of the
// missing comics. No value means the query failed; an empty list means there are no such lists.
std::optional<QStringList> listNamesGainingComic(const QList<MissingComicRef> &missingComics, int currentKind,
                                                 const QSet<qulonglong> &currentListIds, QSqlDatabase &db)
{
    if (missingComics.isEmpty())
        return QStringList();
    QList<qulonglong> placeholderIds;
    QList<qulonglong> comicInfoIds;
    for (const MissingComicRef &missing : missingComics) {
        if (const auto *placeholder = std::get_if<PlaceholderId>(&missing))
            placeholderIds.append(placeholder->value);
        else
            comicInfoIds.append(std::get<ComicInfoId>(missing).value);
    }
    // Only kinds that occur get a condition, and the two are joined with OR. The parentheses
    // around %1 in the statement are needed because AND binds tighter.
    QStringList conditions;
    if (!placeholderIds.isEmpty())
        conditions.append(QStringLiteral("e.placeholder_id IN (%1)").arg(decimalList(placeholderIds)));
    if (!comicInfoIds.isEmpty())
        conditions.append(QStringLiteral("e.comic_info_id IN (%1)").arg(decimalList(comicInfoIds)));

    // The ids belong to one kind of list, so they are excluded from that table alone. For kind 0
    // with ids 3 and 8, reading lists leave out 3 and 8 while labels leave out just 0, and a label
    // numbered 3 still shows.
    const QString excluded = currentListIds.isEmpty() ? QStringLiteral("0") : decimalList(currentListIds.values());
    const QString excludedReadingLists = currentKind == 0 ? excluded : QStringLiteral("0");
    const QString excludedLabels = currentKind == 1 ? excluded : QStringLiteral("0");

    QSqlQuery query(db);
    query.setForwardOnly(true);
    // EXISTS yields a list once however many of its entries match, and UNION ALL keeps a reading
    // list and a label of the same name as two results.
    const QString statement
            = QStringLiteral(
                      "SELECT name FROM (SELECT rl.name AS name FROM reading_list rl WHERE rl.id NOT IN (%2) AND "
                      "EXISTS (SELECT 1 FROM reading_list_entry e WHERE e.reading_list_id = rl.id AND (%1)) UNION "
                      "ALL SELECT l.name AS name FROM label l WHERE l.id NOT IN (%3) AND EXISTS (SELECT 1 FROM "
                      "label_entry e WHERE e.label_id = l.id AND (%1))) ORDER BY name COLLATE NOCASE")
                      .arg(conditions.join(QStringLiteral(" OR ")), excludedReadingLists, excludedLabels);
    if (!query.exec(statement)) {
        QLOG_ERROR().noquote() << "Unable to find the other lists of missing comics:" << query.lastError().text();
        return std::nullopt;
    }
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// Call it once the transaction has ended. After a rollback only the copied covers are deleted,
// since the rows that name the old covers are back in force. After a commit the copies stay and
// the covers of the removed rows go.
void finishPlaceholderLinkCovers(const QString &libraryDataFolder, const MissingComicLinkFiles &files, bool committed)
{
    if (!committed) {
        for (const QString &path : files.copiedCoverPaths)
            QFile::remove(path);
        return;
    }
    DBHelper::removePlaceholderCovers(libraryDataFolder, files.placeholderCoverKeys);
    for (const QString &hash : files.removedComicHashes) {
        // The hash comes from the database and becomes part of a path to delete, so one that is
        // not a plain file name is logged and skipped.
        if (isSafeCoverName(hash)) {
            QFile::remove(coverPathForComicHash(libraryDataFolder, hash));
        } else {
            QLOG_WARN() << "Not removing the cover of a deleted comic with the hash" << hash;
        }
    }
}
