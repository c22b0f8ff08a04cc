/*
 * Writes changes to comics, list entries and placeholders to the library and brings the model's
 * rows in line with the outcome. Most operations reduce the given indexes to rows of this model,
 * collect database ids from them, write over a connection opened for that call, and only then
 * patch or remove rows in m_items. Where a failed write could leave the rows out of step, they
 * reload instead. Deleting comics works differently: startTransaction keeps a connection in
 * m_transaction, remove and removeComic delete through it, and finishTransaction commits and drops
 * it.
 */
#include "models/comicmodel.h"

#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "db/ownedconnection.h"
#include "log/logger.h"
#include "models/comicitemaccessors.h"

#include <QSqlError>
#include <QUuid>

#include <algorithm>
#include <map>
#include <type_traits>
#include <utility>

namespace {

// The comic_info ids of the rows with information, each once, in row order of the indexes.
QList<quint64> distinctInfoIds(const QList<ComicItem> &items, const QModelIndexList &indexes)
{
    QList<quint64> ids;
    // Several rows can share one information record, for instance when a comic stands in a list
    // twice. Rows with the ids 7, 9, 7 give 7, 9, so a caller writes each record once.
    QSet<quint64> seen;
    for (const QModelIndex &mi : indexes) {
        // The row is used unchecked, so the indexes must already have gone through ownRows.
        // Placeholders have no information and drop out here.
        if (const ComicInfo *info = comicItemInfoOf(items.at(mi.row())); info && !seen.contains(info->id)) {
            seen.insert(info->id);
            ids.append(info->id);
        }
    }
    return ids;
}

} // namespace

// Points into m_items, so the result is good only until the list is next changed. It is null for
// placeholders, and the row must be in range.
ComicInfo *ComicModel::mutableInfoOf(int row)
{
    return std::visit(
            [](auto &c) -> ComicInfo * {
                using Case = std::decay_t<decltype(c)>;
                // The lambda is compiled for every alternative of the variant, so the choice has
                // to be made at compile time: a placeholder has no information member to name in
                // the other branches.
                if constexpr (std::is_same_v<Case,
                                             ComicItemCase::Comic> || std::is_same_v<Case, ComicItemCase::ComicInList>)
                    return &c.comic.info;
                else if constexpr (std::is_same_v<Case, ComicItemCase::DeletedComicInList>)
                    return &c.info;
                else
                    return nullptr;
            },
            static_cast<ComicItem::variant &>(m_items[row]));
}

// --- Lookups -----------------------------------------------------------------

bool ComicModel::isOwnRow(const QModelIndex &mi) const
{
    // Turns away indexes of other models, a proxy's included, and rows past the end of m_items.
    // The methods below rely on this before they call m_items.at(), which does not accept a row
    // out of range.
    return mi.isValid() && mi.model() == this && !mi.parent().isValid() && mi.row() >= 0 && mi.row() < m_items.size();
}

// A view that selects whole rows passes one index per column. Row 3 selected in columns 0, 1 and 2
// comes out once, as the first of these indexes, and the order of first appearance is kept.
QModelIndexList ComicModel::ownRows(const QModelIndexList &indexes) const
{
    QModelIndexList own;
    QSet<int> seen;
    for (const QModelIndex &mi : indexes) {
        if (isOwnRow(mi) && !seen.contains(mi.row())) {
            seen.insert(mi.row());
            own.append(mi);
        }
    }
    return own;
}

// Scans from the top, so the first row with the id wins. Gives an invalid index when no row has
// it.
QModelIndex ComicModel::indexForRowId(const ComicRowId &rowId) const
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (comicRowIdOf(m_items.at(row)) == rowId)
            return index(row, 0);
    }
    return {};
}

// The result has one index per requested id, in the same order, with an invalid index where the id
// has no row, so callers can match the two lists by position. The hash costs one pass over the
// rows instead of a scan for each id.
QModelIndexList ComicModel::indexesForRowIds(const QList<ComicRowId> &rowIds) const
{
    // Filled from the bottom up, so the lowest row of an id wins.
    QHash<ComicRowId, int> rows;
    rows.reserve(m_items.size());
    for (int row = int(m_items.size()) - 1; row >= 0; --row)
        rows.insert(comicRowIdOf(m_items.at(row)), row);
    QModelIndexList indexes;
    indexes.reserve(rowIds.size());
    for (const ComicRowId &rowId : rowIds) {
        const auto found = rows.constFind(rowId);
        indexes.append(found == rows.cend() ? QModelIndex() : index(*found, 0));
    }
    return indexes;
}

