#include "api/opencomicbudget.h"

#include "comic/comic.h"
#include "http/tessaryhttpsession.h"
#include "util/memoryrelease.h"

#include <algorithm>
#include <vector>

namespace {

// Letting it go would throw away a page that a reader is about to be served.
bool holdsAwaitedPage(int awaitedPage, bool awaitedLoaded)
{
    return awaitedPage >= 0 && awaitedLoaded;
}

} // namespace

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
        changed();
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

qint64 OpenComicBudget::peakHeldBytes() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_peak;
}

void OpenComicBudget::resetPeak()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_peak = m_held;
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
        m_peak = std::max(m_peak, m_held);
        changed();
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

bool OpenComicBudget::admitPage(const Comic *comic, qint64 bytes, const std::function<bool()> &giveUpThread)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (comic->isInvalidated())
            return false;
        if (fits(comic, bytes)) {
            // A comic may store pages before it is tracked: it is counted
            // from the first one.
            auto it = m_entries.find(comic);
            if (it == m_entries.end()) {
                it = m_entries.insert(comic, Entry());
                it->lastUse = ++m_useClock;
            }
            it->pending += bytes;
            m_held += bytes;
            if (isOversized(bytes)) {
                it->oversized += bytes;
                m_oversized += bytes;
                m_oversizedReader = comic;
            }
            m_peak = std::max(m_peak, m_held);
            return true;
        }
        const quint64 seen = m_generation;
        lock.unlock();
        makeRoom(comic, bytes);
        lock.lock();
        if (giveUpThread && !comic->isInvalidated() && !fits(comic, bytes)) {
            lock.unlock();
            giveUpThread();
            lock.lock();
        }
        if (!comic->isInvalidated() && !fits(comic, bytes))
            m_changed.wait(lock, [this, seen] { return m_generation != seen; });
    }
}

void OpenComicBudget::pageStored(const Comic *comic, int page)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.find(comic);
        if (it == m_entries.end())
            return;
        const qint64 bytes = comic->heldBytes();
        m_held += bytes - it->bytes - it->pending;
        it->bytes = bytes;
        it->pending = 0;
        if (page >= 0 && page == it->awaitedPage)
            it->awaitedLoaded = true;
        m_peak = std::max(m_peak, m_held);
        if (m_held - m_oversized <= m_limit)
            return;
    }
    enforce();
}

void OpenComicBudget::awaitPage(const Comic *comic, int page)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(comic);
    if (it == m_entries.end())
        return;
    it->awaitedPage = page;
    // Read under the lock: a page stored since is either seen here or
    // reported to pageStored() after this.
    it->awaitedLoaded = comic->isPageLoaded(page);
    changed();
}

void OpenComicBudget::pageServed(const Comic *comic, int page)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(comic);
    if (it == m_entries.end() || it->awaitedPage != page)
        return;
    it->awaitedPage = -1;
    it->awaitedLoaded = false;
    changed();
}

void OpenComicBudget::wakeWaiters()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    changed();
}

std::shared_ptr<const void> OpenComicBudget::holdForReply(std::shared_ptr<Comic> comic)
{
    auto *held = new std::shared_ptr<Comic>(std::move(comic));
    return std::shared_ptr<const void>(held, [](std::shared_ptr<Comic> *share) {
        delete share;
        // The comic may be idle now, and so free to go for a waiting page.
        OpenComicBudget::instance().wakeWaiters();
    });
}

bool OpenComicBudget::letGoIfIdle(const Comic *comic)
{
    std::shared_ptr<TessaryHttpSession> session;
    bool remote = false;
    QString filePath;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_entries.constFind(comic);
        if (it == m_entries.cend())
            return false;
        session = it->session.lock();
        remote = it->remote;
        filePath = it->filePath;
    }
    if (!session)
        return false;
    // The comic's pointer is only compared: the session checks that its
    // slot still holds it, and holds it alone, before letting it go.
    std::shared_ptr<Comic> dropped = session->dropIdleComic(remote, comic, filePath);
    if (!dropped)
        return false;
    dropped.reset(); // forgets it here, or once its extraction stops
    return true;
}

void OpenComicBudget::forget(const Comic *comic)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(comic);
    if (it == m_entries.end())
        return;
    m_held -= it->bytes + it->pending;
    m_oversized -= it->oversized;
    if (m_oversizedReader == comic)
        m_oversizedReader = nullptr;
    m_entries.erase(it);
    changed();
}

bool OpenComicBudget::isOversized(qint64 need) const
{
    return need > m_limit;
}

qint64 OpenComicBudget::ordinaryBytes(const Entry &entry)
{
    return entry.bytes + entry.pending - entry.oversized;
}

bool OpenComicBudget::fits(const Comic *needing, qint64 need) const
{
    // Pages larger than the whole budget are counted apart: they would
    // otherwise leave no room for anyone else while they are read.
    const qint64 ordinaryHeld = m_held - m_oversized;
    if (!needing)
        return ordinaryHeld <= m_limit;
    // One comic at a time reads pages larger than the budget, beside
    // whatever the others hold.
    if (isOversized(need))
        return !m_oversizedReader || m_oversizedReader == needing;
    if (ordinaryHeld + need <= m_limit)
        return true;
    // Alone, a comic may pass the limit: one larger than it can still be read.
    const auto it = m_entries.constFind(needing);
    const qint64 own = it == m_entries.cend() ? 0 : ordinaryBytes(*it);
    return ordinaryHeld == own;
}

bool OpenComicBudget::frees(const Comic *candidate, const Entry &entry, qint64 need) const
{
    if (isOversized(need))
        return candidate == m_oversizedReader;
    return ordinaryBytes(entry) > 0;
}

void OpenComicBudget::changed()
{
    ++m_generation;
    m_changed.notify_all();
}

void OpenComicBudget::makeRoom(const Comic *needing, qint64 need)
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
        if (fits(needing, need))
            return;
        candidates.reserve(size_t(m_entries.size()));
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it.key() != needing)
                candidates.push_back({ it.key(), it.value() });
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate &a, const Candidate &b) { return a.entry.lastUse < b.entry.lastUse; });
    // Without a page waiting, the most recently used stays; a waiting page
    // is the use that counts.
    if (!needing && !candidates.empty())
        candidates.pop_back();

    bool droppedAny = false;
    for (const Candidate &candidate : candidates) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (fits(needing, need))
                break;
            const auto it = m_entries.constFind(candidate.comic);
            if (it == m_entries.cend() || holdsAwaitedPage(it->awaitedPage, it->awaitedLoaded)
                || (needing && !frees(it.key(), *it, need)))
                continue;
        }
        if (letGoIfIdle(candidate.comic))
            droppedAny = true;
    }
    if (droppedAny)
        releaseFreedMemory();
}
