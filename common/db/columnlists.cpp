/*
 * Builds the column names and SQL fragments for the comic, comic_info and folder tables, and binds
 * values to match them. The same column names drive every step: they become alias_column names in
 * a SELECT, are looked up again in its result record, and turn into ":column" placeholders in
 * writes. A statement made from these lists therefore fits the bind functions as long as both
 * sides spell the names alike. The metadata columns come from metadataColumnTable(), so the select
 * list, assignments and binding all follow its rows.
 */
#include "db/columnlists.h"
#include "db/sqlid.h"

#include "db/descriptivecomicmetadata.h"
#include "db/folder.h"

#include <QSqlQuery>
#include <QSqlRecord>

const QStringList &comicInfoColumns()
{
    // The order here is the order of the positions that resolveColumnPositions() returns, so code
    // reading a row by index depends on it.
    static const QStringList columns = [] {
        QStringList list = {
            QStringLiteral("hash"),
            QStringLiteral("edited"),
            QStringLiteral("read"),
            QStringLiteral("hasBeenOpened"),
            QStringLiteral("rating"),
            QStringLiteral("currentPage"),
            QStringLiteral("bookmark1"),
            QStringLiteral("bookmark2"),
            QStringLiteral("bookmark3"),
            QStringLiteral("brightness"),
            QStringLiteral("contrast"),
            QStringLiteral("gamma"),
            QStringLiteral("coverPage"),
            QStringLiteral("numPages"),
            QStringLiteral("lastTimeOpened"),
            QStringLiteral("coverSizeRatio"),
            QStringLiteral("originalCoverSize"),
            QStringLiteral("added"),
            QStringLiteral("type"),
            QStringLiteral("imageFiltersJson"),
            QStringLiteral("lastTimeImageFiltersSet"),
            QStringLiteral("lastTimeCoverSet"),
            QStringLiteral("usesExternalCover"),
            QStringLiteral("lastTimeMetadataSet"),
        };
        // Row i of the table lands at index 24 + i of this list, and at position 25 + i once the
        // id takes position 0.
        for (const MetadataColumn &row : metadataColumnTable())
            list.append(row.column);
        return list;
    }();
    return columns;
}

const QStringList &comicFileColumns()
{
    static const QStringList columns = {
        QStringLiteral("parentId"),
        QStringLiteral("comicInfoId"),
        QStringLiteral("fileName"),
        QStringLiteral("path"),
    };
    return columns;
}

const QStringList &folderColumns()
{
    // bindFolderValues() binds one placeholder for each of these names; a column added here needs
    // a binding there too.
    static const QStringList columns = {
        QStringLiteral("parentId"),       QStringLiteral("name"),        QStringLiteral("path"),
        QStringLiteral("finished"),       QStringLiteral("completed"),   QStringLiteral("numChildren"),
        QStringLiteral("firstChildHash"), QStringLiteral("customImage"), QStringLiteral("type"),
        QStringLiteral("added"),          QStringLiteral("updated"),
    };
    return columns;
}

QString selectColumns(const QString &alias, const QStringList &columns)
{
    QStringList items;
    items.reserve(columns.size() + 1);
    // Alias "f" and column "name" give "f.id AS f_id, f.name AS f_name". The prefix keeps
    // same-named columns of joined tables apart, such as c_id and ci_id.
    items.append(alias + QLatin1String(".id AS ") + alias + QLatin1String("_id"));
    for (const QString &column : columns)
        items.append(alias + QLatin1Char('.') + column + QLatin1String(" AS ") + alias + QLatin1Char('_') + column);
    return items.join(QLatin1String(", "));
}

ColumnPositions resolveColumnPositions(const QSqlRecord &record, const QString &alias, const QStringList &columns)
{
    ColumnPositions positions;
    positions.reserve(columns.size() + 1);
    const QString prefix = alias + QLatin1Char('_');
    // A missing column adds -1 instead of being skipped, so the entries after it keep their
    // places.
    positions.append(record.indexOf(prefix + QLatin1String("id")));
    for (const QString &column : columns)
        positions.append(record.indexOf(prefix + column));
    return positions;
}

QString bindNameList(const QStringList &columns)
{
    // "parentId" and "path" give ":parentId, :path"; an empty list gives an empty string.
    QStringList names;
    names.reserve(columns.size());
    for (const QString &column : columns)
        names.append(QLatin1Char(':') + column);
    return names.join(QLatin1String(", "));
}

QString assignmentList(const QStringList &columns)
{
    QStringList assignments;
    assignments.reserve(columns.size());
    for (const QString &column : columns)
        assignments.append(column + QLatin1String(" = :") + column);
    return assignments.join(QLatin1String(", "));
}

QStringList metadataAssignments()
{
    // Returned as separate pieces, not joined, so a caller can combine them with other
    // assignments.
    QStringList assignments;
    assignments.reserve(static_cast<qsizetype>(metadataFieldCount));
    for (const MetadataColumn &row : metadataColumnTable())
        assignments.append(row.column + QLatin1String(" = :") + row.column);
    return assignments;
}

void bindMetadataValues(const DescriptiveComicMetadata &metadata, QSqlQuery &query)
{
    // A null field is bound as well and overwrites the stored value with NULL.
    for (const MetadataColumn &row : metadataColumnTable())
        query.bindValue(QLatin1Char(':') + row.column, metadata.field(row.field));
}

void bindMetadataUpdate(const DescriptiveComicMetadataUpdate &update, QSqlQuery &query)
{
    for (const MetadataColumn &row : metadataColumnTable()) {
        // A field that is not set gets no binding, so the statement should name placeholders just
        // for the set fields. Leaving one unbound does not preserve the column's stored value.
        if (update.isSet(row.field))
            query.bindValue(QLatin1Char(':') + row.column, update.value(row.field));
    }
}

void bindFolderValues(const Folder &folder, QSqlQuery &query)
{
    // Naming qint64 fixes the type held by the QVariant; added and updated below are treated the
    // same way.
    query.bindValue(QStringLiteral(":parentId"), QVariant::fromValue<qint64>(sqlId(folder.parentId)));
    query.bindValue(QStringLiteral(":name"), folder.name);
    query.bindValue(QStringLiteral(":path"), folder.path);
    query.bindValue(QStringLiteral(":finished"), folder.finished);
    query.bindValue(QStringLiteral(":completed"), folder.completed);
    query.bindValue(QStringLiteral(":numChildren"), folder.numChildren);
    query.bindValue(QStringLiteral(":firstChildHash"), folder.firstChildHash);
    query.bindValue(QStringLiteral(":customImage"), folder.customImage);
    query.bindValue(QStringLiteral(":type"), static_cast<int>(folder.type));
    query.bindValue(QStringLiteral(":added"), QVariant::fromValue<qint64>(folder.added));
    query.bindValue(QStringLiteral(":updated"), QVariant::fromValue<qint64>(folder.updated));
}
