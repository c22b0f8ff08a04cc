/*
 * Maps each client's request id to its session and bounds how many are kept. There is no timer
 * here: creating or looking up a session also sweeps out expired ones when a sweep is due, and
 * creating one makes room first. Functions that remove sessions hand them to the caller in a list,
 * which is freed after the mutex is released. The free functions at the end forward to the current
 * store, which has a mutex of its own.
 */
#include "http/tessaryhttpsessionstore.h"

#include "http/httprequest.h"
#include "http/tessaryhttpsession.h"

#include <QDateTime>
#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 sweepIntervalMs = 60 * 1000;

QMutex currentStoreMutex;
std::shared_ptr<TessaryHttpSessionStore> currentStore;

} // namespace

// Members are initialized in the order the class declares them, so m_clock has to be declared
// before m_lastSweep, which calls it. The product is taken in 64 bits so that a large maximum
// cannot overflow int.
TessaryHttpSessionStore::TessaryHttpSessionStore(qint64 idleExpiryMs, int maxSessions, Clock clock)
    : m_idleExpiryMs(idleExpiryMs)
    , m_maxSessions(maxSessions)
    , m_sessionCeiling(qint64(maxSessions) * sessionCeilingFactor)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentMSecsSinceEpoch))
    , m_lastSweep(m_clock())
{
}

TessaryHttpSessionStore::~TessaryHttpSessionStore() = default;

// The returned share keeps the store alive for its caller even if setCurrent() replaces it
// meanwhile.
std::shared_ptr<TessaryHttpSessionStore> TessaryHttpSessionStore::current()
{
    QMutexLocker locker(&currentStoreMutex);
    return currentStore;
}

void TessaryHttpSessionStore::setCurrent(std::shared_ptr<TessaryHttpSessionStore> store)
{
    // Outlives the locker: if this was the last share, the old store and its sessions are freed
    // without blocking current().
    std::shared_ptr<TessaryHttpSessionStore> previous;
    QMutexLocker locker(&currentStoreMutex);
    previous = std::move(currentStore);
    currentStore = std::move(store);
    locker.unlock();
}

void TessaryHttpSessionStore::createSessionIfMissing(const HttpRequest &request)
{
    const QByteArray requestId = request.getHeader(QByteArrayLiteral("x-request-id"));
    if (requestId.isEmpty())
        return;
    // Sessions dropped here are freed after the lock is let go: freeing
    // their comics may wait for the comics' threads.
    std::vector<std::shared_ptr<TessaryHttpSession>> dropped;
    QMutexLocker locker(&m_mutex);
    const qint64 now = m_clock();
    // The sweep comes before the lookup, so a client that returns after its session expired may
    // find it gone and gets a new, empty one.
    sweepIfDue(now, &dropped);
    auto it = m_sessions.find(requestId);
    if (it != m_sessions.end()) {
        it.value()->touch(now);
        // On this early return the locals go in reverse order: the locker unlocks first, then
        // dropped is freed.
        return;
    }
    makeRoomLocked(now, &dropped);
    m_sessions.insert(requestId, std::make_shared<TessaryHttpSession>(now));
    locker.unlock();
}

// Creates nothing: an unknown or swept id gives null. The share returned raises the use count,
// which keeps makeRoomLocked() from pushing the session out until the caller lets go.
std::shared_ptr<TessaryHttpSession> TessaryHttpSessionStore::sessionForRequestId(const QByteArray &requestId)
{
    std::vector<std::shared_ptr<TessaryHttpSession>> dropped;
    QMutexLocker locker(&m_mutex);
    const qint64 now = m_clock();
    sweepIfDue(now, &dropped);
    std::shared_ptr<TessaryHttpSession> session = m_sessions.value(requestId);
    if (session)
        session->touch(now);
    locker.unlock();
    return session;
}

// Expired sessions count until a sweep removes them.
int TessaryHttpSessionStore::sessionCount() const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_sessions.size());
}

