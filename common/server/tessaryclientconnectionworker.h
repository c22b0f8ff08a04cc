#pragma once

#include "db/comicdb.h"

#include <QMutex>
#include <QThread>

class QLocalSocket;

// Serves one connection of the local socket server on a thread of its own:
// reads one request frame, answers it or stores the update, waits for the
// client to close and ends. The socket is handed over (moved to this thread)
// before start(); the worker deletes it.
class TessaryClientConnectionWorker : public QThread
{
    Q_OBJECT

public:
    explicit TessaryClientConnectionWorker(QLocalSocket *socket);
    ~TessaryClientConnectionWorker() override;

    // Serialises the database work of every worker of the process.
    static QMutex &databaseMutex();

signals:
    void comicUpdated(qulonglong libraryId, const ComicDB &comic);

protected:
    void run() override;

private:
    bool readFrame(QByteArray *body);
    void answerComicInfo(QDataStream &in);
    void storeComicUpdate(QDataStream &in);
    void sendReply(const QByteArray &frame);
    void waitForClientToClose();

    QLocalSocket *m_socket;
};
