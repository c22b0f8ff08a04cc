/*
 * Keeps a session's id, time of last use and values in one heap record that all copies of a
 * session handle share. Only create() makes such a record; a default-made handle has none. The
 * other functions test for that before they lock the record's mutex, so on a null session reads
 * give empty results and writes do nothing.
 */
#include "http/httpsession.h"

#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

struct HttpSession::Data
{
    mutable QMutex mutex;
    QByteArray id;
    qint64 lastAccess = 0;
    QMap<QByteArray, QVariant> values;
};

HttpSession HttpSession::create()
{
    HttpSession session;
    session.d = std::make_shared<Data>();
    // 128 random bits from the system's generator: a session id is a
    // credential and must not be guessable.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // The 16 raw bytes become 32 hex digits, which can stand in a cookie value without escaping.
    session.d->id = QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
    session.d->lastAccess = QDateTime::currentMSecsSinceEpoch();
    return session;
}

QByteArray HttpSession::getId() const
{
    if (!d)
        return {};
    QMutexLocker locker(&d->mutex);
    return d->id;
}

void HttpSession::set(const QByteArray &key, const QVariant &value)
{
    if (!d)
        return;
    QMutexLocker locker(&d->mutex);
    d->values.insert(key, value);
}

void HttpSession::remove(const QByteArray &key)
{
    if (!d)
        return;
    QMutexLocker locker(&d->mutex);
    d->values.remove(key);
}

QVariant HttpSession::get(const QByteArray &key) const
{
    if (!d)
        return {};
    QMutexLocker locker(&d->mutex);
    return d->values.value(key);
}

bool HttpSession::contains(const QByteArray &key) const
{
    if (!d)
        return false;
    QMutexLocker locker(&d->mutex);
    return d->values.contains(key);
}

QMap<QByteArray, QVariant> HttpSession::getAll() const
{
    if (!d)
        return {};
    QMutexLocker locker(&d->mutex);
    // The map is copied while the lock is held, so later changes by other threads do not show in
    // it.
    return d->values;
}

qint64 HttpSession::getLastAccess() const
{
    if (!d)
        return 0;
    QMutexLocker locker(&d->mutex);
    return d->lastAccess;
}

void HttpSession::setLastAccess()
{
    if (!d)
        return;
    QMutexLocker locker(&d->mutex);
    d->lastAccess = QDateTime::currentMSecsSinceEpoch();
}
