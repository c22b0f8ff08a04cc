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
    struct stat info
    { };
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

// The connections one thread keeps, by database file.
class ThreadConnections
{
public:
    ~ThreadConnections() { dropAll(); }

    const KeptConnection *find(const QString &databaseFile) const
    {
        const auto found = m_byDatabaseFile.constFind(databaseFile);
        return found == m_byDatabaseFile.cend() ? nullptr : &*found;
    }

    void keep(const QString &databaseFile, const KeptConnection &connection)
    {
        m_byDatabaseFile.insert(databaseFile, connection);
        ++m_opens;
    }

    void drop(const QString &databaseFile)
    {
        const auto found = m_byDatabaseFile.constFind(databaseFile);
        if (found == m_byDatabaseFile.cend())
            return;
        const QString name = found->db.connectionName();
        m_byDatabaseFile.erase(found);
        QSqlDatabase::removeDatabase(name);
    }

    void dropAll()
    {
        const QList<QString> files = m_byDatabaseFile.keys();
        for (const QString &file : files)
            drop(file);
    }

    // A library removed, renamed or moved: none of the connections is
    // trusted to belong to what the list now names.
    void follow(const QList<LibraryLocation> &current)
    {
        if (sameLists(current, m_libraries))
            return;
        dropAll();
        m_libraries = current;
    }

    int opens() const { return m_opens; }
    int kept() const { return int(m_byDatabaseFile.size()); }

private:
    QHash<QString, KeptConnection> m_byDatabaseFile;
    QList<LibraryLocation> m_libraries; // the list the kept connections belong to
    int m_opens = 0;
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
    const bool listed
            = std::any_of(libraries.cbegin(), libraries.cend(),
                          [&libraryPath](const LibraryLocation &library) { return library.path == libraryPath; });
    if (!listed)
        return QSqlDatabase();

    const QString dataFolder = libraryDataFolderPath(libraryPath);
    const QString databaseFile = QDir::cleanPath(dataFolderDbFilePath(dataFolder));
    const std::optional<FileIdentity> identity = identityOf(databaseFile);
    if (const KeptConnection *found = kept->find(databaseFile)) {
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
    // The identity seen before opening: a file swapped in meanwhile is
    // noticed on the next request rather than kept for good.
    kept->keep(databaseFile, KeptConnection { db, *identity });
    return db;
}

void LibraryConnectionCache::followLibraryList()
{
    if (ThreadConnections *kept = threadConnections.get())
        kept->follow(DBHelper::loadLibraryList());
}

int LibraryConnectionCache::opensOnThisThread()
{
    return threadConnections ? threadConnections->opens() : 0;
}

int LibraryConnectionCache::keptOnThisThread()
{
    return threadConnections ? threadConnections->kept() : 0;
}
