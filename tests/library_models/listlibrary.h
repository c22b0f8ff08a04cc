/*
 * Fills a library with the rows a reading-list model shows and turns the model's tree into text.
 * The helpers write through the probe connection of the base class, not through the model, so a
 * model sees the rows only when it reads the database. Most return the new row's id, which later
 * calls take as folder, parent or list. Two dumps can be compared as string lists to find any
 * difference in order, nesting, name or id.
 */
#pragma once

// A small library for the reading-list model tests: the folder-model fixture
// (database, probe connection) with helpers that store lists, labels, list
// folders, placeholders and entries straight through the probe, and a dump
// of the model's rows to compare whole trees.

#include "folderlibrary.h"

#include "models/readinglistmodel.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <optional>

// The base switches foreign keys on for the probe, so a row that a declared key refers to has to
// be inserted first, such as a folder before the lists in it.
class ListLibrary : public FolderLibrary
{
public:
    // Runs the statement with the values bound in order; the new row id.
    quint64 insert(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery query(db());
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            // Stands for failure, after the warning; the test goes on, so a wrong id shows up in
            // its later checks.
            return 0;
        }
        return query.lastInsertId().toULongLong();
    }
    static QVariant orNull(std::optional<quint64> id)
    {
        // A missing id becomes a null of the integer type, which is bound as SQL NULL: the row
        // then has no folder or parent.
        return id ? QVariant(qint64(*id)) : QVariant(QMetaType::fromType<qint64>());
    }

    quint64 addReadingList(const QString &name, std::optional<quint64> folder = std::nullopt)
    {
        // Ordering is 0 for every list added here, so it does not tell two of them apart;
        // addNestedList() takes it from the caller.
        return insert(QStringLiteral("INSERT INTO reading_list (name, ordering, folder_id) VALUES (?, 0, ?)"),
                      { name, orNull(folder) });
    }
    quint64 addNestedList(const QString &name, quint64 parent, int ordering)
    {
        return insert(QStringLiteral("INSERT INTO reading_list (name, parentId, ordering) VALUES (?, ?, ?)"),
                      { name, qint64(parent), ordering });
    }
    quint64 addSmartList(const QString &name, std::optional<quint64> folder = std::nullopt)
    {
        return insert(QStringLiteral("INSERT INTO smart_list (name, query, ordering, folder_id) VALUES (?, ?, 0, ?)"),
                      { name, QStringLiteral("read:false"), orNull(folder) });
    }
    quint64 addLabel(const QString &name, Tessary::LabelColors color)
    {
        return DBHelper::insertLabel(name, color, db());
    }
    quint64 addListFolder(ListFolderKind kind, const QString &name, std::optional<quint64> parent = std::nullopt)
    {
        return insert(QStringLiteral("INSERT INTO %1 (parent_id, name, ordering) VALUES (?, ?, 0)")
                              .arg(listFolderTableName(kind)),
                      { orNull(parent), name });
    }
    quint64 addPlaceholder(const QString &coverKey)
    {
        Placeholder placeholder;
        placeholder.coverKey = coverKey;
        return DBHelper::insertPlaceholder(placeholder, db()).value_or(0);
    }
    void addPlaceholderEntry(const QString &table, quint64 listId, quint64 placeholderId)
    {
        // Any table other than label_entry is treated as one whose entries belong to a reading
        // list.
        const QString parentColumn =
                table == QLatin1String("label_entry") ? QStringLiteral("label_id") : QStringLiteral("reading_list_id");
        // Table and column names cannot be bound as values, so they are put into the text; the ids
        // are bound.
        insert(QStringLiteral("INSERT INTO %1 (%2, ordering, placeholder_id) VALUES (?, 0, ?)").arg(table, parentColumn),
               { qint64(listId), qint64(placeholderId) });
    }
    int count(const QString &table, const QString &where = QStringLiteral("1"))
    {
        // The default condition "1" holds for every row. A statement that fails also gives 0, and
        // scalar() prints no warning for it.
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
};

// One line per row, depth first: indentation, type code, name and id
// ("  2 a #4"); separators as "3 -".
inline void dumpListRows(const QAbstractItemModel &model, const QModelIndex &parent, int depth, QStringList &lines)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const int type = index.data(ReadingListModel::TypeListsRole).toInt();
        QString line = QString(depth * 2, QLatin1Char(' ')) + QString::number(type);
        // Separators get neither name nor id, so two at the same depth give equal lines.
        if (type == ReadingListModel::SeparatorType)
            line += QStringLiteral(" -");
        else
            line += QStringLiteral(" %1 #%2").arg(index.data().toString()).arg(index.data(ReadingListModel::IDRole).toULongLong());
        lines << line;
        // Children follow their parent directly, two spaces further in.
        dumpListRows(model, index, depth + 1, lines);
    }
}

inline QStringList dumpListRows(const QAbstractItemModel &model)
{
    QStringList lines;
    // The invalid index stands for the root, which gets no line itself.
    dumpListRows(model, QModelIndex(), 0, lines);
    return lines;
}
