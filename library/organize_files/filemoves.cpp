/*
 * Moves files without overwriting, puts the moves of a run in a workable order and clears away
 * folders left empty. moveFile() tries a plain rename first and copies only when source and target
 * are on different file systems. orderMoves() touches no file: it only computes a sequence in
 * which each target is vacated before it is needed, as far as cycles allow. The two folder
 * functions share the deepest-first order, so that children are gone before their parents are
 * tested.
 */
#include "organize_files/filemoves.h"

#include "organize_files/pathcase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OrganizeFiles {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool existsOnDisk(const QByteArray &path)
{
    struct stat info;
    // lstat() does not follow links, so a symbolic link whose target is gone still counts as a
    // taken name.
    return ::lstat(path.constData(), &info) == 0;
}

// rename(2) that never replaces the target. QFile::rename checks for an
// existing target only before it renames, and copies by itself when the
// rename fails; neither may happen here.
bool renameNoReplace(const QString &from, const QString &to, int *errorNumber)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel checks and renames in one step, so a file that appears at the last moment is not
    // replaced.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Saved at once, because the lstat() in existsOnDisk() may overwrite errno.
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system that refuses the flag: the target is checked first.
        if (existsOnDisk(target)) {
            *errorNumber = EEXIST;
            return false;
        }
        if (::rename(source.constData(), target.constData()) == 0)
            return true;
        error = errno;
    }
    *errorNumber = error;
    return false;
}

bool renameFile(const QString &from, const QString &to, QString *error)
{
    int errorNumber = 0;
    if (renameNoReplace(from, to, &errorNumber))
        return true;
    *error = systemError(errorNumber);
    return false;
}

// Copies into a new file (never over one) and syncs it to the disk before
// the caller removes the original.
bool copyFile(const QString &source, const QString &target, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QFile out(target);
    // NewOnly makes the open fail if the target exists. The out.remove() calls further down can
    // therefore only delete a file that this call created.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = out.errorString();
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            *error = in.errorString();
            out.close();
            out.remove();
            return false;
        }
        if (read == 0)
            break;
        // A short write, as on a full disk, counts as a failure.
        if (out.write(buffer.constData(), read) != read) {
            *error = out.errorString();
            out.close();
            out.remove();
            return false;
        }
    }
    // flush() hands Qt's buffer to the system and fsync() sends it on to the disk, so the order
    // matters. A failing fsync() is unknown to QFile, hence the fallback to errno.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        *error = out.error() != QFileDevice::NoError ? out.errorString() : systemError(errno);
        out.close();
        out.remove();
        return false;
    }
    out.close();
    return true;
}

int depth(const QString &path)
{
    return int(path.count(QLatin1Char('/')));
}

QStringList deepestFirst(const QStringList &folders)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        const QString cleaned = QDir::cleanPath(folder);
        if (!seen.contains(cleaned)) {
            seen.insert(cleaned);
            unique.append(cleaned);
        }
    }
    // "/a/b/c" has depth 3 and comes before "/a/b" with 2. The stable sort keeps the given order
    // among equals.
    std::stable_sort(unique.begin(), unique.end(),
                     [](const QString &a, const QString &b) { return depth(a) > depth(b); });
    return unique;
}

} // namespace

