/*
 * Performs one translation request in blocking style on its own thread. The run method builds the
 * address, waits in a local event loop for the reply or the time limit, then reports the outcome
 * by one signal.
 */
#include "translationloader.h"

#include "translationservice.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

TranslationLoader::TranslationLoader(QString text, QString source, QString target, QString serviceBase)
    : m_text(std::move(text))
    , m_source(std::move(source))
    , m_target(std::move(target))
    , m_serviceBase(std::move(serviceBase))
{
}

void TranslationLoader::run()
{
    const QUrl url = translationRequestUrl(m_serviceBase, m_text, m_source, m_target);
    if (!url.isValid()) {
        emit error();
        return;
    }

    // Destroyed when run returns, with any reply still open: a request that
    // timed out is abandoned.
    QNetworkAccessManager manager;
    // The manager and timer need an event loop in this thread. Whichever finishes first, the reply
    // or the timer, ends the wait.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early, before the promised limit.
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);

    // Declared after the manager, so the reply is deleted before the manager that is its parent.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    timer.start(timeoutMs);
    loop.exec();

    // A single-shot timer is inactive once it has fired, which tells a timeout from a reply.
    if (!timer.isActive()) {
        emit timeOut();
        return;
    }
    timer.stop();
    if (reply->error() != QNetworkReply::NoError) {
        emit error();
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    // Malformed JSON or a missing key yields empty values down the chain, so one check for an
    // empty string covers them.
    const QString translation = document.object()
                                        .value(QStringLiteral("responseData"))
                                        .toObject()
                                        .value(QStringLiteral("translatedText"))
                                        .toString();
    if (translation.isEmpty())
        emit error();
    else
        emit requestFinished(translation);
}
