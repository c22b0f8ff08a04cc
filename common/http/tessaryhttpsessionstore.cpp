#include "http/tessaryhttpsessionstore.h"

#include "http/httprequest.h"
#include "http/tessaryhttpsession.h"

#include <QDateTime>
#include <QMutexLocker>

#include <vector>

namespace {

constexpr qint64 sweepIntervalMs = 60 * 1000;

QMutex currentStoreMutex;
std::shared_ptr<TessaryHttpSessionStore> currentStore;

} // namespace

TessaryHttpSessionStore::TessaryHttpSessionStore(qint64 idleExpiryMs, int maxSessions)
    : m_idleExpiryMs(idleExpiryMs)
    , m_maxSessions(maxSessions)
    , m_lastSweep(QDateTime::currentMSecsSinceEpoch())
{
}

TessaryHttpSessionStore::~TessaryHttpSessionStore() = default;

std::shared_ptr<TessaryHttpSessionStore> TessaryHttpSessionStore::current()
{
    QMutexLocker locker(&currentStoreMutex);
    return currentStore;
}

void TessaryHttpSessionStore::setCurrent(std::shared_ptr<TessaryHttpSessionStore> store)
{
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
    sweepIfDue(&dropped);
    auto it = m_sessions.find(requestId);
    if (it != m_sessions.end()) {
        it.value()->touch();
        return;
    }
    makeRoomLocked(&dropped);
    m_sessions.insert(requestId, std::make_shared<TessaryHttpSession>());
    locker.unlock();
}

std::shared_ptr<TessaryHttpSession> TessaryHttpSessionStore::sessionForRequestId(const QByteArray &requestId)
{
    std::vector<std::shared_ptr<TessaryHttpSession>> dropped;
    QMutexLocker locker(&m_mutex);
    sweepIfDue(&dropped);
    std::shared_ptr<TessaryHttpSession> session = m_sessions.value(requestId);
    if (session)
        session->touch();
    locker.unlock();
    return session;
}

int TessaryHttpSessionStore::sessionCount() const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_sessions.size());
}

void TessaryHttpSessionStore::removeIdleSessions()
{
    std::vector<std::shared_ptr<TessaryHttpSession>> dropped;
    QMutexLocker locker(&m_mutex);
    removeIdleSessionsLocked(QDateTime::currentMSecsSinceEpoch(), &dropped);
    locker.unlock();
}

void TessaryHttpSessionStore::sweepIfDue(std::vector<std::shared_ptr<TessaryHttpSession>> *dropped)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastSweep < sweepIntervalMs)
        return;
    removeIdleSessionsLocked(now, dropped);
}

void TessaryHttpSessionStore::removeIdleSessionsLocked(qint64 now,
                                                       std::vector<std::shared_ptr<TessaryHttpSession>> *dropped)
{
    m_lastSweep = now;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (now - it.value()->lastUse() > m_idleExpiryMs) {
            dropped->push_back(it.value());
            it = m_sessions.erase(it);
        } else {
            ++it;
        }
    }
}

void TessaryHttpSessionStore::makeRoomLocked(std::vector<std::shared_ptr<TessaryHttpSession>> *dropped)
{
    while (m_sessions.size() >= m_maxSessions) {
        auto oldest = m_sessions.end();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            // The map's share is the only one unless a request uses it.
            if (it.value().use_count() > 1)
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

void createSessionIfMissing(const HttpRequest &request)
{
    if (const auto store = TessaryHttpSessionStore::current())
        store->createSessionIfMissing(request);
}

std::shared_ptr<TessaryHttpSession> sessionForRequestId(const QByteArray &requestId)
{
    const auto store = TessaryHttpSessionStore::current();
    return store ? store->sessionForRequestId(requestId) : nullptr;
}
