/*
 * Supplies the find-comic page with its data: the folder rows for the tree, the folder to open for
 * an entry, the volume text of a title, and the conversion of a ComicDB into the record the
 * matching code works with.
 */
#include "cbl/cblfolderrow.h"

#include "cbl/cblmatcher.h"
#include "cbl/cblmatchkeys.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

std::optional<QList<CblFolderRow>> loadCblFolders(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The root has id 1 and is left out, so its direct children name a parent that is not in the
    // result.
    if (!query.exec(QStringLiteral("SELECT id, parentId, name, path FROM folder WHERE id <> 1"))) {
        QLOG_ERROR() << "Unable to load the folders:" << query.lastError().text();
        return std::nullopt;
    }
    QList<CblFolderRow> folders;
    while (query.next())
        folders.append({ query.value(0).toULongLong(), query.value(1).toULongLong(), query.value(2).toString(),
                         query.value(3).toString() });
    // A stable sort keeps folders whose names compare equal in the order the query gave them.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const CblFolderRow &a, const CblFolderRow &b) { return naturalCompare(a.name, b.name) < 0; });
    return folders;
}

QString suggestedFolderPath(const CblImportEntry &entry, const CblMatcher &matcher)
{
    QString path;
    // Keeps the first usable path: placeholders and comics without a path are passed over, and
    // once a path is set later calls change nothing. The order of the calls below is thus the
    // order of preference.
    const auto take = [&path](const CblCandidate &candidate) {
        const auto *comic = std::get_if<CblLibraryComic>(&candidate);
        if (path.isEmpty() && comic && !comic->path.isEmpty())
            path = comic->path;
    };
    if (entry.chosen)
        take(*entry.chosen);
    for (const CblCandidate &candidate : entry.result.candidates)
        take(candidate);
    // The matcher is asked only when neither the choice nor the candidates gave a path.
    if (path.isEmpty()) {
        for (const CblLibraryComic &comic : matcher.closestSeries(entry.book))
            take(CblCandidate(comic));
    }
    // Cuts off the file name: "/A/B/01.cbz" gives "/A/B", and "/01.cbz" in the root gives an empty
    // text.
    return path.section(u'/', 0, -2);
}

QString volumeDescription(const CblBook &book)
{
    QStringList parts;
    if (!book.volume.isEmpty())
        parts.append(QObject::tr("volume %1").arg(book.volume));
    const int year = bookYear(book);
    if (year > 0)
        parts.append(QString::number(year));
    return parts.join(QStringLiteral(", "));
}

CblLibraryComic cblLibraryComicFromComic(const ComicDB &comic)
{
    // Metadata the comic lacks is a null QVariant, which toString turns into an empty text.
    CblLibraryComic library;
    library.id = comic.info.id;
    library.hasFile = true;
    library.path = comic.path;
    library.hash = comic.info.hash;
    library.series = comic.info.series.toString();
    library.number = comic.info.number.toString();
    library.volume = comic.info.volume.toString();
    library.date = comic.info.date.toString();
    library.format = comic.info.format.toString();
    library.comicVineId = comic.info.comicVineID.toString();
    return library;
}
