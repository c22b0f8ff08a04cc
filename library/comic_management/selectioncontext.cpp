/*
 * Remembers which library and source a selection came from and finds its rows again later. A
 * caller takes of() and rowIdsOf() before the dialog and hands both to resolveRowIds() after it,
 * which checks the context first and only then looks the rows up.
 */
#include "comic_management/selectioncontext.h"

#include "models/comicitemaccessors.h"
#include "models/foldermodel.h"
#include "util/librarypaths.h"

#include <QDir>

#include <algorithm>

SelectionContext SelectionContext::of(const QString &libraryPath, const ComicModel &comicModel)
{
    return { libraryPath, comicModel.mode(), comicModel.sourceId() };
}

bool SelectionContext::isSameLibrary(const FolderModel &folderModel) const
{
    // An empty root names no library: its data folder would be a relative
    // path that some other model could happen to hold.
    if (libraryPath.isEmpty() || folderModel.dataPath().isEmpty())
        return false;
    // Both sides are cleaned, so that a trailing slash or a doubled separator does not make one
    // folder look like two.
    return QDir::cleanPath(libraryDataFolderPath(libraryPath)) == QDir::cleanPath(folderModel.dataPath());
}

bool SelectionContext::isCurrent(const ComicModel &comicModel, const FolderModel &folderModel) const
{
    return isSameLibrary(folderModel) && comicModel.mode() == mode && comicModel.sourceId() == sourceId;
}

QList<ComicRowId> rowIdsOf(const ComicModel &comicModel, const QModelIndexList &indexes)
{
    QList<ComicRowId> rowIds;
    rowIds.reserve(indexes.size());
    const QList<ComicItem> &items = comicModel.items();
    for (const QModelIndex &index : indexes) {
        // Indexes that are invalid, of another model or past the last item are skipped, so the
        // result can be shorter than the list given.
        if (index.isValid() && index.model() == &comicModel && index.row() < items.size())
            rowIds.append(comicRowIdOf(items.at(index.row())));
    }
    return rowIds;
}

QModelIndexList resolveRowIds(const QList<ComicRowId> &rowIds, const SelectionContext &context,
                              const ComicModel &comicModel, const FolderModel &folderModel)
{
    if (!context.isCurrent(comicModel, folderModel))
        return {};
    QModelIndexList indexes = comicModel.indexesForRowIds(rowIds);
    // One row that is gone empties the whole result.
    if (std::any_of(indexes.cbegin(), indexes.cend(), [](const QModelIndex &index) { return !index.isValid(); }))
        return {};
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    return indexes;
}
