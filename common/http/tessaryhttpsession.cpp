#include "http/tessaryhttpsession.h"

#include <QDateTime>
#include <QMutexLocker>

TessaryHttpSession::TessaryHttpSession()
    : m_lastUse(QDateTime::currentMSecsSinceEpoch())
{
}

TessaryHttpSession::~TessaryHttpSession() = default;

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

void TessaryHttpSession::setDownloadComic(quint64 comicId, std::shared_ptr<Comic> comic)
{
    std::shared_ptr<Comic> previous;
    QMutexLocker locker(&m_mutex);
    previous = std::move(m_download.comic);
    m_download = ComicSlot { comicId, std::move(comic) };
    locker.unlock();
    // previous goes out of scope here, outside the lock: its deleter may
    // wait for the comic's thread.
}

void TessaryHttpSession::setRemoteComic(quint64 comicId, std::shared_ptr<Comic> comic)
{
    std::shared_ptr<Comic> previous;
    QMutexLocker locker(&m_mutex);
    previous = std::move(m_remote.comic);
    m_remote = ComicSlot { comicId, std::move(comic) };
    locker.unlock();
}

void TessaryHttpSession::releaseDownloadComic(const Comic *expected)
{
    std::shared_ptr<Comic> previous;
    QMutexLocker locker(&m_mutex);
    if (!expected || m_download.comic.get() == expected)
        previous = std::move(m_download.comic);
    locker.unlock();
}

void TessaryHttpSession::releaseRemoteComic(const Comic *expected)
{
    std::shared_ptr<Comic> previous;
    QMutexLocker locker(&m_mutex);
    if (!expected || m_remote.comic.get() == expected)
        previous = std::move(m_remote.comic);
    locker.unlock();
}

void TessaryHttpSession::touch()
{
    m_lastUse.store(QDateTime::currentMSecsSinceEpoch());
}
