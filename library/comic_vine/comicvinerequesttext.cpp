/*
 * Builds two texts for Comic Vine requests: an address with its key masked, and a JSON error body.
 */
#include "comicvinerequesttext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace ComicVineRequestText {

QString maskedAddress(const QString &address)
{
    // The value ends at the next & or #, so "?api_key=abc&page=2" becomes "?api_key=***&page=2".
    static const QRegularExpression key(QStringLiteral("([?&]api_key=)[^&#]*"));
    QString masked = address;
    return masked.replace(key, QStringLiteral("\\1***"));
}

QString refusalReply(const QString &reason)
{
    return QString::fromUtf8(
            QJsonDocument(QJsonObject { { QStringLiteral("error"), reason } }).toJson(QJsonDocument::Compact));
}

} // namespace ComicVineRequestText
