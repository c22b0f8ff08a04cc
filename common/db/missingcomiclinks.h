#pragma once

#include "db/comicinfo.h"
#include "db/listitemid.h"
#include "db/tableid.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class QSqlQuery;

// Linking a missing comic (a placeholder, or the comic_info row of a deleted
// comic that list entries still name) to the real comic once it is found:
// everything that named the missing comic names the comic afterwards, the
// comic keeps what the missing one knew and it lacks, and the missing row goes.
//
// None of these opens a transaction. The caller creates an empty
// MissingComicLinkFiles, begins a transaction or savepoint, runs one or more
// links, commits (or releases) when all returned true and rolls back
// otherwise, then calls finishPlaceholderLinkCovers with the outcome. A link
// that fails part-way leaves partial changes for that rollback to remove.
// All run on the thread that owns the connection.

// The file work links leave for after the transaction.
struct MissingComicLinkFiles
{
    QStringList copiedCoverPaths; // written for real comics; removed again after a rollback
    QStringList placeholderCoverKeys; // covers of deleted placeholders; removed after the commit
    QStringList removedComicHashes; // covers of deleted comic_info rows; removed after the commit
};

// A missing comic as the list entries name it.
using MissingComicRef = std::variant<PlaceholderId, ComicInfoId>;

// Gives the placeholder's entries, missing metadata and (when the comic has no
// cover file) its cover to the comic of comicInfoId, takes the placeholder out
// of the folders that hold a file of the comic and deletes it when no other
// folder holds it. Touches the disk: may copy a cover file.
bool assignComicToPlaceholder(qulonglong placeholderId, qulonglong comicInfoId, const QString &libraryDataFolder,
                              QSqlDatabase &db, MissingComicLinkFiles &files);
// Hands the entries, missing metadata and reading state of a deleted comic's
// comic_info row to a comic and deletes the row.
bool mergeDeletedComicState(qulonglong deletedComicInfoId, qulonglong comicInfoId, QSqlDatabase &db,
                            MissingComicLinkFiles &files);
// Points one entry at the comic; a label entry that would repeat the comic is
// deleted instead. For many entries, EntryComicAssigner keeps the statements.
bool assignComicToEntry(const ListItemId &entry, qulonglong comicInfoId, QSqlDatabase &db);

// The names of the reading lists and labels, other than the current list,
// whose entries name one of the missing comics, ordered without regard to
// case. currentKind is 0 for a reading list, 1 for a label, anything else for
// neither. No value when the statement failed.
std::optional<QStringList> listNamesGainingComic(const QList<MissingComicRef> &missingComics, int currentKind,
                                                 const QSet<qulonglong> &currentListIds, QSqlDatabase &db);

// Removes the copied covers after a rollback, or the covers of the deleted
// rows after a commit. Touches the disk; files that cannot be removed are
// ignored, hashes and keys that would name a file outside the covers folder
// are skipped.
void finishPlaceholderLinkCovers(const QString &libraryDataFolder, const MissingComicLinkFiles &files, bool committed);

// The comic_info row when some comic row uses it; a deleted comic's row is
// never returned.
std::optional<ComicInfo> loadComicInfoInUse(qulonglong comicInfoId, QSqlDatabase &db);
// Copies the placeholder cover of the key to the comic's cover path and
// records the cover in the comic's row. Touches the disk; never overwrites a
// file. The copied path goes into copiedCoverPaths.
bool copyPlaceholderCover(const QString &coverKey, ComicInfo &comicInfo, const QString &libraryDataFolder,
                          QSqlDatabase &db, QStringList &copiedCoverPaths);
// Deletes the missing comic's label entries in labels that already hold the
// comic; columnName is "placeholder_id" or "comic_info_id".
bool removeRepeatedLabelEntries(const QString &columnName, qulonglong id, qulonglong comicInfoId, QSqlDatabase &db);
// Prepares the statement; on failure logs "Unable to <step>:" with the error
// text (run, a statement that did not prepare would hide it).
bool prepareOrLog(QSqlQuery &query, const QString &statement, const QString &step);
// Executes the prepared and bound query; on failure logs "Unable to <step>:"
// with the error text.
bool execOrLog(QSqlQuery &query, const QString &step);
