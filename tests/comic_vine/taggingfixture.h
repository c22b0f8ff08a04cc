/*
 * Builds a small comic library on disk in a temporary folder and gives tests ways to read it back.
 * create() has to succeed before the database is read, because it fills the root path, the data
 * folder and the folder id that the readers use. A test can then take the records from
 * sagaComics(), let something change the database, and compare a dump() from before with one from
 * after through changedColumns(). The free functions build service replies as JSON, with one issue
 * object as the input for both the detail reply and the plain text form.
 */
#pragma once

// A library of three comics in the folder /Saga, made by the library
// creator, with what the tagging tests read of it: the records to tag,
// whole-table dumps to compare, and the placeholder covers folder.

#include "../library/maintenancefixtures.h"

#include "db/comicitem.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <memory>

namespace TaggingFixture {

struct Library
{
    // Deletes the folder and its contents when the Library is destroyed, so the paths below must
    // not outlive it.
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    QString root;
    QString dataFolder;
    quint64 sagaFolderId = 0;

    bool create()
    {
        root = QDir::cleanPath(dir->filePath(QStringLiteral("lib")));
        // i runs over 0, 1 and 2 and gives a.cbz, b.cbz and c.cbz.
        for (int i = 0; i < 3; ++i) {
            if (!LibraryFixtures::writeCbz(root + QStringLiteral("/Saga/%1.cbz").arg(QChar(u'a' + i)), 1, i + 1))
                return false;
        }
        if (!MaintenanceFixtures::createLibrary(root))
            return false;
        dataFolder = libraryDataFolderPath(root);
        // With no matching row, value(0) is an empty string that converts to 0, and the return
        // below reports failure.
        sagaFolderId = sql(QStringLiteral("SELECT id FROM folder WHERE path = '/Saga'")).value(0).toULongLong();
        return sagaFolderId != 0;
    }

    QStringList sql(const QString &statement) const { return MaintenanceFixtures::sql(root, statement); }

    // Every row of the table, each "column=value" joined by "|", in id order.
    QStringList dump(const QString &table) const
    {
        QStringList rows;
        QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
        const QString name = db.connectionName();
        {
            // The query lives in its own block because it has to be gone before its connection is
            // closed and removed. If the statement fails, the loop doesn't run and the dump is
            // empty.
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
            while (query.next()) {
                QStringList fields;
                const QSqlRecord record = query.record();
                for (int i = 0; i < record.count(); ++i)
                    fields.append(record.fieldName(i) + QLatin1Char('=')
                                  + (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString()));
                rows.append(fields.join(QLatin1Char('|')));
            }
        }
        db.close();
        // removeDatabase() expects that no handle to the connection is left, so the local one is
        // reset first; the name was saved for this.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    // The columns whose values differ between two dumps of the same rows.
    static QSet<QString> changedColumns(const QStringList &before, const QStringList &after)
    {
        QSet<QString> changed;
        // Rows and fields are paired by position, and surplus ones are ignored. "title=<null>"
        // against "title=Saga" adds "title".
        for (qsizetype row = 0; row < std::min(before.size(), after.size()); ++row) {
            const QStringList a = before[row].split(QLatin1Char('|'));
            const QStringList b = after[row].split(QLatin1Char('|'));
            for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
                if (a[i] != b[i])
                    changed.insert(a[i].section(QLatin1Char('='), 0, 0));
            }
        }
        return changed;
    }

    // The comics of /Saga as the comic coordinator hands them on, by file name.
    QList<ComicRecord> sagaComics() const
    {
        QList<ComicRecord> records;
        QSqlDatabase db = DataBaseManagement::loadDatabase(dataFolder);
        const QString name = db.connectionName();
        for (const ComicDB &comic : DBHelper::getComicsFromParentAsItems(sagaFolderId, db, true))
            records.append(ComicRecordCase::Comic { comic });
        // Same release order as in dump(): close, drop the handle, then remove by name.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return records;
    }

    // File names only, sorted; a folder that doesn't exist gives an empty list.
    QStringList placeholderCovers() const
    {
        return QDir(dataFolder + QStringLiteral("/covers/placeholders")).entryList(QDir::Files, QDir::Name);
    }
};

// An issue as the issue list gives it.
inline QJsonObject listIssue(int id, const QString &number, const QString &name, const QString &coverUrl)
{
    // The date pattern supplies the leading zero, so number must be a single digit from 1 to 9:
    // "3" gives 2012-03-01.
    return QJsonObject { { QStringLiteral("id"), id },
                         { QStringLiteral("issue_number"), number },
                         { QStringLiteral("name"), name },
                         { QStringLiteral("cover_date"), QStringLiteral("2012-0%1-01").arg(number) },
                         { QStringLiteral("image"), QJsonObject { { QStringLiteral("medium_url"), coverUrl } } },
                         { QStringLiteral("volume"),
                           QJsonObject { { QStringLiteral("id"), 43271 },
                                         { QStringLiteral("name"), QStringLiteral("Saga") } } } };
}

// The issue-detail reply of that issue, a little richer than the list.
inline QByteArray issueDetail(const QJsonObject &issue)
{
    // Works on a copy, so the caller's issue stays as the list gave it.
    QJsonObject results = issue;
    results.insert(QStringLiteral("deck"),
                   QStringLiteral("Deck of %1").arg(issue.value(QStringLiteral("name")).toString()));
    results.insert(QStringLiteral("person_credits"),
                   QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("Brian K. Vaughan") },
                                              { QStringLiteral("role"), QStringLiteral("writer") } } });
    return QJsonDocument(QJsonObject { { QStringLiteral("error"), QStringLiteral("OK") },
                                       { QStringLiteral("status_code"), 1 },
                                       { QStringLiteral("number_of_total_results"), 1 },
                                       { QStringLiteral("results"), results } })
            .toJson(QJsonDocument::Compact);
}

inline QString issueJson(const QJsonObject &issue)
{
    return QString::fromUtf8(QJsonDocument(issue).toJson(QJsonDocument::Compact));
}

} // namespace TaggingFixture
