// The server under many clients at once, on the loopback interface.
//   0. the mixed browse of a reading app on a library of 10,000 comics in
//      100 folders of 100: each of 1000 keep-alive clients asks a folder's
//      content, 10 covers, opens a comic for remote reading and takes its
//      two pages, twice; the same requests then go to nginx serving the
//      same bytes as files (4 workers; run the bench under taskset to give
//      both the same cores). Target: p99 at most 250 ms, nothing timed out
//      or refused. Then a remote open in a folder of 10,000 comics against
//      the listing of that folder, one client (target at most 2x).
// Then a data route: the content of a 100-comic folder of a generated library
// (100,000 comics in 1,100 folders by default).
//   1. 10 keep-alive clients, then 1000 (from 8 source addresses), each
//      making 20 requests as fast as it is answered: throughput of each,
//      latency percentiles of the 1000 and the requests not answered within
//      10 s. Targets: p99 at most 1 s, no time-outs, the throughput at 1000
//      connections at least 0.8 of that at 10.
//   2. a burst of keep-alive clients for a while, beside a real client that
//      asks the same route from an address of its own (127.0.0.9);
//   3. 1000 slow-header clients each sending a header line every 4 s, beside
//      the real client;
// then the request threads and resident size once the load is gone. Each
// phase is bounded in time and count.
//
// Usage: bench_connections [connections 1000] [seconds per phase 10] [comics 100000] [browse]
// ("browse" runs the mixed browse and the large folder only)

#include "benchseriestree.h"
#include "benchsupport.h"
#include "testarchives.h"

#include "db/databasemanagement.h"
#include "http/httpconnectionhandlerpool.h"
#include "http/httplistener.h"
#include "http/tessaryhttpserver.h"
#include "http/tessaryhttpsessionstore.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "log/logger.h"
#include "server/requestmapper.h"
#include "util/librarypaths.h"
#include "util/programstartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using Bench::findProgram;
using Bench::freePort;
using Bench::idle;
using Bench::loadAverage;
using Bench::statusKiB;

namespace {

// The data route every client asks, set once the library exists.
std::string request;

// With no Connection header, HTTP/1.1 keeps the connection open after the reply, which the
// keep-alive loops below depend on. The target starts at offset 4, straight after "GET ", and
// Rounds::run cuts it out of a finished request by that offset.
std::string requestFor(const std::string &target, const std::string &requestId)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Request-Id: " + requestId + "\r\n\r\n";
}

// The Threads: line holds a plain count, so the value is used without a unit. Clients and server
// share this process, so client threads still running are counted too.
int threadCount()
{
    return int(statusKiB("Threads:"));
}

// A blocking connection from a given loopback address; -1 on failure.
int connectFrom(const char *source, quint16 port, bool blocking)
{
    // With blocking false the socket is non-blocking from birth, so connect returns at once and
    // one thread can open a thousand connections without waiting for each handshake. The caller
    // gets the descriptor and must close it.
    const int fd = ::socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // Without TCP_NODELAY the kernel may hold a small write back until earlier data is
    // acknowledged, which would add delay to the measured times and bunch up the single header
    // lines of slowHeaders.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // The local port is left at 0, so bind fixes only the source address and the kernel picks a
    // free port. EINPROGRESS is the normal result of a non-blocking connect and counts as success
    // here; if the handshake fails later, the caller learns it from poll, send or recv.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof(local)) != 0
        || (::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof(remote)) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether buffer holds a whole reply, with a length or chunked.
bool wholeReply(const std::string &buffer, int *status)
{
    // Called again after each read with everything received so far. It writes status only when it
    // returns true, so a caller that starts with status 0 can tell a broken-off reply from a
    // finished one.
    const size_t end = buffer.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    // A match past the end of the head belongs to the body and is ignored. A chunked reply counts
    // as whole once the buffer ends in the zero-size chunk. Otherwise the size needed is the head,
    // its 4 bytes of blank line and Content-Length: a head ending at 120 with length 500 needs 624
    // bytes. A reply without a length is whole as soon as its head is.
    const size_t chunked = buffer.find("Transfer-Encoding: chunked");
    if (chunked != std::string::npos && chunked < end) {
        if (buffer.size() < 5 || buffer.compare(buffer.size() - 5, 5, "0\r\n\r\n") != 0)
            return false;
    } else {
        size_t length = 0;
        // Header names are matched in exactly this spelling. The 16 added below is the length of
        // "Content-Length: ", so strtoul starts on the first digit. The status is read from offset
        // 9 in the same way, just past "HTTP/1.1 ".
        const size_t at = buffer.find("Content-Length: ");
        if (at != std::string::npos && at < end)
            length = std::strtoul(buffer.c_str() + at + 16, nullptr, 10);
        if (buffer.size() < end + 4 + length)
            return false;
    }
    *status = std::atoi(buffer.c_str() + 9);
    return true;
}

// The real client: one request a connection every 100 ms, each timed.
struct RealClient
{
    // In the order measured, and for 200 replies only; print sorts a copy.
    std::vector<double> latenciesMs;
    int failures = 0;

    // Each turn opens a new connection, so the time covers connecting, sending, the whole reply
    // and closing. The stop flag is read only between requests, so a request under way is finished
    // first and the thread can end a little after the phase does.
    void run(quint16 port, const std::atomic<bool> &stop)
    {
        while (!stop.load()) {
            QElapsedTimer timer;
            timer.start();
            const int fd = connectFrom("127.0.0.9", port, true);
            bool ok = false;
            if (fd >= 0) {
                // Limits each recv to 5 s of silence. On expiry recv returns -1, the loop ends
                // with status still 0 and the turn counts as a failure, so a server that does not
                // answer cannot hold this thread for good.
                timeval limit { 5, 0 };
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
                std::string buffer;
                int status = 0;
                if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) > 0) {
                    char chunk[4096];
                    while (!wholeReply(buffer, &status)) {
                        const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
                        if (got <= 0)
                            break;
                        buffer.append(chunk, size_t(got));
                    }
                }
                ok = status == 200;
                ::close(fd);
            }
            if (ok)
                latenciesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            else
                ++failures;
            // The pause starts when a request has ended, so a slow answer spaces the requests out
            // further: with 400 ms a reply there are about two a second, not ten.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    void print(const char *phase) const
    {
        std::vector<double> sorted = latenciesMs;
        std::sort(sorted.begin(), sorted.end());
        // Picks the value at the rounded-down rank, without interpolation. With 200 values p99 is
        // index 0.99 x 199 = 197.01, so 197, the third largest. No values give 0.
        const auto at = [&](double fraction) {
            return sorted.empty() ? 0.0 : sorted[size_t(fraction * double(sorted.size() - 1))];
        };
        const long over = std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms > 1000; });
        std::printf("  real client during %s: %zu answered, %d failed, median %.1f ms, p99 %.1f ms, max %.1f ms, "
                    "%ld over 1 s\n",
                    phase, sorted.size(), failures, at(0.5), at(0.99), sorted.empty() ? 0.0 : sorted.back(), over);
    }
};

