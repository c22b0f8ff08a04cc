/*
 * Builds SQLite library files, fills them with comics, and reads or damages them at the byte
 * level. SQL goes through a FixtureConnection that lives only as long as one helper call, so the
 * raw page helpers work on a file these helpers no longer hold open. The damage path looks up a
 * root page by SQL, turns it into a file offset using the page size from the header, and
 * overwrites bytes there.
 */
#pragma once

// Small library databases for the lifecycle tests, made on the spot.

#include "db/databasemanagement.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTest>
#include <QUuid>
#include <QVariant>

namespace LifecycleFixtures {

// A connection of the test's own, under a name no library code uses.
class FixtureConnection
{
public:
    // The random UUID in the name lets several fixture connections exist at once without replacing
    // each other in Qt's global connection list.
    explicit FixtureConnection(const QString &databaseFile)
        : m_name(QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(databaseFile);
        db.open();
    }
    ~FixtureConnection() { QSqlDatabase::removeDatabase(m_name); }
    FixtureConnection(const FixtureConnection &) = delete;
    FixtureConnection &operator=(const FixtureConnection &) = delete;

    // Passing false keeps this lookup from reopening a closed connection. Handles and queries made
    // from it must be gone before the destructor removes the connection.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs each statement; the text of the first failure, empty when all ran.
    QString exec(const QStringList &statements) const
    {
        for (const QString &statement : statements) {
            // The first failure ends the run, so a COMMIT later in the list is not reached and the
            // open transaction is rolled back when the connection closes.
            QSqlQuery query(db());
            if (!query.exec(statement))
                return statement + QStringLiteral(": ") + query.lastError().text();
        }
        return QString();
    }

    // First column of the first row; an invalid QVariant both when the statement fails and when it
    // yields no row.
    QVariant value(const QString &statement) const
    {
        QSqlQuery query(db());
        if (!query.exec(statement) || !query.next())
            return QVariant();
        return query.value(0);
    }

    // First column of every row, as text; a failed statement gives an empty list, just like one
    // without rows.
    QStringList column(const QString &statement) const
    {
        QStringList values;
        QSqlQuery query(db());
        if (query.exec(statement)) {
            while (query.next())
                values.append(query.value(0).toString());
        }
        return values;
    }

    QStringList columnNames(const QString &table) const
    {
        return column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    }

    QStringList tableNames() const
    {
        return column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                     "'sqlite_%' ORDER BY name"));
    }

private:
    QString m_name;
};

// Distinct for each n: 40 zero-padded digits followed by 1000 + n, so 7 gives 39 zeros, then 7,
// then 1007.
inline QString comicHash(int n)
{
    return QStringLiteral("%1%2").arg(n, 40, 10, QLatin1Char('0')).arg(1000 + n);
}

// A library folder with a new database of the current version.
inline bool createLibraryDatabase(const QString &libraryPath)
{
    if (!QDir().mkpath(libraryDataFolderPath(libraryPath)))
        return false;
    QString name;
    bool open = false;
    {
        // The inner scope destroys this handle before removeDatabase, which would otherwise warn
        // that the connection is still in use.
        QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(libraryPath));
        name = db.connectionName();
        open = db.isOpen();
    }
    QSqlDatabase::removeDatabase(name);
    return open;
}

// A folder under the root and comics in it, with titles "comic <n>".
inline QString addComics(const QString &databaseFile, int count, int firstNumber = 1)
{
    FixtureConnection connection(databaseFile);
    QStringList statements { QStringLiteral("BEGIN") };
    // OR IGNORE lets a second call add more comics to the same folder. The numbers must still be
    // new, since a repeated id fails and undoes the whole batch.
    statements << QStringLiteral("INSERT OR IGNORE INTO folder (id, parentId, name, path) VALUES (2, 1, 'series', "
                                 "'/series')");
    for (int n = firstNumber; n < firstNumber + count; ++n) {
        statements << QStringLiteral("INSERT INTO comic_info (id, title, hash) VALUES (%1, 'comic %1', '%2')")
                          .arg(n)
                          .arg(comicHash(n))
                   << QStringLiteral("INSERT INTO comic (parentId, comicInfoId, fileName, path) VALUES (2, %1, "
                                     "'comic%1.cbz', '/series/comic%1.cbz')")
                          .arg(n);
    }
    statements << QStringLiteral("COMMIT");
    return connection.exec(statements);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline int pageSize(const QString &databaseFile)
{
    // SQLite keeps the page size big-endian in bytes 16 and 17, so the file needs at least 18
    // bytes. Bytes 0x10 0x00 give 4096; 65536 does not fit in two bytes and is stored as 1.
    const QByteArray header = readFile(databaseFile).left(18);
    const int size = (quint8(header.at(16)) << 8) | quint8(header.at(17));
    return size == 1 ? 65536 : size;
}

// Overwrites bytes of one page (counted from 1) of a closed database file.
inline bool patchPage(const QString &databaseFile, int page, int offset, const QByteArray &bytes)
{
    QFile file(databaseFile);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // With 4096-byte pages, page 3 and offset 7 give 2 * 4096 + 7 = 8199. ReadWrite leaves the
    // rest of the file as it was.
    const qint64 position = qint64(page - 1) * pageSize(databaseFile) + offset;
    return file.seek(position) && file.write(bytes) == bytes.size();
}

// Gives 0 when no object has this name, which callers catch by testing for a page below 2.
inline int rootPage(const QString &databaseFile, const QString &objectName)
{
    FixtureConnection connection(databaseFile);
    return connection.value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(objectName))
        .toInt();
}

// The child pages of a table whose root page is an interior page, in key
// order; empty when the table fits on its root page.
inline QList<int> tableChildPages(const QString &databaseFile, const QString &table)
{
    const int root = rootPage(databaseFile, table);
    const int size = pageSize(databaseFile);
    const QByteArray page = readFile(databaseFile).mid(qint64(root - 1) * size, size);
    const auto number = [&page](int offset, int bytes) {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | quint8(page.at(offset + i));
        return value;
    };
    QList<int> children;
    // Page 1 starts with the file header instead of a page header, so it is turned away as well;
    // 0x05 marks an interior table page.
    if (root < 2 || page.size() != size || quint8(page.at(0)) != 0x05)
        return children;
    const int cells = int(number(3, 2));
    // The cell pointers start at offset 12, two bytes each, and every cell begins with its
    // four-byte left child page.
    for (int i = 0; i < cells; ++i)
        children.append(int(number(int(number(12 + 2 * i, 2)), 4)));
    // The rightmost child is kept in the page header, not in a cell, so three cells give four
    // children.
    children.append(int(number(8, 4)));
    return children;
}

// Gives "ok" for a sound database, otherwise the first problem reported.
inline QString quickCheck(const QString &databaseFile)
{
    FixtureConnection connection(databaseFile);
    return connection.value(QStringLiteral("PRAGMA quick_check")).toString();
}

// Damage that PRAGMA quick_check reports and REINDEX mends: the fragmented
// byte count in the header of the comic_info hash index's root page.
inline bool damageHashIndex(const QString &databaseFile)
{
    const int page = rootPage(databaseFile, QStringLiteral("sqlite_autoindex_comic_info_1"));
    if (page < 2)
        return false;
    const QByteArray bytes = readFile(databaseFile);
    const char fragmented = bytes.at(qint64(page - 1) * pageSize(databaseFile) + 7);
    // Adding 3 to the present value makes sure the byte changes, for example from 0 to 3, while
    // the index entries stay untouched.
    return patchPage(databaseFile, page, 7, QByteArray(1, char(fragmented + 3)));
}

} // namespace LifecycleFixtures
