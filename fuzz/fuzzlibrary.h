#pragma once

// The small library the API targets serve: a folder of its own under the
// temp folder with a fresh database, registered as "Comics" so that the
// controllers find it by id like the server's.

#include "fuzzsupport.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QString>
#include <QUuid>

namespace TessaryFuzz {

struct RegisteredLibrary
{
    int id = -1;
    QUuid uuid;
};

// fill(db, path) writes the library's content; tag names the folder
// ("tessary-fuzz-<tag>-<pid>/Comics") so targets run side by side.
template <typename Fill>
RegisteredLibrary makeLibrary(const QString &tag, Fill fill)
{
    const QString path = QDir::tempPath()
        + QStringLiteral("/tessary-fuzz-%1-%2/Comics").arg(tag).arg(QCoreApplication::applicationPid());
    QDir(path).removeRecursively();
    TESSARY_FUZZ_CHECK(QDir().mkpath(libraryDataFolderPath(path)));
    QString connection;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(path));
        TESSARY_FUZZ_CHECK(db.isOpen());
        connection = db.connectionName();
        fill(db, path);
    }
    QSqlDatabase::removeDatabase(connection);
    TessaryLibraries libraries;
    libraries.load();
    libraries.addLibrary(QStringLiteral("Comics"), path);
    TESSARY_FUZZ_CHECK(libraries.save());
    installLibraryListForDatabaseAccess();
    return { libraries.getId(QStringLiteral("Comics")), libraries.getUuid(QStringLiteral("Comics")) };
}

// A folder right below folderId, named name.
inline quint64 addFolder(QSqlDatabase &db, quint64 parentId, const QString &name)
{
    Folder folder;
    folder.parentId = parentId;
    folder.name = name;
    folder.path = QStringLiteral("/") + name;
    return DBHelper::insert(folder, db);
}

// A comic's row only; the file is the caller's.
inline quint64 addComicRow(QSqlDatabase &db, quint64 folderId, const QString &relativePath, const QString &hash,
                           int pages)
{
    ComicDB comic = DBHelper::loadComicByHash(QFileInfo(relativePath).fileName(), relativePath, hash, db);
    comic.parentId = folderId;
    comic.info.numPages = pages;
    return DBHelper::insert(comic, db, false);
}

} // namespace TessaryFuzz
