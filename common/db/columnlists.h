#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSqlQuery;
class QSqlRecord;
struct DescriptiveComicMetadata;
class DescriptiveComicMetadataUpdate;
struct Folder;

// Column lists of the comic, comic_info and folder tables, and the statement
// pieces built from them. No statement of the access layer lists these columns
// by hand. The lists are built once per process (thread-safe) and never change;
// "id" is not in them, selectColumns() and resolveColumnPositions() put it first.
//
// Queries select every column under a table alias as alias_column ("c" comic,
// "ci" comic_info, "f" folder, ...). After executing, the caller resolves the
// positions once with resolveColumnPositions() and reads every row by position
// with the readers of db/dbrowreaders.h.

// The 24 state columns ("hash" ... "lastTimeMetadataSet"), then the 37 columns
// of the metadata column table in row order: 61 names.
const QStringList &comicInfoColumns();
// "parentId", "comicInfoId", "fileName", "path".
const QStringList &comicFileColumns();
// "parentId", "name", "path", "finished", "completed", "numChildren",
// "firstChildHash", "customImage", "type", "added", "updated".
const QStringList &folderColumns();

// "a.id AS a_id, a.col AS a_col, ..."
QString selectColumns(const QString &alias, const QStringList &columns);

// Position 0: the position of alias_id in the result; position k: that of the
// k-th column of the list. -1 where the result lacks the column.
using ColumnPositions = QList<int>;
ColumnPositions resolveColumnPositions(const QSqlRecord &record, const QString &alias, const QStringList &columns);

// ":col1, :col2, ..."
QString bindNameList(const QStringList &columns);
// "col1 = :col1, col2 = :col2, ..."
QString assignmentList(const QStringList &columns);
// "column = :column" for the 37 descriptive columns, in table order.
QStringList metadataAssignments();

// Binds all 37 descriptive values (nulls as NULL) to ":column". For writing only
// some fields use DescriptiveComicMetadataUpdate.
void bindMetadataValues(const DescriptiveComicMetadata &metadata, QSqlQuery &query);
// Binds every field the partial edit sets to ":column".
void bindMetadataUpdate(const DescriptiveComicMetadataUpdate &update, QSqlQuery &query);
// Binds ":parentId" ... ":updated"; the id is the caller's to bind.
void bindFolderValues(const Folder &folder, QSqlQuery &query);
