#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>
#include <QUuid>

#include <optional>

// Changes of comics and folders that reading apps send as JSON (PATCH): the
// accepted keys, their validation and the update in one transaction.

// The outcome of one item update: status, reason phrase and the JSON body.
struct UpdateResult
{
    int status = 200;
    QByteArray reason = "OK";
    QJsonDocument body;

    // {"error": code} with "field": key when the error concerns one key.
    static UpdateResult error(int status, const QByteArray &reason, const QString &code,
                              const QString &field = QString());
};

enum class UpdateFieldKind : int {
    Boolean = 0,
    FileType = 1, // a JSON number with an integral value from 0 to 4
};

using UpdateFieldTable = QHash<QString, UpdateFieldKind>;

// "read" and "file_type"; built once, never changed.
const UpdateFieldTable &comicUpdateFields();
// "finished", "completed" and "file_type".
const UpdateFieldTable &folderUpdateFields();

// The first bad key in key order decides; nothing when every key is valid.
std::optional<UpdateResult> validateUpdateFields(const QJsonObject &fields, const UpdateFieldTable &table);

// Validate, load, apply in one transaction (rolled back on any failure),
// reload and answer with the item's object. Write the database.
UpdateResult updateComic(QSqlDatabase &db, int libraryId, const QUuid &libraryUuid, quint64 comicId,
                         const QJsonObject &fields);
UpdateResult updateFolder(QSqlDatabase &db, int libraryId, const QUuid &libraryUuid, quint64 folderId,
                          const QJsonObject &fields);
