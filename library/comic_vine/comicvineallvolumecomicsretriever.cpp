#include "comicvineallvolumecomicsretriever.h"

#include "comicvinerequesttext.h"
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
    m_offset = offset;
    const QString address = QString(m_volumeComicsUrl).replace(offsetToken, QString::number(offset));
    QLOG_DEBUG() << "Comic Vine request:" << ComicVineRequestText::maskedAddress(address);
    auto *worker = new HttpWorker(address, m_userAgent, HttpWorker::textReplyLimit);
    connect(worker, &HttpWorker::dataReady, this, [this, worker, address](const QByteArray &data) {
        const QString refusal = worker->refusal();
        if (refusal.isEmpty()) {
            appendVolumeComicsInfo(data);
            return;
        }
        QLOG_WARN() << "Comic Vine request refused:" << ComicVineRequestText::maskedAddress(address) << refusal;
        // An error page, which ends the run as any other does.
        appendVolumeComicsInfo(ComicVineRequestText::refusalReply(refusal).toUtf8());
    });
    connect(worker, &HttpWorker::timeout, this, [this] {
        m_pages.clear();
        emit timeOut();
        emit finished();
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->get();
}

QString ComicVineAllVolumeComicsRetriever::resultKey(const QJsonValue &result)
{
    const QJsonValue id = result.toObject().value(QStringLiteral("id"));
    if (id.isDouble() || id.isString())
        return QStringLiteral("id:") + id.toVariant().toString();
    return QString::fromUtf8(QJsonDocument(QJsonArray { result }).toJson(QJsonDocument::Compact));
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
        m_seen.clear();
        emit allVolumeComicsInfo(QString::fromUtf8(data));
        emit finished();
        return;
    }

    // Only results not seen on an earlier page count: a service that
    // answers another offset than the one asked for repeats itself, and the
    // run ends at the first page that brings nothing new.
    const QJsonArray results = page.value(QStringLiteral("results")).toArray();
    QJsonArray fresh;
    for (const QJsonValue &result : results) {
        const QString key = resultKey(result);
        if (!m_seen.contains(key)) {
            m_seen.insert(key);
            fresh.append(result);
        }
    }
    if (!fresh.isEmpty())
        m_pages.append(fresh);

    // The next page starts after what this one brought from the offset that
    // was asked for, whatever offset or page size the reply reports.
    const int nextOffset = m_offset + int(results.size());
    const int total = page.value(QStringLiteral("number_of_total_results")).toInt();
    if (fresh.isEmpty() || nextOffset >= total) {
        const QString merged = consolidateJSON();
        m_pages.clear();
        m_seen.clear();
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
