/*
 * Sets up a real library folder and database in a temporary folder for DBHelper tests. The
 * constructor creates the database, keeps its connection and points DBHelper at a program-wide
 * library list, which install fills and the destructor empties. The helpers write and read through
 * that one connection. Before a call that looks up a library by id and opens a connection itself,
 * a test calls release, and reopen afterwards to go on.
 */
#pragma once

// A small library built by the tests: a library folder with its data folder
// and database, helpers that add folders, comics, placeholders and lists
// through DBHelper, and a library list that the by-id functions read.

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace DBHelperTest {

// The libraries the by-id functions see.
inline QList<LibraryLocation> &installedLibraries()
{
    static QList<LibraryLocation> libraries;
    return libraries;
}

// Returns a copy, and is a plain function so that its address can serve as DBHelper's list source.
inline QList<LibraryLocation> readInstalledLibraries()
{
    return installedLibraries();
}

inline QString hashFor(int n)
{
    // Pads n with zeros to 40 digits and adds 1000: n = 7 gives 39 zeros, 7, then 1000, 44
    // characters in all.
    return QStringLiteral("%1").arg(n, 40, 10, QLatin1Char('0')) + QStringLiteral("1000");
}

class Library
{
public:
    Library()
    {
        // SQLite doesn't create folders, so the data folder must exist before createDatabase runs.
        QDir().mkpath(dataFolder());
        QSqlDatabase created = DataBaseManagement::createDatabase(dbFile());
        m_connectionName = created.connectionName();
        m_db = created;
        DBHelper::setLibraryListSource(&readInstalledLibraries);
    }
    ~Library()
    {
        release();
        installedLibraries().clear();
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // Puts the library into the list under that id.
    void install(int id, const QString &name = QStringLiteral("Comics"))
    {
        installedLibraries().append({id, name, path(), QUuid::createUuid()});
    }
    QUuid uuid(int id) const
    {
        // The first match wins; an unknown id gives a null uuid.
        for (const LibraryLocation &l : installedLibraries())
            if (l.id == id)
                return l.uuid;
        return {};
    }

    // Drops the test's own connection so a by-id call opens (and removes) its own.
    void release()
    {
        // The empty name marks the released state, so the destructor may call this again.
        if (m_connectionName.isEmpty())
            return;
        // Lets go of the handle first; removeDatabase expects none in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_connectionName.clear();
    }
    // Opens the test's connection again after release().
    void reopen()
    {
        if (!m_connectionName.isEmpty())
            return;
        m_db = DataBaseManagement::loadDatabase(dataFolder());
        m_connectionName = m_db.connectionName();
    }

    QString path() const { return m_dir.path(); }
    QString dataFolder() const { return libraryDataFolderPath(path()); }
    QString dbFile() const { return dataFolder() + QStringLiteral("/library.tdb"); }
    QSqlDatabase &db() { return m_db; }

    bool exec(const QString &statement)
    {
        QSqlQuery query(m_db);
        if (query.exec(statement))
            return true;
        qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        return false;
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery query(m_db);
        // A failed query, no row and an SQL NULL all come back as a null QVariant, which toInt
        // turns into 0.
        if (!query.exec(statement) || !query.next())
            return QVariant();
        return query.value(0);
    }

    quint64 addFolder(quint64 parentId, const QString &name)
    {
        Folder folder;
        folder.parentId = parentId;
        folder.name = name;
        // The parent isn't part of the path: T below S gets /T, not /S/T.
        folder.path = QStringLiteral("/") + name;
        return DBHelper::insert(folder, m_db);
    }

    // A comic with its own comic_info (hash n); number and series set when given.
    quint64 addComic(quint64 folderId, const QString &fileName, int n, const QVariant &number = {},
                     const QVariant &series = {}, int numPages = 20)
    {
        ComicDB comic = DBHelper::loadComicByHash(fileName, QStringLiteral("/") + fileName, hashFor(n), m_db);
        comic.parentId = folderId;
        comic.info.numPages = numPages;
        const quint64 id = DBHelper::insert(comic, m_db, false);
        DescriptiveComicMetadataUpdate update;
        // A null argument leaves its field out of the update.
        if (!number.isNull())
            update.setField(MetadataField::Number, number);
        if (!series.isNull())
            update.setField(MetadataField::Series, series);
        DBHelper::updateComicMetadata(comic.info.id, update, m_db);
        // This is the comic's id; comicInfoIdOf gives the id of its comic_info row.
        return id;
    }
    quint64 comicInfoIdOf(quint64 comicId)
    {
        return scalar(QStringLiteral("SELECT comicInfoId FROM comic WHERE id = %1").arg(comicId)).toULongLong();
    }

    quint64 addPlaceholder(const QString &title, const std::optional<QString> &coverKey = {},
                           const QVariant &number = {})
    {
        Placeholder placeholder;
        placeholder.title = title;
        placeholder.number = number;
        placeholder.coverKey = coverKey;
        // 0 stands for a failed insert.
        return DBHelper::insertPlaceholder(placeholder, m_db).value_or(0);
    }
    void placeInFolder(quint64 placeholderId, quint64 folderId)
    {
        // The columns are in the opposite order to the parameters. A failure is only logged by
        // exec.
        exec(QStringLiteral("INSERT INTO folder_placeholder (folder_id, placeholder_id) VALUES (%1, %2)")
                     .arg(folderId)
                     .arg(placeholderId));
    }

    quint64 addReadingList(const QString &name, std::optional<quint64> parentId = {}, int ordering = 0)
    {
        return DBHelper::insertReadingList(name, parentId, ordering, m_db);
    }

    // Entry ids of a list in entry order.
    QList<ListItemId> entriesOf(const EntryTable &table, quint64 listId)
    {
        QList<ListItemId> ids;
        QSqlQuery query(m_db);
        // The two-argument arg fills %1 and %2 in one pass, then the list id fills %3. Sorting by
        // id as well gives equal orderings a fixed order.
        query.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 = %3 ORDER BY ordering, id")
                           .arg(table.table, table.parentColumn)
                           .arg(listId));
        while (query.next())
            ids.append({table.kind, query.value(0).toULongLong()});
        return ids;
    }
    QList<int> orderingsOf(const EntryTable &table, quint64 listId)
    {
        QList<int> orderings;
        QSqlQuery query(m_db);
        // Same sort as entriesOf, so position i here belongs to entry i there.
        query.exec(QStringLiteral("SELECT ordering FROM %1 WHERE %2 = %3 ORDER BY ordering, id")
                           .arg(table.table, table.parentColumn)
                           .arg(listId));
        while (query.next())
            orderings.append(query.value(0).toInt());
        return orderings;
    }

private:
    // Declared first, so destroyed last: the folder goes after the connection.
    QTemporaryDir m_dir;
    QString m_connectionName;
    QSqlDatabase m_db;
};

} // namespace DBHelperTest
