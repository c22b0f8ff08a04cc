#pragma once

// The whole tree of a folder model as text, one line per folder with every
// column, to compare two models or a model before and after a change.

#include "models/foldermodel.h"

#include <QStringList>

#include <functional>

inline void dumpFolderTree(const FolderModel &model, const QModelIndex &parent, int depth, QStringList &lines)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const Folder f = model.getFolder(index);
        const QStringList cells { QString::number(f.id), QString::number(f.parentId), f.name, f.path,
                                  QString::number(f.finished), QString::number(f.completed),
                                  QString::number(f.numChildren), f.firstChildHash, f.customImage,
                                  QString::number(int(f.type)), QString::number(f.added), QString::number(f.updated),
                                  index.data().toString(), index.data(Qt::ToolTipRole).toString() };
        lines << QString(depth * 2, QLatin1Char(' ')) + cells.join(QLatin1Char('|'));
        dumpFolderTree(model, index, depth + 1, lines);
    }
}

inline QStringList dumpFolderTree(const FolderModel &model)
{
    QStringList lines;
    dumpFolderTree(model, QModelIndex(), 0, lines);
    return lines;
}

// Every node of the map is the node the tree shows for its id, and every
// folder of the tree is in the map: no freed or stray node is left in it.
inline bool mapMatchesTree(const FolderModel &model)
{
    const QMap<qulonglong, FolderItem *> &items = model.folderItemsById();
    int shown = 0;
    std::function<bool(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            ++shown;
            auto *node = static_cast<FolderItem *>(index.internalPointer());
            if (items.value(node->folder.id) != node)
                return false;
            if (!walk(index))
                return false;
        }
        return true;
    };
    if (!walk(QModelIndex()))
        return false;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (it.value()->folder.id != it.key())
            return false;
    }
    return items.size() == shown + 1 && items.contains(1);
}
