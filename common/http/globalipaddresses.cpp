/*
 * Filters the addresses with Qt's isGlobal() and sorts their text, so the order depends on the
 * written form.
 */
#include "http/globalipaddresses.h"

#include "util/naturalsort.h"

#include <QNetworkInterface>

#include <algorithm>

QStringList globalIpAddresses()
{
    return globalIpAddressTexts(QNetworkInterface::allAddresses());
}

QStringList globalIpAddressTexts(const QList<QHostAddress> &addresses)
{
    QStringList texts;
    for (const QHostAddress &address : addresses) {
        if (address.isGlobal())
            texts.append(address.toString());
    }
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        const bool aHome = a.startsWith(QLatin1String("192.168"));
        const bool bHome = b.startsWith(QLatin1String("192.168"));
        if (aHome != bHome)
            return aHome;
        return naturalCompare(a, b) < 0;
    });
    return texts;
}
