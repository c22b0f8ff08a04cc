#pragma once

#include "db/comicdb.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QLocalServer;
class TessaryClientConnectionWorker;

// The library program's local socket server: answers the viewer's requests
// for a comic and its siblings and stores the reading state it sends back
// (the format is in protocol/localsocketprotocol.h), and is the single-instance
// guard of the library programs. Listens from construction on
// Tessary::localServerName(), accessible to the user only. Each connection is
// served by a TessaryClientConnectionWorker thread of its own.
//
// Lives on the thread that made it, which runs the event loop; comicUpdated
// arrives there after the viewer sent a reading state.
class TessaryLocalServer : public QObject
{
    Q_OBJECT

public:
    explicit TessaryLocalServer(QObject *parent = nullptr);
    // Stops listening (close()) and waits for the connections still being
    // served; an update waiting on a busy library is still tried for a
    // while (TessaryClientConnectionWorker).
    ~TessaryLocalServer() override;

public slots:
    bool isListening() const;
    void sendResponse();
    // Whether a library program's server answers within 500 ms. Connects to
    // the socket.
    static bool isRunning();
    // Serves the connections already made, then stops listening.
    void close();

signals:
    void comicUpdated(qulonglong libraryId, const ComicDB &comic);

private:
    QLocalServer *m_server;
    QList<QPointer<TessaryClientConnectionWorker>> m_workers;
};
