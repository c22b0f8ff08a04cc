#include "httpworker.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

HttpWorker::HttpWorker(const QString &url, const QString &userAgent)
    : m_url(url, QUrl::TolerantMode)
    , m_userAgent(userAgent)
{
}

void HttpWorker::get()
{
    if (isRunning())
        return;
    start(QThread::InheritPriority);
}

QByteArray HttpWorker::getResult()
{
    return m_result;
}

bool HttpWorker::wasValid()
{
    return !m_failed.load(std::memory_order_acquire);
}

bool HttpWorker::wasTimeout()
{
    return m_timedOut.load(std::memory_order_acquire);
}

void HttpWorker::run()
{
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early: the limit is a promise.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);

    QNetworkRequest request(m_url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    timer.start(timeLimitMs);
    loop.exec();

    if (timer.isActive()) {
        timer.stop();
        m_failed.store(reply->error() != QNetworkReply::NoError, std::memory_order_release);
        m_result = reply->readAll();
        emit dataReady(m_result);
    } else {
        m_timedOut.store(true, std::memory_order_release);
        reply->abort();
        emit timeout();
    }
}
