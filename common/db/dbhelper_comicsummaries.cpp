#include "db/dbhelper_p.h"
#include "db/sqlid.h"
#include "util/naturalsort.h"

#include <QSqlRecord>

using namespace DBHelperPrivate;

namespace {

// The positions of the summary's columns in the statements below.
enum SummaryColumn {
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

QList<ComicSummary> readSummaries(QSqlQuery &query, bool withSeries)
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

} // namespace

const QString &DBHelper::comicSummariesStatement(bool withSeries)
{
    static const QString plain = summaryStatement(false);
    static const QString series = summaryStatement(true);
    return withSeries ? series : plain;
}

DBHelper::FolderContentSummaries DBHelper::getFolderContentSummaries(int libraryId, quint64 folderId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    FolderContentSummaries content;
    content.folders = getFoldersFromParent(folderId, library.db(), false);
    QSqlQuery query(library.db());
    query.setForwardOnly(true);
    runNoted(query, comicSummariesStatement(false), { { QStringLiteral(":parentId"), sqlId(folderId) } }, library.db());
    content.comics = readSummaries(query, false);
    return content;
}

QList<FolderItemSummary> DBHelper::getFolderItemSummaries(quint64 folderId, const QSqlDatabase &db)
{
    QList<ComicSummary> comics;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(comicSummariesStatement(true));
        query.bindValue(QStringLiteral(":parentId"), sqlId(folderId));
        execLogged(query, QStringLiteral("Unable to load the comics of a folder:"));
        comics = readSummaries(query, true);
    }
    std::optional<QList<Placeholder>> placeholders;
    if (db.isOpen())
        placeholders = getFolderPlaceholders(folderId, db);
    const QList<Placeholder> standing = placeholders.value_or(QList<Placeholder>());

    // The order getFolderItems gives, ties included: the same keys, comics
    // then placeholders, through the same stable sort; each row then moves
    // once, into its place.
    QList<IssueOrderKey> keys;
    keys.reserve(comics.size() + standing.size());
    for (const ComicSummary &comic : std::as_const(comics))
        keys.append(IssueOrderKey(comic.number, comic.fileName));
    for (const Placeholder &placeholder : standing)
        keys.append(IssueOrderKey(placeholder.number, QString()));
    QList<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype i, qsizetype j) {
        return IssueOrderKey::lessThan(keys.at(i), keys.at(j));
    });
    QList<FolderItemSummary> items;
    items.reserve(order.size());
    for (qsizetype i : std::as_const(order)) {
        if (i < comics.size())
            items.append(std::move(comics[i]));
        else
            items.append(standing.at(i - comics.size()));
    }
    return items;
}
