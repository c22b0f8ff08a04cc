#pragma once

#include <QObject>

class HttpRequest;
class HttpResponse;

// Base of every request handler. The listener's handler is shared by all
// connection-handler threads: service() runs on several threads at once, so a
// shared handler keeps no mutable state of its own.
class HttpRequestHandler : public QObject
{
    Q_OBJECT

public:
    explicit HttpRequestHandler(QObject *parent = nullptr);
    ~HttpRequestHandler() override;

    // Answers one request. A reply the handler leaves open is finished by
    // the kit when service() returns. The default answers 501.
    virtual void service(HttpRequest &request, HttpResponse &response);

    // Called on each request-handler thread of the kit once before its first
    // request and once after its last, as the thread ends: a handler that
    // keeps things per thread (database connections) sets them up and lets
    // them go here. The defaults do nothing.
    virtual void requestThreadStarted();
    virtual void requestThreadFinished();
};
