#pragma once

// Libraries, doctored databases and a signal log for the coordinator tests.

#include "../library/libraryfixtures.h"
#include "../library/maintenancefixtures.h"
#include "../lifecycle/lifecyclefixtures.h"
#include "../lifecycle/oldlibrarydatabase.h"

#include "db/databasemanagement.h"
#include "library/tessarylibraries.h"
#include "lifecycle/databaselifecycle.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QStringList>

namespace CoordinatorFixtures {

// Three CBZ of three small pictures, the second with a ComicInfo.xml (series
// "Alpha", number 2), made into a library by the library creator.
inline bool buildSmallLibrary(const QString &folder)
{
    using namespace LibraryFixtures;
    return QDir().mkpath(folder) && writeCbz(folder + QStringLiteral("/one.cbz"), 3, 1)
            && writeCbz(folder + QStringLiteral("/two.cbz"), 3, 2, QSize(60, 90),
                        comicInfoXml(QStringLiteral("Second"), QStringLiteral("2"), QStringLiteral("Alpha")))
            && writeCbz(folder + QStringLiteral("/three.cbz"), 3, 3) && MaintenanceFixtures::createLibrary(folder);
}

// Adds the library to the settings file's list, as another program would.
inline bool registerLibrary(const QString &name, const QString &path)
{
    TessaryLibraries libraries;
    libraries.load();
    libraries.addLibrary(name, path);
    return libraries.save();
}

inline QStringList registeredNames()
{
    TessaryLibraries libraries;
    libraries.load();
    return libraries.getNames();
}

inline bool setVersion(const QString &library, const QString &version)
{
    return MaintenanceFixtures::sql(library, QStringLiteral("UPDATE db_info SET version = '%1'").arg(version))
            .isEmpty();
}

inline QString version(const QString &library)
{
    return DatabaseLifecycle::checkValidDB(libraryDbFilePath(library));
}

// The library's database replaced by one of an older program.
inline bool makeOldDatabase(const QString &library, const QString &version = QStringLiteral("9.16.0"))
{
    return QFile::remove(libraryDbFilePath(library))
            && LifecycleFixtures::buildOldDatabase(libraryDbFilePath(library), version).isEmpty();
}

// A text file of 200 bytes where the database should be.
inline bool makeTextDatabase(const QString &library)
{
    QFile::remove(libraryDbFilePath(library));
    return LibraryFixtures::writeFile(libraryDbFilePath(library), QByteArray(200, 'x'));
}

// Records signals by name, in the order they came.
class SignalLog
{
public:
    template<typename Sender, typename Signal> void watch(Sender *sender, Signal signal, const QString &name)
    {
        QObject::connect(sender, signal, &m_context, [this, name] { m_names.append(name); });
    }

    QStringList names() const { return m_names; }
    void clear() { m_names.clear(); }

private:
    QObject m_context;
    QStringList m_names;
};

} // namespace CoordinatorFixtures
