/*
 * Builds a temporary comic library on disk and gives tests direct access to its database, beside
 * the dialog under test. A test calls create() first, changes rows with setInfo() or placeholder()
 * if it needs to, passes records and paths to the dialog, and then reads the stored result with
 * column() or isNull(). All of it works on the one temporary folder, which is deleted along with
 * the Library object.
 */
#pragma once

// A real library for the properties dialog tests: comics written as CBZ
// files, scanned by the library creator, read back as records.

#include "library/maintenancefixtures.h"

#include "properties_dialog/propertiesdialog.h"

#include "db/comicitem.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "util/librarypaths.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

namespace PropertiesFixture {

struct Library
{
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString data() const { return libraryDataFolderPath(dir.path()); }

    // Comics "c1.cbz" ... with `pages` pages each.
    bool create(int comics, int pages = 3)
    {
        // Numbering starts at 1, so create(2) gives c1.cbz and c2.cbz. The first file that cannot
        // be written ends the loop, and no library is created.
        for (int i = 1; i <= comics; ++i) {
            if (!LibraryFixtures::writeCbz(dir.filePath(QStringLiteral("c%1.cbz").arg(i)), pages, i))
                return false;
        }
        return MaintenanceFixtures::createLibrary(dir.path());
    }

    QStringList sql(const QString &statement) const { return MaintenanceFixtures::sql(dir.path(), statement); }

    // Opens a connection for one call and closes it again. The function has to return a value, and
    // that value must not keep a query or the connection alive.
    template<typename Function> auto withDb(Function function) const
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(data());
        const QString name = db.connectionName();
        auto result = function(db);
        // The handle is emptied first, because Qt warns when a connection is removed while a
        // QSqlDatabase still refers to it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return result;
    }

    ComicDB comic(const QString &fileName) const
    {
        // A file name that is not in the table gives an empty list, and so id 0.
        const quint64 id = sql(QStringLiteral("SELECT id FROM comic WHERE fileName = '%1'").arg(fileName))
                                   .value(0)
                                   .toULongLong();
        return withDb([id](QSqlDatabase &db) {
            bool found = false;
            return DBHelper::loadComic(id, db, found);
        });
    }

    ComicRecord record(const QString &fileName) const { return ComicRecordCase::Comic { comic(fileName) }; }

    ComicRecord placeholder(const QString &series, std::optional<QString> coverKey = std::nullopt) const
    {
        Placeholder placeholder;
        placeholder.series = series;
        placeholder.coverKey = coverKey;
        // The new row's id goes into the record; a failed insert leaves it 0.
        placeholder.id = withDb([&placeholder](QSqlDatabase &db) {
                             return DBHelper::insertPlaceholder(placeholder, db);
                         }).value_or(0);
        return ComicRecordCase::Placeholder { placeholder };
    }

    // Sets the assignments ("series = 'S', type = 1") on the comic's info row.
    void setInfo(const QString &fileName, const QString &assignments) const
    {
        // Both texts go into one arg() call, so a "%2" inside the assignments is not taken for the
        // file name's place.
        sql(QStringLiteral("UPDATE comic_info SET %1 WHERE id = (SELECT comicInfoId FROM comic WHERE fileName = '%2')")
                    .arg(assignments, fileName));
    }

    QString column(const QString &column, const QString &fileName) const
    {
        return MaintenanceFixtures::field(dir.path(), column, fileName);
    }
    // Tells NULL from an empty text. A file name that matches no row gives false.
    bool isNull(const QString &column, const QString &fileName) const
    {
        return sql(QStringLiteral("SELECT ci.%1 IS NULL FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id "
                                  "WHERE c.fileName = '%2'")
                           .arg(column, fileName))
                       .value(0)
                == QStringLiteral("1");
    }
};

// The dialog's widget of that object name; a missing one ends the test run.
template<typename T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no child %s", name);
    return widget;
}

inline void prepare(PropertiesDialog &dialog, const Library &library)
{
    // The dialog takes both the library's root folder and the data folder derived from it.
    dialog.setLibraryPath(library.path());
    dialog.setDatabasePath(library.data());
}

} // namespace PropertiesFixture
