#pragma once

#include "db/columnlists.h"
#include "db/comicdb.h"
#include "db/comicinfo.h"
#include "db/folder.h"
#include "db/listrecords.h"
#include "db/placeholder.h"

#include <QString>
#include <QStringList>

class QSqlQuery;
class QSqlRecord;

// The comic-row part of a ComicDB.
struct ComicFileFields
{
    quint64 id = 0;
    quint64 parentId = 0;
    quint64 comicInfoId = 0;
    QString fileName;
    QString path;
};

// Row readers and the column lists of the list tables. The access layer
// derives from this class (class DBHelper : public DBRowReaders), so these are
// called as DBHelper::readComic and so on.
//
// Every reader takes the row the query is positioned on (or its QSqlRecord)
// and the positions that resolveColumnPositions() found once for the query's
// alias and column list; it reads by position only, starts from the record's
// defaults and leaves a member at its default where the position is -1. A
// NULL in a non-optional column reads as 0, false or empty text, and a NULL in
// an optional one leaves it empty. Readers work only on the query they are
// given, on the thread that owns it.
class DBRowReaders
{
public:
    // Comics, comic information and folders, over the lists of db/columnlists.h.
    static ComicFileFields readComicFields(const QSqlQuery &query, const ColumnPositions &positions);
    static ComicFileFields readComicFieldsFromRecord(const QSqlRecord &record, const ColumnPositions &positions);
    static ComicInfo readComicInfo(const QSqlQuery &query, const ColumnPositions &positions);
    static ComicInfo readComicInfoFromRecord(const QSqlRecord &record, const ColumnPositions &positions);
    // The file fields with the comic alias's positions, then `info` with the comic_info alias's.
    static ComicDB readComic(const QSqlQuery &query, const ColumnPositions &comicPositions,
                             const ColumnPositions &comicInfoPositions);
    static Folder readFolder(const QSqlQuery &query, const ColumnPositions &positions);
    static Folder readFolderFromRecord(const QSqlRecord &record, const ColumnPositions &positions);

    // Column lists of the list tables (without "id"), built once per process.
    // The 37 descriptive columns, then "coverKey".
    static const QStringList &placeholderColumns();
    // "name", "query", "ordering", "folder_id".
    static const QStringList &smartListColumns();
    // "parentId", "ordering", "name", "finished", "completed", "folder_id".
    static const QStringList &readingListColumns();
    // "name", "color", "ordering".
    static const QStringList &labelColumns();
    // "parent_id", "name", "ordering".
    static const QStringList &listFolderColumns();
    // Label entries (kind 1): "label_id", "ordering", "last_known_name",
    // "last_known_path"; reading-list entries (kind 0 and any other kind): the
    // same with "reading_list_id" first and "source", "source_format" added.
    static const QStringList &entryColumns(int entryKind);

    static Placeholder readPlaceholder(const QSqlQuery &query, const ColumnPositions &positions);
    static SmartList readSmartList(const QSqlQuery &query, const ColumnPositions &positions);
    static ReadingList readReadingList(const QSqlQuery &query, const ColumnPositions &positions);
    static Label readLabel(const QSqlQuery &query, const ColumnPositions &positions);
    // The rows hold no kind: the caller names the table the row came from.
    static ListFolder readListFolder(const QSqlQuery &query, const ColumnPositions &positions, ListFolderKind kind);
    static ListEntry readEntry(const QSqlQuery &query, const ColumnPositions &positions, int entryKind);

    // Binds the 37 descriptive values and ":coverKey" (NULL when there is none);
    // not the id.
    static void bindPlaceholder(const Placeholder &placeholder, QSqlQuery &query);
};
