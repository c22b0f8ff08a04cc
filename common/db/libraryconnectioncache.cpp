#include "db/libraryconnectioncache.h"

#include "db/databaseconnection.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// None when the file is not there (or cannot be looked at).
std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity { info.st_dev, info.st_ino };
}

bool sameLists(const QList<LibraryLocation> &a, const QList<LibraryLocation> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].path != b[i].path || a[i].uuid != b[i].uuid)
            return false;
    }
    return true;
}

struct KeptConnection
{
    QSqlDatabase db; // held here, so a request needs no look-up in Qt's registry
    FileIdentity identity;
};

struct ThreadConnections
{
    QHash<QString, KeptConnection> byDatabaseFile;
    QList<LibraryLocation> libraries; // the list the kept connections belong to
    int opens = 0;

    void drop(const QString &databaseFile)
    {
        const auto found = byDatabaseFile.constFind(databaseFile);
        if (found == byDatabaseFile.cend())
            return;
        const QString name = found->db.connectionName();
        byDatabaseFile.erase(found);
        QSqlDatabase::removeDatabase(name);
    }

    void dropAll()
    {
        const QList<QString> files = byDatabaseFile.keys();
        for (const QString &file : files)
            drop(file);
    }

    // A library removed, renamed or moved: none of the connections is
    // trusted to belong to what the list now names.
    void follow(const QList<LibraryLocation> &current)
    {
        if (sameLists(current, libraries))
            return;
        dropAll();
        libraries = current;
    }

    ~ThreadConnections() { dropAll(); }
};

thread_local std::unique_ptr<ThreadConnections> threadConnections;

// Kept connections carry a name of their own beside the one loadDatabase
// gives: code on the same thread that opens and removes the library by the
// usual name then leaves the kept connection alone.
QString keptConnectionName(const QString &databaseFile)
{
    return databaseConnectionName(databaseFile) + QStringLiteral(":kept");
}

} // namespace

void LibraryConnectionCache::beginOnThisThread()
{
    if (!threadConnections)
        threadConnections = std::make_unique<ThreadConnections>();
}

void LibraryConnectionCache::endOnThisThread()
{
    threadConnections.reset();
}

bool LibraryConnectionCache::isActiveOnThisThread()
{
    return threadConnections != nullptr;
}

QSqlDatabase LibraryConnectionCache::connection(const QString &libraryPath)
{
    ThreadConnections *kept = threadConnections.get();
    if (!kept || libraryPath.isEmpty())
        return QSqlDatabase();

    const QList<LibraryLocation> libraries = DBHelper::loadLibraryList();
    kept->follow(libraries);
    const bool listed = std::any_of(libraries.cbegin(), libraries.cend(),
                                    [&libraryPath](const LibraryLocation &library) { return library.path == libraryPath; });
    if (!listed)
        return QSqlDatabase();

    const QString dataFolder = libraryDataFolderPath(libraryPath);
    const QString databaseFile = QDir::cleanPath(dataFolderDbFilePath(dataFolder));
    const std::optional<FileIdentity> identity = identityOf(databaseFile);
    const auto found = kept->byDatabaseFile.constFind(databaseFile);
    if (found != kept->byDatabaseFile.cend()) {
        if (identity && *identity == found->identity && found->db.isOpen())
            return found->db;
        kept->drop(databaseFile);
    }
    if (!identity)
        return QSqlDatabase();

    const QString name = keptConnectionName(databaseFile);
    QSqlDatabase db = DataBaseManagement::loadDatabaseNamed(dataFolder, name);
    if (!db.isOpen())
        return QSqlDatabase();
    ++kept->opens;
    // The identity seen before opening: a file swapped in meanwhile is
    // noticed on the next request rather than kept for good.
    kept->byDatabaseFile.insert(databaseFile, KeptConnection { db, *identity });
    return db;
}

void LibraryConnectionCache::followLibraryList()
{
    if (ThreadConnections *kept = threadConnections.get())
        kept->follow(DBHelper::loadLibraryList());
}

int LibraryConnectionCache::opensOnThisThread()
{
    return threadConnections ? threadConnections->opens : 0;
}

int LibraryConnectionCache::keptOnThisThread()
{
    return threadConnections ? int(threadConnections->byDatabaseFile.size()) : 0;
}
