/*
 * Binds a server socket from the settings and passes accepted descriptors on. The constructors end
 * in listen(), which prepares TLS, checks the address, binds and only then makes the handler pool;
 * a step that fails is logged and leaves the server not listening. Each descriptor goes to the
 * pool with its peer address, or to refuseConnection() when there is no pool or the pool declines
 * it. close() stops accepting before it deletes the pool, and listen() can then be called again.
 */
#include "http/httplistener.h"

#include "http/httpconnectionhandlerpool.h"
#include "log/logger.h"

#include <QFile>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Returns a null key and fills error when the file cannot be opened or no algorithm fits its
// bytes; on success error stays untouched, which listen() relies on.
QSslKey readKey(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the key file %1").arg(path);
        return {};
    }
    const QByteArray bytes = file.readAll();
    // QSslKey has to be told the algorithm and is null when the PEM data does not match it, so
    // each is tried in turn: an EC key fails as RSA and is returned on the second round.
    for (QSsl::KeyAlgorithm algorithm : { QSsl::Rsa, QSsl::Ec, QSsl::Dsa }) {
        QSslKey key(bytes, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    *error = QStringLiteral("the key file %1 holds no usable private key").arg(path);
    return {};
}

// Empty optional with an error text when TLS is asked for but cannot be set
// up; empty optional without an error for plain HTTP.
std::optional<QSslConfiguration> sslConfiguration(const HttpListenerSettings &settings, QString *error)
{
    if (settings.sslKeyFile.isEmpty() && settings.sslCertFile.isEmpty())
        return std::nullopt;
    // One file without the other is an error rather than plain HTTP, so a half-finished TLS setup
    // never serves unencrypted.
    if (settings.sslKeyFile.isEmpty() || settings.sslCertFile.isEmpty()) {
        *error = QStringLiteral("both sslKeyFile and sslCertFile are needed for TLS");
        return std::nullopt;
    }
    if (!QSslSocket::supportsSsl()) {
        *error = QStringLiteral("TLS is not available on this system");
        return std::nullopt;
    }
    const QSslKey key = readKey(settings.sslKeyFile, error);
    if (key.isNull())
        return std::nullopt;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(settings.sslCertFile);
    if (certificates.isEmpty()) {
        *error = QStringLiteral("the certificate file %1 holds no certificate").arg(settings.sslCertFile);
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPrivateKey(key);
    // The first certificate in the file must be the server's own, the one that belongs to the key;
    // any intermediates follow it.
    configuration.setLocalCertificate(certificates.first());
    if (certificates.size() > 1)
        configuration.setLocalCertificateChain(certificates);
    if (!settings.caCertFile.isEmpty()) {
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(settings.caCertFile);
        if (authorities.isEmpty()) {
            *error = QStringLiteral("the CA certificate file %1 holds no certificate").arg(settings.caCertFile);
            return std::nullopt;
        }
        // Added to the authorities of the default configuration, not put in their place.
        configuration.addCaCertificates(authorities);
    }
    configuration.setPeerVerifyMode(settings.verifyPeer ? QSslSocket::VerifyPeer : QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::SecureProtocols);
    return configuration;
}

// Length asked of the system for the queue of connections not yet accepted; the system may cap it
// lower.
constexpr int listenBacklog = 1024;

// Asks the system directly, so the address is known before any socket object exists for the
// descriptor. A failed call, as when the peer has already gone, gives a null address.
QHostAddress peerAddress(qintptr socketDescriptor)
{
    sockaddr_storage address {};
    socklen_t length = sizeof(address);
    if (::getpeername(static_cast<int>(socketDescriptor), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return QHostAddress();
    return QHostAddress(reinterpret_cast<const sockaddr *>(&address));
}

} // namespace

// Null settings give the defaults, whose port 0 lets the system choose a free port.
HttpListener::HttpListener(const QSettings *settings, HttpRequestHandler *requestHandler, QObject *parent)
    : HttpListener(settings ? HttpListenerSettings::fromSettings(*settings) : HttpListenerSettings(), requestHandler,
                   parent)
{
}

HttpListener::HttpListener(const HttpListenerSettings &settings, HttpRequestHandler *requestHandler, QObject *parent)
    : QTcpServer(parent)
    , m_settings(settings)
    , m_requestHandler(requestHandler)
{
    // Out of descriptors, the server stops accepting; it takes up again
    // once connections have ended rather than staying deaf.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        QLOG_WARN() << "HttpListener: cannot accept a connection:" << error << errorString();
        // The pause keeps a lasting shortage from turning into a busy loop of failed accepts. The
        // server may have been closed meanwhile, hence the check before resuming.
        QTimer::singleShot(100, this, [this] {
            if (isListening())
                resumeAccepting();
        });
    });
    listen();
}

HttpListener::~HttpListener()
{
    // Done here because the pool is a child object: left to the QObject destructor, it would go
    // only after this class's members were destroyed.
    close();
}

void HttpListener::listen()
{
    // A repeated call while listening changes nothing, and without a request handler the port is
    // never bound.
    if (isListening() || !m_requestHandler)
        return;
    QString error;
    const std::optional<QSslConfiguration> ssl = sslConfiguration(m_settings, &error);
    // The error text decides, not the empty optional, which also stands for plain HTTP.
    if (!error.isEmpty()) {
        QLOG_ERROR() << "HttpListener: not listening:" << error;
        return;
    }
    const QHostAddress address
            = m_settings.host.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(m_settings.host);
    if (address.isNull()) {
        QLOG_ERROR() << "HttpListener: not listening: the host" << m_settings.host << "is no address";
        return;
    }
    // Connections of a burst beyond the queue have their handshake dropped,
    // and a client tries again only a second later.
    setListenBacklogSize(listenBacklog);
    if (!QTcpServer::listen(address, m_settings.port)) {
        QLOG_ERROR() << "HttpListener: cannot bind on port" << m_settings.port << ":" << errorString();
        return;
    }
    // Made after the bind, so a failed bind starts no pool. Connections are delivered from the
    // event loop, so none can arrive before m_pool is set.
    delete m_pool;
    m_pool = new HttpConnectionHandlerPool(m_settings, m_requestHandler, ssl, this);
    QLOG_DEBUG() << "HttpListener: listening on port" << serverPort();
}

void HttpListener::close()
{
    QTcpServer::close();
    delete m_pool;
    // Makes a second close() harmless and lets incomingConnection() see that there is no pool.
    m_pool = nullptr;
}

// When the pool returns false the descriptor is still this side's to close, which
// refuseConnection() does on each of its paths.
void HttpListener::incomingConnection(qintptr socketDescriptor)
{
    if (!m_pool || !m_pool->handleConnection(socketDescriptor, peerAddress(socketDescriptor)))
        refuseConnection(socketDescriptor);
}

void HttpListener::refuseConnection(qintptr socketDescriptor)
{
    QLOG_DEBUG() << "HttpListener: too many connections";
    // A TLS client could not read a plain-text reply before the handshake, so its connection is
    // just closed.
    if (!m_settings.sslKeyFile.isEmpty() || !m_pool) {
        ::close(static_cast<int>(socketDescriptor));
        return;
    }
    auto *socket = new QTcpSocket(this);
    // Until this succeeds the socket does not own the descriptor, so it has to be closed by hand.
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        ::close(static_cast<int>(socketDescriptor));
        delete socket;
        return;
    }
    const QByteArray body = "503 too many connections";
    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Closes only after the queued reply has been written, then disconnected deletes the socket.
    // The timer below has the socket as its context and so does not fire once it is deleted.
    socket->disconnectFromHost();
    // A client that never reads does not keep the socket.
    QTimer::singleShot(2000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}
