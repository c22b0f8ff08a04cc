#include "comicvineallvolumecomicsretriever.h"

#include "comicvineclient.h"
#include "responseparser.h"

#include "log/logger.h"
#include "network/httpworker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

ComicVineAllVolumeComicsRetriever::ComicVineAllVolumeComicsRetriever(const QString &volumeComicsUrl,
                                                                     const QString &userAgent)
    : m_volumeComicsUrl(volumeComicsUrl)
    , m_userAgent(userAgent)
{
}

void ComicVineAllVolumeComicsRetriever::getVolumeComicsPage(int offset)
{
    const QString address = QString(m_volumeComicsUrl).replace(offsetToken, QString::number(offset));
    QLOG_DEBUG() << "Comic Vine request:" << ComicVineClient::maskedAddress(address);
    auto *worker = new HttpWorker(address, m_userAgent);
    connect(worker, &HttpWorker::dataReady, this, &ComicVineAllVolumeComicsRetriever::appendVolumeComicsInfo);
    connect(worker, &HttpWorker::timeout, this, [this] {
        m_pages.clear();
        emit timeOut();
        emit finished();
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->get();
}

void ComicVineAllVolumeComicsRetriever::appendVolumeComicsInfo(const QByteArray &data)
{
    QJsonParseError parseError;
    const QJsonObject page = QJsonDocument::fromJson(data, &parseError).object();
    ResponseParser parser;
    parser.loadReply(page, parseError.error == QJsonParseError::NoError);

    // An error page ends the run as itself: the reader reports its error
    // rather than an incomplete list that looks complete.
    if (parser.hasError() || page.value(QStringLiteral("status_code")).toInt() != 1
        || page.value(QStringLiteral("error")).toString() != QStringLiteral("OK")) {
        m_pages.clear();
        emit allVolumeComicsInfo(QString::fromUtf8(data));
        emit finished();
        return;
    }

    const QJsonArray results = page.value(QStringLiteral("results")).toArray();
    m_pages.append(results);

    // The next page starts after what this one brought, whatever page size
    // the service chose (or reports): an empty page, or one that reaches the
    // total, ends the run.
    const int nextOffset = page.value(QStringLiteral("offset")).toInt() + int(results.size());
    const int total = page.value(QStringLiteral("number_of_total_results")).toInt();
    if (results.isEmpty() || nextOffset >= total) {
        const QString merged = consolidateJSON();
        m_pages.clear();
        emit allVolumeComicsInfo(merged);
        emit finished();
        return;
    }
    getVolumeComicsPage(nextOffset);
}

QString ComicVineAllVolumeComicsRetriever::consolidateJSON() const
{
    QJsonArray all;
    for (const QJsonArray &page : m_pages) {
        for (const QJsonValue &result : page)
            all.append(result);
    }
    const QJsonObject merged {
        { QStringLiteral("error"), QStringLiteral("OK") },
        { QStringLiteral("status_code"), 1 },
        { QStringLiteral("number_of_total_results"), int(all.size()) },
        { QStringLiteral("offset"), 0 },
        { QStringLiteral("results"), all },
    };
    return QString::fromUtf8(QJsonDocument(merged).toJson(QJsonDocument::Compact));
}
