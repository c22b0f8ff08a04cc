/*
 * Turns the text values of a settings group into checked listener settings. fromSettings() starts
 * from the struct's defaults, passes each as the fallback for its own key, then clamps the numbers
 * and makes file names absolute. Unusable values are replaced silently; nothing is reported.
 */
#include "http/httplistenersettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// A missing key and text that is no number both give the fallback. Negative numbers pass, so the
// caller sets the range.
int intValue(const QSettings &settings, const char *key, int fallback)
{
    bool ok = false;
    const int value = settings.value(QLatin1String(key)).toInt(&ok);
    return ok ? value : fallback;
}

// Zero is kept as a valid size, but a negative one gives the fallback instead of being clamped.
qint64 sizeValue(const QSettings &settings, const char *key, qint64 fallback)
{
    bool ok = false;
    const qint64 value = settings.value(QLatin1String(key)).toLongLong(&ok);
    return ok && value >= 0 ? value : fallback;
}

} // namespace

HttpListenerSettings HttpListenerSettings::fromSettings(const QSettings &settings)
{
    HttpListenerSettings s;
    s.host = settings.value(QStringLiteral("host")).toString();
    const int port = intValue(settings, "port", 0);
    // Out of range becomes 0 instead of wrapping in the cast: 70000 would otherwise turn into port
    // 4464.
    s.port = port >= 0 && port <= 65535 ? static_cast<quint16>(port) : 0;
    s.minThreads = qMax(0, intValue(settings, "minThreads", s.minThreads));
    // "0" becomes 1, whereas "abc" gives the default of 100.
    s.maxThreads = qMax(1, intValue(settings, "maxThreads", s.maxThreads));
    s.cleanupInterval = qMax(1, intValue(settings, "cleanupInterval", s.cleanupInterval));
    s.readTimeout = qMax(1, intValue(settings, "readTimeout", s.readTimeout));
    s.maxRequestSize = sizeValue(settings, "maxRequestSize", s.maxRequestSize);
    s.maxMultiPartSize = sizeValue(settings, "maxMultiPartSize", s.maxMultiPartSize);
    const QString key = settings.value(QStringLiteral("sslKeyFile")).toString();
    const QString cert = settings.value(QStringLiteral("sslCertFile")).toString();
    const QString ca = settings.value(QStringLiteral("caCertFile")).toString();
    // An empty name has to stay empty: resolved, it would become the settings folder and look like
    // a request for TLS.
    s.sslKeyFile = key.isEmpty() ? QString() : httpSettingsFilePath(settings, key);
    s.sslCertFile = cert.isEmpty() ? QString() : httpSettingsFilePath(settings, cert);
    s.caCertFile = ca.isEmpty() ? QString() : httpSettingsFilePath(settings, ca);
    s.verifyPeer = settings.value(QStringLiteral("verifyPeer"), false).toBool();
    return s;
}

// With the settings in /etc/app/server.ini, "../tls/key.pem" becomes /etc/tls/key.pem, whatever
// the working directory is.
QString httpSettingsFilePath(const QSettings &settings, const QString &fileName)
{
    if (QDir::isAbsolutePath(fileName))
        return QDir::cleanPath(fileName);
    const QString settingsFolder = QFileInfo(settings.fileName()).absolutePath();
    return QDir::cleanPath(QDir(settingsFolder).absoluteFilePath(fileName));
}
