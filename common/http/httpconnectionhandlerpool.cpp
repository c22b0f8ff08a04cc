#include "http/httpconnectionhandlerpool.h"

#include "http/epolleventdispatcher.h"
#include "http/httpconnectionhandler.h"
#include "http/httprequesthandler.h"
#include "http/httprequestparser.h"
#include "http/httpworkerpool.h"
#include "log/logger.h"

#include <QThread>
#include <QtCore/private/qeventdispatcher_unix_p.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Descriptors kept for what else the process opens (databases, comics,
// cover files) beside its connections.
constexpr rlim_t spareDescriptors = 256;

// A server holds a descriptor per connection; the usual soft limit of 1024
// would stop it far below what it can serve, so it takes what the system
// allows. Returns the connections that then fit.
int raiseDescriptorLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024 - int(spareDescriptors);
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    const rlim_t usable
            = limit.rlim_cur > 2 * spareDescriptors ? limit.rlim_cur - spareDescriptors : limit.rlim_cur / 2;
    return int(qMin<rlim_t>(usable, 1000000));
}

} // namespace

int HttpConnectionHandlerPool::ioThreadCount()
{
    return qBound(1, QThread::idealThreadCount(), 4);
}

int HttpConnectionHandlerPool::requestThreadCount(int maxThreads)
{
    // Requests are short and mostly use the processor (the database, a
    // cover read), so more threads than a small multiple of the cores only
    // queue on the same locks; a request that waits (a comic opening, an
    // update handed to the coordinator) leaves the others the rest.
    return qBound(1, maxThreads, qMax(4, 2 * QThread::idealThreadCount()));
}

HttpConnectionHandlerPool::HttpConnectionHandlerPool(const HttpListenerSettings &settings,
                                                     HttpRequestHandler *requestHandler,
                                                     const std::optional<QSslConfiguration> &sslConfiguration,
                                                     QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_requestHandler(requestHandler)
    , m_sslConfiguration(sslConfiguration)
    , m_budget(qMax(bodyBudget,
                    qMin(settings.maxRequestSize, HttpRequestParser::largestBody) + settings.maxMultiPartSize))
    , m_workers(new HttpWorkerPool(
              qMin(settings.minThreads, requestThreadCount(settings.maxThreads)),
              requestThreadCount(settings.maxThreads), settings.cleanupInterval, this,
              [requestHandler] { requestHandler->requestThreadStarted(); },
              [requestHandler] { requestHandler->requestThreadFinished(); }))
    , m_maxConnections(raiseDescriptorLimit())
{
    if (settings.maxRequestSize > HttpRequestParser::largestBody) {
        QLOG_WARN() << "maxRequestSize" << settings.maxRequestSize << "is more than a request body may hold: bodies"
                    << "are held to" << HttpRequestParser::largestBody << "bytes";
    }
    for (int i = 0; i < ioThreadCount(); ++i) {
        auto *thread = new QThread(this);
        thread->setObjectName(QStringLiteral("HttpConnections"));
        // A loop that only waits for its sockets and timers: the GLib one
        // costs these busy threads a round of source checks and locks per
        // event, and poll a look at every connection per turn.
        auto *dispatcher = new EpollEventDispatcher;
        if (dispatcher->isValid()) {
            thread->setEventDispatcher(dispatcher);
        } else {
            delete dispatcher;
            thread->setEventDispatcher(new QEventDispatcherUNIX);
        }
        thread->start();
        m_ioThreads.append(thread);
    }
}

HttpConnectionHandlerPool::~HttpConnectionHandlerPool()
{
    // Connections end first, so no request handler waits on a client.
    for (QThread *thread : std::as_const(m_ioThreads)) {
        QObject context;
        context.moveToThread(thread);
        QList<QPointer<HttpConnectionHandler>> handlers;
        for (const Connection &connection : std::as_const(m_handlers)) {
            if (connection.thread == thread)
                handlers.append(connection.handler);
        }
        QMetaObject::invokeMethod(
                &context,
                [&handlers] {
                    for (const QPointer<HttpConnectionHandler> &handler : handlers) {
                        if (handler)
                            handler->abortConnection();
                    }
                    // Back to this thread, which deletes it.
                },
                Qt::BlockingQueuedConnection);
        QMetaObject::invokeMethod(
                &context, [&context, owner = this->thread()] { context.moveToThread(owner); },
                Qt::BlockingQueuedConnection);
    }
    m_handlers.clear();
    delete m_workers;
    m_workers = nullptr;
    for (QThread *thread : std::as_const(m_ioThreads))
        thread->quit();
    for (QThread *thread : std::as_const(m_ioThreads))
        thread->wait();
}

bool HttpConnectionHandlerPool::handleConnection(qintptr socketDescriptor, const QHostAddress &peer)
{
    if (m_connectionCount >= m_maxConnections || m_perPeer.value(peer) >= maxConnectionsPerPeer)
        return false;
    const quint64 id = m_nextId++;
    auto *handler = new HttpConnectionHandler(m_settings, m_requestHandler, m_workers, &m_budget, m_sslConfiguration);
    QThread *thread = m_ioThreads.at(m_nextThread);
    m_nextThread = (m_nextThread + 1) % int(m_ioThreads.size());
    handler->moveToThread(thread);
    m_handlers.insert(id, Connection { handler, thread });
    ++m_connectionCount;
    ++m_perPeer[peer];
    connect(handler, &HttpConnectionHandler::finished, this, [this, id, peer] { connectionEnded(id, peer); });
    QMetaObject::invokeMethod(
            handler, [handler, socketDescriptor] { handler->handleConnection(socketDescriptor); },
            Qt::QueuedConnection);
    return true;
}

int HttpConnectionHandlerPool::handlerCount() const
{
    return m_workers ? m_workers->threadCount() : 0;
}

void HttpConnectionHandlerPool::connectionEnded(quint64 id, const QHostAddress &peer)
{
    if (!m_handlers.remove(id))
        return;
    --m_connectionCount;
    auto it = m_perPeer.find(peer);
    if (it != m_perPeer.end() && --it.value() <= 0)
        m_perPeer.erase(it);
}
