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

    // Answers the request on the thread that read it, one of the few I/O
    // threads that every connection shares, when it is one the handler may
    // answer there, and returns true; otherwise writes nothing, returns
    // false, and service() answers it on a request thread as usual. For
    // answers that take a small file or memory and nothing else, where the
    // hand-off between threads would cost more than the answer: such a
    // request holds up every connection of its I/O thread while it runs and
    // gets no per-thread set-up (no kept database connections), so never one
    // that reads a database, waits on a lock held long or writes a large
    // reply. The default answers nothing here.
    virtual bool answerWhereRead(HttpRequest &request, HttpResponse &response);

    // Called on each request-handler thread of the kit once before its first
    // request and once after its last, as the thread ends: a handler that
    // keeps things per thread (database connections) sets them up and lets
    // them go here. The defaults do nothing.
    virtual void requestThreadStarted();
    virtual void requestThreadFinished();
};
