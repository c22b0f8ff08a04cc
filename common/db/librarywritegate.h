#pragma once

#include <QString>

class QSqlDatabase;

// The order in which this process's writers of one library take its write
// lock. After a commit SQLite lets whichever waiter polls first take the
// lock, and a writer that has just begun waiting polls far more often than
// one that has waited a while: two syncs of one library handed the lock to
// each other after every slice, and a PATCH beside them waited out its busy
// time-out. So here the merges of one library (ShortTransactions) run one
// after the other, the single writes run one after the other in the order
// they came, and a merge begins its next slice only once the single writes
// that were waiting when it looked are done. Writers of other processes are
// not seen here: they have the pause a merge makes after each slice.
//
// A library is known by its database file. A turn is held on the thread
// that took it. A merge waits for the one before it as long as that runs;
// a single write, and a merge for single writes, wait at most the busy
// time-out (then they go on and meet the lock as they would without the
// gate).
class LibraryWriteGate
{
public:
    struct Gate; // one library's, in the source file only

    // Held for the whole of one merge: waits while another merge of the
    // library runs.
    class MergeTurn
    {
    public:
        explicit MergeTurn(const QSqlDatabase &db);
        ~MergeTurn();
        MergeTurn(const MergeTurn &) = delete;
        MergeTurn &operator=(const MergeTurn &) = delete;

        // Before a slice: waits until the single writes that wait now are
        // done; those that come meanwhile wait for the next slice, so a
        // steady stream of them does not hold the merge back for good.
        void yieldToWrites();

    private:
        QString m_key;
        Gate *m_gate;
    };

    // Held around one short write (a PATCH, a reading app's or the viewer's
    // reading state of one comic): waits for the single writes that came
    // before it.
    class WriteTurn
    {
    public:
        explicit WriteTurn(const QSqlDatabase &db);
        ~WriteTurn();
        WriteTurn(const WriteTurn &) = delete;
        WriteTurn &operator=(const WriteTurn &) = delete;

    private:
        QString m_key;
        Gate *m_gate;
        quint64 m_ticket;
        bool m_writing = false; // false when it went on after the time-out
    };
};
