/*
 * Applies a JSON object of changes to one comic or folder and answers with the item as it is
 * stored afterwards. Both updates take the same path: check the fields against a table, look the
 * item up, write the given keys in one transaction, then load the item again for the body. Nothing
 * is written until the whole object has passed the check, so one bad key beside good ones changes
 * nothing. Failures come back as an UpdateResult with a status and an error code.
 */
#include "api/itemupdate.h"

#include "api/itemjson.h"
#include "db/dbhelper.h"
#include "db/librarywritegate.h"

#include <cmath>
#include <functional>

namespace {

UpdateResult databaseUnavailable()
{
    return UpdateResult::error(503, "Service Unavailable", QStringLiteral("database_unavailable"));
}

// Types are strict: 1 is no boolean and "2" is no number.
bool isValidValue(const QJsonValue &value, UpdateFieldKind kind)
{
    if (kind == UpdateFieldKind::Boolean)
        return value.isBool();
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // 2 and 2.0 both pass; 2.5 fails because its floor is 2, and 5 fails the range. This keeps the
    // cast in fileTypeOf() exact.
    return std::floor(number) == number && number >= 0 && number <= 4;
}

Tessary::FileType fileTypeOf(const QJsonValue &value)
{
    return Tessary::FileType(int(value.toDouble()));
}

// The step runs inside one transaction; a failed begin, step or commit
// leaves the database as it was. It goes before the next slice of a sync.
bool runInTransaction(QSqlDatabase &db, const std::function<bool()> &step)
{
    // Declared first, so it is destroyed last and the turn spans the commit or rollback too.
    const LibraryWriteGate::WriteTurn turn(db);
    if (!DBHelper::beginTransaction(db))
        return false;
    if (!step()) {
        // An earlier write of the step may have succeeded, such as "read" before a failing
        // "file_type"; this undoes it.
        db.rollback();
        return false;
    }
    return DBHelper::commitTransaction(db);
}

} // namespace

UpdateResult UpdateResult::error(int status, const QByteArray &reason, const QString &code, const QString &field)
{
    QJsonObject object;
    object.insert(QStringLiteral("error"), code);
    if (!field.isEmpty())
        object.insert(QStringLiteral("field"), field);
    return UpdateResult { status, reason, QJsonDocument(object) };
}

const UpdateFieldTable &comicUpdateFields()
{
    // A local static is initialised once, even when several threads make the first call together.
    static const UpdateFieldTable table {
        { QStringLiteral("read"), UpdateFieldKind::Boolean },
        { QStringLiteral("file_type"), UpdateFieldKind::FileType },
    };
    return table;
}

const UpdateFieldTable &folderUpdateFields()
{
    static const UpdateFieldTable table {
        { QStringLiteral("finished"), UpdateFieldKind::Boolean },
        { QStringLiteral("completed"), UpdateFieldKind::Boolean },
        { QStringLiteral("file_type"), UpdateFieldKind::FileType },
    };
    return table;
}

std::optional<UpdateResult> validateUpdateFields(const QJsonObject &fields, const UpdateFieldTable &table)
{
    // An empty object would otherwise pass the loop and open a transaction that writes nothing.
    if (fields.isEmpty())
        return UpdateResult::error(400, "Bad Request", QStringLiteral("no_fields"));
    // keys() comes sorted.
    for (const QString &key : fields.keys()) {
        // For {"read": 1, "color": true} the answer is unknown_field for "color", which sorts
        // before "read".
        const auto field = table.constFind(key);
        if (field == table.constEnd())
            return UpdateResult::error(400, "Bad Request", QStringLiteral("unknown_field"), key);
        if (!isValidValue(fields.value(key), field.value()))
            return UpdateResult::error(400, "Bad Request", QStringLiteral("invalid_value"), key);
    }
    return std::nullopt;
}

UpdateResult updateComic(QSqlDatabase &db, int libraryId, const QUuid &libraryUuid, quint64 comicId,
                         const QJsonObject &fields)
{
    if (std::optional<UpdateResult> invalid = validateUpdateFields(fields, comicUpdateFields()))
        return *invalid;
    bool found = false;
    // Only found matters here: an unknown id gets its 404 before a transaction is opened.
    DBHelper::loadComic(comicId, db, found);
    if (!found)
        return UpdateResult::error(404, "Not Found", QStringLiteral("comic_not_found"));

    const bool applied = runInTransaction(db, [&] {
        const QString read = QStringLiteral("read");
        const QString fileType = QStringLiteral("file_type");
        // A key that is absent skips its setter and keeps the stored value; a setter that fails
        // ends the step and so rolls back.
        if (fields.contains(read) && !DBHelper::setComicRead(comicId, fields.value(read).toBool(), db))
            return false;
        if (fields.contains(fileType) && !DBHelper::setComicType(comicId, fileTypeOf(fields.value(fileType)), db))
            return false;
        return true;
    });
    if (!applied)
        return databaseUnavailable();

    // The transaction is over, so the comic may have gone in the meantime; found is therefore
    // tested again.
    const ComicDB comic = DBHelper::loadComic(comicId, db, found);
    if (!found)
        return UpdateResult::error(404, "Not Found", QStringLiteral("comic_not_found"));
    return UpdateResult { 200, "OK", QJsonDocument(comicToJson(libraryId, libraryUuid, comic)) };
}

UpdateResult updateFolder(QSqlDatabase &db, int libraryId, const QUuid &libraryUuid, quint64 folderId,
                          const QJsonObject &fields)
{
    if (std::optional<UpdateResult> invalid = validateUpdateFields(fields, folderUpdateFields()))
        return *invalid;
    if (!DBHelper::loadFolder(folderId, db))
        return UpdateResult::error(404, "Not Found", QStringLiteral("folder_not_found"));

    const bool applied = runInTransaction(db, [&] {
        const QString finished = QStringLiteral("finished");
        const QString completed = QStringLiteral("completed");
        const QString fileType = QStringLiteral("file_type");
        if (fields.contains(finished) && !DBHelper::setFolderFinished(folderId, fields.value(finished).toBool(), db))
            return false;
        if (fields.contains(completed) && !DBHelper::setFolderCompleted(folderId, fields.value(completed).toBool(), db))
            return false;
        // The recursive type change shares the transaction with the flags, so its failure takes
        // them back as well.
        if (fields.contains(fileType)
            && !DBHelper::updateFolderTypeRecursively(folderId, db, fileTypeOf(fields.value(fileType))))
            return false;
        return true;
    });
    if (!applied)
        return databaseUnavailable();

    const std::optional<Folder> folder = DBHelper::loadFolder(folderId, db);
    if (!folder)
        return UpdateResult::error(404, "Not Found", QStringLiteral("folder_not_found"));
    return UpdateResult { 200, "OK", QJsonDocument(folderToJson(libraryId, libraryUuid, *folder)) };
}