// Many connections driven by one poll loop.
struct Crowd
{
    // One connection and where it stands. An fd of -1 means closed, and poll skips such entries.
    // While waiting is true a request is out and its reply is collecting in buffer; lines is used
    // by slowHeaders only and counts the header lines sent on this connection.
    struct Peer
    {
        int fd = -1;
        std::string buffer;
        QElapsedTimer sent;
        bool waiting = false;
        int lines = 0;
    };
    std::vector<Peer> peers;
    std::vector<double> latenciesMs;
    // Counted by drop, once for each lost connection. In slowHeaders peers reconnect, so this can
    // grow past the number of peers.
    long refused = 0; // 503 or closed by the server
    // In a burst these are the 200 replies. In slowHeaders they are connections on which the
    // server sent something before the end, and each of those is also counted in refused.
    long answered = 0;

    // A connection that fails at once leaves its peer at -1 and is not counted as refused. burst
    // then passes over that peer, while slowHeaders tries to connect it again.
    void open(int count, quint16 port, const std::function<const char *(int)> &source)
    {
        peers.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            peers[size_t(i)].fd = connectFrom(source(i), port, false);
    }

    // Keep-alive clients requesting as fast as the server answers.
    void burst(const std::atomic<bool> &stop)
    {
        // fds[i] belongs to peers[i] throughout; the entries are refilled before each poll because
        // the wanted event changes with the peer's state.
        std::vector<pollfd> fds(peers.size());
        while (!stop.load()) {
            for (size_t i = 0; i < peers.size(); ++i) {
                Peer &peer = peers[i];
                // A peer alternates between two states: writable means it may send its request,
                // readable means part of a reply is there. For a connection still being made,
                // writability also reports that the handshake has ended, so no separate connect
                // step is needed.
                fds[i] = { peer.fd, short(peer.fd < 0 ? 0 : (peer.waiting ? POLLIN : POLLOUT)), 0 };
            }
            // The 100 ms limit lets the loop see the stop flag even when no socket has anything to
            // report.
            if (::poll(fds.data(), nfds_t(fds.size()), 100) <= 0)
                continue;
            for (size_t i = 0; i < peers.size(); ++i) {
                Peer &peer = peers[i];
                // revents can also carry an error or hang-up that was not asked for. Such a peer
                // goes on to send or recv, which then fails and drops it.
                if (peer.fd < 0 || fds[i].revents == 0)
                    continue;
                if (!peer.waiting) {
                    if (::send(peer.fd, request.data(), request.size(), MSG_NOSIGNAL) > 0) {
                        peer.waiting = true;
                        peer.sent.start();
                    } else {
                        drop(peer);
                    }
                    // The reply is left for a later turn: this turn's revents only spoke of
                    // writing, and a recv now could find nothing and be taken for a lost
                    // connection.
                    continue;
                }
                char chunk[4096];
                const ssize_t got = ::recv(peer.fd, chunk, sizeof(chunk), 0);
                if (got <= 0) {
                    drop(peer);
                    continue;
                }
                peer.buffer.append(chunk, size_t(got));
                int status = 0;
                // A peer has one request out at a time, so the buffer holds nothing beyond this
                // reply and can be emptied whole. Clearing waiting makes the next poll ask for
                // writability, which sends the next request straight away.
                if (wholeReply(peer.buffer, &status)) {
                    peer.buffer.clear();
                    peer.waiting = false;
                    if (status == 200) {
                        ++answered;
                        latenciesMs.push_back(double(peer.sent.nsecsElapsed()) / 1e6);
                    } else {
                        // Another status, such as a 503, ends the peer for the rest of the burst,
                        // since burst does not reconnect. It counts as refused, not answered.
                        drop(peer);
                    }
                }
            }
        }
    }

    // A header line every intervalMs, never the end of the head; a peer the
    // server closes comes back.
    void slowHeaders(quint16 port, int intervalMs, const std::atomic<bool> &stop,
                     const std::function<const char *(int)> &source)
    {
        QElapsedTimer clock;
        clock.start();
        // The due time of each peer's next line, on clock's scale. Starting at 0 makes the first
        // line of every open peer due in the first pass.
        std::vector<qint64> nextAt(peers.size(), 0);
        while (!stop.load()) {
            const qint64 now = clock.elapsed();
            for (size_t i = 0; i < peers.size(); ++i) {
                Peer &peer = peers[i];
                if (peer.fd >= 0) {
                    char chunk[4096];
                    // Looks for an answer or a close without waiting. EAGAIN and EWOULDBLOCK mean
                    // that nothing has come, and ENOTCONN that the handshake is not finished;
                    // these leave the peer alone, while a return of 0 or another error means the
                    // connection is gone.
                    const ssize_t got = ::recv(peer.fd, chunk, sizeof(chunk), MSG_DONTWAIT);
                    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN)) {
                        drop(peer);
                    } else if (got > 0) {
                        ++answered; // 408 or 503: closed after it
                        drop(peer);
                    }
                }
                if (peer.fd < 0) {
                    // A closed peer reconnects in the same pass, so the number of open connections
                    // stays near the start value. The 50 ms gives the handshake time before the
                    // first line is sent. If connecting fails, fd stays -1 and the next pass,
                    // about 20 ms later, tries again.
                    peer.fd = connectFrom(source(int(i)), port, false);
                    peer.lines = 0;
                    nextAt[i] = now + 50;
                    continue;
                }
                if (now < nextAt[i])
                    continue;
                // The request line goes first, then header lines with a name of their own:
                // X-Slow-1, X-Slow-2 and so on. The empty line that would end the head is never
                // sent, so the server cannot start on the request.
                const std::string line = peer.lines == 0 ? std::string("GET /v2/version HTTP/1.1\r\n")
                                                         : "X-Slow-" + std::to_string(peer.lines) + ": 1\r\n";
                // The count moves on only when the send succeeds, so a line that could not be sent
                // is tried again after the interval and the request line stays first.
                if (::send(peer.fd, line.data(), line.size(), MSG_NOSIGNAL) > 0)
                    ++peer.lines;
                nextAt[i] = now + intervalMs;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // The single place where a lost connection is counted. It leaves fd at -1, which the loops
    // read as closed and slowHeaders as a cue to reconnect.
    void drop(Peer &peer)
    {
        if (peer.fd >= 0)
            ::close(peer.fd);
        peer.fd = -1;
        ++refused;
    }

    // Closes what is still open without adding to refused, since here it is the bench that ends
    // the connection and not the server.
    void closeAll()
    {
        for (Peer &peer : peers) {
            if (peer.fd >= 0)
                ::close(peer.fd);
            peer.fd = -1;
        }
    }
};

// Clients that each make a fixed number of keep-alive requests, one at a
// time, as fast as they are answered; a request not answered within the
// time-out counts as timed out and ends its client.
struct Rounds
{
    // Measured from the sending of a request. The check runs once a poll turn, so a time-out may
    // be noticed up to about 100 ms late.
    static constexpr qint64 timeoutMs = 10000;

    // Holds 200 replies only. run sorts it at its end, and at and print rely on that order.
    std::vector<double> latenciesMs;
    long timedOut = 0;
    long failed = 0; // refused, closed or not 200
    double wallSeconds = 0;

