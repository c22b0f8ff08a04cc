#pragma once

#include <QSqlDatabase>
#include <QString>

// Connections to library databases kept open on a thread that serves many
// short requests one after another (the HTTP server's request threads), so
// that a request costs no open, no per-connection set-up and no pass through
// Qt's process-wide connection registry.
//
// Off on every thread until beginOnThisThread(); a thread where it is off
// opens and removes a connection per call, as before. A kept connection is
// dropped and the database opened again when its file is replaced (a
// restore renames a new file into place) or gone (a removed disk), and every
// connection of the thread is dropped when the list of libraries changes (a
// library removed, renamed or moved). endOnThisThread() closes them all; the
// thread that began must call it before it ends.
//
// Every function acts on the calling thread's connections only; none is
// shared between threads.
class LibraryConnectionCache
{
public:
    static void beginOnThisThread();
    static void endOnThisThread();
    static bool isActiveOnThisThread();

    // The kept connection to the database of the library at libraryPath
    // (a folder holding ".tessarylibrary"), opened now when none is kept or
    // the kept one is stale. Invalid when the cache is off on this thread,
    // when the path is not a library of the list (those are opened per call
    // by the caller), or when the database is missing or does not open. The
    // caller never removes the connection; queries on it must be gone before
    // the caller returns to the thread's event loop.
    static QSqlDatabase connection(const QString &libraryPath);
    // Drops this thread's connections when the list of libraries changed
    // since they were opened (connection() does it too). Reads the list.
    static void followLibraryList();

    // Connections opened by the cache on this thread since it began; tests
    // read it to see reuse.
    static int opensOnThisThread();
    // Connections kept on this thread now.
    static int keptOnThisThread();
};