// Answers by position like indexesForRowIds, but looks only at rows with a comic record. The rows
// are inserted from the last to the first and a later insert replaces an earlier one: a comic in
// rows 2 and 6 is found at row 2.
QModelIndexList ComicModel::indexesForComicIds(const QList<qulonglong> &comicIds) const
{
    QHash<quint64, int> rows;
    for (int row = int(m_items.size()) - 1; row >= 0; --row) {
        if (const ComicDB *comic = m_items.at(row).comicRecord())
            rows.insert(comic->id, row);
    }
    QModelIndexList indexes;
    indexes.reserve(comicIds.size());
    for (const qulonglong id : comicIds) {
        const auto found = rows.constFind(id);
        indexes.append(found == rows.cend() ? QModelIndex() : index(*found, 0));
    }
    return indexes;
}

// Reads the comic from the library rather than from the row, which may be older than what is
// stored. Foreign indexes and rows without a comic record give no value.
std::optional<ComicDB> ComicModel::getComic(const QModelIndex &mi) const
{
    if (!isOwnRow(mi))
        return std::nullopt;
    const ComicDB *comic = m_items.at(mi.row()).comicRecord();
    if (!comic)
        return std::nullopt;
    OwnedConnection connection(m_databasePath);
    bool found = false;
    return DBHelper::loadComic(comic->id, connection.db(), found);
}

// An empty result can mean that no index led to a comic or that the library did not open; callers
// treat both as nothing to do.
QList<ComicDB> ComicModel::getComics(const QModelIndexList &indexes) const
{
    QList<quint64> ids;
    for (const QModelIndex &mi : ownRows(indexes)) {
        if (const ComicDB *comic = m_items.at(mi.row()).comicRecord())
            ids.append(comic->id);
    }
    if (ids.isEmpty())
        return {};
    OwnedConnection connection(m_databasePath);
    if (!connection.isOpen())
        return {};
    return DBHelper::getComicsByIds(ids, connection.db());
}

// Returns a copy, so the entry stays usable after the row has been removed or the model reloaded.
std::optional<ListEntry> ComicModel::listEntryForIndex(const QModelIndex &mi) const
{
    if (!isOwnRow(mi))
        return std::nullopt;
    if (const ListEntry *entry = listEntryOf(m_items.at(mi.row())))
        return *entry;
    return std::nullopt;
}

bool ComicModel::isFavorite(const QModelIndex &mi) const
{
    if (!isOwnRow(mi))
        return false;
    const ComicDB *comic = m_items.at(mi.row()).comicRecord();
    if (!comic)
        return false;
    // While comics are being deleted the transaction holds the thread's
    // connection to the library; opening it again would replace it and
    // removing it would end the transaction.
    if (m_transaction) {
        const QSqlDatabase &db = m_transaction->db();
        return db.isOpen() && DBHelper::isFavorite(comic->id, db).value_or(false);
    }
    OwnedConnection connection(m_databasePath);
    // A query that fails counts as not being a favourite.
    return connection.isOpen() && DBHelper::isFavorite(comic->id, connection.db()).value_or(false);
}

// --- Shared mechanics --------------------------------------------------------

