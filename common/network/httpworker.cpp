#include "httpworker.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

bool isFetched(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

QString HttpWorker::refusedScheme()
{
    return tr("Only http and https addresses are fetched");
}

QString HttpWorker::unfollowedRedirect(const QNetworkReply &reply)
{
    // Qt fails a redirect it will not follow: one to another scheme (the
    // address asked for is http or https, so an unknown protocol can only be
    // a redirect's), one from https to http, and one past Qt's limit, as a
    // loop goes. Nothing of the service was read, so an empty body would be
    // taken for its answer; the reason is handed on instead.
    switch (reply.error()) {
    case QNetworkReply::ProtocolUnknownError:
        return refusedScheme();
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return reply.errorString();
    default:
        return {};
    }
}

HttpWorker::HttpWorker(const QString &url, const QString &userAgent, qint64 maxBytes)
    : m_url(url, QUrl::TolerantMode)
    , m_userAgent(userAgent)
    , m_maxBytes(maxBytes)
{
}

QString HttpWorker::refusal() const
{
    return m_refusal;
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
    if (!isFetched(m_url)) {
        m_refusal = refusedScheme();
        m_failed.store(true, std::memory_order_release);
        emit dataReady(m_result);
        return;
    }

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
    // Redirects follow Qt's own rule, which goes to http and https
    // addresses only and not from https to http. Qt 6.4 breaks the policy
    // that asks before each redirect from the second one on: the reply ends
    // without a body and without an error.
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The body is taken as it comes, so that no more than the limit (and one
    // read buffer) is ever held; a declared length over it ends the request
    // before the body.
    constexpr qint64 readBuffer = 256 * 1024;
    reply->setReadBufferSize(readBuffer);
    const QString tooLarge = tr("The reply was larger than %1 MiB").arg(m_maxBytes / (1024 * 1024));
    auto overLimit = [this, &reply, &loop, &tooLarge] {
        m_refusal = tooLarge;
        m_result.clear();
        reply->abort();
        loop.quit();
    };
    connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [this, &reply, overLimit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_maxBytes)
            overLimit();
    });
    connect(reply.get(), &QNetworkReply::readyRead, &loop, [this, &reply, overLimit] {
        if (!m_refusal.isEmpty())
            return;
        if (m_result.size() + reply->bytesAvailable() > m_maxBytes) {
            overLimit();
            return;
        }
        m_result += reply->readAll();
    });
    timer.start(timeLimitMs);
    loop.exec();
    if (m_refusal.isEmpty() && timer.isActive())
        m_refusal = unfollowedRedirect(*reply);

    if (!m_refusal.isEmpty()) {
        timer.stop();
        m_result.clear();
        m_failed.store(true, std::memory_order_release);
        emit dataReady(m_result);
    } else if (timer.isActive()) {
        timer.stop();
        m_result += reply->readAll();
        if (m_result.size() > m_maxBytes) {
            m_refusal = tooLarge;
            m_result.clear();
        }
        m_failed.store(!m_refusal.isEmpty() || reply->error() != QNetworkReply::NoError, std::memory_order_release);
        emit dataReady(m_result);
    } else {
        m_timedOut.store(true, std::memory_order_release);
        m_result.clear();
        reply->abort();
        emit timeout();
    }
}
