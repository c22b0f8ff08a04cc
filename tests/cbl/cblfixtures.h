#pragma once

// Libraries for the reading-list tests, made by the library creator over
// comics written for them, with placeholders added through DBHelper.

#include "../library/maintenancefixtures.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "util/librarypaths.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace CblFixtures {

// One comic of a fixture library; the title names it in the tests.
struct Comic
{
    QString title;
    QString series;
    QString number;
    QString volume;
    QString date; // day/month/year
    QString format;
    QString comicVineId;
    bool hasFile = true; // false: the file left the library, its comic_info row stays
    QString folder; // below the library's root; empty for the root
};

// A connection of the test's thread to the library, removed again at the end.
struct Connection
{
    explicit Connection(const QString &library)
        : db(DataBaseManagement::loadDatabase(libraryDataFolderPath(library)))
    {
        name = db.connectionName();
    }
    ~Connection()
    {
        db = QSqlDatabase();
        if (!name.isEmpty())
            QSqlDatabase::removeDatabase(name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    QSqlDatabase db;
    QString name;
};

inline Comic comic(const QString &title, const QString &series, const QString &number,
                   const QString &volume = QString(), const QString &date = QString(),
                   const QString &format = QString(), const QString &comicVineId = QString(), bool hasFile = true,
                   const QString &folder = QString())
{
    return { title, series, number, volume, date, format, comicVineId, hasFile, folder };
}

inline QString sqlText(const QString &text)
{
    return text.isNull() ? QStringLiteral("NULL")
                         : QLatin1Char('\'') + QString(text).replace(u'\'', QStringLiteral("''")) + QLatin1Char('\'');
}

// Writes the comics, creates the library and sets what ComicInfo.xml does not
// carry. False when a step failed.
inline bool createLibrary(const QString &library, const QList<Comic> &comics)
{
    int seed = 1;
    for (const Comic &comic : comics) {
        const QString folder = comic.folder.isEmpty() ? library : library + QLatin1Char('/') + comic.folder;
        QDir().mkpath(folder);
        if (!LibraryFixtures::writeCbz(folder + QLatin1Char('/') + comic.title + QStringLiteral(".cbz"), 1, seed++,
                                       QSize(30, 45),
                                       LibraryFixtures::comicInfoXml(comic.title, comic.number, comic.series)))
            return false;
    }
    if (!MaintenanceFixtures::createLibrary(library))
        return false;
    // Whether the creator reads ComicInfo.xml depends on the settings: the
    // values are set here, by the file's name.
    for (const Comic &comic : comics) {
        const QString where = QStringLiteral(" WHERE id = (SELECT comicInfoId FROM comic WHERE fileName = %1)")
                                      .arg(sqlText(comic.title + QStringLiteral(".cbz")));
        auto value = [](const QString &text) { return sqlText(text.isEmpty() ? QString() : text); };
        const QString update
                = QStringLiteral("UPDATE comic_info SET title = %1, series = %2, number = %3, volume = %4, "
                                 "date = %5, format = %6, comicVineID = %7")
                          .arg(sqlText(comic.title), value(comic.series), value(comic.number), value(comic.volume),
                               value(comic.date), value(comic.format), value(comic.comicVineId))
                + where;
        if (!MaintenanceFixtures::sql(library, update).isEmpty())
            return false;
        if (!comic.hasFile
            && !MaintenanceFixtures::sql(library,
                                         QStringLiteral("DELETE FROM comic WHERE fileName = %1")
                                                 .arg(sqlText(comic.title + QStringLiteral(".cbz"))))
                        .isEmpty())
            return false;
    }
    return true;
}

inline quint64 comicInfoId(const QString &library, const QString &title)
{
    return MaintenanceFixtures::sql(library,
                                    QStringLiteral("SELECT id FROM comic_info WHERE title = %1").arg(sqlText(title)))
            .value(0)
            .toULongLong();
}

// A placeholder with these values; its title names it. 0 when the insert failed.
inline quint64 addPlaceholder(const QString &library, const QString &title, const QString &series,
                              const QString &number, const QString &volume = QString(), const QString &date = QString(),
                              const QString &comicVineId = QString())
{
    Placeholder placeholder;
    placeholder.title = title;
    placeholder.series = series.isEmpty() ? QVariant() : QVariant(series);
    placeholder.number = number.isEmpty() ? QVariant() : QVariant(number);
    placeholder.volume = volume.isEmpty() ? QVariant() : QVariant(volume);
    placeholder.date = date.isEmpty() ? QVariant() : QVariant(date);
    placeholder.comicVineID = comicVineId.isEmpty() ? QVariant() : QVariant(comicVineId);
    Connection connection(library);
    return DBHelper::insertPlaceholder(placeholder, connection.db).value_or(0);
}

} // namespace CblFixtures
