/*
 * Puts new cover files in place so that the change can still be undone until the caller's database
 * work has settled. The staged file and the backup take their names from the cover's own path, so
 * all three lie in one folder and moving between them is a plain rename. CoverReplacement carries
 * the state from commitStagedCover to rollback, while cleanUpStagedCovers has just the file names
 * to go by.
 */
#include "library/coverreplacement.h"

#include "db/coverimage.h"
#include "util/librarypaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

namespace {

// cleanUpStagedCovers repeats both endings in its file patterns, so they must change together.
const QString stagedSuffix = QStringLiteral(".new.jpg");
const QString backupSuffix = QStringLiteral(".old");

} // namespace

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString stagedCoverPath(const QString &coverPath)
{
    return coverPath + stagedSuffix;
}

bool stageCover(const QString &coverPath, const QImage &image)
{
    const QString staged = stagedCoverPath(coverPath);
    if (QDir().mkpath(QFileInfo(coverPath).absolutePath()) && saveCoverImage(staged, image))
        return true;
    // A half-written file must not stay: hasStagedCover would take it for a finished one.
    QFile::remove(staged);
    return false;
}

bool hasStagedCover(const QString &coverPath)
{
    return QFileInfo::exists(stagedCoverPath(coverPath));
}

bool commitStagedCover(CoverReplacement &replacement)
{
    const QString &cover = replacement.coverPath;
    if (!hasStagedCover(cover))
        return false;
    // A copy rather than a rename keeps a cover at its path throughout. An old backup goes first,
    // since QFile::copy refuses an existing destination.
    if (QFileInfo::exists(cover)) {
        replacement.backupPath = cover + backupSuffix;
        QFile::remove(replacement.backupPath);
        if (!QFile::copy(cover, replacement.backupPath)) {
            QFile::remove(replacement.backupPath);
            replacement.backupPath.clear();
            return false;
        }
    }
    if (renameFile(stagedCoverPath(cover), cover)) {
        replacement.committed = true;
        return true;
    }
    if (!replacement.backupPath.isEmpty())
        QFile::remove(replacement.backupPath);
    replacement.backupPath.clear();
    return false;
}

void CoverReplacement::rollback()
{
    if (committed) {
        // No backup after a commit means there was no cover before, so the new one is deleted.
        if (!backupPath.isEmpty())
            renameFile(backupPath, coverPath);
        else
            QFile::remove(coverPath);
    }
    QFile::remove(stagedCoverPath(coverPath));
    backupPath.clear();
    committed = false;
}

// Must not run while a swap is under way in the folder, as it would delete that swap's staged
// file.
void cleanUpStagedCovers(const QString &folder)
{
    const QDir dir(folder);
    const QStringList leftovers = dir.entryList({ QStringLiteral("*.new.jpg"), QStringLiteral("*.old") },
                                                QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : leftovers) {
        const QString path = dir.filePath(name);
        if (name.endsWith(backupSuffix)) {
            // "a.jpg.old" is cut to "a.jpg".
            const QString cover = path.chopped(backupSuffix.size());
            if (QFileInfo::exists(cover))
                QFile::remove(path);
            else
                renameFile(path, cover);
        } else {
            QFile::remove(path);
        }
    }
}

std::optional<QString> savePlaceholderCover(const QString &libraryDataFolder, const QImage &image)
{
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = placeholderCoverPath(libraryDataFolder, key);
    // The null test comes first, so no folder is created for an image that cannot be saved.
    if (!image.isNull() && QDir().mkpath(QFileInfo(path).absolutePath()) && saveCoverImage(path, image))
        return key;
    QFile::remove(path);
    return std::nullopt;
}
