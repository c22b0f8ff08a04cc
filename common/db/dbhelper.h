#pragma once

#include "db/comicdb.h"
#include "db/comicinfo.h"
#include "db/comicitem.h"
#include "db/comiclistentry.h"
#include "db/comicorderentry.h"
#include "db/comicsummary.h"
#include "db/dbrowreaders.h"
#include "db/descriptivecomicmetadata.h"
#include "db/entrytable.h"
#include "db/filetype.h"
#include "db/folder.h"
#include "db/listrecords.h"
#include "db/missingissue.h"
#include "db/placeholder.h"
#include "db/remotecomicstate.h"
#include "util/labelcolors.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class QSqlQuery;

// One library of the user's list, as the functions that start from a library
// id need it.
struct LibraryLocation
{
    int id = 0;
    QString name;
    QString path; // the library folder, the one holding ".tessarylibrary"
    QUuid uuid;
};

// Result of a removal from a list: a value when the change was committed,
// holding the cover keys of the placeholders deleted with it; no value when
// nothing changed.
using RemovalResult = std::optional<QList<QString>>;

// Every statement that reads or changes a library database. Static functions
// over the caller's connection (used on the thread that opened it), except
// those taking a library id, which open the library for the length of the
// call on the calling thread and remove the connection before returning.
//
// Transactions: addEntries, reorderEntries and the removals open their own
// transaction and refuse to run inside one; everything else runs inside
// whatever transaction or savepoint the caller holds. Cover files of deleted
// rows are the caller's to delete, after the commit, from the keys or hashes
// returned.
//
// Values always travel as bound parameters; only ids read from the database or
// given as numbers are ever written into statement text.
class DBHelper : public DBRowReaders
{
public:
    // --- The list of libraries and registration (dbhelper_common.cpp) -----

    // The list of the user's libraries, read afresh on every call. The list
    // lives in the library area, which builds on this one, so the programs
    // install its reader at start-up; without one every library id is unknown.
    using LibraryListSource = QList<LibraryLocation> (*)();
    static void setLibraryListSource(LibraryListSource source);
    // Reads the list through the installed source; empty without one.
    static QList<LibraryLocation> loadLibraryList();

    // Registers the access layer's own types under their names ("ComicRowRef",
    // "QList<ComicRowRef>", "ComicItem", "ComicRecord", "QList<ComicRecord>",
    // "RemoteComicState") for queued signals; call at start-up beside
    // registerLibraryRecordMetaTypes(). Repeating is harmless.
    static void registerMetaTypes();

    // --- Folder and comic loads (dbhelper_loads.cpp) -----------------------

    // Child folders of a folder, never the root; row order, or natural order of
    // name (stable) when sorted.
    static QList<Folder> getFoldersFromParent(quint64 parentId, const QSqlDatabase &db, bool sorted = true);
    // Natural order of name; no value when the statement failed.
    static std::optional<QList<Folder>> getFoldersFromParentSorted(quint64 parentId, const QSqlDatabase &db);
    // The folder's comics, numbered ones first by number, then by file name.
    static QList<ComicDB> getComicsFromParent(quint64 parentId, const QSqlDatabase &db);
    // The folder's comics in row order, or by locale-aware file name when sorted.
    static QList<ComicDB> getComicsFromParentAsItems(quint64 parentId, const QSqlDatabase &db, bool sorted = true);
    static std::optional<Folder> loadFolder(quint64 folderId, const QSqlDatabase &db);
    // Exact, case-sensitive name among the children of parentId.
    static std::optional<Folder> loadFolderByName(const QString &name, quint64 parentId, const QSqlDatabase &db);
    // The folder of the next row of an executed folder query.
    static std::optional<Folder> readFirstFolder(QSqlQuery &query);
    // found tells whether the comic exists; otherwise the result is a default
    // comic carrying only the asked id.
    static ComicDB loadComic(quint64 comicId, const QSqlDatabase &db, bool &found);
    // One comic per asked id, in the order asked (a default comic with the id
    // where there is none); one statement for all of them.
    static QList<ComicDB> getComicsByIds(const QList<quint64> &comicIds, const QSqlDatabase &db);
    // A comic ready for insert(): the stored comic_info of the hash when there
    // is one (so its reading state and lists carry over), else a fresh one.
    static ComicDB loadComicByHash(const QString &fileName, const QString &path, const QString &hash,
                                   const QSqlDatabase &db);
    static std::optional<ComicInfo> loadComicInfoByHash(const QString &hash, const QSqlDatabase &db);
    static std::optional<ComicInfo> loadComicInfo(quint64 comicInfoId, const QSqlDatabase &db);
    static std::optional<Placeholder> loadPlaceholder(quint64 placeholderId, const QSqlDatabase &db);
    // Unread also resets the progress (page 1, not opened, no last time).
    // Acts on the comic_info row, so every comic sharing it changes too.
    static bool setComicRead(quint64 comicId, bool read, const QSqlDatabase &db);
    // The same four values by the comic_info row itself, which a deleted
    // comic's entries still name. False when no such row exists.
    static bool setComicInfoRead(quint64 comicInfoId, bool read, const QSqlDatabase &db);
    static bool setComicType(quint64 comicId, Tessary::FileType type, const QSqlDatabase &db);
    static bool setFolderFinished(quint64 folderId, bool finished, const QSqlDatabase &db);
    static bool setFolderCompleted(quint64 folderId, bool completed, const QSqlDatabase &db);
    // The folder, every folder beneath it and all their comics; goes on after a
    // failure and reports it in the result.
    static bool updateFolderTypeRecursively(quint64 folderId, const QSqlDatabase &db, Tessary::FileType type);

