/*
 * Turns the text of a reply into an error state, a result count and a page position. The slot only
 * parses the JSON and hands the object on with a validity flag. loadReply then leaves early on
 * failure, so the count and pages keep the values they had before.
 */
#include "responseparser.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

void ResponseParser::loadJSONResponse(const QString &response)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(response.toUtf8(), &parseError);
    loadReply(document.object(), parseError.error == QJsonParseError::NoError);
}

void ResponseParser::loadReply(const QJsonObject &reply, bool valid)
{
    m_errorDescription = QStringLiteral("None");
    if (!valid) {
        m_error = true;
        m_errorDescription = QStringLiteral("Json syntax error");
        return;
    }

    const QJsonValue status = reply.value(QStringLiteral("status_code"));
    if (!status.isDouble() || status.toInt() == 100) {
        m_error = true;
        const QJsonValue error = reply.value(QStringLiteral("error"));
        m_errorDescription = error.isUndefined() ? QStringLiteral("Unknown error") : error.toVariant().toString();
        return;
    }

    m_error = false;
    const QJsonValue total = reply.value(QStringLiteral("number_of_total_results"));
    if (!total.isUndefined())
        m_numResults = total.toVariant().toInt();
    const int limit = reply.value(QStringLiteral("limit")).toVariant().toInt();
    const int offset = reply.value(QStringLiteral("offset")).toVariant().toInt();
    const int totalResults = total.toVariant().toInt();
    // Without a positive limit the reply counts as a single page, which also keeps the divisions
    // below from dividing by zero.
    if (limit < 1) {
        m_currentPage = 1;
        m_totalPages = 1;
        return;
    }
    // Rounds up for a partly filled last page: 45 results at a limit of 20 give 2 + 1 = 3 pages,
    // and offset 20 is page 2.
    m_totalPages = totalResults / limit + (totalResults % limit > 0 ? 1 : 0);
    m_currentPage = offset / limit + 1;
}
