/*
 * Reads one folder at a time with three queries that the constructor prepares and every later call
 * binds again. A caller walks a tree by asking subfolderIds() for the next level and items() for
 * the contents of each folder. Both copy their rows into lists and finish the queries before
 * returning, so a caller may descend into a subfolder while still looping over its parent's ids.
 */
#include "db/foldersubtreereader.h"

#include "db/columnlists.h"
#include "db/dbhelper_p.h"
#include "db/sqlid.h"
#include "util/naturalsort.h"

#include <QSqlRecord>

using namespace DBHelperPrivate;

FolderSubtreeReader::FolderSubtreeReader(const QSqlDatabase &db)
    : m_db(db)
    , m_subfolders(db)
    , m_comics(db)
    , m_placeholders(db)
{
    m_subfolders.setForwardOnly(true);
    // The root folder is its own parent, so without the test on id 1 it would be listed among its
    // own subfolders and a walk from it would never end.
    m_subfolders.prepare(QStringLiteral(
            "SELECT f.id, f.name FROM folder f WHERE f.parentId = :parentId AND f.id <> 1 ORDER BY f.name"));
    m_comics.setForwardOnly(true);
    m_comics.prepare(DBHelper::comicSummariesStatement(true));
    m_placeholders.setForwardOnly(true);
    m_placeholders.prepare(folderPlaceholdersStatement());
}

std::optional<QList<quint64>> FolderSubtreeReader::subfolderIds(quint64 folderId)
{
    m_subfolders.bindValue(QStringLiteral(":parentId"), sqlId(folderId));
    // No value means failure, while a folder without subfolders gives an empty list.
    if (!m_subfolders.exec())
        return std::nullopt;
    struct Subfolder
    {
        quint64 id = 0;
        QString name;
    };
    QList<Subfolder> subfolders;
    while (m_subfolders.next())
        subfolders.append({ m_subfolders.value(0).toULongLong(), m_subfolders.value(1).toString() });
    // Resets the statement so that it holds no read lock on the database between folders and can
    // be bound again.
    m_subfolders.finish();
    // The order of getFoldersFromParentSorted: the statement's order, then
    // a stable natural sort by name.
    std::stable_sort(subfolders.begin(), subfolders.end(),
                     [](const Subfolder &a, const Subfolder &b) { return naturalCompare(a.name, b.name) < 0; });
    QList<quint64> ids;
    ids.reserve(subfolders.size());
    for (const Subfolder &subfolder : std::as_const(subfolders))
        ids.append(subfolder.id);
    return ids;
}

QList<FolderItemSummary> FolderSubtreeReader::items(quint64 folderId)
{
    m_comics.bindValue(QStringLiteral(":parentId"), sqlId(folderId));
    execLogged(m_comics, QStringLiteral("Unable to load the comics of a folder:"));
    QList<ComicSummary> comics = readComicSummaries(m_comics, true);
    m_comics.finish();

    QList<Placeholder> standing;
    if (m_db.isOpen()) {
        m_placeholders.bindValue(QStringLiteral(":folder_id"), sqlId(folderId));
        if (m_placeholders.exec()) {
            // Positions are looked up once per execution, not per row. If the query fails, the
            // error is logged and the result simply has no placeholders.
            const ColumnPositions positions = resolveColumnPositions(m_placeholders.record(), QStringLiteral("p"),
                                                                     DBHelper::placeholderColumns());
            while (m_placeholders.next())
                standing.append(DBHelper::readPlaceholder(m_placeholders, positions));
        } else {
            logQueryError(QStringLiteral("Unable to load the placeholders of a folder:"), m_placeholders);
        }
        m_placeholders.finish();
    }

    // The order getFolderItems gives, ties included: the same keys, comics
    // then placeholders, through the same stable sort; each row then moves
    // once, into its place.
    QList<IssueOrderKey> keys;
    keys.reserve(comics.size() + standing.size());
    for (const ComicSummary &comic : std::as_const(comics))
        keys.append(IssueOrderKey(comic.number, comic.fileName));
    // A placeholder has no file, so the file name part of its key is empty.
    for (const Placeholder &placeholder : std::as_const(standing))
        keys.append(IssueOrderKey(placeholder.number, QString()));
    // Sorts indices rather than rows: those below comics.size() are comics, the rest placeholders.
    // With 3 comics and 2 placeholders, index 4 stands for standing.at(1).
    QList<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype i, qsizetype j) { return IssueOrderKey::lessThan(keys.at(i), keys.at(j)); });
    QList<FolderItemSummary> items;
    items.reserve(order.size());
    for (qsizetype i : std::as_const(order)) {
        // Each index occurs once in the order, so no comic is read again after it was moved from.
        if (i < comics.size())
            items.append(std::move(comics[i]));
        else
            items.append(standing.at(i - comics.size()));
    }
    return items;
}
