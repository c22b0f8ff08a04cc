#include "library/librarylistcache.h"

#include "log/logger.h"
#include "util/openfilecache.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <utility>

#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    struct stat info
    { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return { true,
             info.st_dev,
             info.st_ino,
             info.st_size,
             qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
             qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec };
}

bool isSymbolicLink(const QString &path)
{
    struct stat info
    { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The path follows the application's names, which tests (and nothing else)
// change while the process runs; the folder they lead to is looked up once
// per pair of names and thread, not for every request.
QString settingsFilePathNow()
{
    thread_local QString application;
    thread_local QString organization;
    thread_local QString path;
    const QString currentApplication = QCoreApplication::applicationName();
    const QString currentOrganization = QCoreApplication::organizationName();
    if (path.isEmpty() || currentApplication != application || currentOrganization != organization) {
        path = TessaryLibraries::settingsFilePath();
        application = currentApplication;
        organization = currentOrganization;
    }
    return path;
}

// Every change a save can make to the folder's entries, and the folder's own
// end; not writes to files kept open (the log), which would only be noise.
constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB
        | IN_DELETE_SELF | IN_MOVE_SELF;

struct Cache
{
    QMutex mutex;
    bool read = false;
    QString path;
    FileStamp stamp;
    QList<LibraryEntry> libraries;

    // The settings file's folder, watched: while no event is queued, the
    // file is as last read and nothing needs a look at it. Without a watch
    // (no folder yet, no notification left to the user, a file that is a
    // link to elsewhere) every call looks at the file instead.
    int notifications = -1;
    int watch = -1;
    QString watchedPath;
    std::atomic<bool> watching { false };

    Cache()
        : notifications(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }

    ~Cache()
    {
        if (notifications >= 0)
            ::close(notifications);
    }

    bool hasQueuedEvents() const
    {
        int bytes = 0;
        return ::ioctl(notifications, FIONREAD, &bytes) != 0 || bytes > 0;
    }

    // Takes the queued events (under the mutex, before the file is looked
    // at, so that no change is taken without being seen) and watches the
    // folder of path from now on where that can be done.
    void renewWatch(const QString &settingsPath)
    {
        if (notifications < 0)
            return;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = ::read(notifications, buffer, sizeof buffer);
            if (length < 0 && errno == EINTR)
                continue;
            if (length <= 0)
                break;
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // The folder went, or events were lost. An old watch's own
                // end (after it was dropped) says nothing of the new one.
                if ((event->mask & IN_Q_OVERFLOW)
                    || (event->wd == watch && (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))))
                    dropWatch();
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        // A link's target changes in a folder not watched.
        const bool link = isSymbolicLink(settingsPath);
        if (watch >= 0 && (link || watchedPath != settingsPath))
            dropWatch();
        if (watch < 0 && !link) {
            watch = ::inotify_add_watch(notifications, QFile::encodeName(QFileInfo(settingsPath).path()).constData(),
                                        watchedEvents);
            watchedPath = settingsPath;
        }
        watching.store(watch >= 0, std::memory_order_release);
    }

    void dropWatch()
    {
        if (watch >= 0)
            ::inotify_rm_watch(notifications, watch);
        watch = -1;
        watching.store(false, std::memory_order_release);
    }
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
    const QString path = settingsFilePathNow();
    // Outside the mutex: a thread that takes events holds it until it has
    // read the file again, so one that finds none here and waits for the
    // mutex still gets the list as it is now.
    if (c.watching.load(std::memory_order_acquire) && !c.hasQueuedEvents()) {
        QMutexLocker locker(&c.mutex);
        if (c.read && c.watching.load(std::memory_order_relaxed) && path == c.path && path == c.watchedPath)
            return c.libraries;
    }

    QMutexLocker locker(&c.mutex);
    c.renewWatch(path);
    const FileStamp stamp = stampOf(path);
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
        const QList<LibraryEntry> previous = std::exchange(c.libraries, list.entries());
        // Files kept open for a library that went would keep it on the disk.
        for (const LibraryEntry &old : previous) {
            const auto kept = std::find_if(c.libraries.cbegin(), c.libraries.cend(),
                                           [&old](const LibraryEntry &entry) { return entry.path == old.path; });
            if (kept == c.libraries.cend() && !old.path.isEmpty())
                OpenFileCache::instance().dropBelow(QFile::encodeName(old.path));
        }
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