    // --- List entries (dbhelper_listentries.cpp) ----------------------------

    // Comics of a list's entries (placeholders and deleted comics left out),
    // under the aliases "c", "ci", "e"; bind ":list_id".
    static QString entryComicsQueryText(const EntryTable &table);
    // Every entry of a list, under "c", "ci", "e", "p"; bind ":list_id".
    static QString entryItemsQueryText(const EntryTable &table);
    // The texts above, built once per process; kind 1 label_entry, else reading_list_entry.
    static const QString &entryComicsQuery(int entryKind);
    static const QString &entryItemsQuery(int entryKind);

    // Appends the rows at the end of the list, in their order, in one
    // transaction. Rows that no longer exist add nothing; a label never gets
    // a second entry for the same comic or placeholder.
    static bool addEntries(const EntryTable &table, qulonglong parentId, const QList<ComicRowRef> &rows,
                           QSqlDatabase &db);
    // "INSERT INTO <table> ... SELECT ... FROM (<sourceSelect>) s", binding
    // ":parent_id" and whatever the source select binds.
    static QString insertEntriesFrom(const EntryTable &table, const QString &sourceSelect);
    // The items must be all entries of the list, each once, of the table's
    // kind; they get the orderings 0, 1, 2 ... in the order given.
    static bool reorderEntries(const EntryTable &table, qulonglong parentId, const QList<ListItemId> &items,
                               QSqlDatabase &db);
    // The list, its child lists and their entries, with the placeholders only they used.
    static RemovalResult removeListFromDB(qulonglong readingListId, QSqlDatabase &db);
    static RemovalResult removeLabelFromDB(qulonglong labelId, QSqlDatabase &db);
    // In one transaction: reads the candidate placeholder ids of the prepared
    // query, runs the action, deletes the candidates left unused. The action is
    // called once, synchronously.
    static RemovalResult removeUnusedPlaceholdersOf(QSqlQuery &candidates, const std::function<bool()> &action,
                                                    QSqlDatabase &db);
    // Deletes those of the placeholders that no entry and no folder names;
    // returns their cover keys, no value on a failed statement.
    static std::optional<QList<QString>> removePlaceholderIfUnused(const QSet<qulonglong> &placeholderIds,
                                                                   QSqlDatabase &db);
    // No list entry and no folder placement names placeholder "p".
    static QString unusedPlaceholderCondition();
    // Logs a failure.
    static bool beginTransaction(QSqlDatabase &db);
    // Commits, or rolls back when the commit fails so the connection is not
    // left inside the transaction; logs the failure.
    static bool commitTransaction(QSqlDatabase &db);
    // Deletes the cover files of the keys; touches the disk. Keys that would
    // name a file outside the placeholder covers folder are skipped.
    static void removePlaceholderCovers(const QString &libraryDataFolder, const QList<QString> &coverKeys);

