#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>

class Comic;
class TessaryHttpSession;

// The bytes held by all comics open in client sessions, kept within a limit.
// When the pages stored pass it, the least recently used idle comics (no
// request holds them) are let go from their slots until the rest fits; a
// slot whose comic went opens it again on its next page request. The most
// recently used comic always stays, so one comic larger than the limit can
// still be read. Thread-safe; one for the program.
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
    // The bytes of the tracked comics' pages.
    qint64 heldBytes() const;
    int trackedCount() const;

    // The comic now sits in the session's download or remote slot; counts as
    // a use. A comic already tracked moves to the new slot.
    void track(const std::shared_ptr<TessaryHttpSession> &session, bool remote, const Comic *comic);
    // A request used the comic.
    void touch(const Comic *comic);
    // The comic stored a page (on its own thread): the limit is enforced.
    void pageStored(const Comic *comic);
    // The comic is going; no-op for one not tracked.
    void forget(const Comic *comic);

private:
    struct Entry
    {
        std::weak_ptr<TessaryHttpSession> session;
        bool remote = false;
        QString filePath;
        qint64 bytes = 0;
        quint64 lastUse = 0;
    };
    void enforce();

    // One enforcement at a time: a comic let go stays counted until its
    // share is dropped, and a second pass weighing the count meanwhile would
    // let go of another comic for the same excess.
    std::mutex m_enforcing;
    mutable std::mutex m_mutex;
    QHash<const Comic *, Entry> m_entries; // guarded by m_mutex
    qint64 m_limit = defaultLimitBytes; // guarded by m_mutex
    qint64 m_held = 0; // guarded by m_mutex
    quint64 m_useClock = 0; // guarded by m_mutex
};
