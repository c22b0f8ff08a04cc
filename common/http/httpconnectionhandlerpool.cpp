#include "http/httpconnectionhandlerpool.h"

#include "http/httpconnectionhandler.h"
#include "log/logger.h"

#include <QMutexLocker>
#include <QTimer>

namespace {

// How long closing the pool waits for one handler's request in progress.
constexpr int stopWaitMs = 5000;

} // namespace

HttpConnectionHandlerPool::HttpConnectionHandlerPool(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler,
                                                     const std::optional<QSslConfiguration> &sslConfiguration, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_requestHandler(requestHandler)
    , m_sslConfiguration(sslConfiguration)
    , m_cleanupTimer(new QTimer(this))
{
    connect(m_cleanupTimer, &QTimer::timeout, this, &HttpConnectionHandlerPool::cleanup);
    m_cleanupTimer->start(m_settings.cleanupInterval);
}

HttpConnectionHandlerPool::~HttpConnectionHandlerPool()
{
    m_cleanupTimer->stop();
    QList<HttpConnectionHandler *> handlers;
    {
        QMutexLocker locker(&m_mutex);
        handlers.swap(m_handlers);
    }
    // All are asked first, so the waits overlap.
    for (HttpConnectionHandler *handler : std::as_const(handlers))
        handler->requestStop();
    for (HttpConnectionHandler *handler : std::as_const(handlers)) {
        if (handler->waitStopped(stopWaitMs)) {
            delete handler;
        } else {
            // Its request still runs (perhaps waiting for this very thread);
            // deleting it would pull the object from under that request.
            QLOG_WARN() << "HttpConnectionHandlerPool: a connection handler did not end in time and is left running";
        }
    }
}

HttpConnectionHandler *HttpConnectionHandlerPool::getConnectionHandler()
{
    QMutexLocker locker(&m_mutex);
    for (HttpConnectionHandler *handler : std::as_const(m_handlers)) {
        if (!handler->isBusy()) {
            handler->setBusy();
            return handler;
        }
    }
    if (m_handlers.size() >= m_settings.maxThreads)
        return nullptr;
    auto *handler = new HttpConnectionHandler(m_settings, m_requestHandler, m_sslConfiguration);
    handler->setBusy();
    m_handlers.append(handler);
    return handler;
}

int HttpConnectionHandlerPool::handlerCount() const
{
    QMutexLocker locker(&m_mutex);
    return static_cast<int>(m_handlers.size());
}

void HttpConnectionHandlerPool::cleanup()
{
    HttpConnectionHandler *idle = nullptr;
    {
        QMutexLocker locker(&m_mutex);
        if (m_handlers.size() <= m_settings.minThreads)
            return;
        for (HttpConnectionHandler *handler : std::as_const(m_handlers)) {
            if (!handler->isBusy()) {
                idle = handler;
                break;
            }
        }
        if (!idle)
            return;
        // Marked busy so no connection is handed to it while it ends.
        idle->setBusy();
        m_handlers.removeOne(idle);
    }
    if (idle->stopThread(stopWaitMs))
        delete idle;
    else
        QLOG_WARN() << "HttpConnectionHandlerPool: an idle connection handler did not end in time";
}