    // --- Reads by library id (dbhelper_library.cpp) -------------------------
    // Each opens the library on the calling thread and removes the connection
    // before returning; an id that names no library opens nothing and gives an
    // empty result.

    static QList<Folder> getFolderSubfoldersFromLibrary(int libraryId, qulonglong folderId);
    static QList<ComicDB> getFolderComicsFromLibrary(int libraryId, qulonglong folderId);
    // The subfolders (row order) and the comics (row order, as summaries
    // without series and volume) of a folder, over one connection.
    struct FolderContentSummaries
    {
        QList<Folder> folders;
        QList<ComicSummary> comics;
    };
    static FolderContentSummaries getFolderContentSummaries(int libraryId, quint64 folderId);
    // The comics of the folder and of every folder beneath it, as walking it
    // with the two functions above gives them: a folder's own comics in row
    // order, then each subfolder's tree in row order; every folder once, even
    // where a damaged database links folders in a loop. One connection and
    // two prepared statements for the whole tree; consume gets each folder's
    // comics (none for a folder without any) as they are read.
    static void forEachComicsOfFolderTree(int libraryId, qulonglong folderId,
                                          const std::function<void(const QList<ComicDB> &)> &consume);
    // The same walk reading only what the v2 list lines show.
    static void forEachComicListEntryOfFolderTree(int libraryId, qulonglong folderId,
                                                  const std::function<void(const QList<ComicListEntry> &)> &consume);
    // The comics of a folder in the row order of getFolderComicsFromLibrary,
    // reading only what their reading order needs.
    static QList<ComicOrderEntry> getFolderComicOrderEntries(int libraryId, qulonglong folderId);
    // Issue-number order; the viewer's siblings of a comic.
    static QList<ComicDB> getFolderComicsFromLibraryAsComics(int libraryId, qulonglong folderId);
    static std::optional<ComicDB> getComicInfo(int libraryId, qulonglong comicId);
    static std::optional<Folder> getFolderInfo(int libraryId, qulonglong folderId);
    // Opens no database.
    static QString getLibraryName(int libraryId);
    static QList<ComicDB> getLabelComics(int libraryId, qulonglong labelId);
    static QList<ComicDB> getFavorites(int libraryId);
    // Opened and not read, most recently opened first.
    static QList<ComicDB> getReading(int libraryId);
    // Top-level lists in natural order of name.
    static QList<ReadingList> getReadingLists(int libraryId);
    // The list's comics, then those of its direct child lists; with entries
    // given, one entry is appended per comic returned.
    static QList<ComicDB> getReadingListFullContent(int libraryId, qulonglong listId, QList<ListEntry> *entries);
    // Every remaining row of an executed query selecting "c" and "ci".
    static QList<ComicDB> readComicsOfQuery(QSqlQuery &query);

    // --- Comic and placeholder updates (dbhelper_updates.cpp) --------------

    // Every state and metadata column of the comic_info row. Derives the read
    // flag from the page (stored back into the record). False for a null record.
    static bool update(ComicInfo *comicInfo, const QSqlDatabase &db);
    // The same on the library with that id; false when it is unknown or the write failed.
    static bool update(int libraryId, ComicInfo &comicInfo);
    // Only the set fields; also marks the comic edited. True without a statement when nothing is set.
    static bool updateComicMetadata(quint64 comicInfoId, const DescriptiveComicMetadataUpdate &update,
                                    const QSqlDatabase &db);
    static bool updatePlaceholderMetadata(quint64 placeholderId, const DescriptiveComicMetadataUpdate &update,
                                          const QSqlDatabase &db);
    // True only when exactly one row changed.
    static bool updatePlaceholderCover(quint64 placeholderId, const std::optional<QString> &coverKey,
                                       const QSqlDatabase &db);
    static bool updateComicType(quint64 comicInfoId, Tessary::FileType type, const QSqlDatabase &db);
    static bool updateComicCover(const ComicInfo &comicInfo, const QSqlDatabase &db);
    static bool updateAdded(const ComicInfo &comicInfo, const QSqlDatabase &db);
    // Moves list and label entries while no comic uses the old row any more.
    static bool moveEntriesToComicInfo(quint64 oldComicInfoId, quint64 newComicInfoId, const QSqlDatabase &db);
    // Deletes the comic_info rows nothing uses; returns their hashes (the
    // caller deletes their covers), empty when a statement failed.
    static QList<QString> purgeUnusedComicInfo(const QSqlDatabase &db);

