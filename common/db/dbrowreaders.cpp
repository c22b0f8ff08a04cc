/*
 * Turns result rows into the program's records, and names the columns that several of those
 * records are read from. A reader gets a list of positions: the index k stands for a fixed field,
 * the number stored there for the column in the result, and a negative number for a column the
 * result lacks. The order of indexes is thus an agreement between the column lists and the
 * readers, and both must change together. Shared templates read a QSqlQuery, a QSqlRecord or a
 * SqliteStatement, the last through overloads that avoid a QVariant where they can. The source
 * must already stand on a row.
 */
#include "db/dbrowreaders.h"

#include "db/dbhelper_p.h"
#include "db/sqlitestatement.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

int positionOf(const ColumnPositions &positions, int k)
{
    // A list that is too short counts as lacking its last columns: with five positions, k = 7
    // gives -1 instead of reading past the end.
    return k < positions.size() ? positions.at(k) : -1;
}

// Position k of a resolved list, or an invalid variant when the result lacks
// the column; value(-1) would make QSqlQuery complain on every row.
template<typename Source> QVariant valueAt(const Source &source, const ColumnPositions &positions, int k)
{
    const int position = positionOf(positions, k);
    return position < 0 ? QVariant() : source.value(position);
}

// The cell converted as QVariant::value<T>() converts it; the fallback when
// the result lacks the column.
template<typename T, typename Source>
T numberAt(const Source &source, const ColumnPositions &positions, int k, T fallback)
{
    const QVariant value = valueAt(source, positions, k);
    // The fallback is for a missing column. A NULL cell comes from the SQLite driver as a valid
    // variant that is null, so it becomes 0 or false, not the fallback.
    return value.isValid() ? value.value<T>() : fallback;
}

// The same for a row read straight from SQLite, where nearly every number is
// stored as an integer: that integer is taken as it is (as the conversion of
// a qlonglong would give it), anything else goes through the QVariant.
template<typename T> T numberAt(const SqliteStatement &statement, const ColumnPositions &positions, int k, T fallback)
{
    // For a SqliteStatement the compiler prefers this overload to the general template, because
    // its source type is fixed. The shared fill functions therefore need no case of their own for
    // it.
    const int position = positionOf(positions, k);
    if (position < 0)
        return fallback;
    // The cast follows the C++ rules for T: a stored 1 or 5 asked for as bool is true.
    if (statement.holdsInteger(position))
        return static_cast<T>(statement.integer(position));
    return statement.value(position).value<T>();
}

template<typename Source> QString textAt(const Source &source, const ColumnPositions &positions, int k)
{
    return valueAt(source, positions, k).toString();
}

QString textAt(const SqliteStatement &statement, const ColumnPositions &positions, int k)
{
    // Takes the text without a QVariant in between; a missing column gives a null QString, as the
    // general version does.
    const int position = positionOf(positions, k);
    return position < 0 ? QString() : statement.text(position);
}

template<typename Source> ComicFileFields readComicFieldsFrom(const Source &source, const ColumnPositions &p)
{
    ComicFileFields fields;
    // Indexes 0 to 4 have the same meaning in fillComicFrom, which reads them into a ComicDB, so a
    // change of order concerns both.
    fields.id = numberAt<quint64>(source, p, 0, 0);
    fields.parentId = numberAt<quint64>(source, p, 1, 0);
    fields.comicInfoId = numberAt<quint64>(source, p, 2, 0);
    fields.fileName = textAt(source, p, 3);
    fields.path = textAt(source, p, 4);
    return fields;
}

