// Requests per second and latency of "GET /v2/version" through the HTTP kit
// at 1, 16 and 128 keep-alive connections on the loopback interface.
// The handler answers as the version route does ("2.3" as the whole body).
// Usage: bench_http [seconds per level, default 3]

#include "http/httplistener.h"
#include "http/httprequest.h"
#include "http/httprequesthandler.h"
#include "http/httpresponse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Holds no state, so calls on several threads at once would share nothing of its own. Any other
// path gets a 404, which readReply would still count as a good reply, since it does not look at
// the status.
class VersionHandler : public HttpRequestHandler
{
public:
    void service(HttpRequest &request, HttpResponse &response) override
    {
        if (request.getPath() == "/v2/version") {
            response.write("2.3", true);
        } else {
            response.setStatus(404, "not found");
            response.write("404 not found", true);
        }
    }
};

// Reads one reply with a Content-Length body; false on any fault.
bool readReply(QTcpSocket &socket, QByteArray &buffer)
{
    // Each pass either finds the end of the headers or waits for more bytes. The 5 seconds limit
    // each single wait, not the reply as a whole.
    while (true) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end >= 0) {
            const qsizetype lengthAt = buffer.indexOf("Content-Length: ");
            // A match beyond the blank line would belong to the body or to a later reply, so it
            // counts as a missing header.
            if (lengthAt < 0 || lengthAt > end)
                return false;
            const qsizetype lineEnd = buffer.indexOf("\r\n", lengthAt);
            // The header name with its colon and space is 16 characters long, so "Content-Length:
            // 3" leaves "3".
            const qint64 length = buffer.mid(lengthAt + 16, lineEnd - lengthAt - 16).toLongLong();
            // A complete reply is the headers, 4 bytes of blank line and the body: with end at 100
            // and a length of 3, that is 107 bytes.
            while (buffer.size() < end + 4 + length) {
                if (!socket.waitForReadyRead(5000))
                    return false;
                buffer += socket.readAll();
            }
            // Only this reply is removed. Bytes already received after it stay in the caller's
            // buffer for the next call.
            buffer.remove(0, end + 4 + length);
            return true;
        }
        if (!socket.waitForReadyRead(5000))
            return false;
        buffer += socket.readAll();
    }
}

// Only completed replies are counted in requests, and each adds one latency, so requests equals
// the size of latenciesNs.
struct LevelResult
{
    qint64 requests = 0;
    qint64 errors = 0;
    std::vector<qint64> latenciesNs;
};

// Each connection gets a thread with blocking socket calls, while the calling thread keeps
// processing events for the listener. Joining the clients here directly would stop those events
// while clients still wait for replies, so timerThread joins them instead.
LevelResult runLevel(quint16 port, int connections, int seconds)
{
    LevelResult result;
    std::mutex mutex;
    std::atomic<bool> stop { false };
    std::atomic<bool> done { false };
    std::vector<std::thread> threads;
    const QByteArray request = "GET /v2/version HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Request-Id: bench\r\n\r\n";
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&] {
            // Created inside the thread because a QTcpSocket has to be used in the thread it
            // belongs to.
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            std::vector<qint64> latencies;
            qint64 errors = 0;
            if (!socket.waitForConnected(5000)) {
                std::lock_guard<std::mutex> lock(mutex);
                ++result.errors;
                return;
            }
            QByteArray buffer;
            QElapsedTimer timer;
            // The flag is checked only between requests, so one under way at the deadline is still
            // completed and counted.
            while (!stop.load()) {
                timer.start();
                socket.write(request);
                // The next request waits for this reply, so a connection has at most one
                // outstanding. A fault ends the connection for the rest of the level, so it adds
                // at most one error.
                if (!socket.waitForBytesWritten(5000) || !readReply(socket, buffer)) {
                    ++errors;
                    break;
                }
                latencies.push_back(timer.nsecsElapsed());
            }
            // Results are gathered per thread and merged once at the end, which keeps waiting for
            // the lock out of the latencies.
            std::lock_guard<std::mutex> lock(mutex);
            result.requests += static_cast<qint64>(latencies.size());
            result.errors += errors;
            result.latenciesNs.insert(result.latenciesNs.end(), latencies.begin(), latencies.end());
        });
    }
    std::thread timerThread([&] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        stop.store(true);
        for (std::thread &thread : threads)
            thread.join();
        // Set only after every client has been joined, so result is complete when the event loop
        // below ends.
        done.store(true);
    });
    // The listener lives on this thread.
    while (!done.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    timerThread.join();
    return result;
}

double percentileMs(std::vector<qint64> &values, double fraction)
{
    if (values.empty())
        return 0;
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
    return static_cast<double>(values[index]) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0, which qMax raises to one second.
    const int seconds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;
    HttpListenerSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.minThreads = 50;
    settings.maxThreads = 200;
    settings.cleanupInterval = 10000;
    VersionHandler handler;
    HttpListener listener(settings, &handler);
    if (!listener.isListening()) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(listener.errorString()));
        return 1;
    }
    std::printf("%-12s %12s %10s %10s %10s %8s\n", "connections", "requests/s", "p50 ms", "p99 ms", "max ms", "errors");
    // All levels run one after the other against the same listener, so later ones meet a server
    // that has already been in use.
    for (int connections : { 1, 16, 128 }) {
        LevelResult result = runLevel(listener.serverPort(), connections, seconds);
        std::vector<qint64> &lat = result.latenciesNs;
        const double maxMs = lat.empty() ? 0 : static_cast<double>(*std::max_element(lat.begin(), lat.end())) / 1e6;
        std::printf("%-12d %12.0f %10.3f %10.3f %10.3f %8lld\n", connections,
                    static_cast<double>(result.requests) / seconds, percentileMs(lat, 0.5), percentileMs(lat, 0.99), maxMs,
                    static_cast<long long>(result.errors));
        // Shows each row as soon as its level ends, even when the output goes to a file or pipe.
        std::fflush(stdout);
    }
    return 0;
}