    // --- Inserts (dbhelper_inserts.cpp) -------------------------------------

    // The new row id, 0 when nothing was inserted. Sets the folder's added time.
    static quint64 insert(Folder &folder, const QSqlDatabase &db);
    // Reuses the comic's comic_info when its id is set, else inserts one (and
    // with withMetadata writes all of the info into it). Marks the folders
    // above the comic, below the root, as updated.
    static quint64 insert(ComicDB &comic, const QSqlDatabase &db, bool withMetadata);
    // Ordered by colour: the ordering is the colour's number.
    static quint64 insertLabel(const QString &name, Tessary::LabelColors color, const QSqlDatabase &db);
    static std::optional<quint64> insertPlaceholder(const Placeholder &placeholder, const QSqlDatabase &db);
    // At the end of the top-level smart lists.
    static std::optional<quint64> insertSmartList(const QString &name, const QString &query, const QSqlDatabase &db);
    // A top-level list has no parent (NULL, which the foreign key accepts);
    // folderId places it in a reading-list folder. 0 on failure (logged).
    static quint64 insertReadingList(const QString &name, std::optional<quint64> parentId, int ordering,
                                     const QSqlDatabase &db, std::optional<quint64> folderId = std::nullopt);
    // Appends to the favourites in one transaction; a comic already among them
    // keeps its place. False when the transaction could not be committed.
    static bool insertComicsInFavorites(const QList<ComicDB> &comics, QSqlDatabase &db);

    // --- List loads (dbhelper_listloads.cpp) --------------------------------

    // Ascending placeholder id; no value when the statement failed.
    static std::optional<QList<Placeholder>> getFolderPlaceholders(quint64 folderId, const QSqlDatabase &db);
    static std::optional<ReadingList> loadReadingListInfo(quint64 readingListId, const QSqlDatabase &db);
    static std::optional<ListFolder> loadListFolder(const ListFolderId &folderId, const QSqlDatabase &db);
    static std::optional<SmartList> loadSmartList(quint64 smartListId, const QSqlDatabase &db);
    static std::optional<QList<SmartList>> getSmartLists(const QSqlDatabase &db);
    // By colour, then natural order of name.
    static std::optional<QList<Label>> getLabelItems(const QSqlDatabase &db);
    // The same on the library with that id; empty on any failure.
    static QList<Label> getLabels(int libraryId);
    // Top-level lists first, then child lists, each by id.
    static std::optional<QList<ReadingList>> getReadingListItems(const QSqlDatabase &db);
    static std::optional<QList<ListFolder>> getListFolders(ListFolderKind kind, const QSqlDatabase &db);
    // Reading-list id to the hash of the comic whose cover stands for it;
    // lists without one have no key.
    static std::optional<QHash<quint64, QString>> getReadingListsFirstCovers(const QList<quint64> &readingListIds,
                                                                             const QSqlDatabase &db);

    // --- Comic item lists (dbhelper_comicitems.cpp) -------------------------

    // Case Comic for every remaining row of a query selecting "c" and "ci".
    static QList<ComicItem> readComicItems(QSqlQuery &query);
    // The same, handed to visit row by row as the rows are read.
    static void forEachComicItem(QSqlQuery &query, const std::function<void(const ComicItem &)> &visit);
    // Every remaining row of an executed all-entries query.
    static QList<ComicItem> readListEntryItems(QSqlQuery &query, int entryKind);
    // Comics and placeholders of the folder, in folder order.
    static QList<ComicItem> getFolderItems(quint64 folderId, const QSqlDatabase &db);
    // The same items with only what the listings show of a comic (series and
    // volume included), in the same order.
    static QList<FolderItemSummary> getFolderItemSummaries(quint64 folderId, const QSqlDatabase &db);
    // The statement that reads the comics of ":parentId" as summaries.
    static const QString &comicSummariesStatement(bool withSeries);
    static QList<ComicItem> getLabelItemsContent(quint64 labelId, const QSqlDatabase &db);
    // The list's entries, then those of each direct child list.
    static QList<ComicItem> getReadingListItemsContent(quint64 readingListId, const QSqlDatabase &db,
                                                       bool *hasChildLists = nullptr);
    // No value when the smart list does not exist or its statement failed
    // (logged); an empty list when its query does not parse (logged).
    // Defined with the search queries.
    static std::optional<QList<ComicItem>> getSmartListItems(quint64 smartListId, const QSqlDatabase &db);
    // The special lists Favorites (stored order) and Reading (opened and not
    // read, most recently opened first) as Comic items.
    static QList<ComicItem> getFavoritesItems(const QSqlDatabase &db);
    static QList<ComicItem> getReadingItems(const QSqlDatabase &db);
    // Added within the last days, newest first.
    static QList<ComicItem> getRecentComics(int days, const QSqlDatabase &db);
    // The same rows handed to visit one by one as they are read.
    static void forEachRecentComic(int days, const QSqlDatabase &db,
                                   const std::function<void(const ComicItem &)> &visit);
    // No value when the record is gone or its comic now points to other information.
    static std::optional<ComicRecord> reloadComicRecord(const ComicRecord &record, const QSqlDatabase &db);

