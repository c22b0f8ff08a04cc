/*
 * Loads labels, reading lists, smart lists, list folders and folder placeholders into records, and
 * finds cover hashes for reading lists. Most loads go through loadAll or loadOne, which run a
 * statement and hand each row to a reader function. The column list and alias used to build the
 * statement must be the ones passed to the loader, because they are used again to find the column
 * positions. Labels get their final order in C++, since SQL does not sort names naturally.
 */
#include "db/dbhelper_p.h"
#include "db/sqlid.h"

#include "db/columnlists.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QSqlRecord>
#include <QStringList>

#include <algorithm>

using namespace DBHelperPrivate;

namespace {

// Colour first (the ordering is the colour's number), then natural order of name.
bool labelLessThan(const Label &a, const Label &b)
{
    // With equal colours, "Tag 2" comes before "Tag 10", where a plain text comparison would put
    // "Tag 10" first.
    if (a.ordering != b.ordering)
        return a.ordering < b.ordering;
    return naturalCompare(a.name, b.name) < 0;
}

// Shared by getLabelItems and getLabels. Both rely on the ascending name order here to settle
// labels that labelLessThan considers equal.
const QString &labelStatement()
{
    static const QString text = QStringLiteral("SELECT ") + selectColumns(QStringLiteral("l"), DBHelper::labelColumns())
            + QStringLiteral(" FROM label l ORDER BY l.ordering, l.name");
    return text;
}

// Runs a whole-table load forward-only and reads every row; no value, after
// logging, when the statement fails.
template<typename Record, typename Reader>
std::optional<QList<Record>> loadAll(const QSqlDatabase &db, const QString &statement, const QString &alias,
                                     const QStringList &columns, const char *failureText, Reader read,
                                     const std::function<void(QSqlQuery &)> &bind = {})
{
    QSqlQuery query(db);
    // Rows are read once from first to last, so Qt need not cache them for moving backwards.
    query.setForwardOnly(true);
    query.prepare(statement);
    // Binding has to follow prepare(), which sets up the statement the values belong to. A
    // statement that did not prepare shows up as a failed exec() below.
    if (bind)
        bind(query);
    if (!query.exec()) {
        logQueryError(QLatin1String(failureText), query);
        return std::nullopt;
    }
    QList<Record> records;
    // The positions are the same for the whole result, so they are looked up once and not for
    // every row.
    const ColumnPositions positions = resolveColumnPositions(query.record(), alias, columns);
    while (query.next())
        records.append(read(query, positions));
    return records;
}

// The statement must contain :id. No value stands for a failed statement as well as for an id
// without a row, and nothing is logged in either case, so callers cannot tell the two apart.
template<typename Record, typename Reader>
std::optional<Record> loadOne(const QSqlDatabase &db, const QString &statement, quint64 id, const QString &alias,
                              const QStringList &columns, Reader read)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(statement);
    query.bindValue(QStringLiteral(":id"), sqlId(id));
    if (!query.exec())
        return std::nullopt;
    const ColumnPositions positions = resolveColumnPositions(query.record(), alias, columns);
    if (!query.next())
        return std::nullopt;
    return read(query, positions);
}

} // namespace

// The link table only selects the rows; its columns are not loaded, so the reader sees plain
// placeholder columns under the alias p.
const QString &DBHelperPrivate::folderPlaceholdersStatement()
{
    static const QString statement = QStringLiteral("SELECT ")
            + selectColumns(QStringLiteral("p"), DBHelper::placeholderColumns())
            + QStringLiteral(" FROM folder_placeholder fp INNER JOIN placeholder p ON p.id = fp.placeholder_id WHERE "
                             "fp.folder_id = :folder_id ORDER BY p.id");
    return statement;
}

// An empty list means that the folder has no placeholders, and no value means that the load
// failed. It is the one load here that passes loadAll a bind function, for the folder id.
std::optional<QList<Placeholder>> DBHelper::getFolderPlaceholders(quint64 folderId, const QSqlDatabase &db)
{
    return loadAll<Placeholder>(
            db, folderPlaceholdersStatement(), QStringLiteral("p"), placeholderColumns(),
            "Unable to load the placeholders of a folder:",
            [](const QSqlQuery &q, const ColumnPositions &p) { return readPlaceholder(q, p); },
            [folderId](QSqlQuery &q) { q.bindValue(QStringLiteral(":folder_id"), sqlId(folderId)); });
}