// Fills a default ComicInfo in place: a folder's rows are read into records
// that already stand where they belong, so none is built aside and moved.
template<typename Source> void fillComicInfoFrom(const Source &source, const ColumnPositions &p, ComicInfo &info)
{
    // A position of -1 leaves the default of the member, not 0.
    info.id = numberAt<quint64>(source, p, 0, 0);
    info.hash = textAt(source, p, 1);
    info.edited = numberAt<bool>(source, p, 2, false);
    info.read = numberAt<bool>(source, p, 3, false);
    info.hasBeenOpened = numberAt<bool>(source, p, 4, false);
    // The member is its own fallback, so a missing column leaves what it held before. A record
    // used a second time would carry its old rating, page or bookmarks into the new row.
    info.rating = numberAt<int>(source, p, 5, info.rating);
    info.currentPage = numberAt<int>(source, p, 6, info.currentPage);
    info.bookmark1 = numberAt<int>(source, p, 7, info.bookmark1);
    info.bookmark2 = numberAt<int>(source, p, 8, info.bookmark2);
    info.bookmark3 = numberAt<int>(source, p, 9, info.bookmark3);
    info.brightness = numberAt<int>(source, p, 10, info.brightness);
    info.contrast = numberAt<int>(source, p, 11, info.contrast);
    info.gamma = numberAt<int>(source, p, 12, info.gamma);
    // Kept as variants, so that a value that was never set stays distinct from 0 or an empty text.
    info.coverPage = valueAt(source, p, 13);
    info.numPages = valueAt(source, p, 14);
    info.lastTimeOpened = valueAt(source, p, 15);
    info.coverSizeRatio = valueAt(source, p, 16);
    info.originalCoverSize = valueAt(source, p, 17);
    info.added = valueAt(source, p, 18);
    info.type = valueAt(source, p, 19);
    info.imageFiltersJson = valueAt(source, p, 20);
    info.lastTimeImageFiltersSet = valueAt(source, p, 21);
    info.lastTimeCoverSet = valueAt(source, p, 22);
    // The flag is a plain boolean to every consumer; a NULL column is false.
    if (positionOf(p, 23) >= 0)
        info.usesExternalCover = QVariant(numberAt<bool>(source, p, 23, false));
    info.lastTimeMetadataSet = valueAt(source, p, 24);
    // Metadata follows the 25 fixed positions, 0 to 24, and is placed by the enum value of the
    // field: the field with value 3 is read from index 28. Another fixed column has to move this
    // offset as well.
    for (const MetadataColumn &row : metadataColumnTable())
        info.field(row.field) = valueAt(source, p, 25 + static_cast<int>(row.field));
}

template<typename Source> ComicInfo readComicInfoFrom(const Source &source, const ColumnPositions &p)
{
    ComicInfo info;
    fillComicInfoFrom(source, p, info);
    return info;
}

template<typename Source> Folder readFolderFrom(const Source &source, const ColumnPositions &p)
{
    Folder folder;
    // The conversions turn a missing column into 0 or an empty string, without falling back on the
    // defaults of Folder.
    folder.id = valueAt(source, p, 0).toULongLong();
    folder.parentId = valueAt(source, p, 1).toULongLong();
    folder.name = valueAt(source, p, 2).toString();
    folder.path = valueAt(source, p, 3).toString();
    // The two flags are assigned when their column is present, so a result without them keeps the
    // defaults of Folder. A NULL cell is still a valid variant and gives false.
    const QVariant finished = valueAt(source, p, 4);
    if (finished.isValid())
        folder.finished = finished.toBool();
    const QVariant completed = valueAt(source, p, 5);
    if (completed.isValid())
        folder.completed = completed.toBool();
    folder.numChildren = valueAt(source, p, 6).toInt();
    folder.firstChildHash = valueAt(source, p, 7).toString();
    folder.customImage = valueAt(source, p, 8).toString();
    folder.type = Tessary::fileTypeFromVariant(valueAt(source, p, 9));
    folder.added = valueAt(source, p, 10).toLongLong();
    folder.updated = valueAt(source, p, 11).toLongLong();
    return folder;
}

std::optional<quint64> optionalId(const QVariant &value)
{
    // A NULL cell and a missing column both mean no id, while a stored 0 is passed on as the id 0.
    if (value.isNull())
        return std::nullopt;
    return value.toULongLong();
}

} // namespace

// The public functions fix the source type and leave the work to the templates, so a row read from
// a query and one read from a record cannot come out differently through separate code.
ComicFileFields DBRowReaders::readComicFields(const QSqlQuery &query, const ColumnPositions &positions)
{
    return readComicFieldsFrom(query, positions);
}

ComicFileFields DBRowReaders::readComicFieldsFromRecord(const QSqlRecord &record, const ColumnPositions &positions)
{
    return readComicFieldsFrom(record, positions);
}

ComicInfo DBRowReaders::readComicInfo(const QSqlQuery &query, const ColumnPositions &positions)
{
    return readComicInfoFrom(query, positions);
}

ComicInfo DBRowReaders::readComicInfoFromRecord(const QSqlRecord &record, const ColumnPositions &positions)
{
    return readComicInfoFrom(record, positions);
}

