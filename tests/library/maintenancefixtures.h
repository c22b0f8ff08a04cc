#pragma once

// Libraries for the maintenance tests, made by the library creator itself.

#include "library/librarycreator.h"
#include "libraryfixtures.h"
#include "util/librarypaths.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace MaintenanceFixtures {

// Creates the library database of the comics already in the folder.
inline bool createLibrary(const QString &library)
{
    LibraryCreator creator(nullptr);
    creator.createLibrary(library, libraryDataFolderPath(library));
    bool created = false;
    QObject::connect(&creator, &LibraryCreator::created, [&created] { created = true; });
    creator.start();
    creator.wait();
    return created;
}

// Runs statements (empty result) or reads the first column of a query, on a
// connection of the test's own.
inline QStringList sql(const QString &library, const QString &statement)
{
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(libraryDbFilePath(library));
        if (!db.open())
            return { QStringLiteral("<not open>") };
        QSqlQuery query(db);
        if (!query.exec(statement))
            values.append(QStringLiteral("<failed>"));
        while (query.next())
            values.append(query.value(0).toString());
    }
    QSqlDatabase::removeDatabase(name);
    return values;
}

inline QString field(const QString &library, const QString &column, const QString &fileName)
{
    return sql(library, QStringLiteral("SELECT ci.%1 FROM comic_info ci JOIN comic c ON c.comicInfoId = ci.id WHERE "
                                       "c.fileName = '%2'")
                                .arg(column, fileName))
            .value(0);
}

} // namespace MaintenanceFixtures
