/*
 * Finds or makes the session that belongs to a request's cookie and forgets those left unused too
 * long. The map is guarded by the store's mutex, while each session locks itself; the store's lock
 * is taken first and the session's inside it. Every use through getSession() renews the last
 * access time, against which both the lookup by request and the timer's sweep measure the age.
 */
#include "http/httpsessionstore.h"

#include "http/httprequest.h"
#include "http/httpresponse.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QSettings>
#include <QTimer>

HttpSessionStore::HttpSessionStore(const QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_cleanupTimer(new QTimer(this))
{
    if (settings) {
        m_cookieName = settings->value(QStringLiteral("cookieName"), QStringLiteral("sessionid")).toString().toLatin1();
        m_cookiePath = settings->value(QStringLiteral("cookiePath"), QStringLiteral("/")).toString().toLatin1();
        // Zero, a negative number or text that is no number (read as 0) becomes 1 ms.
        m_expirationTime = qMax<qint64>(1, settings->value(QStringLiteral("expirationTime"), 3600000).toLongLong());
    }
    connect(m_cleanupTimer, &QTimer::timeout, this, &HttpSessionStore::removeExpiredSessions);
    m_cleanupTimer->start(60000);
}

HttpSession HttpSessionStore::getSession(HttpRequest &request, HttpResponse &response, bool allowCreate)
{
    const QByteArray id = request.getCookie(m_cookieName);
    // Taken before the lock, so another thread may renew the session in between; the age is then
    // negative and the session counts as live.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QMutexLocker locker(&m_mutex);
    if (!id.isEmpty()) {
        HttpSession session = m_sessions.value(id);
        if (!session.isNull() && now - session.getLastAccess() <= m_expirationTime) {
            session.setLastAccess();
            response.setCookie(m_cookieName, id, m_expirationTime / 1000, m_cookiePath);
            return session;
        }
        // Reached for expired and for unknown ids. An id sent by the client is not adopted: a new
        // session gets its own.
        m_sessions.remove(id);
    }
    if (!allowCreate)
        return {};
    HttpSession session = HttpSession::create();
    m_sessions.insert(session.getId(), session);
    response.setCookie(m_cookieName, session.getId(), m_expirationTime / 1000, m_cookiePath);
    return session;
}

HttpSession HttpSessionStore::getSession(const QByteArray &id)
{
    QMutexLocker locker(&m_mutex);
    HttpSession session = m_sessions.value(id);
    if (!session.isNull())
        session.setLastAccess();
    return session;
}

void HttpSessionStore::removeSession(const HttpSession &session)
{
    QMutexLocker locker(&m_mutex);
    m_sessions.remove(session.getId());
}

int HttpSessionStore::sessionCount() const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_sessions.size());
}

void HttpSessionStore::removeExpiredSessions()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QMutexLocker locker(&m_mutex);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (now - it.value().getLastAccess() > m_expirationTime)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}