bool isEmptyFolder(const QString &folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString temporaryName(const QString &path)
{
    QString candidate = path + QStringLiteral(".tessary-organize");
    // The name stays in the same folder, so renaming to it does not cross file systems.
    for (int n = 1; existsOnDisk(QFile::encodeName(candidate)); ++n)
        candidate = path + QStringLiteral(".tessary-organize-%1").arg(n);
    return candidate;
}

bool moveFile(const QString &source, const QString &target, QString *error)
{
    if (source == target)
        return true;
    // Where the file system ignores case, "saga.cbz" already exists as "Saga.cbz" itself, and a
    // direct rename that refuses existing targets could fail. If the second step fails, the file
    // is given its old name back.
    if (source.compare(target, Qt::CaseInsensitive) == 0) {
        const QString temporary = temporaryName(source);
        if (!renameFile(source, temporary, error))
            return false;
        if (renameFile(temporary, target, error))
            return true;
        QString backError;
        if (!renameFile(temporary, source, &backError)) {
            // The report must say where the file is now.
            *error = QCoreApplication::translate("OrganizeFiles", "%1 (the file was left at %2)")
                             .arg(*error, QDir::toNativeSeparators(temporary));
        }
        return false;
    }
    int errorNumber = 0;
    if (renameNoReplace(source, target, &errorNumber))
        return true;
    const QString renameError = systemError(errorNumber);
    if (errorNumber == EEXIST || existsOnDisk(QFile::encodeName(target))) {
        *error = renameError;
        return false;
    }
    // Only a move between file systems goes on to the copy; other errors, such as missing
    // permissions, are reported as they are.
    if (errorNumber != EXDEV) {
        *error = renameError;
        return false;
    }
    QString copyError;
    if (!copyFile(source, target, &copyError)) {
        *error = QCoreApplication::translate("OrganizeFiles", "%1 (copy also failed: %2)").arg(renameError, copyError);
        return false;
    }
    if (QFileInfo(target).size() != QFileInfo(source).size()) {
        QFile::remove(target);
        *error = QCoreApplication::translate("OrganizeFiles", "the copy did not have the same size as the original");
        return false;
    }
    // If the original cannot be deleted, the copy is taken away again, so that the comic does not
    // end up in two places.
    if (!QFile::remove(source)) {
        QFile::remove(target);
        *error = QCoreApplication::translate("OrganizeFiles", "the original could not be deleted after it was copied");
        return false;
    }
    return true;
}

// Expects sources and targets that are each unique, ignoring case, since bySource and waiter hold
// one move per place. For A to B and B to C, the first move is blocked by the second, so B to C is
// placed first and A to B follows.
QList<OrderedMove> orderMoves(const QList<FileMove> &moves)
{
    const qsizetype count = moves.size();
    QHash<QString, qsizetype> bySource;
    bySource.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        bySource.insert(lowerCasePath(moves.at(i).sourcePath), i);
    QList<qsizetype> waiter(count, -1);
    QList<bool> blocked(count, false);
    for (qsizetype i = 0; i < count; ++i) {
        const auto found = bySource.constFind(lowerCasePath(moves.at(i).targetPath));
        // A change of case only is not blocked by its own file.
        if (found == bySource.constEnd() || *found == i)
            continue;
        blocked[i] = true;
        waiter[*found] = i;
    }
    QList<OrderedMove> ordered;
    ordered.reserve(count);
    // std::vector: GCC's -O3 inlining of QList(count, value) warns of a memset past any object size.
    std::vector<bool> placed(static_cast<std::size_t>(count), false);
    auto placeChain = [&](qsizetype first, bool viaTemporaryName) {
        placed[first] = true;
        ordered.append({ moves.at(first), viaTemporaryName });
        // Follows the moves that were waiting for the place just vacated. The placed test ends the
        // walk when a cycle comes back to its start.
        for (qsizetype next = waiter.at(first); next >= 0 && !placed.at(next); next = waiter.at(next)) {
            placed[next] = true;
            ordered.append({ moves.at(next), false });
        }
    };
    for (qsizetype i = 0; i < count; ++i) {
        if (!blocked.at(i) && !placed.at(i))
            placeChain(i, false);
    }
    // What is left has no free starting point and so forms cycles. For A to B and B to A, the
    // first goes through a temporary name, which frees A for the second.
    for (qsizetype i = 0; i < count; ++i) {
        if (!placed.at(i))
            placeChain(i, true);
    }
    return ordered;
}

QStringList removeEmptySourceFolders(const QStringList &folders, const QString &base)
{
    const QString cleanedBase = QDir::cleanPath(base);
    // The closing slash keeps "/lib2" from passing as part of "/lib", and the base itself does not
    // match either.
    const QString lowerPrefix
            = lowerCasePath(cleanedBase.endsWith(QLatin1Char('/')) ? cleanedBase : cleanedBase + QLatin1Char('/'));
    QStringList removed;
    for (QString folder : deepestFirst(folders)) {
        // For base "/lib", an empty "/lib/a/b" is removed, then "/lib/a" if that left it empty,
        // and the climb stops at "/lib". A failing rmdir() ends it too.
        while (lowerCasePath(folder).startsWith(lowerPrefix) && isEmptyFolder(folder) && QDir().rmdir(folder)) {
            removed.append(folder);
            folder = QFileInfo(folder).path();
        }
    }
    return removed;
}

QStringList removeEmptyFolders(const QStringList &folders)
{
    QStringList removed;
    for (const QString &folder : deepestFirst(folders)) {
        // Does not climb: a parent is removed only if it is in the list itself.
        if (QFileInfo(folder).isDir() && isEmptyFolder(folder) && QDir().rmdir(folder))
            removed.append(folder);
    }
    return removed;
}

} // namespace OrganizeFiles
