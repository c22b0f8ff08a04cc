#include "models/foldertree.h"

#include "db/columnlists.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "log/logger.h"
#include "util/naturalsort.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

constexpr qulonglong rootId = rootFolderId;

enum class Reach : unsigned char { Unknown, Visiting, Root, Lost };

// Whether each row hangs from the root, by row position. Rows are linked only
// after all of them are read, so a parent whose id is above its child's (a
// restored or salvaged database) is found as well; a missing parent or a loop
// of parent links makes the row, and every row below it, lost.
QList<Reach> reachOfRows(const QList<FolderItem *> &nodes, const QHash<qulonglong, qsizetype> &rowOfId)
{
    QList<Reach> reach(nodes.size(), Reach::Unknown);
    QList<qsizetype> chain;
    for (qsizetype start = 0; start < nodes.size(); ++start) {
        chain.clear();
        qsizetype row = start;
        Reach found = Reach::Unknown;
        for (;;) {
            const Reach known = reach.at(row);
            if (known == Reach::Root || known == Reach::Lost) {
                found = known;
                break;
            }
            if (known == Reach::Visiting) {
                found = Reach::Lost; // back at a row of this chain: a loop
                break;
            }
            reach[row] = Reach::Visiting;
            chain.append(row);
            const qulonglong parentId = nodes.at(row)->folder.parentId;
            if (parentId == rootId) {
                found = Reach::Root;
                break;
            }
            const auto parent = rowOfId.constFind(parentId);
            if (parent == rowOfId.cend()) {
                found = Reach::Lost;
                break;
            }
            row = parent.value();
        }
        for (const qsizetype passed : std::as_const(chain))
            reach[passed] = found;
    }
    return reach;
}

// Rows arrive ordered by the binary order of their names; the stable sort
// keeps that order among names that compare equal. One key per name: a
// folder may hold thousands of subfolders.
void sortChildren(FolderItem *node)
{
    if (node->children.size() < 2)
        return;
    QList<std::pair<NaturalSortKey, FolderItem *>> keyed;
    keyed.reserve(node->children.size());
    for (FolderItem *child : std::as_const(node->children))
        keyed.append({ NaturalSortKey(child->folder.name), child });
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        node->children[i] = keyed.at(i).second;
}

} // namespace

FolderTree loadFolderTree(const QSqlDatabase &db)
{
    FolderTree tree;
    const std::optional<Folder> rootFolder = DBHelper::loadFolder(rootId, db);
    if (!rootFolder)
        return tree;
    Folder rootRecord = *rootFolder;
    rootRecord.name = QStringLiteral("root");
    tree.root = new FolderItem(rootRecord);
    tree.itemsById.insert(rootId, tree.root);

    QList<FolderItem *> nodes;
    QHash<qulonglong, qsizetype> rowOfId;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT ") + selectColumns(QStringLiteral("f"), folderColumns())
                        + QStringLiteral(" FROM folder f WHERE f.id <> 1 ORDER BY f.parentId, f.name"))) {
            QLOG_ERROR().noquote() << QStringLiteral("Unable to load the folder tree:") << query.lastError().text();
            return tree;
        }
        const ColumnPositions positions = resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
        while (query.next()) {
            auto *node = new FolderItem(DBHelper::readFolder(query, positions));
            rowOfId.insert(node->folder.id, nodes.size());
            nodes.append(node);
        }
    }

    const QList<Reach> reach = reachOfRows(nodes, rowOfId);
    QList<std::pair<qulonglong, FolderItem *>> linked;
    linked.reserve(nodes.size());
    for (qsizetype row = 0; row < nodes.size(); ++row) {
        FolderItem *node = nodes.at(row);
        if (reach.at(row) != Reach::Root) {
            QLOG_WARN().noquote() << QStringLiteral("The folder %1 (\"%2\", parent %3) is left out of the folder tree: "
                                                    "its parent is missing or its parent links loop.")
                                             .arg(node->folder.id)
                                             .arg(node->folder.path)
                                             .arg(node->folder.parentId);
            delete node;
            nodes[row] = nullptr;
            continue;
        }
        const qulonglong parentId = node->folder.parentId;
        FolderItem *parent = parentId == rootId ? tree.root : nodes.at(rowOfId.value(parentId));
        node->parentItem = parent;
        parent->children.append(node);
        linked.append({ node->folder.id, node });
    }
    // In id order every insert lands at the end of the map.
    std::sort(linked.begin(), linked.end());
    for (const auto &[id, node] : std::as_const(linked))
        tree.itemsById.insert(tree.itemsById.cend(), id, node);
    for (FolderItem *node : std::as_const(tree.itemsById))
        sortChildren(node);
    return tree;
}

FolderTree loadFolderTreeFromLibrary(const QString &libraryDataPath)
{
    OwnedConnection connection(libraryDataPath);
    if (!connection.isOpen())
        return {};
    return loadFolderTree(connection.db());
}