namespace {

template<typename Source>
void fillComicFrom(const Source &source, const ColumnPositions &comicPositions,
                   const ColumnPositions &comicInfoPositions, ComicDB &comic)
{
    // Two position lists are used because a joined row holds columns of both tables, each with its
    // own id: index 0 of the first list is the comic's, index 0 of the second that of its info.
    comic.id = numberAt<quint64>(source, comicPositions, 0, 0);
    comic.parentId = numberAt<quint64>(source, comicPositions, 1, 0);
    comic.comicInfoId = numberAt<quint64>(source, comicPositions, 2, 0);
    comic.name = textAt(source, comicPositions, 3);
    comic.path = textAt(source, comicPositions, 4);
    fillComicInfoFrom(source, comicInfoPositions, comic.info);
}

} // namespace

ComicDB DBRowReaders::readComic(const QSqlQuery &query, const ColumnPositions &comicPositions,
                                const ColumnPositions &comicInfoPositions)
{
    ComicDB comic;
    fillComicFrom(query, comicPositions, comicInfoPositions, comic);
    return comic;
}

void DBHelperPrivate::fillComicRow(const SqliteStatement &statement, const ColumnPositions &comicPositions,
                                   const ColumnPositions &comicInfoPositions, ComicDB &comic)
{
    // Writes into the caller's record, which should be freshly constructed, since members whose
    // column is missing may keep their old value.
    fillComicFrom(statement, comicPositions, comicInfoPositions, comic);
}

Folder DBRowReaders::readFolder(const QSqlQuery &query, const ColumnPositions &positions)
{
    return readFolderFrom(query, positions);
}

Folder DBRowReaders::readFolderFromRecord(const QSqlRecord &record, const ColumnPositions &positions)
{
    return readFolderFrom(record, positions);
}

const QStringList &DBRowReaders::placeholderColumns()
{
    // Built once from the metadata table, with coverKey at the end. The names follow the order of
    // the table, but readPlaceholder finds a field by its enum value, so the table has to be in
    // enum order.
    static const QStringList columns = [] {
        QStringList list;
        for (const MetadataColumn &row : metadataColumnTable())
            list.append(row.column);
        list.append(QStringLiteral("coverKey"));
        return list;
    }();
    return columns;
}

const QStringList &DBRowReaders::smartListColumns()
{
    // The id is not in these lists, though the readers expect it at index 0. Names therefore stand
    // one index later than here: "name" is read from 1 and "folder_id" from 4.
    static const QStringList columns = {
        QStringLiteral("name"),
        QStringLiteral("query"),
        QStringLiteral("ordering"),
        QStringLiteral("folder_id"),
    };
    return columns;
}

const QStringList &DBRowReaders::readingListColumns()
{
    // Read by readReadingList at indexes 1 to 6 in this order; swapping two names would put their
    // values into the wrong members without an error.
    static const QStringList columns = {
        QStringLiteral("parentId"), QStringLiteral("ordering"),  QStringLiteral("name"),
        QStringLiteral("finished"), QStringLiteral("completed"), QStringLiteral("folder_id"),
    };
    return columns;
}

const QStringList &DBRowReaders::labelColumns()
{
    static const QStringList columns = { QStringLiteral("name"), QStringLiteral("color"), QStringLiteral("ordering") };
    return columns;
}

const QStringList &DBRowReaders::listFolderColumns()
{
    static const QStringList columns
            = { QStringLiteral("parent_id"), QStringLiteral("name"), QStringLiteral("ordering") };
    return columns;
}

const QStringList &DBRowReaders::entryColumns(int entryKind)
{
    // Label entries have no source columns, and readEntry does not ask for them for this kind.
    static const QStringList labelEntry = {
        QStringLiteral("label_id"),
        QStringLiteral("ordering"),
        QStringLiteral("last_known_name"),
        QStringLiteral("last_known_path"),
    };
    static const QStringList readingListEntry = {
        QStringLiteral("reading_list_id"), QStringLiteral("ordering"), QStringLiteral("last_known_name"),
        QStringLiteral("last_known_path"), QStringLiteral("source"),   QStringLiteral("source_format"),
    };
    // Any kind other than labelEntry gets the reading list columns; readEntry makes the same
    // distinction, so a third kind would need a case in both.
    return entryKind == ListItemId::labelEntry ? labelEntry : readingListEntry;
}

