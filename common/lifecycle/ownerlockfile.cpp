#include "lifecycle/ownerlockfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A QLockFile writer (another build, another program) creates its file
// before it writes its owner text; one alive in that moment has written it
// well within this time.
constexpr unsigned long writerGraceMs = 50;
constexpr qsizetype maxOwnerTextSize = 4096;

struct OwnerText
{
    qint64 pid = 0;
    QString appName;
    QString hostName;
    QByteArray hostId;
    QByteArray bootId;
};

QString processNameOf(qint64 pid)
{
    char buffer[PATH_MAX];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return {};
    buffer[length] = '\0';
    QString path = QFile::decodeName(QByteArray(buffer, length));
    if (path.endsWith(QLatin1String(" (deleted)")))
        path.chop(10);
    return QFileInfo(path).fileName();
}

QByteArray ownerText()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray::number(pid) + '\n' + processNameOf(pid).toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8()
            + '\n' + QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// The text as QLockFile writes it; false when it names no owner.
bool parseOwnerText(const QByteArray &bytes, OwnerText *owner)
{
    QList<QByteArray> lines = bytes.split('\n');
    while (lines.size() < 5)
        lines.append(QByteArray());
    bool ok = false;
    owner->pid = lines.at(0).toLongLong(&ok);
    owner->appName = QString::fromUtf8(lines.at(1));
    owner->hostName = QString::fromUtf8(lines.at(2));
    owner->hostId = lines.at(3);
    owner->bootId = lines.at(4);
    return ok && owner->pid > 0;
}

bool processRunning(qint64 pid, const QString &appName)
{
    if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH)
        return false;
    // A process id taken over by another program is no owner either.
    const QString running = processNameOf(pid);
    return running.isEmpty() || appName.isEmpty() || running == QFileInfo(appName).fileName();
}

// The owner named is of this host and gone (QLockFile's own rule), or the
// text names no owner at all.
bool ownerGone(const QByteArray &bytes)
{
    OwnerText owner;
    if (!parseOwnerText(bytes, &owner))
        return true;
    bool sameHost = owner.hostName.isEmpty() || owner.hostName == QSysInfo::machineHostName();
    if (!owner.hostId.isEmpty())
        sameHost = owner.hostId == QSysInfo::machineUniqueId();
    if (!sameHost)
        return false;
    if (!owner.bootId.isEmpty() && owner.bootId != QSysInfo::bootUniqueId())
        return true;
    return !processRunning(owner.pid, owner.appName);
}

QByteArray readAtMost(int fd, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Both kinds of lock QLockFile takes: flock for this host, a POSIX lock for
// network file systems.
bool setNativeLocks(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == -1)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_SETLK, &lock) != -1;
}

QLockFile::LockError errorOf(int code)
{
    return (code == EACCES || code == EROFS || code == EPERM) ? QLockFile::PermissionError : QLockFile::UnknownError;
}

bool sameFile(int fd, const QByteArray &path)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && open.st_dev == named.st_dev
            && open.st_ino == named.st_ino;
}

} // namespace

OwnerLockFile::OwnerLockFile(const QString &path)
    : m_path(path)
{
}

OwnerLockFile::~OwnerLockFile()
{
    unlock();
}

bool OwnerLockFile::tryLock()
{
    if (isLocked())
        return true;
    m_error = create();
    if (m_error == QLockFile::LockFailedError && takeOverIfStale())
        m_error = create();
    return m_error == QLockFile::NoError;
}

void OwnerLockFile::unlock()
{
    if (m_fd < 0)
        return;
    // Only the file this object made: one that took its place after a
    // recovery belongs to someone else.
    const QByteArray path = QFile::encodeName(m_path);
    if (sameFile(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
    m_fd = -1;
}

QLockFile::LockError OwnerLockFile::create()
{
    const QByteArray path = QFile::encodeName(m_path);
    QByteArray pending = path + ".XXXXXX";
    const int fd = ::mkostemp(pending.data(), O_CLOEXEC);
    if (fd < 0)
        return errorOf(errno);
    const auto discard = [&] {
        ::unlink(pending.constData());
        ::close(fd);
    };
    ::fchmod(fd, 0644);
    if (!setNativeLocks(fd) || !writeAll(fd, ownerText())) {
        discard();
        return QLockFile::UnknownError;
    }

    // The name is taken only if nobody has it: a rename that refuses to
    // replace, or a hard link where the file system has no such rename.
    if (::renameat2(AT_FDCWD, pending.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0) {
        m_fd = fd;
        return QLockFile::NoError;
    }
    int code = errno;
    if (code == EINVAL || code == ENOSYS || code == ENOTSUP) {
        if (::link(pending.constData(), path.constData()) == 0) {
            ::unlink(pending.constData());
            m_fd = fd;
            return QLockFile::NoError;
        }
        code = errno;
    }
    discard();
    return code == EEXIST ? QLockFile::LockFailedError : errorOf(code);
}

bool OwnerLockFile::takeOverIfStale()
{
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT; // gone meanwhile: one more attempt
    // Holding the old file's lock keeps a second remover and a live owner
    // away while it is judged and removed.
    bool stale = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        QByteArray bytes = readAtMost(fd, maxOwnerTextSize);
        OwnerText owner;
        if (!parseOwnerText(bytes, &owner)) {
            QThread::msleep(writerGraceMs);
            bytes = readAtMost(fd, maxOwnerTextSize);
        }
        stale = ownerGone(bytes) && sameFile(fd, path) && ::unlink(path.constData()) == 0;
    }
    ::close(fd);
    return stale;
}

bool OwnerLockFile::getLockInfo(qint64 *pid, QString *hostName, QString *appName) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    OwnerText owner;
    if (!parseOwnerText(file.read(maxOwnerTextSize), &owner))
        return false;
    if (pid)
        *pid = owner.pid;
    if (hostName)
        *hostName = owner.hostName;
    if (appName)
        *appName = owner.appName;
    return true;
}
