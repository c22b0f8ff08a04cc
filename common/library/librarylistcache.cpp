#include "library/librarylistcache.h"

#include "log/logger.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

namespace {

// What tells one state of the settings file from another. A save goes
// through a new file renamed over the old one, so the inode changes with
// every save; size and time catch a file written in place.
struct FileStamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

FileStamp stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { true,
             info.st_dev,
             info.st_ino,
             info.st_size,
             qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
             qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec };
}

struct Cache
{
    QMutex mutex;
    bool read = false;
    QString path;
    FileStamp stamp;
    QList<LibraryEntry> libraries;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

} // namespace

QList<LibraryEntry> LibraryListCache::libraries()
{
    Cache &c = cache();
    // The path follows the application's name and data folder, which tests
    // (and nothing else) change while the process runs.
    const QString path = TessaryLibraries::settingsFilePath();
    // Outside the lock, which every request thread takes: a change that
    // lands between the stat and the lock is seen by the next call.
    const FileStamp stamp = stampOf(path);
    QMutexLocker locker(&c.mutex);
    if (c.read && path == c.path && stamp == c.stamp)
        return c.libraries;

    TessaryLibraries list;
    list.load();
    if (list.loadedDamagedList() && c.read && path == c.path) {
        // Serving the libraries known a moment ago beats answering every
        // request as if none existed; the file is read again once it changes.
        QLOG_WARN().noquote() << "The list of libraries in" << path
                              << "could not be read; the server keeps the list it read before";
    } else {
        c.libraries = list.entries();
    }
    c.read = true;
    c.path = path;
    // The stamp from before the read: a save that lands meanwhile (or the
    // rewrite of an older stored form by load()) is read on the next call.
    c.stamp = stamp;
    return c.libraries;
}

std::optional<LibraryEntry> LibraryListCache::byId(int libraryId)
{
    const QList<LibraryEntry> list = libraries();
    for (const LibraryEntry &entry : list) {
        if (entry.id == libraryId) {
            if (entry.path.isEmpty())
                return std::nullopt;
            return entry;
        }
    }
    return std::nullopt;
}
