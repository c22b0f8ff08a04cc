/*
 * Fills the comic model from the library and refreshes it later. Each setup method passes a loader
 * to resetTo, which records the mode, source id and path and replaces all rows inside a model
 * reset. reload() relies on those recorded values to repeat the right query. For sources whose
 * order can be computed from the items it goes through mergeItems, which changes only the rows
 * that differ; for the others it runs the setup again.
 */
#include "models/comicmodel.h"

#include "db/ownedconnection.h"
#include "models/comicitemaccessors.h"

#include "db/dbhelper.h"

#include <QSqlDatabase>

#include <algorithm>
#include <limits>

namespace {

// Runs the read on a connection opened for it alone, removed again on every
// path; no rows when the library cannot be opened.
QList<ComicItem> readLibrary(const QString &databasePath, const std::function<QList<ComicItem>(QSqlDatabase &)> &read)
{
    if (databasePath.isEmpty())
        return {};
    // The read has to return finished rows, since the connection is gone once this function
    // returns.
    OwnedConnection connection(databasePath);
    return connection.isOpen() ? read(connection.db()) : QList<ComicItem>();
}

// An item without comic info counts as 0, which places it after every opened comic in the
// newest-first order reload() uses.
qint64 lastTimeOpenedOf(const ComicItem &item)
{
    const ComicInfo *info = comicItemInfoOf(item);
    return info ? info->lastTimeOpened.toLongLong() : 0;
}

qint64 addedOf(const ComicItem &item)
{
    const ComicInfo *info = comicItemInfoOf(item);
    return info ? info->added.toLongLong() : 0;
}

// The order of a smart list: the order sortComicItems gives.
bool comicItemLessThan(const ComicItem &a, const ComicItem &b)
{
    return ComicItemSortKey::compare(ComicItemSortKey::of(a), ComicItemSortKey::of(b)) < 0;
}

} // namespace

QList<ComicItem> ComicModel::loadFolderItems(quint64 folderId, const QString &databasePath)
{
    return readLibrary(databasePath, [folderId](QSqlDatabase &db) { return DBHelper::getFolderItems(folderId, db); });
}

QList<ComicItem> ComicModel::loadFavoritesItems(const QString &databasePath)
{
    return readLibrary(databasePath, [](QSqlDatabase &db) { return DBHelper::getFavoritesItems(db); });
}

QList<ComicItem> ComicModel::loadReadingItems(const QString &databasePath)
{
    return readLibrary(databasePath, [](QSqlDatabase &db) { return DBHelper::getReadingItems(db); });
}

// Not static like the other loaders, as it reads the model's own window. The clamp keeps the
// narrowing to int in range: -3 days becomes 0, and anything above 2147483647 becomes that number.
QList<ComicItem> ComicModel::loadRecentItems(const QString &databasePath) const
{
    // The window is kept in days as the settings give it; DBHelper counts in int.
    const int days = int(std::clamp<qint64>(m_recentDays, 0, std::numeric_limits<int>::max()));
    return readLibrary(databasePath, [days](QSqlDatabase &db) { return DBHelper::getRecentComics(days, db); });
}

QList<ComicItem> ComicModel::loadSmartListItems(quint64 smartListId, const QString &databasePath)
{
    return readLibrary(databasePath, [smartListId](QSqlDatabase &db) {
        // When the query gives no value, the list reads as empty.
        return DBHelper::getSmartListItems(smartListId, db).value_or(QList<ComicItem>());
    });
}

// The loader runs once, before this returns, so the callers' lambdas may capture their arguments
// by reference.
void ComicModel::resetTo(Mode mode, quint64 sourceId, bool isReorderable, const QString &databasePath,
                         const std::function<QList<ComicItem>()> &load)
{
    m_mode = mode;
    m_sourceId = sourceId;
    m_isReorderable = isReorderable;
    beginResetModel();
    m_items.clear();
    // On a reload the argument is m_databasePath itself, passed by reference. Clearing the member
    // before this assignment would empty the argument too.
    m_databasePath = databasePath;
    m_items = load();
    endResetModel();
}

void ComicModel::setupFolderModelData(quint64 folderId, const QString &databasePath)
{
    resetTo(Folder, folderId, false, databasePath, [&] { return loadFolderItems(folderId, databasePath); });
}

void ComicModel::setupFavoritesModelData(const QString &databasePath)
{
    resetTo(Favorites, noSourceId, true, databasePath, [&] { return loadFavoritesItems(databasePath); });
}

void ComicModel::setupReadingModelData(const QString &databasePath)
{
    resetTo(Reading, noSourceId, false, databasePath, [&] { return loadReadingItems(databasePath); });
}

void ComicModel::setupRecentModelData(const QString &databasePath)
{
    resetTo(Recent, noSourceId, false, databasePath, [&] { return loadRecentItems(databasePath); });
}

void ComicModel::setupLabelModelData(quint64 labelId, const QString &databasePath)
{
    resetTo(Label, labelId, true, databasePath, [&] {
        return readLibrary(databasePath,
                           [labelId](QSqlDatabase &db) { return DBHelper::getLabelItemsContent(labelId, db); });
    });
}