    // --- Reading state from clients (dbhelper_readingstate.cpp) -------------
    // Each opens the library by id. They return false when the library or the
    // comic is unknown or the write failed, so that a caller never reports a
    // lost write as stored.

    static bool updateReadingStateFromClient(int libraryId, quint64 comicId, const ComicInfo &sent);
    static bool setComicAsReading(int libraryId, quint64 comicId);
    // What became of a write the caller may try again.
    enum class StateWrite {
        Stored,
        Locked, // another connection held the library past the busy time-out
        NoLibrary, // the library is not in the list, or its database is gone
        NoComic,
        Failed,
    };
    // What the viewer owns of a comic it read: page, read, opened, last time
    // opened, bookmarks and image settings; the next comic, when given, is
    // marked as setComicAsReading marks it. The last page marks the comic
    // read and a page past the first marks it opened, as update() does. A
    // library held by another connection past the busy time-out, whether
    // met while preparing or while writing, is Locked.
    static StateWrite updateViewerReadingState(int libraryId, quint64 comicId, const ComicInfo &sent,
                                               std::optional<quint64> nextComicId);
    // Written only when the sent filters are newer than the stored ones
    // (true, nothing written, when they are not).
    static bool updateImageFilters(int libraryId, quint64 comicId, const ComicInfo &sent);
    // Page, read, opened and rating of the record; the last time opened becomes now.
    static bool updateReadStatus(const ComicInfo &comicInfo, const QSqlDatabase &db);
    // Merges by comic id, each state on its own in short transactions (other
    // writers get in between); a state with a page the comic does not have
    // is skipped and logged. Returns, per library, the ids of the comics
    // whose stored state was ahead of what the app sent, each once, however
    // many states name it; their records are read after the merge.
    static QMap<quint64, QList<quint64>> updateFromRemoteClient(const QMap<quint64, QList<RemoteComicState>> &comics,
                                                                bool clientSendsHasBeenOpened,
                                                                bool clientSendsImageFilters);
    // Merges by hash into every library holding it, as above; returns the
    // libraries changed.
    static QList<QUuid> updateFromRemoteClientWithHash(const QList<RemoteReadingState> &comics);

    // --- Search queries (dbhelper_search.cpp, on the search language) -------

    // Executed query over "f" of the folders holding matching comics.
    static QSqlQuery foldersSearchQuery(const QSqlDatabase &db, const QString &searchText);
    // Executed query over "c" and "ci" of the matching comics. Throws
    // std::exception on a search text that does not parse or bind.
    static QSqlQuery comicsSearchQuery(const QSqlDatabase &db, const QString &searchText, std::optional<int> limit,
                                       std::optional<qulonglong> folderId);

    // === Placeholders, linking missing comics, folder maintenance, list ====
    // === folders, labels and smart lists, tracked issues, library        ====
    // === information (dbhelper_placeholders.cpp and the files after it)  ====
    // Added below this line.

    // --- Placeholders (dbhelper_placeholders.cpp) ---------------------------
    // Only removePlaceholdersFromFolder and moveListToFolder open a transaction
    // of their own; the others run inside the caller's and stop at the first
    // failing statement, leaving what they wrote to the caller's rollback.

