#pragma once

// Shared by the dbhelper_*.cpp files, and by the readers of db/ that walk
// with the same statements prepared once (foldersubtreereader.cpp), only.

#include "db/dbhelper.h"
#include "db/libraryconnection.h"
#include "util/naturalsort.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <QList>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

class SqliteStatement;

namespace DBHelperPrivate {

// What the folder order compares: numbered before numberless, numbers in
// natural order, numberless ones by file name. The text it compares is turned
// into a natural sort key once: a folder of ten thousand comics is sorted
// without collating the same numbers over and over.
struct IssueOrderKey
{
    bool hasNumber = false;
    NaturalSortKey key;

    IssueOrderKey(const QVariant &issueNumber, const QString &fileName);
    static bool lessThan(const IssueOrderKey &a, const IssueOrderKey &b);
};

// Sorts large records through their keys, computed once each, where they
// stand: folders hold thousands of comics of some sixty fields each, so a
// record out of its place moves once (along the cycles of the order) and a
// record already in its place does not move at all. Stable: records with
// equal keys (comics sharing an issue number) keep the order the statement
// gave them, so two loads of one folder agree on them and a reload does not
// see them as moved.
template<typename Record, typename Key, typename KeyOf, typename Less>
void sortByKey(QList<Record> &records, KeyOf keyOf, Less less)
{
    QList<Key> keys;
    keys.reserve(records.size());
    for (const Record &record : std::as_const(records))
        keys.append(keyOf(record));
    // order[k] is the record that belongs at k.
    QList<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys, &less](qsizetype i, qsizetype j) { return less(keys.at(i), keys.at(j)); });
    Record *data = records.data();
    std::vector<bool> placed(std::size_t(order.size()), false);
    for (qsizetype start = 0; start < order.size(); ++start) {
        if (placed[std::size_t(start)] || order.at(start) == start)
            continue;
        Record held = std::move(data[start]);
        qsizetype at = start;
        while (order.at(at) != start) {
            data[at] = std::move(data[order.at(at)]);
            placed[std::size_t(at)] = true;
            at = order.at(at);
        }
        data[at] = std::move(held);
        placed[std::size_t(at)] = true;
    }
}

// The rows of DBHelper::comicSummariesStatement(withSeries), read.
QList<ComicSummary> readComicSummaries(QSqlQuery &query, bool withSeries);
// A folder's placeholders ("p" over the placeholder columns) in id order;
// binds ":folder_id".
const QString &folderPlaceholdersStatement();

// "<what> <driver error text>" at error level.
void logQueryError(const QString &what, const QSqlQuery &query);
// SQLite's result codes for a database another connection holds, whether the
// statement failed to prepare (its schema could not be read) or to run.
bool isLockError(const QSqlError &error);
// Prepares the statement; a failure is logged as "<what> <driver error>". A
// statement that did not prepare fails its run with "Parameter count
// mismatch", which hides why it did not prepare (most often a library
// another connection held past the busy time-out).
bool prepareLogged(QSqlQuery &query, const QString &statement, const QString &what);
// A statement of a transaction failed: logs it and rolls the transaction back
// (logging that too when it fails). Always false, for the caller to return.
// Runs the prepared query; a failure is logged as "<what> <driver error>".
bool execLogged(QSqlQuery &query, const QString &what);
bool rollBackAfterFailure(const QString &what, const QSqlQuery &query, QSqlDatabase &db);
// A folder's content that cannot be read answers as an empty folder; the
// log tells why, once per cause (DatabaseFailureLog).
bool noteOutcome(bool executed, const QSqlError &error, const QSqlDatabase &db);
// Prepares and runs the statement, noting the outcome.
bool runNoted(QSqlQuery &query, const QString &statement, const QList<QPair<QString, QVariant>> &values,
              const QSqlDatabase &db);
void logDatabaseError(const QString &what, const QSqlDatabase &db);

// The comic select list: "c" over the comic file columns, then "ci" over the
// comic_info columns.
const QString &comicSelectList();
// DBRowReaders::readComic for a row read straight from SQLite, into a
// default ComicDB where it stands.
void fillComicRow(const SqliteStatement &statement, const ColumnPositions &comicPositions,
                  const ColumnPositions &comicInfoPositions, ComicDB &comic);

// The comics of Favorites in their stored order, and those opened and not
// read, most recently opened first; both over "c" and "ci", the statement
// prepared and its values bound. Shared by the loads by library id and those
// on a connection.
void prepareFavoritesQuery(QSqlQuery &query);
void prepareReadingQuery(QSqlQuery &query);

// The keys among these that no placeholder row names any more, each once.
// Several placeholders may share one cover file (the tracked issues of a
// series all take the same key), so a key still named keeps its file; a key
// that cannot be checked keeps it too.
QList<QString> coverKeysNoLongerUsed(const QList<QString> &keys, const QSqlDatabase &db);

// The library with that id from a fresh read of the list; none when no
// library has it (an empty path names no library either).
std::optional<LibraryLocation> findLibrary(int libraryId);

// Declared in db/libraryconnection.h; named here as the helpers always did.
using ::LibraryConnection;

} // namespace DBHelperPrivate
