/*
 * Loads the comics of a folder as ComicSummary values, reading a fixed, shorter set of columns by
 * constant position instead of resolving names. The SELECT text, the SummaryColumn values and the
 * reading loop describe the same column order and have to change together. The series and volume
 * columns are optional, and one withSeries flag must be used for both the statement and the
 * reading of its rows.
 */
#include "db/dbhelper_p.h"
#include "db/foldersubtreereader.h"
#include "db/sqlid.h"
#include "util/naturalsort.h"

#include <QSqlRecord>

using namespace DBHelperPrivate;

namespace {

// The positions of the summary's columns in the statements below.
enum SummaryColumn {
    // Counted from 0 in the order of the SELECT, so infoNumber is 17. A column inserted in the
    // middle shifts all that follow and needs the same place in both.
    comicId,
    comicParentId,
    comicFileName,
    comicPath,
    infoId,
    infoHash,
    infoRead,
    infoHasBeenOpened,
    infoCurrentPage,
    infoCoverPage,
    infoNumPages,
    infoLastTimeOpened,
    infoCoverSizeRatio,
    infoOriginalCoverSize,
    infoAdded,
    infoType,
    infoTitle,
    infoNumber,
    // These two stand last because they can be absent: leaving out positions 18 and 19 keeps the
    // others unchanged.
    infoSeries,
    infoVolume,
};

QString summaryStatement(bool withSeries)
{
    return QStringLiteral("SELECT c.id, c.parentId, c.fileName, c.path, ci.id, ci.hash, ci.read, ci.hasBeenOpened, "
                          "ci.currentPage, ci.coverPage, ci.numPages, ci.lastTimeOpened, ci.coverSizeRatio, "
                          "ci.originalCoverSize, ci.added, ci.type, ci.title, ci.number")
            + (withSeries ? QStringLiteral(", ci.series, ci.volume") : QString())
            + QStringLiteral(" FROM comic c INNER JOIN comic_info ci ON (c.comicInfoId = ci.id) WHERE c.parentId = "
                             ":parentId");
}

} // namespace

// Expects an executed query that is not yet on its first row. Passing withSeries for a statement
// built without it would read columns the result does not have.
QList<ComicSummary> DBHelperPrivate::readComicSummaries(QSqlQuery &query, bool withSeries)
{
    QList<ComicSummary> comics;
    while (query.next()) {
        ComicSummary comic;
        comic.id = query.value(comicId).toULongLong();
        comic.parentId = query.value(comicParentId).toULongLong();
        comic.fileName = query.value(comicFileName).toString();
        comic.path = query.value(comicPath).toString();
        comic.comicInfoId = query.value(infoId).toULongLong();
        comic.hash = query.value(infoHash).toString();
        // From here on values are assigned as they come, without conversion, unlike the ids above,
        // where NULL turns into 0.
        comic.read = query.value(infoRead);
        comic.hasBeenOpened = query.value(infoHasBeenOpened);
        comic.currentPage = query.value(infoCurrentPage);
        comic.coverPage = query.value(infoCoverPage);
        comic.numPages = query.value(infoNumPages);
        comic.lastTimeOpened = query.value(infoLastTimeOpened);
        comic.coverSizeRatio = query.value(infoCoverSizeRatio);
        comic.originalCoverSize = query.value(infoOriginalCoverSize);
        comic.added = query.value(infoAdded);
        comic.type = query.value(infoType);
        comic.title = query.value(infoTitle);
        comic.number = query.value(infoNumber);
        if (withSeries) {
            comic.series = query.value(infoSeries);
            comic.volume = query.value(infoVolume);
        }
        comics.append(std::move(comic));
    }
    return comics;
}

// Both texts are built on the first call and kept, so the returned reference stays valid after it.
const QString &DBHelper::comicSummariesStatement(bool withSeries)
{
    static const QString plain = summaryStatement(false);
    static const QString series = summaryStatement(true);
    return withSeries ? series : plain;
}

// Opens its own connection from the library id and returns empty content if that fails.
DBHelper::FolderContentSummaries DBHelper::getFolderContentSummaries(int libraryId, quint64 folderId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    FolderContentSummaries content;
    content.folders = getFoldersFromParent(folderId, library.db(), false);
    // Declared after library, so it is destroyed before the connection it runs on.
    QSqlQuery query(library.db());
    query.setForwardOnly(true);
    runNoted(query, comicSummariesStatement(false), { { QStringLiteral(":parentId"), sqlId(folderId) } }, library.db());
    content.comics = readComicSummaries(query, false);
    return content;
}

QList<FolderItemSummary> DBHelper::getFolderItemSummaries(quint64 folderId, const QSqlDatabase &db)
{
    return FolderSubtreeReader(db).items(folderId);
}
