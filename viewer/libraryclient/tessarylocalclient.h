#pragma once

#include "db/comicdb.h"
#include "libraryclient/opencomicsource.h"
#include "util/libraryid.h"

#include <QList>
#include <QObject>

class QByteArray;
class QLocalSocket;

// The viewer's side of the library program's local socket: asks for a
// comic's record, its siblings and its position among them, and sends the
// reading state back (frames in protocol/localsocketprotocol.h).
//
// Every call blocks the calling thread until its exchange is over: it
// connects the one socket anew, writes, reads and closes it again, and tries
// once more when that fails (the library may be between two connections).
// Failures are a false result and an error line in the log per attempt;
// nothing is shown here.
class TessaryLocalClient : public QObject
{
    Q_OBJECT

public:
    // How long a call waits on the socket. The programs keep the defaults;
    // tests of silent and cut-off replies shorten them.
    struct Waits
    {
        int connectMs = 1000;
        int writtenMs = 2000;
        // Up to a second for the length and again for the body, then 20
        // waits of 100 ms in a row that bring nothing.
        Tessary::LocalFrameWaits reply { 1000, 1000, 100, 20, 20 };
        // The first try and the one retry.
        int attempts = 2;
    };

    explicit TessaryLocalClient(QObject *parent = nullptr);
    explicit TessaryLocalClient(const Waits &waits, QObject *parent = nullptr);
    ~TessaryLocalClient() override;

public slots:
    void readMessage();
    // On success comic, siblings (replaced) and position hold the reply.
    bool requestComicInfo(LibraryId libraryId, ComicDB &comic, QList<ComicDB> &siblings, qint32 &position,
                          Tessary::OpenComicSource source);
    bool sendComicInfo(LibraryId libraryId, ComicDB &comic);
    bool sendComicInfo(LibraryId libraryId, ComicDB &comic, qulonglong nextComicId);

signals:
    // After either sendComicInfo, whatever the outcome.
    void finished();

private:
    bool connectToLibrary();
    // Hands the frame to the socket; false after idleLimit passes that
    // wrote nothing. *written holds what the socket took.
    bool writeFrame(const QByteArray &frame, int idleLimit, qint64 *written);
    bool readReplyBody(QByteArray *body);
    bool requestComicInfoOnce(LibraryId libraryId, ComicDB &comic, QList<ComicDB> &siblings, qint32 &position,
                              Tessary::OpenComicSource source);
    bool sendReadingState(LibraryId libraryId, const ComicDB &comic, const qulonglong *nextComicId);
    bool sendReadingStateOnce(LibraryId libraryId, const ComicDB &comic, const qulonglong *nextComicId);

    Waits m_waits;
    QLocalSocket *m_socket;
};
