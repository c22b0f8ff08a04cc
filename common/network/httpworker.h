#pragma once

#include <QByteArray>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>

// One HTTP GET on a thread of its own, with a limit of 5000 ms for the
// connection, redirects and the whole body. The body comes back by
// dataReady() (also after a network or HTTP error: wasValid() tells), or
// timeout() when the limit ran out first. Signals come from the worker's
// thread; the flags and the result are written before they are emitted.
// Delete the worker on its finished() signal. Touches the network.
class HttpWorker : public QThread
{
    Q_OBJECT

public:
    static constexpr int timeLimitMs = 5000;

    HttpWorker(const QString &url, const QString &userAgent);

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
    QUrl m_url;
    QString m_userAgent;
    QByteArray m_result;
    std::atomic<bool> m_failed { false };
    std::atomic<bool> m_timedOut { false };
};
