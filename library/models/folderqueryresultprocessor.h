#pragma once

#include "db/folder.h"
#include "models/backgroundjobqueue.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class FolderItem;
class FolderModel;

namespace Tessary {

// What the folder search needs of the folder model's tree, copied on the GUI
// thread when a search is queued: the worker never reads the live nodes,
// which the GUI thread changes and frees.
struct FolderTreeSnapshot
{
    struct Node
    {
        quint64 parentId = 0;
        Folder folder;
    };
    QHash<quint64, Node> nodes;

    static FolderTreeSnapshot of(const FolderModel &model);
};

// Runs the folder search on a worker thread and hands the GUI thread a tree of
// copies of the matching folders and of all their ancestors.
class FolderQueryResultProcessor : public QObject
{
    Q_OBJECT
public:
    explicit FolderQueryResultProcessor(FolderModel *folderModel);
    ~FolderQueryResultProcessor() override;

    // The result tree of the search rows over the snapshot (root = folder 1).
    // A match whose ancestor the snapshot lacks is left out.
    static FolderItem *buildResult(const QList<Folder> &matches, const FolderTreeSnapshot &snapshot,
                                   QMap<qulonglong, FolderItem *> &filteredItems);

    struct Result
    {
        QMap<qulonglong, FolderItem *> *filteredItems = nullptr;
        FolderItem *root = nullptr;
    };
    // One search, on the calling thread with a connection of its own (removed
    // before returning); both pointers null when the text is rejected.
    static Result search(const QString &filter, const QString &libraryDataPath, const FolderTreeSnapshot &snapshot);

    // Runs on the worker before each search. Tests and benchmarks hold a
    // search on it; set it before the first search.
    void setSearchGate(std::function<void()> gate) { searchGate = std::move(gate); }

public slots:
    // `generation` comes back with the result, so that a receiver can tell
    // the results of an older search (or of one withdrawn since) apart.
    void createModelData(const QString &filter, quint64 generation = 0);

signals:
    // Emitted on the worker thread; the receiver owns the map and the tree.
    void newData(QMap<qulonglong, FolderItem *> *filteredItems, FolderItem *root, quint64 generation);

private:
    void runSearch(const QString &filter, const QString &libraryDataPath,
                   const std::shared_ptr<const FolderTreeSnapshot> &snapshot, quint64 generation);

    std::function<void()> searchGate;

    QPointer<FolderModel> model;
    BackgroundJobQueue queue;
};

} // namespace Tessary
