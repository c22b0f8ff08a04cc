#pragma once

#include <QHash>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class Comic;
class TessaryHttpSession;

// The bytes held by all comics open in client sessions, kept within a limit.
// A page is stored only where it fits beside what is counted (or where no
// other comic holds anything); until then the comic's thread waits, and the
// least recently used idle comics (no request or reply holds them) are let
// go from their slots to make room. A slot whose comic went opens it again on
// its next page request. A comic holding the page a reader waits for stays
// until that page has been served, unless its own extraction waits for room
// while another comic waits for its thread. A page larger than the whole
// limit is counted apart from it: one comic at a time may hold such pages,
// and the others' pages go on fitting beside one another as they would
// without it.
// Thread-safe; one for the program.
class OpenComicBudget
{
public:
    // A household's server on a small machine: some thirty comics of
    // 8 MB, the size of a large issue, open at once.
    static constexpr qint64 defaultLimitBytes = 256LL * 1024 * 1024;
    // The settings key (in the "libraryConfig" group), in mebibytes.
    static QString settingsKey() { return QStringLiteral("OPEN_COMICS_MEMORY_MB"); }

    static OpenComicBudget &instance();

    void setLimitBytes(qint64 bytes);
    qint64 limitBytes() const;
    // The bytes of the tracked comics' pages, stored or admitted (pages
    // larger than the limit included).
    qint64 heldBytes() const;
    int trackedCount() const;
    // The most bytes held at once since the last reset (for tests).
    qint64 peakHeldBytes() const;
    void resetPeak();

    // The comic now sits in the session's download or remote slot; counts as
    // a use. A comic already tracked moves to the new slot.
    void track(const std::shared_ptr<TessaryHttpSession> &session, bool remote, const Comic *comic);
    // A request used the comic.
    void touch(const Comic *comic);
    // Before the comic stores a page of bytes, on its thread: waits until
    // the page fits, letting idle comics go meanwhile, and counts it. False
    // (nothing counted) once the comic is invalidated. While it waits, the
    // thread may hold room in the inflate budget: nothing that frees room
    // here waits for that budget. giveUpThread, called (without the lock)
    // each time the page still does not fit, may let the comic go rather
    // than have it wait.
    bool admitPage(const Comic *comic, qint64 bytes, const std::function<bool()> &giveUpThread = {});
    // The comic stored a page (on its thread): the limit is enforced.
    void pageStored(const Comic *comic, int page = -1);
    // A reader asked for a page the comic does not hold yet (the caller
    // holds a share of the comic).
    void awaitPage(const Comic *comic, int page);
    // A reply of the page has been written.
    void pageServed(const Comic *comic, int page);
    // What a waiting page may take changed outside the budget (a request or
    // a reply let a comic go, a comic was invalidated): waiters look again.
    void wakeWaiters();
    // The comic's share for a reply that sends its bytes after the handler
    // returned: it stays counted (and in place) until the reply lets go.
    static std::shared_ptr<const void> holdForReply(std::shared_ptr<Comic> comic);
    // Lets the comic go from its session's slot if no request or reply
    // uses it; the slot opens it again on its next page request.
    bool letGoIfIdle(const Comic *comic);
    // The comic is going; no-op for one not tracked.
    void forget(const Comic *comic);

private:
    struct Entry
    {
        std::weak_ptr<TessaryHttpSession> session;
        bool remote = false;
        QString filePath;
        qint64 bytes = 0;
        // Admitted, not stored yet.
        qint64 pending = 0;
        quint64 lastUse = 0;
        // The page a reader waits for (-1: none), and whether it is stored.
        int awaitedPage = -1;
        bool awaitedLoaded = false;
        // Of bytes and pending, the pages larger than the whole limit.
        qint64 oversized = 0;
    };
    // Lets idle comics go, least recently used first, until need more bytes
    // fit for needing (null: until the limit holds, keeping the most recently
    // used). Comics holding a page a reader waits for stay.
    void makeRoom(const Comic *needing, qint64 need);
    void enforce() { makeRoom(nullptr, 0); }
    // Guarded by m_mutex.
    bool fits(const Comic *needing, qint64 need) const;
    bool isOversized(qint64 need) const;
    // Whether letting the candidate go makes room for a page of need bytes.
    bool frees(const Comic *candidate, const Entry &entry, qint64 need) const;
    static qint64 ordinaryBytes(const Entry &entry);
    void changed(); // with m_mutex held

    // One pass at a time: a comic let go stays counted until its share is
    // dropped, and a second pass weighing the count meanwhile would let go
    // of another comic for the same excess.
    std::mutex m_enforcing;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QHash<const Comic *, Entry> m_entries; // guarded by m_mutex
    qint64 m_limit = defaultLimitBytes; // guarded by m_mutex
    qint64 m_held = 0; // guarded by m_mutex
    // Of m_held, the pages larger than the limit, and the one comic that
    // may hold such pages now (null: none).
    qint64 m_oversized = 0; // guarded by m_mutex
    const Comic *m_oversizedReader = nullptr; // guarded by m_mutex
    qint64 m_peak = 0; // guarded by m_mutex
    quint64 m_useClock = 0; // guarded by m_mutex
    quint64 m_generation = 0; // guarded by m_mutex
};