void TessaryHttpSessionStore::removeIdleSessions()
{
    std::vector<std::shared_ptr<TessaryHttpSession>> dropped;
    QMutexLocker locker(&m_mutex);
    removeIdleSessionsLocked(m_clock(), &dropped);
    locker.unlock();
}

void TessaryHttpSessionStore::sweepIfDue(qint64 now, std::vector<std::shared_ptr<TessaryHttpSession>> *dropped)
{
    if (now - m_lastSweep < sweepIntervalMs)
        return;
    removeIdleSessionsLocked(now, dropped);
}

// The caller holds m_mutex. Use counts are not looked at: a request still working with an expired
// session keeps it alive through its own share, but the map forgets it.
void TessaryHttpSessionStore::removeIdleSessionsLocked(qint64 now,
                                                       std::vector<std::shared_ptr<TessaryHttpSession>> *dropped)
{
    m_lastSweep = now;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        // Strictly greater: with an expiry of 1000 ms, a session idle for exactly 1000 ms stays.
        if (now - it.value()->lastUse() > m_idleExpiryMs) {
            dropped->push_back(it.value());
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

// Runs with m_mutex held, before the new session is inserted. The first pass takes only sessions
// idle for at least pushOutIdleMs, so a burst of new clients may exceed m_maxSessions; the second
// enforces the ceiling whatever the idle time.
void TessaryHttpSessionStore::makeRoomLocked(qint64 now, std::vector<std::shared_ptr<TessaryHttpSession>> *dropped)
{
    if (m_sessions.size() < m_maxSessions)
        return;

    // The map's share is the only one unless a request uses the session.
    const auto unused = [](const std::shared_ptr<TessaryHttpSession> &session) { return session.use_count() == 1; };

    struct Candidate
    {
        bool holdsComic;
        qint64 lastUse;
        QByteArray requestId;
    };
    std::vector<Candidate> idle;
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        const std::shared_ptr<TessaryHttpSession> &session = it.value();
        const qint64 lastUse = session->lastUse();
        // holdsComic() locks the session's mutex; asking once here spares that lock in each
        // comparison of the sort.
        if (unused(session) && now - lastUse >= pushOutIdleMs)
            idle.push_back({ session->holdsComic(), lastUse, it.key() });
    }
    // Sessions without a comic go first, and among equals the one unused longest, so clients who
    // are reading are disturbed last.
    std::sort(idle.begin(), idle.end(), [](const Candidate &a, const Candidate &b) {
        if (a.holdsComic != b.holdsComic)
            return !a.holdsComic;
        return a.lastUse < b.lastUse;
    });
    // The extra one is the place for the new session: with a maximum of 100, 100 sessions give an
    // excess of 1 and 103 give 4.
    const qsizetype excess = m_sessions.size() - m_maxSessions + 1;
    for (qsizetype i = 0; i < excess && i < qsizetype(idle.size()); ++i)
        dropped->push_back(m_sessions.take(idle[size_t(i)].requestId));

    // With a ceiling of 400, the 400th session makes this drop one, so the new one brings the
    // count back to 400. Here only the last use decides, not whether a comic is held.
    while (m_sessions.size() >= m_sessionCeiling) {
        auto oldest = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (!unused(it.value()))
                continue;
            if (oldest == m_sessions.end() || it.value()->lastUse() < oldest.value()->lastUse())
                oldest = it;
        }
        if (oldest == m_sessions.end())
            return; // every session is in use: the new one comes on top
        dropped->push_back(oldest.value());
        m_sessions.erase(oldest);
    }
}

// Does nothing while no store is current. The local share keeps the store alive until the call is
// done.
void createSessionIfMissing(const HttpRequest &request)
{
    if (const auto store = TessaryHttpSessionStore::current())
        store->createSessionIfMissing(request);
}

// Null while no store is current, just as for an unknown id, so callers have one case to handle.
// The session does not depend on the store and may outlive it.
std::shared_ptr<TessaryHttpSession> sessionForRequestId(const QByteArray &requestId)
{
    const auto store = TessaryHttpSessionStore::current();
    return store ? store->sessionForRequestId(requestId) : nullptr;
}
