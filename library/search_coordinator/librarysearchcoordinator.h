#pragma once

#include "models/comicqueryresultprocessor.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ComicModel;
class FolderItem;
class FolderModel;
class FolderModelProxy;
class QTreeView;
class TessaryContentViewsManager;
struct ComicItem;

namespace Tessary {
class FolderQueryResultProcessor;
}

// Turns the window's search text into results on screen: a comic search and
// a folder search run on their processors' worker threads; their results
// switch the comic model to its search rows, the comics view to its search
// presentation (or the no-results page) and narrow the folders tree.
//
// Every search, clear and reset starts a new generation; results of an older
// one are freed unapplied, so the field, the comics view and the tree never
// show results of a text the field no longer holds.
class LibrarySearchCoordinator : public QObject
{
    Q_OBJECT

public:
    LibrarySearchCoordinator(FolderModel *folderModel, FolderModelProxy *folderProxy, ComicModel *comicModel,
                             QTreeView *foldersView, TessaryContentViewsManager *viewsManager,
                             std::function<void()> clearSearchText, QObject *parent = nullptr);
    ~LibrarySearchCoordinator() override;

    // Leaves search mode without a signal (the caller shows content of its
    // own); whether search results were shown.
    bool resetSearchState();

    bool searchResultsShown() const { return m_resultsShown; }

    // The processors, for tests and benchmarks that hold a search on them.
    Tessary::ComicQueryResultProcessor &comicSearchProcessor() { return m_comicProcessor; }
    Tessary::FolderQueryResultProcessor &folderSearchProcessor() { return *m_folderProcessor; }

signals:
    void previousNavigationStateRequested();
    void comicActionsDisabledChanged(bool disabled);

public slots:
    void search(QString filter);

private:
    using FolderMap = QMap<qulonglong, FolderItem *>;
    void applyComicResults(std::unique_ptr<QList<ComicItem>> data, const QString &databasePath,
                           quint64 resultGeneration);
    void applyFolderResults(std::unique_ptr<FolderMap> filteredItems, std::unique_ptr<FolderItem> root,
                            quint64 resultGeneration);
    // Withdraws the searches queued or running: their results are dropped.
    void startNewGeneration() { ++m_generation; }
    // The full tree, collapsed, and the view out of its search presentation.
    void leaveSearchPresentation();

    FolderModel *m_folderModel;
    FolderModelProxy *m_folderProxy;
    ComicModel *m_comicModel;
    QTreeView *m_foldersView;
    TessaryContentViewsManager *m_viewsManager;
    std::function<void()> m_clearSearchText;
    Tessary::ComicQueryResultProcessor m_comicProcessor;
    Tessary::FolderQueryResultProcessor *m_folderProcessor;
    bool m_resultsShown = false;
    quint64 m_generation = 0;
};