std::optional<ReadingList> DBHelper::loadReadingListInfo(quint64 readingListId, const QSqlDatabase &db)
{
    static const QString statement = QStringLiteral("SELECT ")
            + selectColumns(QStringLiteral("rl"), readingListColumns())
            + QStringLiteral(" FROM reading_list rl WHERE rl.id = :id");
    return loadOne<ReadingList>(db, statement, readingListId, QStringLiteral("rl"), readingListColumns(),
                                [](const QSqlQuery &q, const ColumnPositions &p) { return readReadingList(q, p); });
}

// The statement is not static like its neighbours because the table depends on the kind. The
// reader gets the kind passed in, since the select list is the same for both tables.
std::optional<ListFolder> DBHelper::loadListFolder(const ListFolderId &folderId, const QSqlDatabase &db)
{
    const QString statement = QStringLiteral("SELECT ") + selectColumns(QStringLiteral("f"), listFolderColumns())
            + QStringLiteral(" FROM %1 f WHERE f.id = :id").arg(listFolderTableName(folderId.kind));
    const ListFolderKind kind = folderId.kind;
    return loadOne<ListFolder>(
            db, statement, folderId.id, QStringLiteral("f"), listFolderColumns(),
            [kind](const QSqlQuery &q, const ColumnPositions &p) { return readListFolder(q, p, kind); });
}

std::optional<SmartList> DBHelper::loadSmartList(quint64 smartListId, const QSqlDatabase &db)
{
    static const QString statement = QStringLiteral("SELECT ") + selectColumns(QStringLiteral("s"), smartListColumns())
            + QStringLiteral(" FROM smart_list s WHERE s.id = :id");
    return loadOne<SmartList>(db, statement, smartListId, QStringLiteral("s"), smartListColumns(),
                              [](const QSqlQuery &q, const ColumnPositions &p) { return readSmartList(q, p); });
}

// Smart lists with the same ordering fall back to their id, which keeps their order the same from
// one load to the next.
std::optional<QList<SmartList>> DBHelper::getSmartLists(const QSqlDatabase &db)
{
    static const QString statement = QStringLiteral("SELECT ") + selectColumns(QStringLiteral("s"), smartListColumns())
            + QStringLiteral(" FROM smart_list s ORDER BY s.ordering, s.id");
    return loadAll<SmartList>(db, statement, QStringLiteral("s"), smartListColumns(), "Unable to load the smart lists:",
                              [](const QSqlQuery &q, const ColumnPositions &p) { return readSmartList(q, p); });
}

std::optional<QList<Label>> DBHelper::getLabelItems(const QSqlDatabase &db)
{
    std::optional<QList<Label>> labels = loadAll<Label>(
            db, labelStatement(), QStringLiteral("l"), labelColumns(),
            "Unable to load the labels:", [](const QSqlQuery &q, const ColumnPositions &p) { return readLabel(q, p); });
    // For two labels X and Y that compare equal, the statement gives X, Y, the reversal gives Y,
    // X, and stable_sort keeps it that way. An unstable sort could swap them, and the result would
    // no longer match getLabels.
    if (labels) {
        // Reversed first: labels equal in colour and natural name come in
        // descending byte order of name.
        std::reverse(labels->begin(), labels->end());
        std::stable_sort(labels->begin(), labels->end(), labelLessThan);
    }
    return labels;
}

// Opens the library by its id instead of taking a connection. A library that does not open and a
// failed statement both give an empty list, the same answer as a library without labels.
QList<Label> DBHelper::getLabels(int libraryId)
{
    LibraryConnection library = LibraryConnection::forLibraryId(libraryId);
    if (!library.isOpen())
        return {};
    QList<Label> labels;
    // The query is declared after the library connection and so is destroyed before it, as Qt
    // requires of queries on a connection that is being closed.
    QSqlQuery query(library.db());
    query.setForwardOnly(true);
    query.prepare(labelStatement());
    if (!query.exec())
        return {};
    const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("l"), labelColumns());
    while (query.next()) {
        Label label = readLabel(query, positions);
        // Before the first label that does not sort below the new one.
        const auto at = std::find_if(labels.cbegin(), labels.cend(),
                                     [&](const Label &other) { return !labelLessThan(other, label); });
        labels.insert(at - labels.cbegin(), std::move(label));
    }
    return labels;
}

