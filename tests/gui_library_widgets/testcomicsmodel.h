#pragma once

#include "gui/library_widgets/comicsviewroles.h"
#include "gui/widgets/comicmimedata.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMimeData>
#include <QPointer>
#include <QString>

// A comics list as the table sees the comic model: 21 columns (the rating in
// 10, the state in 20), the rating and kind roles, its rows dragged in the
// comic-rows format (row n is comic n + 1), and the model's drop rules
// (re-ordering only while it allows it, and only of rows in that format).
// Records what the table asks of it.
class TestComicsModel : public QAbstractTableModel
{
public:
    static QString rowsType() { return comicRowsMimeType; }

    struct Row
    {
        QString title;
        int rating = 0;
        QString kind = QStringLiteral("ComicInList");
    };

    QList<Row> rows;
    bool acceptsReordering = true;
    bool dropSucceeds = true;

    // What the table asked for.
    QModelIndexList draggedIndexes;
    QPointer<QMimeData> lastMimeData;
    QList<int> dropRows; // destination rows of dropMimeData calls
    QList<Qt::DropAction> dropActions;
    int setDataCalls = 0;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 21; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const Row &row = rows.at(index.row());
        if (role == ComicsTable::ratingRole)
            return row.rating;
        if (role == ComicsTable::kindRole)
            return row.kind;
        if (role == Qt::DisplayRole && index.column() == 0)
            return row.title;
        if (role == Qt::DisplayRole && index.column() == 1)
            return QString::number(index.row() + 1);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section == 0)
            return QStringLiteral("Title");
        if (section == 1)
            return QStringLiteral("#");
        if (section == ComicsTable::ratingColumn)
            return QStringLiteral("Rating");
        return QString();
    }

    bool setData(const QModelIndex &, const QVariant &, int) override
    {
        ++setDataCalls;
        return false;
    }

    // As the comic model: the stars are editable except on placeholders.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return {};
        const bool placeholder = rows.at(index.row()).kind.startsWith(QLatin1String("Placeholder"));
        if (index.column() == ComicsTable::ratingColumn && !placeholder)
            return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    }

    QStringList mimeTypes() const override { return { rowsType() }; }

    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        auto *self = const_cast<TestComicsModel *>(this);
        self->draggedIndexes = indexes;
        auto *data = new QMimeData;
        QList<ComicRowId> comics;
        for (const QModelIndex &index : indexes)
            comics << ComicRowId(ComicId(quint64(index.row()) + 1));
        comicRowsToMimeData(data, comics);
        self->lastMimeData = data;
        return data;
    }

    bool canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &) const override
    {
        return acceptsReordering && data && data->hasFormat(rowsType());
    }

    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override
    {
        dropRows << row;
        dropActions << action;
        return dropSucceeds && canDropMimeData(data, action, row, column, parent)
                && !mimeDataToComicRows(data).isEmpty();
    }

    static void fill(TestComicsModel &model, int count)
    {
        for (int i = 0; i < count; ++i)
            model.rows << Row { QStringLiteral("Comic %1").arg(i + 1), i % 6 };
    }
};