Placeholder DBRowReaders::readPlaceholder(const QSqlQuery &query, const ColumnPositions &positions)
{
    Placeholder placeholder;
    placeholder.id = valueAt(query, positions, 0).toULongLong();
    for (const MetadataColumn &row : metadataColumnTable())
        placeholder.field(row.field) = valueAt(query, positions, 1 + static_cast<int>(row.field));
    // The cover key comes after the id and all metadata fields, which is where placeholderColumns
    // puts it. An empty text is not null, so it is read as a key that is present, the counterpart
    // of what bindPlaceholder stores.
    const QVariant coverKey = valueAt(query, positions, 1 + static_cast<int>(metadataFieldCount));
    if (!coverKey.isNull())
        placeholder.coverKey = coverKey.toString();
    return placeholder;
}

SmartList DBRowReaders::readSmartList(const QSqlQuery &query, const ColumnPositions &positions)
{
    SmartList list;
    list.id = valueAt(query, positions, 0).toULongLong();
    list.name = valueAt(query, positions, 1).toString();
    list.query = valueAt(query, positions, 2).toString();
    list.ordering = valueAt(query, positions, 3).toInt();
    // Stays empty for a list without a folder, so that this is not confused with a folder whose id
    // is 0.
    list.folderId = optionalId(valueAt(query, positions, 4));
    return list;
}

ReadingList DBRowReaders::readReadingList(const QSqlQuery &query, const ColumnPositions &positions)
{
    ReadingList list;
    list.id = valueAt(query, positions, 0).toULongLong();
    list.parentId = optionalId(valueAt(query, positions, 1));
    list.ordering = valueAt(query, positions, 2).toInt();
    list.name = valueAt(query, positions, 3).toString();
    // As with folders, a result without these columns leaves the defaults of ReadingList in place.
    const QVariant finished = valueAt(query, positions, 4);
    if (finished.isValid())
        list.finished = finished.toBool();
    const QVariant completed = valueAt(query, positions, 5);
    if (completed.isValid())
        list.completed = completed.toBool();
    list.folderId = optionalId(valueAt(query, positions, 6));
    return list;
}

Label DBRowReaders::readLabel(const QSqlQuery &query, const ColumnPositions &positions)
{
    Label label;
    label.id = valueAt(query, positions, 0).toULongLong();
    label.name = valueAt(query, positions, 1).toString();
    label.color = valueAt(query, positions, 2).toString();
    label.ordering = valueAt(query, positions, 3).toInt();
    return label;
}

ListFolder DBRowReaders::readListFolder(const QSqlQuery &query, const ColumnPositions &positions, ListFolderKind kind)
{
    ListFolder folder;
    // The row does not say which kind of folder it is, so the caller passes the kind that belongs
    // to the table it queried.
    folder.id = { kind, valueAt(query, positions, 0).toULongLong() };
    folder.parentId = optionalId(valueAt(query, positions, 1));
    folder.name = valueAt(query, positions, 2).toString();
    folder.ordering = valueAt(query, positions, 3).toInt();
    return folder;
}

ListEntry DBRowReaders::readEntry(const QSqlQuery &query, const ColumnPositions &positions, int entryKind)
{
    ListEntry entry;
    entry.id = { entryKind, valueAt(query, positions, 0).toULongLong() };
    entry.listId = valueAt(query, positions, 1).toULongLong();
    entry.ordering = valueAt(query, positions, 2).toInt();
    const QVariant lastKnownName = valueAt(query, positions, 3);
    const QVariant lastKnownPath = valueAt(query, positions, 4);
    // One of the two is enough: a name with a NULL path gives a last known file with an empty
    // path. With both NULL there is none at all.
    if (!lastKnownName.isNull() || !lastKnownPath.isNull())
        entry.lastKnown = ListEntry::LastKnownFile { lastKnownName.toString(), lastKnownPath.toString() };
    if (entryKind != ListItemId::labelEntry) {
        const QVariant source = valueAt(query, positions, 5);
        // The source decides: a format without a source is ignored, and a source without a format
        // gets an empty one.
        if (!source.isNull())
            entry.source = ListEntry::Source { source.toString(), valueAt(query, positions, 6).toString() };
    }
    return entry;
}

void DBRowReaders::bindPlaceholder(const Placeholder &placeholder, QSqlQuery &query)
{
    // The query must already be prepared with the metadata names and :coverKey. The id is not
    // bound here, and running the statement is left to the caller.
    bindMetadataValues(placeholder, query);
    // A present key is stored as text even when it is empty: the driver would
    // bind a null QString as NULL, which reads back as no key at all.
    QVariant key(QMetaType::fromType<QString>());
    if (placeholder.coverKey)
        key = placeholder.coverKey->isNull() ? QStringLiteral("") : *placeholder.coverKey;
    query.bindValue(QStringLiteral(":coverKey"), key);
}
