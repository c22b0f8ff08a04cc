/*
 * Two stateless checks that only return a verdict: one bounds a page number, the other parses
 * filter text and throws the parsed result away.
 */
#include "db/remotestatecheck.h"

#include <QJsonDocument>
#include <QJsonParseError>

bool RemoteStateCheck::pageFits(int page, const QVariant &numPages, bool zeroAllowed)
{
    if (page < (zeroAllowed ? 0 : 1))
        return false;
    bool known = false;
    const int count = numPages.toInt(&known);
    // An unknown, zero or negative count sets no upper bound; with a count of 20, page 20 passes
    // and 21 fails.
    return !known || count <= 0 || page <= count;
}

bool RemoteStateCheck::filtersParse(const QVariant &imageFiltersJson)
{
    const QString text = imageFiltersJson.toString();
    if (text.isEmpty())
        return true;
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}