    // A placement that exists already counts as made.
    static bool placePlaceholderInFolder(qulonglong placeholderId, qulonglong folderId, const QSqlDatabase &db);
    // Inserts each placeholder and places it in the folder.
    static bool insertPlaceholderInFolder(const QList<Placeholder> &placeholders, qulonglong folderId,
                                          const QSqlDatabase &db);
    // Inserts each placeholder and appends it to the end of the list.
    static bool insertPlaceholderInReadingList(const QList<Placeholder> &placeholders, qulonglong readingListId,
                                               const QSqlDatabase &db);
    // Takes the placeholders out of the folder and deletes those nothing else uses.
    static RemovalResult removePlaceholdersFromFolder(const QList<PlaceholderId> &placeholderIds, FolderId folderId,
                                                      QSqlDatabase &db);
    // Deletes every placeholder no entry and no folder uses; the cover keys of
    // the deleted ones, no value when a statement failed.
    static std::optional<QList<QString>> removeUnusedPlaceholders(const QSqlDatabase &db);
    // Places a placeholder in the folder for each issue the folder holds no
    // comic of, reusing the placeholder (lowest id) that already carries the
    // issue's Comic Vine id. Returns the saved cover keys that no placeholder
    // took; no value when an issue has no Comic Vine id or a statement failed.
    static std::optional<QList<QString>> placeholdersForComicVineIssues(const QList<MissingIssue> &issues,
                                                                        qulonglong folderId, const QSqlDatabase &db);
    // The table name goes into the statement as it stands: callers pass the
    // name of one of the program's tables, never outside text.
    static bool rowExists(const QString &tableName, qulonglong id, const QSqlDatabase &db);
    // kind 0 a top-level reading list, 1 a smart list; no folder moves it to
    // the top level. Places it after the lists already there. Leaves the
    // database unchanged when it returns false.
    static bool moveListToFolder(int kind, qulonglong listId, std::optional<qulonglong> folderId, QSqlDatabase &db);
    // The schema deletes the subfolders, their comics and the placements with it.
    // False, logged, when the statement failed.
    static bool removeFolder(qulonglong folderId, const QSqlDatabase &db);
    static bool removeComic(qulonglong comicId, const QSqlDatabase &db);

    // --- Folder maintenance (dbhelper_folders.cpp) --------------------------
    // Folder parent links that loop (a damaged database) are walked once.

    // Writes every column of the folder row.
    // False, logged, when the statement failed.
    static bool update(const Folder &folder, const QSqlDatabase &db);
    // Recomputes the child count and first-child hash of the folder and every
    // folder below it, writing only what changed; the folder as stored after.
    static Folder updateChildrenInfo(quint64 folderId, const QSqlDatabase &db);
    // The same for every folder of the library.
    // False, logged, when the folders could not be read.
    static bool updateChildrenInfo(const QSqlDatabase &db);
    // Refreshes the subtree of the folder's top-level ancestor.
    static void updateParentsChildrenInfo(const Folder &folder, const QSqlDatabase &db);
    // Renames the folder whose stored path is oldPath and rewrites the paths of
    // the folders and comics below it. Run inside a transaction and roll back
    // on false; errorText (when given) then says why.
    static bool renameFolder(quint64 folderId, const QString &newName, const QString &oldPath, const QString &newPath,
                             const QSqlDatabase &db, QString *errorText = nullptr);
    // True when exactly one comic row changed.
    static bool moveComicRow(quint64 comicId, quint64 newParentId, const QString &newFileName, const QString &newPath,
                             const QSqlDatabase &db);
    // Creates the missing folders of a library-relative path, each with the
    // kind of its nearest existing ancestor; the id of the deepest (1 for a
    // path without names, 0 when a folder could not be created). Created ids
    // are appended parent first.
    static quint64 ensureFolderPath(const QString &relativePath, const QSqlDatabase &db,
                                    QList<quint64> *createdIds = nullptr);
    // Each folder's added time becomes the oldest of its direct comics'.
    // False when a folder could not be written (each failure logged; the
    // others are still written).
    static bool syncFolderAddedFromContents(const QList<quint64> &folderIds, const QSqlDatabase &db);
    // Deletes the folders at these paths that hold no comic and no folder, in
    // the order given (deeper paths first), saving each deleted row.
    // False when a path could not be looked up or removed (each logged).
    static bool removeEmptyFolderPaths(const QStringList &paths, const QSqlDatabase &db,
                                       QList<QVariantMap> *deletedRows = nullptr);
    // Deletes the folders of these ids that hold no comic and no folder.
    // False when a delete failed (each logged; the others are still tried).
    static bool removeEmptyFolderRows(const QList<quint64> &folderIds, const QSqlDatabase &db);
    // Puts saved rows back, parents first; rows whose id exists stay as they
    // are. A row naming a column the folder table does not have is refused.
    // True when every row was inserted.
    static bool restoreFolderRows(const QList<QVariantMap> &rows, const QSqlDatabase &db);

