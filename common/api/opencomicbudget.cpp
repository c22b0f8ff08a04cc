#include "api/opencomicbudget.h"

#include "comic/comic.h"
#include "http/tessaryhttpsession.h"
#include "util/memoryrelease.h"

#include <algorithm>
#include <vector>

OpenComicBudget &OpenComicBudget::instance()
{
    // Never destroyed: sessions of the current store let their comics go
    // while the program's statics are torn down.
    static OpenComicBudget *budget = new OpenComicBudget;
    return *budget;
}

void OpenComicBudget::setLimitBytes(qint64 bytes)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_limit = bytes;
    }
    enforce();
}

qint64 OpenComicBudget::limitBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_limit;
}

qint64 OpenComicBudget::heldBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

int OpenComicBudget::trackedCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_entries.size());
}

void OpenComicBudget::track(const std::shared_ptr<TessaryHttpSession> &session, bool remote, const Comic *comic)
{
    if (!comic)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        Entry &entry = m_entries[comic];
        entry.session = session;
        entry.remote = remote;
        entry.filePath = comic->path();
        entry.lastUse = ++m_useClock;
        // Read here, under the lock, rather than summed from pageStored():
        // pages stored before the comic was tracked count once.
        const qint64 bytes = comic->heldBytes();
        m_held += bytes - entry.bytes;
        entry.bytes = bytes;
    }
    enforce();
}

void OpenComicBudget::touch(const Comic *comic)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(comic);
    if (it != m_entries.end())
        it->lastUse = ++m_useClock;
}

void OpenComicBudget::pageStored(const Comic *comic)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.find(comic);
        if (it == m_entries.end())
            return;
        const qint64 bytes = comic->heldBytes();
        m_held += bytes - it->bytes;
        it->bytes = bytes;
        if (m_held <= m_limit)
            return;
    }
    enforce();
}

void OpenComicBudget::forget(const Comic *comic)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(comic);
    if (it == m_entries.end())
        return;
    m_held -= it->bytes;
    m_entries.erase(it);
}

void OpenComicBudget::enforce()
{
    struct Candidate
    {
        const Comic *comic;
        Entry entry;
    };
    const std::lock_guard<std::mutex> enforcing(m_enforcing);
    std::vector<Candidate> candidates;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_held <= m_limit)
            return;
        candidates.reserve(size_t(m_entries.size()));
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
            candidates.push_back({ it.key(), it.value() });
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.entry.lastUse < b.entry.lastUse; });
    if (!candidates.empty())
        candidates.pop_back(); // the most recently used stays

    bool droppedAny = false;
    for (const Candidate &candidate : candidates) {
        if (heldBytes() <= limitBytes())
            break;
        const std::shared_ptr<TessaryHttpSession> session = candidate.entry.session.lock();
        if (!session)
            continue;
        // The comic's pointer is only compared: the session checks that its
        // slot still holds it, and holds it alone, before letting it go.
        std::shared_ptr<Comic> dropped
                = session->dropIdleComic(candidate.entry.remote, candidate.comic, candidate.entry.filePath);
        if (dropped) {
            droppedAny = true;
            dropped.reset(); // forgets it here, or once its extraction stops
        }
    }
    if (droppedAny)
        releaseFreedMemory();
}
