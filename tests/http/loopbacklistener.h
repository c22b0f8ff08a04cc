#pragma once

// What the kit's tests start a listener with: loopback only, a port the
// system picks, small limits that tests reach with a few bytes, and a
// throw-away certificate for the TLS cases.

#include "http/httplistener.h"

#include <QProcess>
#include <QString>
#include <QStringList>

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

// A self-signed key and certificate for localhost, made by the openssl
// program found at openssl; true once both files are written.
inline bool makeSelfSignedCertificate(const QString &openssl, const QString &keyFile, const QString &certFile)
{
    QProcess process;
    process.start(openssl, { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyFile, "-out", certFile, "-days",
                             "1", "-subj", "/CN=localhost" });
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace HttpTest
