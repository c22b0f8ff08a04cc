#include "lifecycle/backuptemporarycopy.h"

#include "lifecycle/databaselifecycle.h"
#include "log/logger.h"
#include "util/flockretrying.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int nameAttempts = 100;
constexpr char suffixCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

QString randomSuffix()
{
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(suffixCharacters[QRandomGenerator::global()->bounded(int(sizeof suffixCharacters) - 1)]);
    return suffix;
}

// Whether the path still names the file open as fd: a remover, or the writer
// that made it, may have put another one there meanwhile.
bool sameFile(int fd, const QString &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

BackupTemporaryCopy::BackupTemporaryCopy(const QString &finalName)
{
    for (int attempt = 0; attempt < nameAttempts && m_fd < 0; ++attempt) {
        const QString name = finalName + QLatin1Char('.') + randomSuffix() + QStringLiteral(".tmp");
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            m_error = QStringLiteral("Unable to create the backup file %1: %2")
                              .arg(name, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        // A remover that came between the creation and the lock has removed
        // the file or holds it: another name then.
        if (flockRetrying(fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_fileName = name;
    }
    if (m_fd < 0 && m_error.isEmpty())
        m_error = QStringLiteral("Unable to find a free name for the backup file beside %1").arg(finalName);
}

BackupTemporaryCopy::~BackupTemporaryCopy()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no remover ever sees it unlocked.
    DatabaseLifecycle::removeDatabaseFiles(m_fileName);
    ::close(m_fd);
}

void BackupTemporaryCopy::take()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int BackupTemporaryCopy::removeLeftovers(const QString &finalName)
{
    const QFileInfo target(finalName);
    const QRegularExpression own(
            QStringLiteral("^%1\\.[A-Za-z0-9]{6}\\.tmp$").arg(QRegularExpression::escape(target.fileName())));
    int removed = 0;
    const QStringList names = QDir(target.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!own.match(name).hasMatch())
            continue;
        const QString path = QDir(target.absolutePath()).filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // What the file holds tells nothing: a copy killed before SQLite wrote
        // its first page starts with zeros, at any size. The lock alone proves
        // its writer gone.
        if (flockRetrying(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path)) {
            QLOG_INFO().noquote() << "Removing the temporary copy of an interrupted database backup" << path;
            if (DatabaseLifecycle::removeDatabaseFiles(path))
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}
