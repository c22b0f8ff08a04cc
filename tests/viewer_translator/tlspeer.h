/*
 * Lets a test play the server side of an HTTPS exchange. setUp creates and trusts a certificate
 * and starts listening; base then gives the address for the client. Each decrypted request head is
 * added to requests, and reply answers one by its index, either from the test or at once through
 * autoReply. Everything runs on Qt signals, so an event loop must turn.
 */
#pragma once

// A translation service on the loopback interface, over TLS with a
// certificate made for the test: it records each request's target and
// answers when the test says so. The test process trusts the certificate
// through its default QSslConfiguration; nothing leaves the machine.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

class TlsPeer : public QTcpServer
{
public:
    struct Request
    {
        QByteArray target; // "/get?q=...&langpair=..."
        // Becomes null by itself once the socket is deleted after a disconnect.
        QPointer<QSslSocket> socket;
        bool answered = false;
    };

    // Makes the key and the certificate (for 127.0.0.1) and trusts it.
    bool setUp()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !QSslSocket::supportsSsl())
            return false;
        const QString keyFile = m_dir.filePath(QStringLiteral("key.pem"));
        const QString certFile = m_dir.filePath(QStringLiteral("cert.pem"));
        QProcess process;
        // -nodes leaves the key without a passphrase, so it can be loaded unattended. The address
        // is also given as subjectAltName, against which clients check the host.
        process.start(openssl, { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", keyFile, "-out", certFile,
                                 "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                                 "subjectAltName=IP:127.0.0.1" });
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return false;
        QFile key(keyFile);
        QFile cert(certFile);
        if (!key.open(QIODevice::ReadOnly) || !cert.open(QIODevice::ReadOnly))
            return false;
        m_key = QSslKey(key.readAll(), QSsl::Rsa);
        m_certificate = QSslCertificate(cert.readAll());
        if (m_key.isNull() || m_certificate.isNull())
            return false;
        // Changes the default for the whole process; connections configured earlier do not pick it
        // up.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(m_certificate);
        QSslConfiguration::setDefaultConfiguration(trusted);
        // Without a port argument the system picks a free one, so base is only meaningful after
        // this succeeds.
        return listen(QHostAddress::LocalHost);
    }

    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }

    QList<Request> requests;
    // When set, every request is answered at once with this body.
    QByteArray autoReply;

    void reply(int index, const QByteArray &body)
    {
        Request &request = requests[index];
        // Set even if the client has already gone.
        request.answered = true;
        if (!request.socket)
            return;
        request.socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // Closes only after the pending bytes have been written.
        request.socket->disconnectFromHost();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Key and certificate must be in place before the handshake starts below.
        socket->setPrivateKey(m_key);
        socket->setLocalCertificate(m_certificate);
        // Lives as long as the connection's handler and collects a head that arrives in pieces.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (!buffer->contains("\r\n\r\n"))
                return;
            const QByteArray line = buffer->left(buffer->indexOf("\r\n"));
            // "GET /get?q=a HTTP/1.1" yields "/get?q=a"; a line without a second part yields an
            // empty target.
            const QList<QByteArray> parts = line.split(' ');
            requests.append({ parts.value(1), socket, false });
            buffer->clear();
            if (!autoReply.isNull())
                reply(int(requests.size()) - 1, autoReply);
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    QTemporaryDir m_dir;
    QSslKey m_key;
    QSslCertificate m_certificate;
};
