/*
 * Keeps one client's two comic slots, for download and for remote reading, under a single mutex. A
 * slot is empty, holds a comic, or has dropped its comic and remembers the file; dropIdleComic()
 * and dropComic() lead to the dropped state, restoreDroppedComic() back out of it. Comics leave a
 * slot by being moved out under the lock and are released after it. The time of last use is atomic
 * and needs no lock.
 */
#include "http/tessaryhttpsession.h"

#include <QDateTime>
#include <QMutexLocker>

TessaryHttpSession::TessaryHttpSession()
    : TessaryHttpSession(QDateTime::currentMSecsSinceEpoch())
{
}

TessaryHttpSession::TessaryHttpSession(qint64 createdAtMs)
    : m_lastUse(createdAtMs)
{
}

TessaryHttpSession::~TessaryHttpSession() = default;

// The copy carries its own share, which raises the use count and so keeps dropIdleComic() from
// taking the comic while a request works with it.
TessaryHttpSession::ComicSlot TessaryHttpSession::downloadSlot() const
{
    QMutexLocker locker(&m_mutex);
    return m_download;
}

TessaryHttpSession::ComicSlot TessaryHttpSession::remoteSlot() const
{
    QMutexLocker locker(&m_mutex);
    return m_remote;
}

void TessaryHttpSession::setDownloadComic(qint64 libraryId, quint64 comicId, std::shared_ptr<Comic> comic)
{
    // Declared before the locker so that it is destroyed after it. The new slot starts with an
    // empty droppedPath, which cancels any pending reopening.
    std::shared_ptr<Comic> previous;
    QMutexLocker locker(&m_mutex);
    previous = std::move(m_download.comic);
    m_download = ComicSlot { libraryId, comicId, std::move(comic), QString() };
    locker.unlock();
    // previous goes out of scope here, outside the lock: its deleter may
    // wait for the comic's thread.
}

void TessaryHttpSession::setRemoteComic(qint64 libraryId, quint64 comicId, std::shared_ptr<Comic> comic)
{
    std::shared_ptr<Comic> previous;
    QMutexLocker locker(&m_mutex);
    previous = std::move(m_remote.comic);
    m_remote = ComicSlot { libraryId, comicId, std::move(comic), QString() };
    locker.unlock();
}

void TessaryHttpSession::releaseDownloadComic(const Comic *expected)
{
    std::shared_ptr<Comic> previous;
    QMutexLocker locker(&m_mutex);
    // If the comic was dropped meanwhile, the slot holds null and a non-null expected no longer
    // matches, so droppedPath stays. A null expected clears it too.
    if (!expected || m_download.comic.get() == expected) {
        previous = std::move(m_download.comic);
        m_download.droppedPath.clear();
    }
    locker.unlock();
}

void TessaryHttpSession::releaseRemoteComic(const Comic *expected)
{
    std::shared_ptr<Comic> previous;
    QMutexLocker locker(&m_mutex);
    if (!expected || m_remote.comic.get() == expected) {
        previous = std::move(m_remote.comic);
        m_remote.droppedPath.clear();
    }
    locker.unlock();
}

std::shared_ptr<Comic> TessaryHttpSession::dropIdleComic(bool remote, const Comic *comic, const QString &filePath)
{
    QMutexLocker locker(&m_mutex);
    ComicSlot &slot = remote ? m_remote : m_download;
    // Shares are taken from the slot under this lock, so a count of one
    // cannot grow while it is held.
    if (!comic || slot.comic.get() != comic || slot.comic.use_count() != 1)
        return nullptr;
    slot.droppedPath = filePath;
    // Moving leaves the slot's pointer null while its ids stay, so restoreDroppedComic() can tell
    // which comic it waits for.
    return std::move(slot.comic);
}

// Unlike dropIdleComic() it ignores the use count: with a count of 3 the slot's share goes to the
// caller and two others keep the comic alive.
std::shared_ptr<Comic> TessaryHttpSession::dropComic(bool remote, const Comic *comic, const QString &filePath)
{
    QMutexLocker locker(&m_mutex);
    ComicSlot &slot = remote ? m_remote : m_download;
    if (!comic || slot.comic.get() != comic)
        return nullptr;
    slot.droppedPath = filePath;
    return std::move(slot.comic);
}

bool TessaryHttpSession::restoreDroppedComic(bool remote, quint64 comicId, std::shared_ptr<Comic> comic)
{
    QMutexLocker locker(&m_mutex);
    ComicSlot &slot = remote ? m_remote : m_download;
    // Refuses when another request has filled the slot, when the drop was forgotten, or when the
    // slot has moved on to another comic. The refused share is released after the lock, as
    // parameters outlive locals.
    if (slot.comic || slot.droppedPath.isEmpty() || slot.comicId != comicId)
        return false;
    slot.comic = std::move(comic);
    slot.droppedPath.clear();
    return true;
}

void TessaryHttpSession::forgetDroppedComic(bool remote)
{
    QMutexLocker locker(&m_mutex);
    ComicSlot &slot = remote ? m_remote : m_download;
    if (!slot.comic)
        slot.droppedPath.clear();
}

// A dropped comic counts too, so a client whose comic was closed to save memory is still seen as
// reading.
bool TessaryHttpSession::holdsComic() const
{
    QMutexLocker locker(&m_mutex);
    for (const ComicSlot *slot : { &m_download, &m_remote }) {
        if (slot->comic || !slot->droppedPath.isEmpty())
            return true;
    }
    return false;
}

void TessaryHttpSession::touch()
{
    touch(QDateTime::currentMSecsSinceEpoch());
}

// The session store passes its own clock reading, so that expiry compares times of one clock.
void TessaryHttpSession::touch(qint64 nowMs)
{
    m_lastUse.store(nowMs);
}
