#pragma once

#include "db/librarywritegate.h"

#include <QElapsedTimer>
#include <QSqlDatabase>

// Writes many rows that do not depend on one another (a reading app's
// synchronisation of thousands of comics) in transactions of a few
// milliseconds each. One transaction over all of them held the write lock
// for half a minute, and every other writer of the library (a PATCH, the
// viewer's reading state) gave up after its busy time-out. After each commit
// the library is left free for as long as the transaction held it: the
// others wait in SQLite's busy handler, which polls at most every 50 ms in
// its first quarter second, and a lock released for a moment only would not
// be seen by them. So a writer waits about one transaction. Within this
// process the library's merges run one after the other, and the single
// writes waiting for it go before the next transaction (LibraryWriteGate):
// the object holds the library's merge turn for its whole life.
//
// Each row is read and written inside a transaction taken for writing from
// its start, so no other writer comes between a row's read and its write.
class ShortTransactions
{
public:
    // What became of the rows written since the last report.
    enum class Outcome {
        Open, // still in the open transaction
        Committed, // stored
        Lost, // the commit failed: none of them is stored
    };

    explicit ShortTransactions(QSqlDatabase &db, int sliceMs = defaultSliceMs);
    // Commits what is still open.
    ~ShortTransactions();
    ShortTransactions(const ShortTransactions &) = delete;
    ShortTransactions &operator=(const ShortTransactions &) = delete;

    // Before a row; lets the waiting single writes go first when it begins
    // a transaction. Without a transaction (none could be begun: the library
    // stayed locked past the busy time-out) the row's statements commit one
    // by one.
    void beginRow();
    // After a row: commits once the transaction has run its time, and then
    // leaves the library to other writers when moreRowsFollow.
    Outcome endRow(bool moreRowsFollow);
    // Commits the open transaction, if any.
    Outcome finish();

    static constexpr int defaultSliceMs = 50;

private:
    Outcome commit();

    QSqlDatabase &m_db;
    LibraryWriteGate::MergeTurn m_turn;
    const int m_sliceMs;
    bool m_open = false;
    QElapsedTimer m_held;
};
