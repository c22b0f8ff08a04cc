#pragma once

// What the kit's tests start a listener with: loopback only, a port the
// system picks, small limits that tests reach with a few bytes, and a
// throw-away certificate for the TLS cases.

#include "http/httplistener.h"

#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace HttpTest {

inline HttpListenerSettings loopbackSettings()
{
    HttpListenerSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = 0;
    settings.minThreads = 1;
    settings.maxThreads = 8;
    settings.cleanupInterval = 1000;
    settings.readTimeout = 3000;
    settings.maxRequestSize = 1000;
    settings.maxMultiPartSize = 5000;
    return settings;
}

// Why this machine cannot make the TLS cases' certificate, or null.
inline const char *tlsUnavailable()
{
    if (!QSslSocket::supportsSsl())
        return "no TLS back end";
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        return "the openssl program makes the test certificate";
    return nullptr;
}

// A self-signed key and certificate for localhost, "key.pem" and
// "cert.pem" in dir, made by the openssl program; true once both are
// written.
inline bool makeSelfSignedCertificate(const QTemporaryDir &dir)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("openssl")),
                  { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath("key.pem"), "-out",
                    dir.filePath("cert.pem"), "-days", "1", "-subj", "/CN=localhost" });
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// loopbackSettings() speaking TLS with the certificate of dir.
inline HttpListenerSettings loopbackTlsSettings(const QTemporaryDir &dir)
{
    HttpListenerSettings settings = loopbackSettings();
    settings.sslKeyFile = dir.filePath("key.pem");
    settings.sslCertFile = dir.filePath("cert.pem");
    return settings;
}

} // namespace HttpTest