    // One thread drives all clients: it opens them, then polls until each has made its requests,
    // failed or timed out. There is no stop flag; the time-out on each waiting request is what
    // brings silent clients to an end.
    void run(int clients, int requestsEach, quint16 port, const char *const *sources, int sourceCount)
    {
        struct Client
        {
            int fd = -1;
            std::string request;
            std::string buffer;
            QElapsedTimer sent;
            int done = 0;
            bool waiting = false;
        };
        std::vector<Client> all(static_cast<size_t>(clients));
        for (int i = 0; i < clients; ++i) {
            // Clients are dealt out to the addresses in turn, because the server caps connections
            // per address. With 1000 clients and 8 addresses each address carries 125.
            all[size_t(i)].fd = connectFrom(sources[i % sourceCount], port, false);
            // Takes the target out of the shared request and builds it anew with a request id for
            // this client. For "GET /v2/x HTTP/1.1" the next space is at 9, so 5 characters from
            // offset 4 give "/v2/x". The shared request must be set before this runs.
            all[size_t(i)].request
                    = requestFor(::request.substr(4, ::request.find(' ', 4) - 4), "bench-" + std::to_string(i));
            if (all[size_t(i)].fd < 0)
                ++failed;
        }
        // Room for the largest possible number of replies, so the vector does not grow and copy
        // itself in the middle of the measurement.
        latenciesMs.reserve(size_t(clients) * size_t(requestsEach));
        QElapsedTimer wall;
        wall.start();
        std::vector<pollfd> fds(all.size());
        // Used for a client that has finished as well as for one that failed; the caller does the
        // counting first. Setting fd to -1 takes the client out of both the poll set and the
        // active count.
        auto end = [&](Client &client) {
            ::close(client.fd);
            client.fd = -1;
        };
        for (;;) {
            size_t active = 0;
            for (size_t i = 0; i < all.size(); ++i) {
                Client &client = all[i];
                // Done before the poll entry is filled, so a client that has just timed out enters
                // this turn as -1 and is not counted as active.
                if (client.fd >= 0 && client.waiting && client.sent.elapsed() > timeoutMs) {
                    ++timedOut;
                    end(client);
                }
                fds[i] = { client.fd, short(client.fd < 0 ? 0 : (client.waiting ? POLLIN : POLLOUT)), 0 };
                if (client.fd >= 0)
                    ++active;
            }
            // The one way out of the loop. Without it poll would go on returning empty every 100
            // ms once the last client has closed.
            if (active == 0)
                break;
            if (::poll(fds.data(), nfds_t(fds.size()), 100) <= 0)
                continue;
            for (size_t i = 0; i < all.size(); ++i) {
                Client &client = all[i];
                if (client.fd < 0 || fds[i].revents == 0)
                    continue;
                if (!client.waiting) {
                    if (::send(client.fd, client.request.data(), client.request.size(), MSG_NOSIGNAL) > 0) {
                        client.waiting = true;
                        client.sent.start();
                    } else {
                        ++failed;
                        end(client);
                    }
                    continue;
                }
                char chunk[16384];
                const ssize_t got = ::recv(client.fd, chunk, sizeof(chunk), 0);
                if (got <= 0) {
                    ++failed;
                    end(client);
                    continue;
                }
                client.buffer.append(chunk, size_t(got));
                int status = 0;
                // A reply may arrive in several pieces; the client stays in the waiting state and
                // its clock runs on until the last one is in.
                if (!wholeReply(client.buffer, &status))
                    continue;
                client.buffer.clear();
                client.waiting = false;
                // A failed client gives up its remaining requests, so failed counts clients lost,
                // not requests left unmade: one refused on its first of 20 requests adds 1.
                if (status != 200) {
                    ++failed;
                    end(client);
                    continue;
                }
                latenciesMs.push_back(double(client.sent.nsecsElapsed()) / 1e6);
                if (++client.done == requestsEach)
                    end(client);
            }
        }
        // Taken when the last client has ended, so a single client waiting for its time-out
        // stretches this past 10 s and pulls the throughput down with it.
        wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        std::sort(latenciesMs.begin(), latenciesMs.end());
    }

    double at(double fraction) const
    {
        return latenciesMs.empty() ? 0.0 : latenciesMs[size_t(fraction * double(latenciesMs.size() - 1))];
    }
    // Successful replies over the whole wall time: 20,000 replies in 4 s give 5000 a second.
    double throughput() const { return wallSeconds > 0 ? double(latenciesMs.size()) / wallSeconds : 0.0; }

    void print(int clients, int requestsEach, int sourceCount) const
    {
        std::printf("  %4d keep-alive clients x %d requests from %d addresses: %zu answered in %.2f s (%.0f/s), "
                    "p50 %.1f ms, p99 %.1f ms, max %.1f ms, %ld timed out (no answer in %lld s), %ld failed\n",
                    clients, requestsEach, sourceCount, latenciesMs.size(), wallSeconds, throughput(), at(0.5),
                    at(0.99), latenciesMs.empty() ? 0.0 : latenciesMs.back(), timedOut,
                    static_cast<long long>(timeoutMs / 1000), failed);
    }
};

// Runs the clients on threads of their own for seconds while this thread
// turns the event loop the listener lives on.
void runPhase(int seconds, const std::vector<std::function<void(const std::atomic<bool> &)>> &clients)
{
    // The threads hold references to this flag and to the caller's list of clients. Both outlive
    // them because the joins below come before the return.
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (const auto &client : clients)
        threads.emplace_back([&client, &stop] { client(stop); });
    QEventLoop loop;
    // Ends only the event loop. The clients go on until they next read the flag, so a phase can
    // last somewhat longer than seconds.
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    // This must run on the thread the listener lives on. Joining right away would block that
    // thread, and new connections would not be taken up while the clients wait for them.
    loop.exec();
    stop.store(true);
    for (std::thread &thread : threads)
        thread.join();
}

// Keep-alive clients that each make their own sequence of requests, one at a
// time, as fast as each is answered. A 412 (the comic is still opening, the
// page not extracted yet) is asked again 2 ms later, as a reading app does;
// its latency runs from the first try. A request not answered within the
// time-out ends its client.
struct Browse
{
    static constexpr qint64 timeoutMs = 10000;

    // Sorted at the end of run, as are the lists by kind; at expects sorted values.
    std::vector<double> latenciesMs;
    // The same by kind of request: folder content, cover, remote open, page.
    std::vector<double> kindLatenciesMs[4];
    long timedOut = 0;
    long failed = 0; // refused, closed or neither 200 nor 412
    // Counts each 412, so a request that needed three tries adds 2. These are not failures, and
    // the request still yields one latency.
    long retried = 0;

    // Looks at the request line only, so headers cannot match. The page test must come before the
    // fallback, as both kinds end in /remote: /comic/7/page/0/remote gives 3 and /comic/7/remote
    // gives 2. The numbers index kindLatenciesMs and the names in print.
    static int kindOf(const std::string &bytes)
    {
        const std::string line = bytes.substr(0, bytes.find("\r\n"));
        if (line.find("/content") != std::string::npos)
            return 0;
        if (line.find("/cover/") != std::string::npos)
            return 1;
        return line.find("/page/") != std::string::npos ? 3 : 2;
    }
    double wallSeconds = 0;

