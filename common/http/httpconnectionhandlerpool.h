#pragma once

#include "http/httplistenersettings.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslConfiguration>

#include <optional>

class HttpConnectionHandler;
class HttpRequestHandler;
class QTimer;

// The connection handlers of one listener. Handlers are made on demand up to
// "maxThreads"; every "cleanupInterval" one idle handler beyond "minThreads"
// is ended. Lives on the listener's thread.
class HttpConnectionHandlerPool : public QObject
{
    Q_OBJECT

public:
    HttpConnectionHandlerPool(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler,
                              const std::optional<QSslConfiguration> &sslConfiguration, QObject *parent = nullptr);
    // Ends every handler's thread, waiting for requests in progress.
    ~HttpConnectionHandlerPool() override;

    // An idle handler, marked busy, or null when "maxThreads" are busy.
    HttpConnectionHandler *getConnectionHandler();
    int handlerCount() const;

private:
    void cleanup();

    HttpListenerSettings m_settings;
    HttpRequestHandler *m_requestHandler;
    std::optional<QSslConfiguration> m_sslConfiguration;
    mutable QMutex m_mutex;
    QList<HttpConnectionHandler *> m_handlers;
    QTimer *m_cleanupTimer;
};
