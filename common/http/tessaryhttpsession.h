#pragma once

#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>

class Comic;

// What the server keeps for one reading-app client (told apart by its
// "x-request-id"): the comic opened for download and the one opened for
// remote reading, each with its comic id (0 = none).
//
// The slots hold shares of the comics. A request takes its own share with
// downloadSlot()/remoteSlot(), so a comic another request replaces meanwhile
// stays alive until that request is done. A comic is destroyed by the
// deleter its maker gave the shared pointer (which has to end the comic's
// thread) once neither a slot nor a request holds it.
//
// Several handler threads serve one client at once: every member locks.
class TessaryHttpSession : public QObject
{
    Q_OBJECT

public:
    struct ComicSlot
    {
        quint64 comicId = 0;
        std::shared_ptr<Comic> comic;
    };

    TessaryHttpSession();
    ~TessaryHttpSession() override;

    ComicSlot downloadSlot() const;
    ComicSlot remoteSlot() const;

    // Replace the slot's id and comic; the comic held before loses the
    // slot's share.
    void setDownloadComic(quint64 comicId, std::shared_ptr<Comic> comic);
    void setRemoteComic(quint64 comicId, std::shared_ptr<Comic> comic);

    // Let go of the slot's comic (its id stays), but only when the slot still
    // holds expected, so a comic another request has just put there is kept.
    // A null expected releases whatever the slot holds.
    void releaseDownloadComic(const Comic *expected = nullptr);
    void releaseRemoteComic(const Comic *expected = nullptr);

    // Milliseconds since the epoch of the last request that used the session.
    qint64 lastUse() const { return m_lastUse.load(); }
    void touch();

private:
    mutable QMutex m_mutex;
    ComicSlot m_download;
    ComicSlot m_remote;
    std::atomic<qint64> m_lastUse;
};