void ComicModel::setupReadingListModelData(quint64 readingListId, const QString &databasePath)
{
    // Known only after the read, which happens inside resetTo. The list therefore starts as not
    // reorderable, and the flag is corrected afterwards.
    bool hasChildLists = false;
    resetTo(ReadingList, readingListId, false, databasePath, [&] {
        return readLibrary(databasePath, [&](QSqlDatabase &db) {
            return DBHelper::getReadingListItemsContent(readingListId, db, &hasChildLists);
        });
    });
    // Entries of child lists follow the list's own: no order to drop into.
    m_isReorderable = !hasChildLists;
}

void ComicModel::setupSmartListModelData(quint64 smartListId, const QString &databasePath)
{
    resetTo(SmartList, smartListId, false, databasePath, [&] { return loadSmartListItems(smartListId, databasePath); });
}

// Takes ownership of the list, and a null pointer gives an empty result. The delete has to follow
// resetTo, whose loader still reads from the list.
void ComicModel::setModelData(QList<ComicItem> *data, const QString &databasePath)
{
    resetTo(SearchResult, noSourceId, false, databasePath, [data] { return data ? *data : QList<ComicItem>(); });
    delete data;
}

void ComicModel::reload()
{
    // Favorites, labels and reading lists show a stored order that no comparison of two items here
    // expresses, so they are reset in full. The other reloaded modes are merged row by row, and
    // rows that did not change get no signal.
    switch (m_mode) {
    case Folder:
        mergeItems(loadFolderItems(m_sourceId, m_databasePath), compareComicItems);
        break;
    case Favorites:
        setupFavoritesModelData(m_databasePath);
        break;
    case Reading:
        // The comparison has to match the order the query returns, here the latest opened first.
        mergeItems(loadReadingItems(m_databasePath), [](const ComicItem &shown, const ComicItem &loaded) {
            return lastTimeOpenedOf(shown) > lastTimeOpenedOf(loaded);
        });
        break;
    case Recent:
        mergeItems(loadRecentItems(m_databasePath),
                   [](const ComicItem &shown, const ComicItem &loaded) { return addedOf(shown) > addedOf(loaded); });
        break;
    case Label:
        setupLabelModelData(m_sourceId, m_databasePath);
        break;
    case ReadingList:
        setupReadingListModelData(m_sourceId, m_databasePath);
        break;
    case SearchResult:
        // Kept until the next search.
        break;
    case SmartList:
        mergeItems(loadSmartListItems(m_sourceId, m_databasePath), comicItemLessThan);
        break;
    }
}

void ComicModel::reload(const ComicDB &comic)
{
    const ComicInfo &reported = comic.info;
    // Read state and current page come from the report, but the opened flag is set to true
    // whatever the report carries.
    updateComicInfos({ reported.id },
                     [&reported](ComicInfo &info) {
                         info.read = reported.read;
                         info.currentPage = reported.currentPage;
                         info.hasBeenOpened = true;
                     },
                     ReadColumn, HasBeenOpened, { ReadColumnRole, CurrentPageRole, HasBeenOpenedRole });
}

// Walks the shown and the loaded rows side by side. Rows before j always match the first k loaded
// ones, so the result equals newItems even where comesBefore ranks two items as equal. A
// comparison that disagrees with the loaded order only costs extra removals and insertions.
void ComicModel::mergeItems(const QList<ComicItem> &newItems, const ItemOrder &comesBefore)
{
    m_coverExistsCache.clear();
    const qsizetype newCount = newItems.size();
    qsizetype j = 0;
    qsizetype k = 0;
    // Shown A, C against loaded B, C: A comes before B and is removed, B is inserted at row 0, and
    // C matches. A comic that moved up is inserted at its new place first, and its old row is
    // removed when the walk reaches it.
    while (k < newCount && j < m_items.size()) {
        const ComicItem &shown = m_items.at(j);
        const ComicItem &loaded = newItems.at(k);
        if (comicRowIdsEqual(shown, loaded)) {
            // Same row but changed content: it is replaced in place, so its index stays valid.
            if (!comicItemsEqual(shown, loaded)) {
                m_items[j] = loaded;
                emit dataChanged(index(int(j), 0), index(int(j), 0));
            }
            ++j;
            ++k;
        } else if (comesBefore(shown, loaded)) {
            // The shown row left the source.
            beginRemoveRows(QModelIndex(), int(j), int(j));
            m_items.removeAt(j);
            endRemoveRows();
        } else {
            beginInsertRows(QModelIndex(), int(j), int(j));
            m_items.insert(j, loaded);
            endInsertRows();
            ++j;
            ++k;
        }
    }
    // One of the two lists is used up: either new items remain or shown rows do.
    for (; k < newCount; ++k) {
        const int row = int(m_items.size());
        beginInsertRows(QModelIndex(), row, row);
        m_items.append(newItems.at(k));
        endInsertRows();
        // Keeps j at the end of the list, so that the removal loop below finds nothing to remove.
        ++j;
    }
    // Goes from the last row upwards, so that a removal does not shift the rows still to be
    // removed.
    for (qsizetype row = m_items.size() - 1; row >= j; --row) {
        beginRemoveRows(QModelIndex(), int(row), int(row));
        m_items.removeAt(row);
        endRemoveRows();
    }
}
