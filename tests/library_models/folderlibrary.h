#pragma once

// A small library made by the folder model tests: a library folder with its
// data folder and database, and a probe connection of the test's own (under
// a name no library connection takes) to set rows up and check them with SQL
// while the model opens and removes its own connections.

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

class FolderLibrary
{
public:
    FolderLibrary()
    {
        QDir().mkpath(dataFolder());
        {
            QSqlDatabase created = DataBaseManagement::createDatabase(dataFolder() + QStringLiteral("/library.tdb"));
            const QString name = created.connectionName();
            created = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        }
        m_probeName = QStringLiteral("folder-model-probe-%1").arg(++probeCount());
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_probeName);
        probe.setDatabaseName(dataFolder() + QStringLiteral("/library.tdb"));
        probe.open();
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    ~FolderLibrary()
    {
        {
            QSqlDatabase probe = QSqlDatabase::database(m_probeName, false);
            probe.close();
        }
        QSqlDatabase::removeDatabase(m_probeName);
    }
    FolderLibrary(const FolderLibrary &) = delete;
    FolderLibrary &operator=(const FolderLibrary &) = delete;

    QString path() const { return m_dir.path(); }
    QString dataFolder() const { return libraryDataFolderPath(path()); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_probeName, false); }

    bool exec(const QString &statement)
    {
        QSqlQuery query(db());
        if (query.exec(statement))
            return true;
        qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        return false;
    }
    QVariant scalar(const QString &statement)
    {
        QSqlQuery query(db());
        if (!query.exec(statement) || !query.next())
            return QVariant();
        return query.value(0);
    }
    QStringList column(const QString &statement)
    {
        QStringList values;
        QSqlQuery query(db());
        if (!query.exec(statement))
            qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        while (query.next())
            values.append(query.value(0).toString());
        return values;
    }

    // A folder below the parent, its path built from the parent's as the
    // scanner writes it.
    quint64 addFolder(quint64 parentId, const QString &name)
    {
        const QString parentPath = parentId == 1 ? QString() : pathOf(parentId);
        Folder folder;
        folder.parentId = parentId;
        folder.name = name;
        folder.path = parentPath + QLatin1Char('/') + name;
        return DBHelper::insert(folder, db());
    }
    QString pathOf(quint64 folderId)
    {
        return scalar(QStringLiteral("SELECT path FROM folder WHERE id = %1").arg(folderId)).toString();
    }
    // A comic in the folder with a comic_info of its own (hash from n).
    quint64 addComic(quint64 folderId, const QString &fileName, int n)
    {
        const QString folderPath = folderId == 1 ? QString() : pathOf(folderId);
        ComicDB comic = DBHelper::loadComicByHash(fileName, folderPath + QLatin1Char('/') + fileName, hashFor(n), db());
        comic.parentId = folderId;
        return DBHelper::insert(comic, db(), false);
    }
    static QString hashFor(int n) { return QStringLiteral("%1").arg(n, 40, 10, QLatin1Char('0')) + QStringLiteral("100"); }

private:
    static int &probeCount()
    {
        static int count = 0;
        return count;
    }

    QTemporaryDir m_dir;
    QString m_probeName;
};
