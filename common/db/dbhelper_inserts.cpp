/*
 * Adds new rows to a library: folders, comics, labels, placeholders, smart lists, reading lists
 * and favourites. Most inserts prepare one statement, log a failure and return the new id, with 0
 * or an empty optional meaning that no row was added. A comic takes two rows, its information
 * first and then the file that refers to it, and the folders above it are marked as updated. Only
 * adding favourites opens a transaction here; elsewhere the caller decides what belongs together.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "db/placeholderinserter.h"
#include "log/logger.h"

#include <QDateTime>
#include <QSet>

using namespace DBHelperPrivate;

namespace {

quint64 lastInsertedId(const QSqlQuery &query)
{
    // SQLite keeps this id per connection, so it has to be read before another insert runs on the
    // same one.
    return query.lastInsertId().toULongLong();
}

// Marks the folders holding a new comic as updated, up to but not including
// the root.
void touchFoldersAbove(quint64 parentId, qint64 now, const QSqlDatabase &db)
{
    QSqlQuery touch(db);
    if (!prepareLogged(touch, QStringLiteral("UPDATE folder SET updated = :updated WHERE id = :id "),
                       QStringLiteral("Unable to mark a folder as updated:")))
        return;
    // A damaged tree whose parent links loop would otherwise never end.
    QSet<quint64> visited;
    quint64 folderId = parentId;
    // Stops at the root, at a folder without a parent id, or at one already passed. A comic in
    // folder 7 inside folder 3, itself under the root, marks 7 and then 3.
    while (folderId != rootFolderId && folderId != 0 && !visited.contains(folderId)) {
        visited.insert(folderId);
        touch.bindValue(QStringLiteral(":updated"), now);
        touch.bindValue(QStringLiteral(":id"), sqlId(folderId));
        // A failed update is logged and the climb goes on, so the folders further up still get
        // their mark.
        if (!touch.exec())
            logQueryError(QStringLiteral("Unable to mark a folder as updated:"), touch);
        const std::optional<Folder> folder = DBHelper::loadFolder(folderId, db);
        if (!folder)
            break;
        folderId = folder->parentId;
    }
}

} // namespace

// Overwrites folder.added with the current time. The new id is only returned; folder.id is not
// set. Fields other than the five bound here are not written, so their columns take the table's
// defaults.
quint64 DBHelper::insert(Folder &folder, const QSqlDatabase &db)
{
    folder.added = QDateTime::currentSecsSinceEpoch();
    QSqlQuery query(db);
    if (!prepareLogged(query,
                       QStringLiteral("INSERT INTO folder (parentId, name, path, added, type) VALUES (:parentId, "
                                      ":name, :path, :added, :type)"),
                       QStringLiteral("Unable to insert a folder:")))
        return 0;
    query.bindValue(QStringLiteral(":parentId"), sqlId(folder.parentId));
    query.bindValue(QStringLiteral(":name"), folder.name);
    query.bindValue(QStringLiteral(":path"), folder.path);
    query.bindValue(QStringLiteral(":added"), folder.added);
    query.bindValue(QStringLiteral(":type"), static_cast<int>(folder.type));
    if (!query.exec()) {
        logQueryError(QStringLiteral("Unable to insert a folder:"), query);
        return 0;
    }
    return lastInsertedId(query);
}

// An info.id of 0 means that there is no information row yet, and one is created. Any other id is
// reused, so several files can share one row. On creation, comic.info receives the new id and
// time. The comic's own id is only returned, and 0 means that its row was not added.
quint64 DBHelper::insert(ComicDB &comic, const QSqlDatabase &db, bool withMetadata)
{
    // Taken once, so a new information row and the folders above the comic carry the same time.
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    if (comic.info.id == 0) {
        QSqlQuery infoInsert(db);
        // The error of a statement that did not prepare is the one to tell.
        bool inserted = infoInsert.prepare(QStringLiteral("INSERT INTO comic_info (hash,numPages,coverSizeRatio,"
                                                          "originalCoverSize,added,type) VALUES (:hash,:numPages,"
                                                          ":coverSizeRatio,:originalCoverSize,:added,:type)"));
        if (inserted) {
            infoInsert.bindValue(QStringLiteral(":hash"), comic.info.hash);
            infoInsert.bindValue(QStringLiteral(":numPages"), comic.info.numPages);
            infoInsert.bindValue(QStringLiteral(":coverSizeRatio"), comic.info.coverSizeRatio);
            infoInsert.bindValue(QStringLiteral(":originalCoverSize"), comic.info.originalCoverSize);
            infoInsert.bindValue(QStringLiteral(":added"), now);
            infoInsert.bindValue(
                    QStringLiteral(":type"),
                    comic.info.type.isNull() ? 0 : static_cast<int>(Tessary::fileTypeFromVariant(comic.info.type)));
            inserted = infoInsert.exec();
        }
        if (inserted) {
            // Set before the metadata is stored, because update has to know which row it is
            // changing, and because the comic row below refers to this id.
            comic.info.id = lastInsertedId(infoInsert);
            comic.info.added = now;
            // A failure here is only logged: the basic information row exists by then, and the
            // comic is still added.
            if (withMetadata && !update(&comic.info, db)) {
                QLOG_ERROR() << "Unable to store the metadata of a new comic:" << comic.name;
            }
        } else {
            logQueryError(QStringLiteral("Unable to insert the information of a comic:"), infoInsert);
        }
    }

    quint64 comicId = 0;
    // Without its information row the comic row would only fail on its key.
    if (comic.info.id != 0) {
        QSqlQuery comicInsert(db);
        bool inserted = comicInsert.prepare(QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) "
                                                           "VALUES (:parentId,:comicInfoId,:name, :path)"));
        if (inserted) {
            comicInsert.bindValue(QStringLiteral(":parentId"), sqlId(comic.parentId));
            comicInsert.bindValue(QStringLiteral(":comicInfoId"), sqlId(comic.info.id));
            comicInsert.bindValue(QStringLiteral(":name"), comic.name);
            comicInsert.bindValue(QStringLiteral(":path"), comic.path);
            inserted = comicInsert.exec();
        }
        if (inserted)
            comicId = lastInsertedId(comicInsert);
        else
            logQueryError(QStringLiteral("Unable to insert a comic:"), comicInsert);
    }

    touchFoldersAbove(comic.parentId, now, db);
    return comicId;
}

quint64 DBHelper::insertLabel(const QString &name, Tessary::LabelColors color, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!prepareLogged(query,
                       QStringLiteral("INSERT INTO label (name, color, ordering) VALUES (:name, :color, :ordering)"),
                       QStringLiteral("Unable to insert a label:")))
        return 0;
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":color"), labelColorName(color));
    // The number behind the colour doubles as the sort position, so labels ordered by this column
    // follow the order of the colour values.
    query.bindValue(QStringLiteral(":ordering"), static_cast<int>(color));
    if (!query.exec()) {
        logQueryError(QStringLiteral("Unable to insert a label:"), query);
        return 0;
    }
    return lastInsertedId(query);
}

std::optional<quint64> DBHelper::insertPlaceholder(const Placeholder &placeholder, const QSqlDatabase &db)
{
    return PlaceholderInserter(db).insert(placeholder);
}

std::optional<quint64> DBHelper::insertSmartList(const QString &name, const QString &queryText, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // The new list goes to the end: with a highest ordering of 4 it gets 5. In an empty table MAX
    // is NULL, NULL + 1 stays NULL, and COALESCE turns it into 0. Doing this inside the INSERT
    // avoids a separate read.
    if (!prepareLogged(query,
                       QStringLiteral("INSERT INTO smart_list (name, query, ordering) VALUES (:name, :query, (SELECT "
                                      "COALESCE(MAX(ordering) + 1, 0) FROM smart_list))"),
                       QStringLiteral("Unable to insert a smart list:")))
        return std::nullopt;
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":query"), queryText);
    if (!query.exec()) {
        logQueryError(QStringLiteral("Unable to insert a smart list:"), query);
        return std::nullopt;
    }
    return lastInsertedId(query);
}

quint64 DBHelper::insertReadingList(const QString &name, std::optional<quint64> parentId, int ordering,
                                    const QSqlDatabase &db, std::optional<quint64> folderId)
{
    QSqlQuery query(db);
    if (!prepareLogged(query,
                       QStringLiteral("INSERT INTO reading_list (name, parentId, ordering, folder_id) VALUES (:name, "
                                      ":parentId, :ordering, :folderId)"),
                       QStringLiteral("Unable to insert a reading list:")))
        return 0;
    query.bindValue(QStringLiteral(":name"), name);
    // A missing parent or folder is bound as a typed null, which is stored as NULL. A 0 would be
    // taken for the id of a row.
    query.bindValue(QStringLiteral(":parentId"), parentId ? sqlId(*parentId) : QVariant(QMetaType::fromType<qint64>()));
    query.bindValue(QStringLiteral(":folderId"), folderId ? sqlId(*folderId) : QVariant(QMetaType::fromType<qint64>()));
    query.bindValue(QStringLiteral(":ordering"), ordering);
    if (!query.exec()) {
        logQueryError(QStringLiteral("Unable to insert a reading list:"), query);
        return 0;
    }
    return lastInsertedId(query);
}

// Adds all the comics or none: the first failing insert rolls back those before it.
bool DBHelper::insertComicsInFavorites(const QList<ComicDB> &comics, QSqlDatabase &db)
{
    // New favourites continue after the present ones: with 3 stored, the first new comic gets
    // position 3.
    int ordering = 0;
    {
        QSqlQuery count(db);
        if (count.exec(QStringLiteral(
                    "SELECT count(*) FROM comic_default_reading_list WHERE default_reading_list_id = 1;"))
            && count.next()) {
            ordering = count.value(0).toInt();
        }
    }

    if (!beginTransaction(db))
        return false;
    {
        // The block destroys the statement before the commit, so it is no longer open when the
        // transaction ends.
        QSqlQuery insert(db);
        // A comic that is a favourite already is skipped by the key and keeps
        // its place; any other failure (a locked library) is a failure.
        if (!insert.prepare(QStringLiteral("INSERT OR IGNORE INTO comic_default_reading_list "
                                           "(default_reading_list_id, comic_id, ordering) VALUES (1, :comic_id, "
                                           ":ordering)")))
            return rollBackAfterFailure(QStringLiteral("Unable to add comics to the favourites:"), insert, db);
        for (const ComicDB &comic : comics) {
            insert.bindValue(QStringLiteral(":comic_id"), sqlId(comic.id));
            insert.bindValue(QStringLiteral(":ordering"), ordering);
            if (!insert.exec())
                return rollBackAfterFailure(QStringLiteral("Unable to add comics to the favourites:"), insert, db);
            // Advances for a skipped comic too, which leaves a gap. With 3 stored, adding A,
            // already a favourite, and then B leaves A in its place and gives B position 4.
            ++ordering;
        }
    }
    return commitTransaction(db);
}
