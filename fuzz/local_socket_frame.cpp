// The local socket server's frame reader, on what a program connecting to the
// socket sends: the input is written to a real local connection served by a
// connection worker, as the library programs serve the viewer. A client whose
// input holds a whole frame stays connected and reads the reply; one whose
// frame is cut short gives up and closes, as a stalled client eventually does.
//
// The first byte picks the form: 0, the rest is sent as it is, length prefix
// included; anything else, the rest is a request body sent in a frame of the
// right length. The raw form is the slow one (a frame cut short costs the
// worker its stall loop), so most inputs take the framed one, where the
// records are read.
#include "fuzzsupport.h"

#include "protocol/localsocketprotocol.h"
#include "server/tessaryclientconnectionworker.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {

QLocalServer &server()
{
    static QLocalServer *listening = [] {
        auto *created = new QLocalServer;
        const QString name = QDir::tempPath()
            + QStringLiteral("/tessary-fuzz-socket-%1").arg(QCoreApplication::applicationPid());
        QLocalServer::removeServer(name);
        TESSARY_FUZZ_CHECK(created->listen(name));
        return created;
    }();
    return *listening;
}

bool holdsWholeFrame(const QByteArray &input)
{
    if (input.size() < 4)
        return false;
    const qint32 length = Tessary::localFrameLength(input.left(4));
    return length >= 0 && length <= Tessary::maxLocalFrameSize && input.size() - 4 >= length;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TessaryFuzz::silenceMessages();
    TessaryFuzz::ensureCoreApplication();
    server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray input = TessaryFuzz::bytes(data + 1, size - 1);
    if (data[0] != 0) {
        const QByteArray body = input;
        input = Tessary::buildLocalFrame([&body](QDataStream &out) { out.writeRawData(body.constData(), int(body.size())); });
    }

    QLocalSocket client;
    client.connectToServer(server().fullServerName());
    TESSARY_FUZZ_CHECK(client.waitForConnected(5000));
    TESSARY_FUZZ_CHECK(server().waitForNewConnection(5000));
    QLocalSocket *served = server().nextPendingConnection();
    TESSARY_FUZZ_CHECK(served != nullptr);
    served->setParent(nullptr);
    TessaryClientConnectionWorker worker(served);
    served->moveToThread(&worker);
    // A small stack: the sanitizers clear a thread's whole stack on exit,
    // which would otherwise take most of each run.
    worker.setStackSize(512 * 1024);
    worker.start();
    // Ends the worker's wait for the client to hang up once it has answered
    // (start() clears the request, so it comes after).
    worker.requestInterruption();

    client.write(input);
    while (client.bytesToWrite() > 0 && client.state() == QLocalSocket::ConnectedState)
        client.waitForBytesWritten(100);
    const bool stays = holdsWholeFrame(input);
    if (!stays)
        client.disconnectFromServer();

    QByteArray reply;
    while (!worker.wait(1)) {
        if (stays && client.waitForReadyRead(1))
            reply += client.readAll();
    }
    if (stays)
        reply += client.readAll();
    if (!reply.isEmpty()) {
        // A reply is exactly one frame.
        TESSARY_FUZZ_CHECK(reply.size() >= 4);
        TESSARY_FUZZ_CHECK(Tessary::localFrameLength(reply.left(4)) == reply.size() - 4);
    }
    return 0;
}
