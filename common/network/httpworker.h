#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>

class QNetworkReply;

// One HTTP GET on a thread of its own, with a limit of 5000 ms for the
// connection, redirects and the whole body, and a limit on the body's size.
// The body comes back by dataReady() (also after a network or HTTP error:
// wasValid() tells), or timeout() when the time ran out first. Only http and
// https addresses are fetched: addresses come from replies of other
// services, and another scheme would read local files or resources. A
// refused address (a redirect's too), a redirect loop or a body over the
// size limit fails the request: dataReady() brings an empty body,
// wasValid() is false and refusal() says why. Signals come from the
// worker's thread; the flags and the result are written before they are
// emitted. Delete the worker on its finished() signal. Touches the network.
class HttpWorker : public QThread
{
    Q_OBJECT

public:
    static constexpr int timeLimitMs = 5000;
    // A JSON or text reply: the largest lists of the services asked are a
    // few hundred KiB.
    static constexpr qint64 textReplyLimit = 8 * 1024 * 1024;
    // A cover image at its largest size.
    static constexpr qint64 imageReplyLimit = 32 * 1024 * 1024;

    HttpWorker(const QString &url, const QString &userAgent, qint64 maxBytes = textReplyLimit);

    // Why the worker failed the request (address refused, redirects not
    // followed, reply too large); empty otherwise. Read after dataReady().
    QString refusal() const;

signals:
    void dataReady(const QByteArray &data);
    void timeout();

public slots:
    // Starts the request; does nothing while one runs.
    void get();
    QByteArray getResult();
    bool wasValid();
    bool wasTimeout();

protected:
    void run() override;

private:
    static QString refusedScheme();
    // Why a finished reply ended on a redirect it could not follow; empty
    // when it did not.
    static QString unfollowedRedirect(const QNetworkReply &reply);

    QUrl m_url;
    QString m_userAgent;
    qint64 m_maxBytes;
    QByteArray m_result;
    QString m_refusal;
    std::atomic<bool> m_failed { false };
    std::atomic<bool> m_timedOut { false };
};
