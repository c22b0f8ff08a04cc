#include "models/folderqueryresultprocessor.h"

#include "db/columnlists.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "models/folderitem.h"
#include "models/foldermodel.h"

#include <QDebug>
#include <QHash>
#include <QMetaType>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <exception>
#include <vector>

namespace Tessary {

FolderTreeSnapshot FolderTreeSnapshot::of(const FolderModel &model)
{
    FolderTreeSnapshot snapshot;
    const QMap<qulonglong, FolderItem *> &items = model.folderItemsById();
    snapshot.nodes.reserve(items.size());
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const FolderItem *node = it.value();
        const quint64 parentId = node->parentItem ? node->parentItem->folder.id : 1;
        snapshot.nodes.insert(it.key(), Node { parentId, node->folder });
    }
    return snapshot;
}

FolderQueryResultProcessor::FolderQueryResultProcessor(FolderModel *folderModel)
    : model(folderModel)
{
    qRegisterMetaType<FolderItem *>("FolderItem *");
    qRegisterMetaType<QMap<qulonglong, FolderItem *> *>("QMap<unsigned long long int, FolderItem *> *");
}

// The queue is the last member: it stops and joins before the QObject goes.
FolderQueryResultProcessor::~FolderQueryResultProcessor() = default;

void FolderQueryResultProcessor::createModelData(const QString &filter, quint64 generation)
{
    queue.cancelPending();
    if (!model)
        return;
    auto snapshot = std::make_shared<const FolderTreeSnapshot>(FolderTreeSnapshot::of(*model));
    const QString path = model->dataPath();
    queue.enqueue([this, filter, path, snapshot, generation] { runSearch(filter, path, snapshot, generation); });
}

FolderItem *FolderQueryResultProcessor::buildResult(const QList<Folder> &matches, const FolderTreeSnapshot &snapshot,
                                                    QMap<qulonglong, FolderItem *> &filteredItems)
{
    Folder rootFolder;
    rootFolder.id = rootFolderId;
    rootFolder.parentId = rootFolderId;
    rootFolder.name = QStringLiteral("root");
    auto *root = new FolderItem(rootFolder);

    // The tree is placed through a hash; the map is filled at the end in
    // key order, so that its nodes lie side by side in memory. The window
    // asks it for every folder of the tree while it expands the result, and
    // nodes scattered among the tree's own would each be a cache miss.
    QHash<qulonglong, FolderItem *> placed;
    placed.reserve(matches.size() * 2 + filteredItems.size() + 1);
    for (auto it = filteredItems.cbegin(); it != filteredItems.cend(); ++it)
        placed.insert(it.key(), it.value());
    placed.insert(rootFolderId, root);

    for (const Folder &match : matches) {
        if (match.id == rootFolderId || placed.contains(match.id))
            continue;
        // The copies climbed so far, kept out of the result until the chain
        // reaches a folder of the result: a chain that cannot be placed is
        // freed whole.
        std::vector<FolderItem *> chain { new FolderItem(match) };
        quint64 parentId = match.parentId;
        FolderItem *anchor = nullptr;
        while (!anchor) {
            if (parentId == rootFolderId) {
                anchor = root;
            } else if (FolderItem *known = placed.value(parentId)) {
                anchor = known;
            } else {
                const auto node = snapshot.nodes.constFind(parentId);
                // The snapshot holds a tree, so the chain is never longer than it.
                if (node == snapshot.nodes.cend() || chain.size() > size_t(snapshot.nodes.size())) {
                    qDebug() << "Folder search: the ancestor" << parentId << "of folder" << match.id
                             << "is not in the folder tree; the folder is left out.";
                    delete chain.back();
                    chain.clear();
                    break;
                }
                auto *ancestor = new FolderItem(node->folder);
                ancestor->appendChild(chain.back());
                chain.push_back(ancestor);
                parentId = node->parentId;
            }
        }
        if (!anchor)
            continue;
        anchor->appendChild(chain.back());
        for (FolderItem *copy : chain)
            placed.insert(copy->folder.id, copy);
    }

    std::vector<std::pair<qulonglong, FolderItem *>> sorted;
    sorted.reserve(placed.size());
    for (auto it = placed.cbegin(); it != placed.cend(); ++it)
        sorted.emplace_back(it.key(), it.value());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    filteredItems.clear();
    for (const auto &[id, item] : sorted)
        filteredItems.insert(filteredItems.cend(), id, item);
    return root;
}

FolderQueryResultProcessor::Result FolderQueryResultProcessor::search(const QString &filter,
                                                                      const QString &libraryDataPath,
                                                                      const FolderTreeSnapshot &snapshot)
{
    OwnedConnection connection(libraryDataPath);
    try {
        QList<Folder> matches;
        if (connection.isOpen()) {
            QSqlQuery query = DBHelper::foldersSearchQuery(connection.db(), filter);
            const ColumnPositions positions
                    = resolveColumnPositions(query.record(), QStringLiteral("f"), folderColumns());
            while (query.next())
                matches.append(DBHelper::readFolder(query, positions));
        }
        Result result;
        result.filteredItems = new QMap<qulonglong, FolderItem *>();
        result.root = buildResult(matches, snapshot, *result.filteredItems);
        return result;
    } catch (const std::exception &error) {
        qDebug() << "Folder search not run:" << error.what();
        return {};
    }
}

void FolderQueryResultProcessor::runSearch(const QString &filter, const QString &libraryDataPath,
                                           const std::shared_ptr<const FolderTreeSnapshot> &snapshot,
                                           quint64 generation)
{
    if (searchGate)
        searchGate();
    const Result result = search(filter, libraryDataPath, *snapshot);
    // A rejected text delivers nothing: the proxy keeps its previous state.
    if (result.root)
        emit newData(result.filteredItems, result.root, generation);
}

} // namespace Tessary
