#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class Comic;

// What the server keeps for one reading-app client (told apart by its
// "x-request-id"): the comic opened for download and the one opened for
// remote reading, each with its library id and comic id (comic id 0 = none).
// Comic ids are only unique within a library: a slot answers for the pair.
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
        qint64 libraryId = -1;
        quint64 comicId = 0;
        std::shared_ptr<Comic> comic;
        // The file of a comic let go to keep memory within bounds (empty
        // otherwise): the slot's next page request opens it again.
        QString droppedPath;
    };

    TessaryHttpSession();
    // Made at createdAtMs (milliseconds since the epoch), its first use.
    explicit TessaryHttpSession(qint64 createdAtMs);
    ~TessaryHttpSession() override;

    ComicSlot downloadSlot() const;
    ComicSlot remoteSlot() const;

    // Replace the slot's ids and comic; the comic held before loses the
    // slot's share.
    void setDownloadComic(qint64 libraryId, quint64 comicId, std::shared_ptr<Comic> comic);
    void setRemoteComic(qint64 libraryId, quint64 comicId, std::shared_ptr<Comic> comic);

    // Let go of the slot's comic (its id stays), but only when the slot still
    // holds expected, so a comic another request has just put there is kept.
    // A null expected releases whatever the slot holds.
    void releaseDownloadComic(const Comic *expected = nullptr);
    void releaseRemoteComic(const Comic *expected = nullptr);

    // Let go of the slot's comic to save memory, but only when it is comic
    // and no request holds it (the slot's share is its only one); the slot
    // remembers filePath to open it again. Returns the share let go (to be
    // dropped outside any lock), or null when the comic stays.
    std::shared_ptr<Comic> dropIdleComic(bool remote, const Comic *comic, const QString &filePath);
    // The same while requests still hold it (they keep it until they are
    // done): a comic that is not to be kept once it has served a page.
    std::shared_ptr<Comic> dropComic(bool remote, const Comic *comic, const QString &filePath);
    // Puts a comic opened again into a slot whose comic was dropped, when the
    // slot still waits for comicId; false (and the slot unchanged) otherwise.
    bool restoreDroppedComic(bool remote, quint64 comicId, std::shared_ptr<Comic> comic);
    // The slot no longer opens its dropped comic again (a request asked it
    // for pages of another comic), unless it holds a comic by now.
    void forgetDroppedComic(bool remote);

    // True while a slot holds a comic or waits to open its dropped comic
    // again: the client is reading.
    bool holdsComic() const;

    // Milliseconds since the epoch of the last request that used the session.
    qint64 lastUse() const { return m_lastUse.load(); }
    void touch();
    void touch(qint64 nowMs);

private:
    mutable QMutex m_mutex;
    ComicSlot m_download;
    ComicSlot m_remote;
    std::atomic<qint64> m_lastUse;
};