void ComicModel::removeRowsForIndexes(const QModelIndexList &indexes)
{
    QList<int> rows;
    for (const QModelIndex &mi : ownRows(indexes))
        rows.append(mi.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    // Works through the sorted rows from the end, one unbroken run at a time, because removing a
    // lower run leaves the numbers of the rows above it unchanged. Rows 1, 2, 3 and 6 are removed
    // as 6 to 6, then as 1 to 3.
    qsizetype end = rows.size() - 1;
    while (end >= 0) {
        qsizetype start = end;
        while (start > 0 && rows.at(start - 1) == rows.at(start) - 1)
            --start;
        // Views must hear of the removal before m_items changes and again after it, so these three
        // calls stay together for each run. Both row numbers are inclusive, hence the count of
        // last - first + 1: rows 1 to 3 make 3.
        beginRemoveRows(QModelIndex(), rows.at(start), rows.at(end));
        m_items.remove(rows.at(start), rows.at(end) - rows.at(start) + 1);
        endRemoveRows();
        end = start - 1;
    }
    // Reached only after rows were removed, so a call that removes nothing from an already empty
    // model does not emit the signal.
    if (m_items.isEmpty())
        emit isEmpty();
}

// --- Deletion while files are removed ----------------------------------------

void ComicModel::startTransaction()
{
    // A connection of its own: the usual one of this thread is opened and
    // removed by every other operation on the library (a reload when the
    // user switches folders, for one), which would end this transaction.
    m_transaction = std::make_unique<OwnedConnection>(OwnedConnection::adopt(DataBaseManagement::loadDatabaseNamed(
            m_databasePath,
            QStringLiteral("comic-model-transaction-") + QUuid::createUuid().toString(QUuid::WithoutBraces))));
    // The caller gets no result from here, a failure is only logged. That is why the removal
    // methods test m_transaction and the open state themselves.
    QSqlDatabase &db = m_transaction->db();
    if (!db.isOpen() || !DBHelper::beginTransaction(db))
        QLOG_ERROR().noquote() << QStringLiteral("Unable to start deleting comics from the library.");
    // A library that could not be opened holds no connection to finish.
    if (m_transaction->connectionName().isEmpty())
        m_transaction.reset();
}

// Gives an empty string while no transaction is held.
QString ComicModel::transactionConnectionName() const
{
    return m_transaction ? m_transaction->connectionName() : QString();
}

// Has an effect only between startTransaction and finishTransaction. The rows below move up after
// each removal, so a caller that removes several by number has to start with the highest.
void ComicModel::remove(int row)
{
    if (row < 0 || row >= m_items.size() || !m_transaction)
        return;
    // Points into m_items, so the id must be read before the row is removed at the end.
    const ComicDB *comic = m_items.at(row).comicRecord();
    if (!comic)
        return;
    const QSqlDatabase &db = m_transaction->db();
    // A row whose comic is still stored stays on screen.
    if (!db.isOpen() || !DBHelper::removeComic(comic->id, db))
        return;
    removeRowsForIndexes({ index(row, 0) });
}

// With removeRow false the comic is deleted from the library but its rows stay, and taking them
// away is left to the caller, for example through removeRowsOfComic.
void ComicModel::removeComic(qulonglong comicId, bool removeRow)
{
    if (!m_transaction)
        return;
    const QSqlDatabase &db = m_transaction->db();
    // A comic still stored keeps its rows.
    if (!db.isOpen() || !DBHelper::removeComic(comicId, db) || !removeRow)
        return;
    removeRowsOfComic(comicId);
}

void ComicModel::removeRowsOfComic(qulonglong comicId)
{
    // All rows of the comic are collected before the first is removed, since removing inside the
    // loop would shift the rows still to be visited.
    QModelIndexList rows;
    for (int row = 0; row < m_items.size(); ++row) {
        const ComicDB *comic = m_items.at(row).comicRecord();
        if (comic && comic->id == comicId)
            rows.append(index(row, 0));
    }
    if (!rows.isEmpty())
        removeRowsForIndexes(rows);
}

void ComicModel::finishTransaction()
{
    if (!m_transaction)
        return;
    QSqlDatabase &db = m_transaction->db();
    // The outcome is kept in a variable because db belongs to the object that the reset destroys.
    // The reset also comes before the reload, so that isFavorite no longer answers through the
    // finished transaction.
    const bool committed = db.isOpen() && DBHelper::commitTransaction(db);
    m_transaction.reset();
    // The rows taken away were never stored as gone.
    if (!committed)
        reload();
}

// --- Reading state, rating, type ---------------------------------------------

QList<Tessary::TessaryComicReadStatus> ComicModel::setComicsRead(const QModelIndexList &indexes,
                                                                 Tessary::TessaryComicReadStatus status)
{
    // Only these two states can be set; with another one nothing is written and the current list
    // is returned.
    if (status != Tessary::Read && status != Tessary::Unread)
        return getReadList();
    const bool read = status == Tessary::Read;
    // Comics by their comic row (the exact four values for unread), deleted
    // comics by their information, which has no comic row any more.
    QList<std::pair<quint64, bool>> writes; // id, whether it is a comic id
    QSet<quint64> infoIds;
    for (const QModelIndex &mi : ownRows(indexes)) {
        const ComicItem &item = m_items.at(mi.row());
        const ComicInfo *info = comicItemInfoOf(item);
        if (!info || infoIds.contains(info->id))
            continue;
        // Rows are told apart by their information id even when the write goes by comic id, so a
        // comic shown twice is written once.
        infoIds.insert(info->id);
        if (const ComicDB *comic = item.comicRecord())
            writes.append({ comic->id, true });
        else
            writes.append({ info->id, false });
    }
    if (writes.isEmpty())
        return getReadList();
    // The lambda stops at the first write that fails and reports it by returning false. The rows
    // are not touched until the outcome is known.
    const bool stored = writeInTransaction(m_databasePath, QStringLiteral("Unable to set the reading state:"),
                                           [&](QSqlDatabase &db) {
                                               for (const auto &[id, isComic] : std::as_const(writes)) {
                                                   const bool ok = isComic ? DBHelper::setComicRead(id, read, db)
                                                                           : DBHelper::setComicInfoRead(id, read, db);
                                                   if (!ok)
                                                       return false;
                                               }
                                               return true;
                                           });
    if (!stored) {
        reload();
        return getReadList();
    }
    updateComicInfos(infoIds,
                     [read](ComicInfo &info) {
                         info.read = read;
                         // Repeats in memory what the unread write does to the stored record, so
                         // no reload is needed. Marking as read changes the flag alone and keeps
                         // the page the reader had reached.
                         if (!read) {
                             info.currentPage = 1;
                             info.hasBeenOpened = false;
                             info.lastTimeOpened = QVariant();
                         }
                     },
                     ReadColumn, HasBeenOpened, { ReadColumnRole, CurrentPageRole, HasBeenOpenedRole });
    // Taken after the rows were patched, so the returned list holds the new states.
    return getReadList();
}

void ComicModel::setComicsType(const QModelIndexList &indexes, Tessary::FileType type)
{
    const QList<quint64> ids = distinctInfoIds(m_items, ownRows(indexes));
    if (ids.isEmpty())
        return;
    const bool stored = writeInTransaction(m_databasePath, QStringLiteral("Unable to set the type of comics:"),
                                           [&](QSqlDatabase &db) {
                                               for (const quint64 id : ids) {
                                                   // The record is loaded afresh and only its type
                                                   // replaced. Writing back the copy held by the row
                                                   // could overwrite other fields that have changed in
                                                   // the library since the row was loaded.
                                                   std::optional<ComicInfo> info = DBHelper::loadComicInfo(id, db);
                                                   // Information that is no longer stored is passed
                                                   // over and does not fail the rest of the batch.
                                                   if (!info)
                                                       continue;
                                                   info->type = static_cast<int>(type);
                                                   if (!DBHelper::update(&*info, db))
                                                       return false;
                                               }
                                               return true;
                                           });
    if (!stored)
        return reload();
    // Goes by information id, so other rows that share the record change too, not just the
    // selected ones.
    updateComicInfos(QSet<quint64>(ids.cbegin(), ids.cend()),
                     [type](ComicInfo &info) { info.type = static_cast<int>(type); }, Type, Type, { TypeRole });
}

void ComicModel::updateRating(int rating, const QModelIndex &mi)
{
    if (!isOwnRow(mi))
        return;
    const ComicInfo *shown = comicItemInfoOf(m_items.at(mi.row()));
    if (!shown)
        return;
    // Copied out of the row so that the steps below do not depend on a pointer into m_items.
    const quint64 id = shown->id;
    // In a transaction so that the outcome of the write is known.
    const bool stored
            = writeInTransaction(m_databasePath, QStringLiteral("Unable to rate a comic:"), [&](QSqlDatabase &db) {
                  std::optional<ComicInfo> info = DBHelper::loadComicInfo(id, db);
                  if (!info)
                      return true;
                  info->rating = rating;
                  return DBHelper::update(&*info, db);
              });
    if (!stored)
        return reload();
    // Announces every column, and the empty role list means all roles in Qt, so anything a view
    // derives from the rating is drawn again.
    updateComicInfos({ id }, [rating](ComicInfo &info) { info.rating = rating; }, 0, columnCount() - 1, {});
}

// Goes through updateRating with 0, so the same checks, write and row update apply.
void ComicModel::resetComicRating(const QModelIndex &mi)
{
    updateRating(0, mi);
}

// --- Numbers and metadata ----------------------------------------------------

ComicRowId ComicModel::assignNumbering(const QModelIndexList &indexes, int first)
{
    const QModelIndexList own = ownRows(indexes);
    if (own.isEmpty())
        return ComicId(0);
    // Read before the write, because the reload after a failure replaces the items. The caller can
    // use it to find the first numbered row again; ComicId(0) above means there was nothing to
    // number.
    const ComicRowId firstRowId = comicRowIdOf(m_items.at(own.first().row()));
    const bool stored
            = writeInTransaction(m_databasePath, QStringLiteral("Unable to number comics:"), [&](QSqlDatabase &db) {
                  // Two sets, because information ids and placeholder ids are counted separately
                  // and the same number can occur in both.
                  QSet<quint64> numberedInfos;
                  QSet<quint64> numberedPlaceholders;
                  int number = first;
                  for (const QModelIndex &mi : own) {
                      const ComicItem &item = m_items.at(mi.row());
                      DescriptiveComicMetadataUpdate update;
                      update.setField(MetadataField::Number, QString::number(number));
                      bool ok = true;
                      if (const ComicInfo *info = comicItemInfoOf(item)) {
                          // Skipping a repeated record also skips the increment at the end of the
                          // loop, so no number is lost. With first = 5 and rows whose information
                          // ids are 7, 7, 9, record 7 gets 5 and record 9 gets 6.
                          if (numberedInfos.contains(info->id))
                              continue;
                          numberedInfos.insert(info->id);
                          ok = DBHelper::updateComicMetadata(info->id, update, db);
                      } else {
                          const auto *inList = std::get_if<ComicItemCase::PlaceholderInList>(&item);
                          // An item without information is one of the two placeholder kinds, so if
                          // it is not in a list it must be in a folder. A new kind without
                          // information would make std::get throw here.
                          const quint64 placeholderId = inList
                                  ? inList->placeholder.id
                                  : std::get<ComicItemCase::PlaceholderInFolder>(item).placeholder.id;
                          if (numberedPlaceholders.contains(placeholderId))
                              continue;
                          numberedPlaceholders.insert(placeholderId);
                          ok = DBHelper::updatePlaceholderMetadata(placeholderId, update, db);
                      }
                      if (!ok)
                          return false;
                      ++number;
                  }
                  return true;
              });
    if (!stored)
        reload();
    return firstRowId;
}

void ComicModel::deleteMetadataFromComics(const QModelIndexList &indexes)
{
    // Placeholders have no information record and are left out, so a selection of nothing else
    // ends here without a write or a reload.
    const QList<quint64> ids = distinctInfoIds(m_items, ownRows(indexes));
    if (ids.isEmpty())
        return;
    writeInTransaction(m_databasePath, QStringLiteral("Unable to delete the metadata of comics:"),
                       [&](QSqlDatabase &db) {
                           for (const quint64 id : ids) {
                               std::optional<ComicInfo> info = DBHelper::loadComicInfo(id, db);
                               if (!info)
                                   continue;
                               // Clears a freshly loaded copy, which reaches the library through
                               // the update that follows; the rows themselves change only with the
                               // reload.
                               info->clearMetadata();
                               if (!DBHelper::update(&*info, db))
                                   return false;
                           }
                           return true;
                       });
    // Shows what is stored, whether the write went through or not.
    reload();
}

// --- Favourites and Reading --------------------------------------------------

void ComicModel::addComicsToFavorites(const QList<qulonglong> &comicIds)
{
    QModelIndexList indexes = indexesForComicIds(comicIds);
    // Ids without a row come back as invalid indexes. They are dropped here, so only comics that
    // this model shows are added.
    indexes.removeAll(QModelIndex());
    addComicsToFavorites(indexes);
}

void ComicModel::addComicsToFavorites(const QModelIndexList &indexes)
{
    const QList<ComicDB> comics = getComics(indexes);
    if (comics.isEmpty())
        return;
    bool stored = false;
    {
        // The inner block ends this connection before the signal is emitted, since its receivers
        // may open the library themselves.
        OwnedConnection connection(m_databasePath);
        stored = connection.isOpen() && DBHelper::insertComicsInFavorites(comics, connection.db());
    }
    if (!stored) {
        QLOG_ERROR().noquote() << QStringLiteral("Unable to add comics to the favourites; nothing was changed.");
        return;
    }
    QList<qulonglong> ids;
    for (const ComicDB &comic : comics)
        ids.append(comic.id);
    emit favoritesChanged(ids);
}

void ComicModel::deleteComicsFromFavorites(const QModelIndexList &indexes)
{
    const QList<ComicDB> comics = getComics(indexes);
    QLOG_DEBUG() << "deleteComicsFromFavorites----------------------------------";
    if (comics.isEmpty())
        return;
    // Collected before the write because both the removal and the signal need them. Rows without a
    // comic record contributed nothing to the list.
    QList<qulonglong> ids;
    for (const ComicDB &comic : comics)
        ids.append(comic.id);
    bool stored = false;
    {
        OwnedConnection connection(m_databasePath);
        // Its own transaction, rolled back whole on a failed statement.
        stored = connection.isOpen() && DBHelper::removeComicsFromFavorites(ids, connection.db());
    }
    if (!stored)
        return reload();
    emit favoritesChanged(ids);
    // The rows leave only when the favourites are what is shown; in other modes the comics still
    // belong to the view.
    if (m_mode == Favorites)
        removeRowsForIndexes(indexes);
}

void ComicModel::deleteComicsFromReading(const QModelIndexList &indexes)
{
    QList<ComicDB> comics = getComics(indexes);
    QLOG_DEBUG() << "deleteComicsFromReading----------------------------------";
    if (comics.isEmpty())
        return;
    const bool stored = writeInTransaction(m_databasePath, QStringLiteral("Unable to remove comics from Reading:"),
                                           [&](QSqlDatabase &db) {
                                               // These are copies loaded from the library just
                                               // before, so the update changes the two reading
                                               // fields and writes the others back as they were
                                               // stored.
                                               for (ComicDB &comic : comics) {
                                                   comic.info.hasBeenOpened = false;
                                                   comic.info.currentPage = 0;
                                                   if (!DBHelper::update(&comic.info, db))
                                                       return false;
                                               }
                                               return true;
                                           });
    if (!stored)
        return reload();
    // In other modes the comics stay in view, since leaving Reading does not take them out of a
    // folder or list.
    if (m_mode == Reading)
        removeRowsForIndexes(indexes);
}

// --- Labels, reading lists, placeholders -------------------------------------

void ComicModel::addRowsToList(const EntryTable &table, const QList<ComicRowId> &rows, qulonglong listId)
{
    // The table passed in decides between labels and reading lists, the rest is shared. A failure
    // is only logged, as the rows of this model do not change either way.
    OwnedConnection connection(m_databasePath);
    if (!connection.isOpen() || !DBHelper::addEntries(table, listId, rows, connection.db()))
        QLOG_ERROR().noquote() << QStringLiteral("Unable to add comics to the list %1.").arg(listId);
}

void ComicModel::addComicsToLabel(const QList<ComicRowId> &rows, qulonglong labelId)
{
    addRowsToList(labelEntryTable, rows, labelId);
}

void ComicModel::addComicsToReadingList(const QList<ComicRowId> &rows, qulonglong readingListId)
{
    addRowsToList(readingListEntryTable, rows, readingListId);
}

// Works with row ids rather than comic ids, so placeholders can be added as well as comics. A row
// selected in several columns is added once.
void ComicModel::addComicsToLabel(const QModelIndexList &indexes, qulonglong labelId)
{
    QList<ComicRowId> rows;
    rows.reserve(indexes.size());
    for (const QModelIndex &mi : ownRows(indexes))
        rows.append(comicRowIdOf(m_items.at(mi.row())));
    addComicsToLabel(rows, labelId);
}

// Rows without a list entry are ignored, so placeholders that stand in a folder are not affected.
void ComicModel::deleteComicsFromCurrentList(const QModelIndexList &indexes)
{
    removeEntriesOfRows(indexes, false);
}

// The counterpart for folders: only placeholders standing in a folder are removed, and comics in
// the same selection are passed over.
void ComicModel::deletePlaceholders(const QModelIndexList &indexes)
{
    removeEntriesOfRows(indexes, true);
}

// Works in three stages: sort the rows into groups by list or folder, remove each group from the
// library, then delete cover files and rows. Only one of the two maps is filled in a call,
// depending on folderPlaceholders.
void ComicModel::removeEntriesOfRows(const QModelIndexList &indexes, bool folderPlaceholders)
{
    // (entry kind, list id) or (0, folder id) to the ids removed from it, in key order.
    std::map<std::pair<int, quint64>, QList<ListItemId>> entryGroups;
    std::map<quint64, QList<PlaceholderId>> placeholderGroups;
    QSet<int> seenRows;
    QModelIndexList rows;
    for (const QModelIndex &mi : ownRows(indexes)) {
        if (seenRows.contains(mi.row()))
            continue;
        const ComicItem &item = m_items.at(mi.row());
        if (folderPlaceholders) {
            const auto *inFolder = std::get_if<ComicItemCase::PlaceholderInFolder>(&item);
            if (!inFolder)
                continue;
            placeholderGroups[inFolder->folderId].append(PlaceholderId(inFolder->placeholder.id));
        } else {
            const ListEntry *entry = listEntryOf(item);
            if (!entry)
                continue;
            // Each removal call handles a single list, and a selection can span several. Entries
            // of reading lists 4 and 9 form two groups and lead to two calls.
            entryGroups[{ entry->id.kind, entry->listId }].append(entry->id);
        }
        seenRows.insert(mi.row());
        // Keeps only the rows that joined a group, so skipped ones are not taken from the view
        // later.
        rows.append(mi);
    }
    if (rows.isEmpty())
        return;

    bool failed = false;
    QList<QString> coverKeys;
    {
        OwnedConnection connection(m_databasePath);
        // A successful removal hands back the cover keys to clean up. A failed one is only noted,
        // and the remaining groups are still worked through.
        const auto collect = [&](const RemovalResult &result) {
            if (result)
                coverKeys += *result;
            else
                failed = true;
        };
        for (const auto &[key, items] : entryGroups) {
            if (key.first == ListItemId::readingListEntry)
                collect(removeEntries(readingListEntryTable, key.second, items, connection.db()));
            else if (key.first == ListItemId::labelEntry)
                collect(removeEntries(labelEntryTable, key.second, items, connection.db()));
            else
                failed = true;
        }
        for (const auto &[folderId, ids] : placeholderGroups)
            collect(DBHelper::removePlaceholdersFromFolder(ids, FolderId(folderId), connection.db()));
    }
    // Runs before the failure check on purpose: the keys come only from groups that were removed,
    // and their covers have to go even if another group failed.
    DBHelper::removePlaceholderCovers(m_databasePath, coverKeys);
    // After a partial failure some of the rows are gone from the library and some are not, so the
    // model reads everything again instead of guessing which.
    if (failed)
        return reload();
    removeRowsForIndexes(rows);
}

// --- Covers ------------------------------------------------------------------

void ComicModel::notifyPlaceholderCoverChange(const QHash<PlaceholderId, std::optional<QString>> &covers)
{
    if (covers.isEmpty())
        return;
    // The remembered answers on whether a cover exists may no longer hold once covers have
    // changed.
    m_coverExistsCache.clear();
    QList<int> rows;
    // Goes through all rows without stopping at a match, as one placeholder can stand in several.
    for (int row = 0; row < m_items.size(); ++row) {
        std::visit(
                [&](auto &c) {
                    using Case = std::decay_t<decltype(c)>;
                    if constexpr (
                            std::is_same_v<
                                    Case,
                                    ComicItemCase::
                                            PlaceholderInList> || std::is_same_v<Case, ComicItemCase::PlaceholderInFolder>) {
                        const auto found = covers.constFind(PlaceholderId(c.placeholder.id));
                        if (found != covers.cend()) {
                            // The map's value is itself optional: a string sets the new key, and
                            // an empty optional takes the key away, after which hasCoverKey is
                            // false for the row.
                            c.placeholder.coverKey = *found;
                            rows.append(row);
                        }
                    }
                },
                static_cast<ComicItem::variant &>(m_items[row]));
    }
    // Sent once after the loop, when every affected row already holds its new key, so a view that
    // asks for the cover path at once gets the current one.
    emitDataChangedForRows(rows, 0, columnTotal - 1, { CoverPathRole });
}
