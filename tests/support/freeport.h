#pragma once

#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

namespace TestSupport {

// A TCP port for a server a test starts. What the kernel hands out for a
// listen on port 0 comes from the range it also takes the local ports of
// outgoing connections from, which the clients of a parallel test run keep
// using: such a port, released here, can be taken before the server binds it.
// A port below that range that is free on every address is only lost if
// another test draws the same one.
inline quint16 freePort()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(20000, 32000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port;
    }
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace TestSupport
