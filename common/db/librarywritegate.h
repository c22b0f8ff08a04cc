#pragma once

#include <QString>

class QSqlDatabase;

// The order in which this process's writers of one library take its write
// lock. After a commit SQLite lets whichever waiter polls first take the
// lock, and a merge that has just begun waiting polls far more often than a
// writer that has waited a while: two syncs of one library handed the lock
// to each other after every slice, and a PATCH beside them waited out its
// busy time-out. So the merges of one library (ShortTransactions) run one
// after the other, and a merge begins its next slice only once the single
// writes that were waiting for the library when it looked have had their
// turn. Writers of other processes are not seen here: they have the pause a
// merge makes after each slice.
//
// A library is known by its database file. Turns are held on the thread
// that took them and never nested for one library on one thread.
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

        // Before a slice: waits until the single writes waiting now are
        // done, at most the busy time-out (a write that takes longer fails
        // by itself).
        void yieldToWrites();

    private:
        QString m_key;
        Gate *m_gate;
    };

    // Held around one short write (a PATCH, a reading app's or the viewer's
    // reading state of one comic).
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
    };
};
