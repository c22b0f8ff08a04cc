/*
 * Holds the lists of known file extensions and searches a folder tree for comics with them. The
 * search lists each folder through the wildcard filters, descends into sub-folders as it meets
 * them and checks a file's suffix before adding its path. One set of canonical folder paths is
 * shared by the whole recursion and ends it where links form a loop.
 */
#include "supportedfiles.h"

#include "log/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace Tessary {

const QStringList &imageFileNameFilters()
{
    static const QStringList list { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png"),
                                    QStringLiteral("*.gif"), QStringLiteral("*.tiff"), QStringLiteral("*.tif"),
                                    QStringLiteral("*.bmp"), QStringLiteral("*.webp") };
    return list;
}

const QStringList &imageFileSuffixes()
{
    static const QStringList list { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"), QStringLiteral("tiff"), QStringLiteral("tif"),
                                    QStringLiteral("bmp"), QStringLiteral("webp") };
    return list;
}

// Must name the same kinds as comicArchiveSuffixes(): the search needs a file to pass both the
// wildcard and the suffix check, so a kind added to one list alone is never found.
const QStringList &comicArchiveNameFilters()
{
    static const QStringList list { QStringLiteral("*.cbr"), QStringLiteral("*.cbz"), QStringLiteral("*.epub"),
                                    QStringLiteral("*.rar"), QStringLiteral("*.zip"), QStringLiteral("*.tar"),
                                    QStringLiteral("*.7z"),  QStringLiteral("*.cb7"), QStringLiteral("*.arj"),
                                    QStringLiteral("*.cbt") };
    return list;
}

const QStringList &comicArchiveSuffixes()
{
    static const QStringList list { QStringLiteral("cbr"), QStringLiteral("cbz"), QStringLiteral("epub"),
                                    QStringLiteral("rar"), QStringLiteral("zip"), QStringLiteral("tar"),
                                    QStringLiteral("7z"),  QStringLiteral("cb7"), QStringLiteral("arj"),
                                    QStringLiteral("cbt") };
    return list;
}

const QStringList &comicFileNameFilters()
{
    static const QStringList list = comicArchiveNameFilters() + QStringList { QStringLiteral("*.pdf") };
    return list;
}

const QStringList &comicFileSuffixes()
{
    static const QStringList list = comicArchiveSuffixes() + QStringList { QStringLiteral("pdf") };
    return list;
}

} // namespace Tessary

namespace {

void collectComicFiles(const QString &path, QSet<QString> &visitedFolders, QStringList &found)
{
    // Symbolic links may lead back up the tree; the canonical path tells a
    // folder seen before.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty when the folder no longer exists or a link leads nowhere.
    if (canonical.isEmpty() || visitedFolders.contains(canonical))
        return;
    // Marked before descending, so a link inside this folder that points back to it stops at the
    // check above.
    visitedFolders.insert(canonical);

    const QDir dir(path);
    // AllDirs lists folders whatever their names; with plain Dirs the "*.cbz" style filters would
    // hide most sub-folders.
    const QFileInfoList entries
            = dir.entryInfoList(Tessary::comicFileNameFilters(), QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot,
                                QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // Asked first, so a folder named "x.cbz" is searched rather than reported as a comic.
        if (entry.isDir()) {
            collectComicFiles(entry.absoluteFilePath(), visitedFolders, found);
        } else if (Tessary::comicFileSuffixes().contains(entry.suffix(), Qt::CaseInsensitive)) {
            found.append(entry.absoluteFilePath());
        }
    }
}

} // namespace

QStringList findValidComicFilesInFolder(const QString &path)
{
    QLOG_DEBUG() << "-findValidComicFilesInFolder-" << path;
    if (!QFileInfo(path).isDir())
        return {};
    QSet<QString> visited;
    QStringList found;
    collectComicFiles(path, visited, found);
    return found;
}