// "parentId IS NULL" is 1 for top-level lists, so descending order puts them before all sublists.
// Among sublists only the id counts: a sublist with id 3 comes before its parent 7 when 7 is
// itself a sublist, so a tree cannot be built by assuming that parents come first.
std::optional<QList<ReadingList>> DBHelper::getReadingListItems(const QSqlDatabase &db)
{
    static const QString statement = QStringLiteral("SELECT ")
            + selectColumns(QStringLiteral("rl"), readingListColumns())
            + QStringLiteral(" FROM reading_list rl ORDER BY rl.parentId IS NULL DESC, rl.id");
    return loadAll<ReadingList>(db, statement, QStringLiteral("rl"), readingListColumns(),
                                "Unable to load the reading lists:", [](const QSqlQuery &q, const ColumnPositions &p) {
                                    return readReadingList(q, p);
                                });
}

// Folders of all levels come in one flat list. Orderings are counted per parent, so children of
// different parents are mixed, and their order means something only among folders with the same
// parent.
std::optional<QList<ListFolder>> DBHelper::getListFolders(ListFolderKind kind, const QSqlDatabase &db)
{
    const QString statement = QStringLiteral("SELECT ") + selectColumns(QStringLiteral("f"), listFolderColumns())
            + QStringLiteral(" FROM %1 f ORDER BY f.ordering, f.id").arg(listFolderTableName(kind));
    return loadAll<ListFolder>(
            db, statement, QStringLiteral("f"), listFolderColumns(), "Unable to load the list folders:",
            [kind](const QSqlQuery &q, const ColumnPositions &p) { return readListFolder(q, p, kind); });
}

// Maps reading list ids to the hash of the comic that supplies the cover. A list without a cover
// is left out of the hash, and no ids give an empty hash without running a statement.
std::optional<QHash<quint64, QString>> DBHelper::getReadingListsFirstCovers(const QList<quint64> &readingListIds,
                                                                            const QSqlDatabase &db)
{
    QHash<quint64, QString> covers;
    if (readingListIds.isEmpty())
        return covers;

    // Used twice below, for the entries of the list itself and for those of its direct sublists.
    // The join on comic_info drops placeholder entries, so the first real comic counts. SQLite
    // keeps the table order of a CROSS JOIN, so the search starts at the list and not at the
    // comics.
    static const QString entries = QStringLiteral(
            "SELECT ci.hash AS hash, l.parentId IS NOT NULL AS child, l.ordering AS listOrdering, e.ordering AS "
            "entryOrdering, e.id AS entryId FROM reading_list l CROSS JOIN reading_list_entry e ON (e.reading_list_id "
            "= "
            "l.id) CROSS JOIN comic_info ci ON (ci.id = e.comic_info_id) WHERE %1");
    // For a top-level list, child is 0 for its own entries and 1 for those of its sublists, so its
    // own come first. If it has none, the sublist with the lowest ordering that holds a comic
    // supplies the cover. The two arguments fill %1 and %2, and %3 stays for the ids.
    static const QString outer = QStringLiteral("SELECT rl.id, (SELECT hash FROM (%1 UNION ALL %2) ORDER BY child, "
                                                "listOrdering, entryOrdering, entryId "
                                                "LIMIT 1) FROM reading_list rl WHERE rl.id IN (%3)")
                                         .arg(entries.arg(QStringLiteral("l.id = rl.id")),
                                              entries.arg(QStringLiteral("l.parentId = rl.id")));

    // Ids are numbers written by us, not text from outside.
    QStringList ids;
    ids.reserve(readingListIds.size());
    for (quint64 id : readingListIds)
        ids.append(QString::number(id));

    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The replacement works on a copy, because outer is static and must keep its %3 for the next
    // call.
    if (!query.exec(QString(outer).replace(QLatin1String("%3"), ids.join(QLatin1Char(','))))) {
        logQueryError(QStringLiteral("Unable to load the covers of reading lists:"), query);
        return std::nullopt;
    }
    while (query.next()) {
        // The inner select gives NULL when neither the list nor its sublists hold a comic.
        if (!query.value(1).isNull())
            covers.insert(query.value(0).toULongLong(), query.value(1).toString());
    }
    return covers;
}
