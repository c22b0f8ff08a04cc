/*
 * Reads the service address from the settings and turns it, with a text and two language codes,
 * into the request address.
 */
#include "translationservice.h"

#include <QSettings>

QString translationServiceBase(const QSettings &settings)
{
    const QString base = settings.value(QLatin1String(translationServiceKey)).toString().trimmed();
    return base.isEmpty() ? QString::fromLatin1(translationServiceDefault) : base;
}

QUrl translationRequestUrl(const QString &base, const QString &text, const QString &source, const QString &target)
{
    const QUrl parsedBase(base, QUrl::StrictMode);
    if (!parsedBase.isValid() || parsedBase.scheme() != QLatin1String("https") || parsedBase.host().isEmpty()
        || parsedBase.hasQuery() || parsedBase.hasFragment())
        return {};
    // Trailing slashes go, so that "/get" follows exactly one.
    QString trimmedBase = base;
    while (trimmedBase.endsWith(QLatin1Char('/')))
        trimmedBase.chop(1);
    const QString address = trimmedBase
            + QStringLiteral("/get?q=%1&langpair=%2|%3")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(text)), source, target);
    return QUrl(address, QUrl::TolerantMode);
}