    // Clients keep pointers into scripts, which must stay unchanged until run returns. Each script
    // needs at least one request, because the first is read without a check for an empty list. The
    // same scripts can be run against another port, which is how the two servers get equal work.
    void run(const std::vector<std::vector<std::string>> &scripts, quint16 port, const char *const *sources,
             int sourceCount)
    {
        struct Client
        {
            int fd = -1;
            const std::vector<std::string> *script = nullptr;
            size_t next = 0;
            std::string buffer;
            QElapsedTimer sent;
            bool waiting = false;
            // When to ask again, in ms on the wall clock, or -1 when no retry is pending. It also
            // tells the sending step whether this is a first try.
            qint64 retryAt = -1;
        };
        std::vector<Client> all(scripts.size());
        for (size_t i = 0; i < all.size(); ++i) {
            all[i].fd = connectFrom(sources[i % size_t(sourceCount)], port, false);
            all[i].script = &scripts[i];
            if (all[i].fd < 0)
                ++failed;
        }
        QElapsedTimer wall;
        wall.start();
        std::vector<pollfd> fds(all.size());
        const auto end = [](Client &client) {
            ::close(client.fd);
            client.fd = -1;
        };
        for (;;) {
            size_t active = 0;
            bool retrying = false;
            const qint64 now = wall.elapsed();
            for (size_t i = 0; i < all.size(); ++i) {
                Client &client = all[i];
                if (client.fd >= 0 && client.waiting && client.sent.elapsed() > timeoutMs) {
                    ++timedOut;
                    end(client);
                }
                // Three states of an open client: waiting for a reply, ready to send, or pausing
                // after a 412. A pausing client asks for no event, because its idle socket is
                // writable all the time and would make poll return at once, turning the pause into
                // a busy loop.
                short events = 0;
                if (client.fd >= 0) {
                    ++active;
                    if (client.waiting)
                        events = POLLIN;
                    else if (client.retryAt < 0 || client.retryAt <= now)
                        events = POLLOUT;
                    else
                        retrying = true;
                }
                fds[i] = { client.fd, events, 0 };
            }
            if (active == 0)
                break;
            // With a retry pending the wait is cut to 2 ms so that it goes out about when it is
            // due. Otherwise 100 ms is enough to notice time-outs.
            if (::poll(fds.data(), nfds_t(fds.size()), retrying ? 2 : 100) <= 0)
                continue;
            for (size_t i = 0; i < all.size(); ++i) {
                Client &client = all[i];
                if (client.fd < 0 || fds[i].revents == 0)
                    continue;
                if (!client.waiting) {
                    const std::string &bytes = (*client.script)[client.next];
                    if (::send(client.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0) {
                        client.waiting = true;
                        // The clock starts on a first try only, so both the latency and the
                        // time-out cover the 412s and the pauses between them. The test has to
                        // come before retryAt is reset, or a retry would look like a first try.
                        if (client.retryAt < 0)
                            client.sent.start();
                        client.retryAt = -1;
                    } else {
                        ++failed;
                        end(client);
                    }
                    continue;
                }
                char chunk[65536];
                const ssize_t got = ::recv(client.fd, chunk, sizeof(chunk), 0);
                if (got <= 0) {
                    ++failed;
                    end(client);
                    continue;
                }
                client.buffer.append(chunk, size_t(got));
                int status = 0;
                if (!wholeReply(client.buffer, &status))
                    continue;
                client.buffer.clear();
                client.waiting = false;
                // next is left as it is, so the same request is sent again. A later request is not
                // sent before this one succeeds, which keeps the opening of a comic ahead of its
                // pages.
                if (status == 412) {
                    ++retried;
                    client.retryAt = wall.elapsed() + 2;
                    continue;
                }
                if (status != 200) {
                    ++failed;
                    end(client);
                    continue;
                }
                const double ms = double(client.sent.nsecsElapsed()) / 1e6;
                latenciesMs.push_back(ms);
                // next still points at the request just answered; it moves on only in the line
                // below, so the order of these two matters.
                kindLatenciesMs[kindOf((*client.script)[client.next])].push_back(ms);
                if (++client.next == client.script->size())
                    end(client);
            }
        }
        wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        std::sort(latenciesMs.begin(), latenciesMs.end());
        for (std::vector<double> &kind : kindLatenciesMs)
            std::sort(kind.begin(), kind.end());
    }

    static double at(const std::vector<double> &sorted, double fraction)
    {
        return sorted.empty() ? 0.0 : sorted[size_t(fraction * double(sorted.size() - 1))];
    }
    double at(double fraction) const { return at(latenciesMs, fraction); }

    void print(const char *who, size_t clients) const
    {
        // In the order of the numbers kindOf returns; a new kind needs a place in both and in the
        // size of kindLatenciesMs.
        static const char *const kinds[] = { "content", "cover", "open", "page" };
        for (int k = 0; k < 4; ++k)
            std::printf("  %-8s %-8s p50 %.1f ms, p99 %.1f ms (%zu)\n", who, kinds[k], at(kindLatenciesMs[k], 0.5),
                        at(kindLatenciesMs[k], 0.99), kindLatenciesMs[k].size());
        std::printf("  %-8s %zu clients: %zu answered in %.2f s (%.0f/s), p50 %.1f ms, p99 %.1f ms, max %.1f ms, "
                    "%ld timed out, %ld failed, %ld asked again after 412\n",
                    who, clients, latenciesMs.size(), wallSeconds,
                    wallSeconds > 0 ? double(latenciesMs.size()) / wallSeconds : 0.0, at(0.5), at(0.99),
                    latenciesMs.empty() ? 0.0 : latenciesMs.back(), timedOut, failed, retried);
    }
};

// One request on a connection of its own, blocking: the reply's status and
// body (chunks joined); status 0 on failure.
std::pair<int, std::string> fetch(quint16 port, const std::string &bytes)
{
    // The connection closes after one reply, so a repeated call pays for connecting again. This
    // cost is part of the times taken in the large-folder comparison.
    const int fd = connectFrom("127.0.0.1", port, true);
    if (fd < 0)
        return { 0, {} };
    std::string buffer;
    int status = 0;
    if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0) {
        char chunk[65536];
        while (!wholeReply(buffer, &status)) {
            const ssize_t got = ::recv(fd, chunk, sizeof(chunk), 0);
            if (got <= 0)
                break;
            buffer.append(chunk, size_t(got));
        }
    }
    ::close(fd);
    const size_t end = buffer.find("\r\n\r\n");
    // status is still 0 when sending failed or the connection ended before the reply was whole, so
    // a partial body is never handed out.
    if (status == 0 || end == std::string::npos)
        return { 0, {} };
    std::string body = buffer.substr(end + 4);
    // When the header is absent find gives npos, which is not below end, so the body is left as it
    // came.
    if (buffer.find("Transfer-Encoding: chunked") < end) {
        std::string joined;
        size_t at = 0;
        // Joins the chunks. In "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1, 5 bytes are
        // taken from 3, and the next size line starts at 1 + 2 + 5 + 2 = 10, where the size 0 ends
        // the loop. Sizes are hexadecimal, and strtoul stops at the line end.
        for (;;) {
            const size_t line = body.find("\r\n", at);
            if (line == std::string::npos)
                break;
            const size_t size = std::strtoul(body.c_str() + at, nullptr, 16);
            if (size == 0)
                break;
            joined.append(body, line + 2, size);
            at = line + 2 + size + 2;
        }
        body = joined;
    }
    return { status, body };
}

// The same request again until it is not 412 any more.
std::pair<int, std::string> fetchWhenReady(quint16 port, const std::string &bytes)
{
    // With 1 ms between tries this waits at least 5 s before it gives up with status 0. A status
    // other than 412, a failure included, is handed back at once.
    for (int i = 0; i < 5000; ++i) {
        auto reply = fetch(port, bytes);
        if (reply.first != 412)
            return reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return { 0, {} };
}

// hash names the comic's cover, in the covers folder and in the cover route. path is appended
// directly to the library path to get the file.
struct StoredComic
{
    quint64 id = 0;
    quint64 folder = 0;
    QString hash;
    QString path;
};

QList<StoredComic> storedComics(const QString &libraryPath)
{
    QList<StoredComic> comics;
    // The name is kept outside the block because QSqlDatabase::removeDatabase may run only after
    // db and query are gone; otherwise Qt warns that the connection is still in use and the open
    // query stops working.
    QString connection;
    {
        QSqlDatabase db = DataBaseManagement::loadDatabase(libraryDataFolderPath(libraryPath));
        connection = db.connectionName();
        QSqlQuery query(db);
        // Ordered by id so that the lists, and the comics and folders the clients pick from them,
        // do not depend on the order the database happens to return. A query that fails gives an
        // empty list.
        query.exec(QStringLiteral("SELECT c.id, c.parentId, ci.hash, c.path FROM comic c JOIN comic_info ci ON "
                                  "ci.id = c.comicInfoId ORDER BY c.id"));
        while (query.next())
            comics.append({ query.value(0).toULongLong(), query.value(1).toULongLong(), query.value(2).toString(),
                            query.value(3).toString() });
    }
    QSqlDatabase::removeDatabase(connection);
    return comics;
}

// Every comic file a hard link to one small CBZ of two pages; every cover a
// link to one small JPEG-sized file.
bool linkComicFiles(const QString &libraryPath, const QString &scratch, const QList<StoredComic> &comics, bool covers)
{
    // The templates are written on the first call and shared by later calls with the same scratch
    // folder. Hard links cannot cross file systems, so scratch and the library must lie on the
    // same one.
    const QString comicFile = scratch + QStringLiteral("/template.cbz");
    const QString coverFile = scratch + QStringLiteral("/template-cover.jpg");
    if (!QFile::exists(comicFile)) {
        // A 48 KiB byte pattern, not a picture: byte 1 is 7919 >> 3 = 989, of which the low 8
        // bits, 221, are kept. The index is a qsizetype, so the product stays far from
        // overflowing.
        QByteArray page(48 * 1024, '\0');
        for (qsizetype i = 0; i < page.size(); ++i)
            page[i] = char((i * 7919) >> 3);
        if (!TestArchives::writeArchive(comicFile,
                                        { { QStringLiteral("01.jpg"), page }, { QStringLiteral("02.jpg"), page } },
                                        TestArchives::Kind::ZipStored))
            return false;
        QFile cover(coverFile);
        if (!cover.open(QIODevice::WriteOnly) || cover.write(QByteArray(6 * 1024, 'c')) < 0)
            return false;
    }
    const QString coversFolder = libraryDataFolderPath(libraryPath) + QStringLiteral("/covers");
    QDir().mkpath(coversFolder);
    for (const StoredComic &comic : comics) {
        const QString target = libraryPath + comic.path;
        QDir().mkpath(QFileInfo(target).absolutePath());
        // link fails when the target exists, so a file already there is kept. The cover below is
        // checked likewise, which also lets comics with the same hash share one cover.
        if (!QFile::exists(target)
            && ::link(QFile::encodeName(comicFile).constData(), QFile::encodeName(target).constData()) != 0)
            return false;
        if (covers) {
            const QString cover = coversFolder + QLatin1Char('/') + comic.hash + QStringLiteral(".jpg");
            if (!QFile::exists(cover)
                && ::link(QFile::encodeName(coverFile).constData(), QFile::encodeName(cover).constData()) != 0)
                return false;
        }
    }
    return true;
}

// nginx serving root on a free port, 4 workers, as bench_pages runs it; 0
// when it is not installed or does not start.
quint16 startNginx(QProcess &process, const QString &prefix, const QString &root)
{
    const QString nginx = findProgram(QStringLiteral("nginx"));
    if (nginx.isEmpty())
        return 0;
    // Chosen here and written into the configuration, since the caller must know the port before
    // nginx starts.
    const quint16 port = freePort();
    QDir().mkpath(prefix + QStringLiteral("/logs"));
    QDir().mkpath(prefix + QStringLiteral("/tmp"));
    QFile conf(prefix + QStringLiteral("/nginx.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return 0;
    // "daemon off" keeps nginx as the direct child, so the caller's terminate reaches it. The log,
    // pid and temporary paths all lie under prefix, so nothing is written to the system's own
    // folders.
    conf.write(QStringLiteral("daemon off;\nworker_processes 4;\npid %1/nginx.pid;\nerror_log %1/logs/error.log;\n"
                              "events { worker_connections 4096; }\n"
                              "http { access_log off; sendfile on; tcp_nopush on; keepalive_requests 100000000;\n"
                              "  keepalive_timeout 120s; open_file_cache max=20000;\n"
                              "  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
                              "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
                              "  server { listen 127.0.0.1:%2; root %3; } }\n")
                       .arg(prefix)
                       .arg(port)
                       .arg(root)
                       .toUtf8());
    conf.close();
    process.start(nginx,
                  { QStringLiteral("-p"), prefix, QStringLiteral("-c"), conf.fileName(), QStringLiteral("-e"),
                    prefix + QStringLiteral("/logs/error.log") });
    QElapsedTimer waited;
    waited.start();
    // An accepted connection shows that nginx is listening. Until then a connect to the closed
    // loopback port fails at once, and the next try follows 50 ms later, for up to 5 s.
    while (waited.elapsed() < 5000 && process.state() != QProcess::NotRunning) {
        const int fd = connectFrom("127.0.0.1", port, true);
        if (fd >= 0) {
            ::close(fd);
            return port;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("nginx did not start: %s\n", process.readAllStandardError().constData());
    return 0;
}

// Runs work on a thread of its own while this thread turns the event loop
// the listener lives on.
template<typename Work> void whileServing(Work work)
{
    // An early return inside work still sets the flag, as it only leaves work itself. The lambda
    // and what it captures stay alive because the join comes before the return, and results it
    // wrote may be read after that without a lock.
    std::atomic<bool> finished { false };
    std::thread driver([&] {
        work();
        finished.store(true);
    });
    while (!finished.load())
        idle(20);
    driver.join();
}

// Takes a copy, so the caller's order stays. Of 21 values it returns index 10, the middle one; of
// an even count, the upper of the two middle values.
double medianMs(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Phase 0: the mixed browse beside nginx, and the large folder.
void runBrowsePhases(const QString &home, int connections)
{
    TessaryLibraries libraries;
    libraries.load();
    const QString browsePath = home + QStringLiteral("/browse");
    const QString bigPath = home + QStringLiteral("/big");
    QDir().mkpath(libraryDataFolderPath(browsePath));
    QDir().mkpath(libraryDataFolderPath(bigPath));
    Bench::SeriesTree tree;
    // 10 series, each with its own folder and 9 subfolders, make 100 folders; 100 comics in each
    // give the 10,000.
    tree.topFolders = 10;
    tree.subfolders = 9;
    tree.comicsPerFolder = 100;
    tree.comicsInTopFolders = true;
    Bench::SeriesTree big;
    big.topFolders = 1;
    big.comicsPerFolder = 10000;
    big.comicsInTopFolders = true;
    std::fprintf(stderr, "generating the browse library (10,000 comics with files) and a folder of 10,000...\n");
    if (!Bench::generateSeriesTree(libraryDataFolderPath(browsePath), tree)
        || !Bench::generateSeriesTree(libraryDataFolderPath(bigPath), big)) {
        std::printf("cannot generate the browse libraries\n");
        return;
    }
    const QList<StoredComic> comics = storedComics(browsePath);
    const QList<StoredComic> bigComics = storedComics(bigPath);
    // The browse library gets a file and a cover for each comic. In the large one only the middle
    // comic gets a file, since it is the only one opened there and the listing is asked for
    // without covers. The emptiness test comes before the access to the middle entry.
    if (!linkComicFiles(browsePath, home, comics, true) || bigComics.isEmpty()
        || !linkComicFiles(bigPath, home, { bigComics.at(bigComics.size() / 2) }, false)) {
        std::printf("cannot write the comic files\n");
        return;
    }
    libraries.addLibrary(QStringLiteral("Browse"), browsePath);
    libraries.addLibrary(QStringLiteral("Big"), bigPath);
    libraries.save();
    installLibraryListForDatabaseAccess();

    // Ids are looked up by name after both libraries are added; the routes carry the number, not
    // the name.
    const std::string browseId = std::to_string(libraries.getId(QStringLiteral("Browse")));
    const std::string bigId = std::to_string(libraries.getId(QStringLiteral("Big")));
    // A QMap returns its keys in ascending order, so the same client picks the same folders in
    // each run.
    QMap<quint64, QList<StoredComic>> byFolder;
    for (const StoredComic &comic : comics)
        byFolder[comic.folder].append(comic);
    const QList<quint64> folders = byFolder.keys();

    // Written and synced before the server is created, so that the value is in the file by then.
    // It keeps the server on the loopback interface.
    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
    settings.sync();
    TessaryHttpServer server([](QObject *parent) { return new RequestMapper(parent); });
    const quint16 port = freePort();
    server.start(port);
    if (!server.isListening()) {
        std::printf("cannot listen\n");
        return;
    }

    // Each client's browse: twice a folder's content, 10 of its covers, a
    // comic opened for remote reading and its two pages.
    std::vector<std::vector<std::string>> scripts;
    scripts.resize(size_t(connections));
    QSet<QString> targets;
    for (int c = 0; c < connections; ++c) {
        const std::string id = "browse-" + std::to_string(c);
        for (int round = 0; round < 2; ++round) {
            // Spreads the clients over the folders and gives each another folder in the second
            // round: of 100 folders, client 3 takes (21 + 0) % 100 = 21, then (21 + 31) % 100 =
            // 52.
            const quint64 folder = folders.at((c * 7 + round * 31) % folders.size());
            const QList<StoredComic> &inFolder = byFolder[folder];
            const auto add = [&](const std::string &target) {
                scripts[size_t(c)].push_back(requestFor(target, id));
                targets.insert(QString::fromStdString(target));
            };
            add("/v2/library/" + browseId + "/folder/" + std::to_string(folder) + "/content");
            // Steps of 9 from the client's own offset: client 0 asks positions 0, 9, 18 up to 81,
            // ten different covers in a folder of 100.
            for (int k = 0; k < 10; ++k)
                add("/v2/library/" + browseId + "/cover/"
                    + inFolder.at((c + k * 9) % inFolder.size()).hash.toStdString() + ".jpg");
            const std::string comic = "/v2/library/" + browseId + "/comic/"
                    + std::to_string(inFolder.at((c * 13 + round) % inFolder.size()).id);
            // The opening must stand before the pages, because a client goes through its script in
            // order and a page is only served for an opened comic.
            add(comic + "/remote");
            add(comic + "/page/0/remote");
            add(comic + "/page/1/remote");
        }
    }

    // nginx's root: the bytes the server answers, at the same paths. A page
    // is asked after its comic was opened, on one session.
    const QString root = home + QStringLiteral("/static");
    // Stays true only if each reply was 200 and was written in full. Otherwise the nginx run is
    // left out, since it would answer with missing or shortened files.
    bool copied = true;
    whileServing([&] {
        for (const QString &target : std::as_const(targets)) {
            const std::string path = target.toStdString();
            // Pages are fetched further down, right after their own comic is opened. The set has
            // no useful order, so taken from here a page could come before its opening.
            if (target.contains(QStringLiteral("/page/")))
                continue;
            const auto reply = fetchWhenReady(port, requestFor(path, "reference"));
            if (reply.first != 200) {
                std::printf("no reference for %s: %d\n", path.c_str(), reply.first);
                copied = false;
                return;
            }
            QDir().mkpath(QFileInfo(root + target).absolutePath());
            QFile file(root + target);
            copied = copied && file.open(QIODevice::WriteOnly)
                    && file.write(reply.second.data(), qint64(reply.second.size())) == qint64(reply.second.size());
            // Cutting the 7 characters of "/remote" leaves the comic's path:
            // /v2/library/1/comic/7/remote becomes /v2/library/1/comic/7, to which the page part
            // is added. The request id stays "reference" for the opening and its pages.
            if (target.endsWith(QStringLiteral("/remote"))) {
                for (const char *page : { "/page/0/remote", "/page/1/remote" }) {
                    const std::string pageTarget = path.substr(0, path.size() - 7) + page;
                    const auto bytes = fetchWhenReady(port, requestFor(pageTarget, "reference"));
                    QDir().mkpath(QFileInfo(root + QString::fromStdString(pageTarget)).absolutePath());
                    QFile pageFile(root + QString::fromStdString(pageTarget));
                    copied = copied && bytes.first == 200 && pageFile.open(QIODevice::WriteOnly)
                            && pageFile.write(bytes.second.data(), qint64(bytes.second.size()))
                                    == qint64(bytes.second.size());
                }
            }
        }
    });
    // nginx's workers do not run as this user.
    QProcess::execute(QStringLiteral("chmod"), { QStringLiteral("-R"), QStringLiteral("a+rX"), home });

    static const char *const eight[] = { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5",
                                         "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.10" };
    std::printf("mixed browse (folder content, 10 covers, remote open, 2 pages; twice) of %d clients on 10,000 "
                "comics in 100 folders, %d cores, load average %s:\n",
                connections, QThread::idealThreadCount(), loadAverage().constData());
    Browse ours;
    whileServing([&] { ours.run(scripts, port, eight, 8); });
    ours.print("tessary", scripts.size());
    QProcess nginx;
    // A port of 0 stands for both an incomplete copy and an nginx that could not be started;
    // either way the reference is skipped and the server's own figures remain.
    const quint16 nginxPort = copied ? startNginx(nginx, home + QStringLiteral("/nginx"), root) : 0;
    if (nginxPort != 0) {
        Browse reference;
        whileServing([&] { reference.run(scripts, nginxPort, eight, 8); });
        reference.print("nginx", scripts.size());
        // nginx is stopped before the large-folder comparison, so its workers take no processor
        // time from it.
        nginx.terminate();
        nginx.waitForFinished(5000);
        std::printf("  p99 %.1f ms against nginx's %.1f ms (target at most 250 ms, no time-out or refusal: %s)\n",
                    ours.at(0.99), reference.at(0.99),
                    ours.at(0.99) <= 250 && ours.timedOut == 0 && ours.failed == 0 ? "holds" : "does not hold");
    } else {
        std::printf("  no nginx reference (scripts/bench-tools.sh installs it)\n");
    }
    std::fflush(stdout);

    // A remote open in the folder of 10,000 against listing that folder.
    const StoredComic &middle = bigComics.at(bigComics.size() / 2);
    // The opened comic and the listed folder belong together: middle's own folder is listed, and
    // the comic sits halfway through it by id, not at an end that could be found sooner.
    const std::string listing
            = requestFor("/v2/library/" + bigId + "/folder/" + std::to_string(middle.folder) + "/content", "big");
    const std::string open
            = requestFor("/v2/library/" + bigId + "/comic/" + std::to_string(middle.id) + "/remote", "big");
    std::vector<double> lists;
    std::vector<double> opens;
    bool answered = true;
    whileServing([&] {
        // Listing and opening take turns, so a slow spell of the machine falls on both alike. 21
        // of each is an odd number, which gives the median a true middle value.
        for (int i = 0; i < 21; ++i) {
            for (const bool opening : { false, true }) {
                QElapsedTimer timer;
                timer.start();
                answered = answered && fetch(port, opening ? open : listing).first == 200;
                (opening ? opens : lists).push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
    });
    const double list = medianMs(lists);
    const double opened = medianMs(opens);
    std::printf("a remote open in a folder of %lld comics %.1f ms, listing that folder %.1f ms: %.2f x (target at "
                "most 2)%s\n",
                static_cast<long long>(bigComics.size()), opened, list, list > 0 ? opened / list : 0.0,
                answered ? "" : " (a request failed)");
    std::fflush(stdout);
    server.stop();
}

} // namespace

int main(int argc, char *argv[])
{
    // The process as the server sets it up: among the rest, Qt's messages
    // reach the log, where debug lines are dropped at the default level
    // (printed, a line per opened archive would queue the request threads
    // on stderr's lock), and TZ names the zone file.
    Tessary::prepareProgramProcess();
    // Both ends of every connection live in this process.
    rlimit limit {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Raises the soft limit to the hard one, which needs no privileges. limit is tested again
    // below, where 1000 connections call for 2 x 1000 + 256 = 2256 descriptors, the 256 being left
    // for files, databases and the rest.
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    // The two variables are set before the application object and before any settings are opened,
    // so data and configuration go to this folder, which is removed when main ends.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit() + "/data");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit() + "/config");
    QCoreApplication app(argc, argv);
    Tessary::Logger::instance().setLoggingLevel(Tessary::LogLevel::Error);
    // Text that is not a number converts to 0 and is raised to 1, so a bad argument gives a tiny
    // run and not an error. The arguments go by position: "browse" is only seen as the fourth,
    // after the three numbers.
    const int connections = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 1000;
    const int seconds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 10;
    if (limit.rlim_cur < rlim_t(2 * connections + 256))
        std::printf("(descriptor limit %llu is low for %d connections)\n",
                    static_cast<unsigned long long>(limit.rlim_cur), connections);

    const int comics = argc > 3 ? qMax(1000, QByteArray(argv[3]).toInt()) : 100000;
    // Set before the browse phases open settings or the library list, since Qt derives its
    // standard data and configuration paths from the application name.
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    runBrowsePhases(home.path(), connections);
    if (argc > 4 && QByteArray(argv[4]) == "browse") {
        // The same step closes the full run: the current session store is unset before app, a
        // local of main, is destroyed.
        TessaryHttpSessionStore::setCurrent(nullptr);
        return 0;
    }

    // The library: 100 series of 10 folders (the series folder and 9
    // volumes) of 100 comics each, so 1,000 folders of 100 comics for the
    // default 100,000.
    QCoreApplication::setApplicationName(QStringLiteral("TessaryLibrary"));
    const QString libraryPath = home.path() + QStringLiteral("/library");
    QDir().mkpath(libraryDataFolderPath(libraryPath));
    Bench::SeriesTree tree;
    // Whole series of 1000 comics, rounded down and at least one: 2500 asked for gives 2 series
    // and 2000 comics. The messages print this product, not the argument.
    tree.topFolders = qMax(1, comics / 1000);
    tree.subfolders = 9;
    tree.comicsPerFolder = 100;
    tree.comicsInTopFolders = true;
    std::fprintf(stderr, "generating %d comics...\n", tree.topFolders * 1000);
    if (!Bench::generateSeriesTree(libraryDataFolderPath(libraryPath), tree)) {
        std::fprintf(stderr, "cannot generate the library\n");
        return 1;
    }
    TessaryLibraries libraries;
    libraries.addLibrary(QStringLiteral("Bench"), libraryPath);
    if (!libraries.save()) {
        std::fprintf(stderr, "cannot save the list of libraries\n");
        return 1;
    }
    // Follows the save whose success was just checked, and comes before the server starts to
    // answer requests for the new library.
    installLibraryListForDatabaseAccess();
    // Counts ten folder ids a series, beginning at 2. With 100 series that is 2 + 10 x 50 + 5 =
    // 507, the sixth id of the series that starts at 502. If the generator numbered folders in
    // another way, this sum would have to change with it.
    const QString target = QStringLiteral("/v2/library/%1/folder/%2/content")
                                   .arg(libraries.getId(QStringLiteral("Bench")))
                                   .arg(2 + 10 * (tree.topFolders / 2) + 5); // a volume of a middle series
    // Must be set before any client starts: the threads read this variable without a lock, and it
    // does not change after this point.
    request = requestFor(target.toStdString(), "bench-burst");

    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
    settings.sync();
    TessaryHttpServer server([](QObject *parent) { return new RequestMapper(parent); });
    const quint16 port = freePort();
    server.start(port);
    if (!server.isListening()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    // Reads the file again now that the server has started, so values it stored there are seen.
    // The fallback of 10000 ms applies only where a key is absent, and both numbers set the length
    // of later phases.
    settings.sync();
    const int cleanupMs = settings.value(QStringLiteral("listener/cleanupInterval"), 10000).toInt();
    const int readTimeoutMs = settings.value(QStringLiteral("listener/readTimeout"), 10000).toInt();
    std::printf("%d connections, %d s a phase; listener defaults (minThreads %d, maxThreads %d, readTimeout %d ms), "
                "%d I/O threads, at most %d connections per address\n",
                connections, seconds, settings.value(QStringLiteral("listener/minThreads")).toInt(),
                settings.value(QStringLiteral("listener/maxThreads")).toInt(), readTimeoutMs,
                HttpConnectionHandlerPool::ioThreadCount(), HttpConnectionHandlerPool::maxConnectionsPerPeer);
    std::printf("%d request threads at most; route %s (%d comics in the library, %d cores)\n",
                HttpConnectionHandlerPool::requestThreadCount(
                        settings.value(QStringLiteral("listener/maxThreads")).toInt()),
                qPrintable(target), tree.topFolders * 1000, QThread::idealThreadCount());
    std::printf("before: %d threads, resident %lld KiB\n", threadCount(), static_cast<long long>(statusKiB("VmRSS:")));
    std::fflush(stdout);

    // Fixed rounds: 10 clients, then 1000 (or as many as asked) from 8
    // addresses, 20 requests each. The listener turns on this thread, so the
    // clients run on another one.
    {
        static const char *const eight[] = { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5",
                                             "127.0.0.6", "127.0.0.7", "127.0.0.8", "127.0.0.10" };
        // The result is written by the driver thread and read only after the join. Returning it by
        // value lets the two rounds be compared once both are over; the first round's connections
        // are closed by then, so they do not add to the second.
        const auto round = [&](int clients) {
            Rounds rounds;
            std::atomic<bool> finished { false };
            std::thread driver([&] {
                rounds.run(clients, 20, port, eight, 8);
                finished.store(true);
            });
            while (!finished.load())
                idle(50);
            driver.join();
            return rounds;
        };
        std::printf("fixed rounds of the data route:\n");
        const Rounds few = round(10);
        few.print(10, 20, 8);
        const Rounds many = round(connections);
        many.print(connections, 20, 8);
        // The ratio is 0 when the small round had no successful reply, which avoids a division by
        // zero and reads as a missed target.
        std::printf("  p99 at %d clients %.1f ms (target at most 1000 ms), %ld timed out (target 0); throughput at %d "
                    "connections %.2f x that at 10 (target at least 0.8)\n",
                    connections, many.at(0.99), many.timedOut, connections,
                    few.throughput() > 0 ? many.throughput() / few.throughput() : 0.0);
        std::fflush(stdout);
    }

    // Burst: keep-alive clients over four addresses.
    static const char *const addresses[] = { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5" };
    // With 1000 connections each of the four addresses carries 250. None of them is the real
    // client's, so a limit reached on one address does not refuse its requests.
    auto spread = [](int i) { return addresses[i % 4]; };
    {
        Crowd crowd;
        crowd.open(connections, port, spread);
        RealClient real;
        // Crowd and real client run on separate threads and share only the read-only request and
        // the stop flag. Their counters need no lock because they are read after runPhase has
        // joined both.
        runPhase(seconds,
                 { [&](const std::atomic<bool> &stop) { crowd.burst(stop); },
                   [&](const std::atomic<bool> &stop) { real.run(port, stop); } });
        // burst leaves the latencies in the order they came, so they are sorted here before the
        // median is taken.
        std::sort(crowd.latenciesMs.begin(), crowd.latenciesMs.end());
        const double median = crowd.latenciesMs.empty() ? 0 : crowd.latenciesMs[crowd.latenciesMs.size() / 2];
        std::printf("burst of %d keep-alive clients: %ld answers (%.0f/s), median %.2f ms, %ld connections lost; "
                    "peak %d threads\n",
                    connections, crowd.answered, double(crowd.answered) / seconds, median, crowd.refused,
                    threadCount());
        real.print("the burst");
        crowd.closeAll();
    }
    std::fflush(stdout);

    // One address past its cap: the rest of its connections are refused.
    {
        Crowd crowd;
        crowd.open(connections, port, [](int) { return "127.0.0.6"; });
        // This crowd sends nothing and needs no thread. The 3 s of event loop on the listener's
        // own thread give the server time to accept the connections and refuse those past the cap.
        idle(3000);
        // The server's own count is used because a connection it has refused still has an open
        // descriptor on this side until something reads from it. The result is -1 if there is no
        // listener or no pool.
        std::printf("%d connections from one address: %d held by the server\n", connections,
                    server.listener() && server.listener()->pool()
                            ? server.listener()->pool()->connectionsFrom(QHostAddress(QStringLiteral("127.0.0.6")))
                            : -1);
        crowd.closeAll();
    }
    std::fflush(stdout);

    // Slow headers.
    {
        Crowd crowd;
        crowd.open(connections, port, spread);
        RealClient real;
        // Long enough for the head deadline to cut the first ones off.
        const int attackSeconds = qMax(seconds, readTimeoutMs / 1000 + 5);
        // At 10 s a phase and a read time-out of 10000 ms this lasts max(10, 10 + 5) = 15 s. A
        // line every 4 s is well inside that time-out, so a deadline that started afresh with each
        // line would not cut these clients off; one for the whole head does.
        runPhase(attackSeconds,
                 { [&](const std::atomic<bool> &stop) { crowd.slowHeaders(port, 4000, stop, spread); },
                   [&](const std::atomic<bool> &stop) { real.run(port, stop); } });
        std::printf("slow-header attack of %d connections (a line every 4 s) for %d s: %ld closed by the server, "
                    "%ld of them with an answer (408/503)\n",
                    connections, attackSeconds, crowd.refused, crowd.answered);
        real.print("the attack");
        crowd.closeAll();
    }
    std::fflush(stdout);

    // Taken right after the last crowd is closed and before the wait, to have the loaded state for
    // comparison.
    const qint64 rssLoaded = statusKiB("VmRSS:");
    const int threadsLoaded = threadCount();
    // Longer than two cleanup intervals, so at least one whole interval falls in it wherever the
    // timer stood; with 10000 ms it is 21 s. The event loop turns meanwhile, so timers and closed
    // connections on this thread are dealt with before the second reading.
    idle(2 * cleanupMs + 1000);
    std::printf("after the load: %d threads, resident %lld KiB; %d s later: %d threads, resident %lld KiB\n",
                threadsLoaded, static_cast<long long>(rssLoaded), (2 * cleanupMs + 1000) / 1000, threadCount(),
                static_cast<long long>(statusKiB("VmRSS:")));
    server.stop();
    TessaryHttpSessionStore::setCurrent(nullptr);
    return 0;
}