    // --- List folders, labels and smart lists (dbhelper_listfolders.cpp) ----

    // After the folder's siblings; no value when the parent does not exist or
    // the insert failed.
    static std::optional<ListFolderId> insertListFolder(ListFolderKind kind, std::optional<quint64> parentId,
                                                        const QString &name, const QSqlDatabase &db);
    static bool renameListFolder(const ListFolderId &folder, const QString &name, const QSqlDatabase &db);
    // In its own transaction; no parent moves it to the top level. Refuses a
    // move into itself or below itself.
    static bool moveListFolder(const ListFolderId &folder, std::optional<quint64> newParentId, QSqlDatabase &db);
    // With everything below it, and the placeholders only its lists used.
    static RemovalResult removeListFolder(const ListFolderId &folder, QSqlDatabase &db);
    static bool updateSmartList(quint64 smartListId, const QString &name, const QString &query, const QSqlDatabase &db);
    // The statements of the library manager's models, each logged on
    // failure (a locked database included: an error, not "no items").
    // dbhelper_listedits.cpp.
    // No value when the statement failed.
    static std::optional<bool> isFavorite(quint64 comicId, const QSqlDatabase &db);
    // In one transaction, rolled back whole on a failed statement.
    static bool removeComicsFromFavorites(const QList<quint64> &comicIds, QSqlDatabase &db);
    // The special lists stored in the library, by id.
    static std::optional<QList<DefaultReadingList>> getDefaultReadingLists(const QSqlDatabase &db);
    // False when the statement failed or no such list exists.
    static bool renameReadingList(quint64 readingListId, const QString &name, const QSqlDatabase &db);
    // True only when exactly that one row went.
    static bool removeSmartList(quint64 smartListId, const QSqlDatabase &db);
    // Every folder and every comic of the library, in one transaction.
    static bool setLibraryType(Tessary::FileType type, QSqlDatabase &db);

    // False (logged) when the statement failed or no such label exists.
    static bool renameLabel(quint64 labelId, const QString &name, const QSqlDatabase &db);
    // Orderings 0, 1, 2 ... in the order given, in one transaction: a failed
    // statement rolls it back whole and is logged; false then.
    static bool reasignOrderToSublists(const QList<quint64> &readingListIds, QSqlDatabase &db);
    static bool reasignOrderToFavorites(const QList<quint64> &comicIds, QSqlDatabase &db);

    // --- Tracked issues (dbhelper_trackedissues.cpp, db/trackedissues.h) ----

    // The non-blank numbers of the folder's comics, then of its placeholders,
    // trimmed; no value when the statement failed.
    static std::optional<QList<QString>> folderIssueNumbers(quint64 folderId, const QSqlDatabase &db);
    // Series, volume and publisher: the most frequent non-blank value among
    // the folder's direct comics; the other fields null.
    static DescriptiveComicMetadata folderSeriesDefaults(quint64 folderId, const QSqlDatabase &db);

    // --- Library information (dbhelper_libraryinfo.cpp) --------------------
    // Each opens the library of that UUID on the calling thread and removes the
    // connection before returning.

    // "path", "folderCount", "comicCount", "readComicCount"; a count whose
    // statement failed is an invalid value.
    static QVariantMap getLibraryInfo(const QUuid &libraryUuid);
    static QString getLibraryInfoHtml(const QUuid &libraryUuid);
};

// Removes the entries from the list in one transaction, with the placeholders
// only they used. Every item must be of the table's kind.
RemovalResult removeEntries(const EntryTable &table, quint64 parentId, const QList<ListItemId> &items,
                            QSqlDatabase &db);
