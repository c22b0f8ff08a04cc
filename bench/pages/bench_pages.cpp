// Page serving of API v2 beside nginx serving the same page bytes as static
// files, in one run on the loopback interface.
//
// A library of large comics is generated (stored CBZ files of incompressible
// pages). Throughput: every connection is a client of its own (its own
// x-request-id) that opens a comic, waits until its pages are extracted and
// then fetches pages for the measured time; nginx gets the same number of
// connections fetching the same bytes as files. Memory: the clients keep
// opening comics (each open read to its last page) and the resident size is
// printed after 100 and after all opens; it has to stay flat.
//
// Usage: bench_pages [comics 20] [pages 60] [page KiB 1024] [connections 32]
//                    [seconds 5] [opens 500]
// Needs nginx on the PATH for the comparison (skipped without it).

#include "api/apirequestsupport.h"
#include "comic/comicfixtures.h"
#include "db/databasemanagement.h"
#include "db/dbhelper.h"
#include "http/tessaryhttpserver.h"
#include "http/tessaryhttpsessionstore.h"
#include "library/librarylistsource.h"
#include "library/tessarylibraries.h"
#include "log/logger.h"
#include "server/requestmapper.h"
#include "util/librarypaths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Options
{
    int comics = 20;
    int pages = 60;
    int pageKiB = 1024;
    int connections = 32;
    int seconds = 5;
    int opens = 500;
};

QByteArray noise(int seed, int size)
{
    QByteArray bytes;
    bytes.reserve(size + 20);
    QByteArray block = QCryptographicHash::hash(QByteArray::number(seed), QCryptographicHash::Sha1);
    while (bytes.size() < size) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha1);
        bytes += block;
    }
    bytes.truncate(size);
    return bytes;
}

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// One keep-alive connection that reads replies framed by length or chunks.
class Connection
{
public:
    bool open(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        return m_socket.waitForConnected(5000);
    }

    // The status, or 0 on a fault; bodySize receives the body's length.
    int get(const QByteArray &target, const QByteArray &requestId, qint64 *bodySize = nullptr)
    {
        QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!requestId.isEmpty())
            request += "X-Request-Id: " + requestId + "\r\n";
        request += "\r\n";
        m_socket.write(request);
        if (!m_socket.waitForBytesWritten(10000))
            return 0;
        QByteArray head;
        if (!readUntil("\r\n\r\n", &head))
            return 0;
        const int status = head.mid(9, 3).toInt();
        const QByteArray lower = head.toLower();
        qint64 size = 0;
        if (lower.contains("transfer-encoding: chunked")) {
            while (true) {
                QByteArray line;
                if (!readUntil("\r\n", &line))
                    return 0;
                const qint64 chunk = line.trimmed().toLongLong(nullptr, 16);
                if (!skip(chunk + 2))
                    return 0;
                if (chunk == 0)
                    break;
                size += chunk;
            }
        } else {
            const qsizetype at = lower.indexOf("content-length:");
            if (at >= 0)
                size = lower.mid(at + 15, lower.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            if (!skip(size))
                return 0;
        }
        if (bodySize)
            *bodySize = size;
        return status;
    }

private:
    bool fill()
    {
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(10000))
            return false;
        m_buffer += m_socket.readAll();
        return true;
    }
    bool readUntil(const QByteArray &end, QByteArray *out)
    {
        while (true) {
            const qsizetype at = m_buffer.indexOf(end);
            if (at >= 0) {
                *out = m_buffer.left(at + end.size());
                m_buffer.remove(0, at + end.size());
                return true;
            }
            if (!fill())
                return false;
        }
    }
    bool skip(qint64 count)
    {
        while (m_buffer.size() < count) {
            count -= m_buffer.size();
            m_buffer.clear();
            if (!fill())
                return false;
        }
        m_buffer.remove(0, count);
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
};

struct Figures
{
    qint64 requests = 0;
    qint64 errors = 0;
    double seconds = 0;
    std::vector<qint64> latenciesNs;
};

double percentileMs(std::vector<qint64> values, double fraction)
{
    if (values.empty())
        return 0;
    const auto index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
    return static_cast<double>(values[index]) / 1e6;
}

// Runs one function per connection on threads of their own while this thread
// turns the event loop the server lives on.
void runClients(int connections, const std::function<void(int)> &client)
{
    std::atomic<int> running { connections };
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            client(c);
            --running;
        });
    }
    // A running event loop, as in the programs: replaced comics and their
    // threads are deleted by deferred deletes, which only a loop carries out.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (running.load() == 0)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    for (std::thread &thread : threads)
        thread.join();
}

// Fetches for the measured time; prepare runs first on each connection and
// the clock starts when all are ready.
Figures measure(quint16 port, const Options &options, const std::function<bool(Connection &, int)> &prepare,
                const std::function<QByteArray(int client, int index)> &target,
                const std::function<QByteArray(int client)> &requestId)
{
    Figures figures;
    std::mutex mutex;
    std::atomic<int> ready { 0 };
    std::atomic<bool> go { false };
    std::atomic<bool> stop { false };
    QElapsedTimer wall;
    std::thread timer([&] {
        while (ready.load() < options.connections)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        wall.start();
        go.store(true);
        std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
        stop.store(true);
    });
    runClients(options.connections, [&](int c) {
        Connection connection;
        std::vector<qint64> latencies;
        qint64 errors = 0;
        const bool ok = connection.open(port) && prepare(connection, c);
        ++ready;
        while (!go.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        QElapsedTimer clock;
        for (int i = 0; ok && !stop.load(); ++i) {
            clock.start();
            qint64 size = 0;
            if (connection.get(target(c, i), requestId(c), &size) != 200
                || size != qint64(options.pageKiB) * 1024) {
                ++errors;
                break;
            }
            latencies.push_back(clock.nsecsElapsed());
        }
        std::lock_guard<std::mutex> lock(mutex);
        figures.requests += qint64(latencies.size());
        figures.errors += errors + (ok ? 0 : 1);
        figures.latenciesNs.insert(figures.latenciesNs.end(), latencies.begin(), latencies.end());
    });
    timer.join();
    figures.seconds = double(wall.nsecsElapsed()) / 1e9;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // nginx's workers do not run as this user: they have to read the pages.
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                               | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Settings and the list of libraries go into a folder of the run's own.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit() + "/data");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit() + "/config");
    QCoreApplication app(argc, argv);
    Tessary::Logger::instance().setLoggingLevel(Tessary::LogLevel::Error);

    Options options;
    auto arg = [&](int index, int fallback) { return argc > index ? qMax(1, QByteArray(argv[index]).toInt()) : fallback; };
    options.comics = arg(1, options.comics);
    options.pages = arg(2, options.pages);
    options.pageKiB = arg(3, options.pageKiB);
    options.connections = arg(4, options.connections);
    options.seconds = arg(5, options.seconds);
    options.opens = arg(6, options.opens);
    const int pageBytes = options.pageKiB * 1024;

    // The library and the same pages as plain files.
    const QString libraryPath = home.path() + QStringLiteral("/library");
    const QString staticRoot = home.path() + QStringLiteral("/static");
    QDir().mkpath(libraryDataFolderPath(libraryPath));
    QList<quint64> comicIds;
    {
        QSqlDatabase db = DataBaseManagement::createDatabase(libraryDbFilePath(libraryPath));
        const QString connection = db.connectionName();
        for (int c = 0; c < options.comics; ++c) {
            QList<Fixtures::Entry> entries;
            QDir().mkpath(staticRoot + QStringLiteral("/c%1").arg(c));
            for (int p = 0; p < options.pages; ++p) {
                const QByteArray bytes = noise(c * 1000 + p, pageBytes);
                entries.append({ QStringLiteral("%1.jpg").arg(p, 3, 10, QLatin1Char('0')), bytes });
                QFile file(staticRoot + QStringLiteral("/c%1/p%2.jpg").arg(c).arg(p));
                if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                    return 1;
            }
            const QString name = QStringLiteral("comic %1.cbz").arg(c);
            if (!Fixtures::writeArchive(libraryPath + QStringLiteral("/") + name, entries, Fixtures::Kind::ZipStored))
                return 1;
            ComicDB comic = DBHelper::loadComicByHash(
                    name, QStringLiteral("/") + name,
                    QStringLiteral("%1").arg(c, 40, 10, QLatin1Char('0')) + QString::number(pageBytes), db);
            comic.parentId = 1;
            comic.info.numPages = options.pages;
            comicIds.append(DBHelper::insert(comic, db, false));
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
    TessaryLibraries libraries;
    libraries.load();
    libraries.addLibrary(QStringLiteral("Bench"), libraryPath);
    libraries.save();
    const QByteArray libraryId = QByteArray::number(libraries.getId(QStringLiteral("Bench")));
    installLibraryListForDatabaseAccess();

    QSettings settings(TessaryHttpServer::settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("listener/host"), QStringLiteral("127.0.0.1"));
    settings.setValue(QStringLiteral("listener/minThreads"), options.connections + 4);
    settings.setValue(QStringLiteral("listener/maxThreads"), options.connections * 2 + 8);
    settings.sync();
    TessaryHttpServer server([](QObject *parent) { return new RequestMapper(parent); });
    const quint16 port = freePort();
    server.start(port);
    if (!server.isListening()) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }

    auto comicTarget = [&](int comic) { return "/v2/library/" + libraryId + "/comic/" + QByteArray::number(comicIds.at(comic % options.comics)); };
    auto pageTarget = [&](int comic, int page) { return comicTarget(comic) + "/page/" + QByteArray::number(page % options.pages); };
    auto clientId = [](int client) { return "bench-client-" + QByteArray::number(client); };
    // Open a comic and read until its last page is there.
    auto openAndExtract = [&](Connection &connection, int client, int comic) {
        if (connection.get(comicTarget(comic), clientId(client)) != 200)
            return false;
        QElapsedTimer waited;
        waited.start();
        while (connection.get(pageTarget(comic, options.pages - 1), clientId(client)) != 200) {
            if (waited.elapsed() > 60000)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    };

    std::printf("%d comics of %d pages of %d KiB, %d connections, %d s each\n", options.comics, options.pages,
                options.pageKiB, options.connections, options.seconds);
    std::printf("%-10s %12s %10s %10s %10s %8s %12s\n", "server", "requests/s", "MiB/s", "p50 ms", "p99 ms", "errors",
                "peak KiB");

    const Figures tessary = measure(
            port, options, [&](Connection &connection, int c) { return openAndExtract(connection, c, c); },
            [&](int c, int i) { return pageTarget(c, i); }, clientId);
    const double tessaryRate = double(tessary.requests) / tessary.seconds;
    std::printf("%-10s %12.0f %10.1f %10.3f %10.3f %8lld %12lld\n", "tessary", tessaryRate,
                tessaryRate * options.pageKiB / 1024.0, percentileMs(tessary.latenciesNs, 0.5),
                percentileMs(tessary.latenciesNs, 0.99), static_cast<long long>(tessary.errors),
                static_cast<long long>(statusKiB("VmHWM:")));
    std::fflush(stdout);

    // nginx with the same bytes as static files.
    const QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"))
            .isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("nginx"), { QStringLiteral("/usr/sbin") })
                       : QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (nginx.isEmpty()) {
        std::printf("%-10s (not installed)\n", "nginx");
    } else {
        const quint16 nginxPort = freePort();
        const QString prefix = home.path() + QStringLiteral("/nginx");
        QDir().mkpath(prefix + QStringLiteral("/logs"));
        QFile conf(prefix + QStringLiteral("/nginx.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("daemon off;\nworker_processes auto;\npid %1/nginx.pid;\nerror_log %1/logs/error.log;\n"
                                  "events { worker_connections 4096; }\n"
                                  "http { access_log off; sendfile on; tcp_nopush on; keepalive_requests 100000000;\n"
                                  "  keepalive_timeout 120s;\n  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
                                  "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
                                  "  server { listen 127.0.0.1:%2; root %3; } }\n")
                           .arg(prefix)
                           .arg(nginxPort)
                           .arg(staticRoot)
                           .toUtf8());
        conf.close();
        QProcess process;
        process.start(nginx, { QStringLiteral("-p"), prefix, QStringLiteral("-c"), conf.fileName(),
                               QStringLiteral("-e"), prefix + QStringLiteral("/logs/error.log") });
        QElapsedTimer waited;
        waited.start();
        bool up = false;
        while (!up && waited.elapsed() < 5000 && process.state() != QProcess::NotRunning) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, nginxPort);
            up = probe.waitForConnected(100);
        }
        if (!up) {
            std::printf("%-10s (did not start)\n", "nginx");
        } else {
            const Figures figures = measure(
                    nginxPort, options, [](Connection &, int) { return true; },
                    [&](int c, int i) {
                        return QStringLiteral("/c%1/p%2.jpg").arg(c % options.comics).arg(i % options.pages).toUtf8();
                    },
                    [](int) { return QByteArray(); });
            const double rate = double(figures.requests) / figures.seconds;
            std::printf("%-10s %12.0f %10.1f %10.3f %10.3f %8lld %12s\n", "nginx", rate, rate * options.pageKiB / 1024.0,
                        percentileMs(figures.latenciesNs, 0.5), percentileMs(figures.latenciesNs, 0.99),
                        static_cast<long long>(figures.errors), "-");
            std::printf("tessary / nginx: %.0f%%\n", rate > 0 ? 100.0 * tessaryRate / rate : 0.0);
        }
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    std::fflush(stdout);

    // Memory while clients keep opening comics.
    std::atomic<int> opened { 0 };
    std::atomic<int> failures { 0 };
    qint64 rssAt100 = -1;
    std::mutex rssMutex;
    const qint64 rssBefore = statusKiB("VmRSS:");
    runClients(options.connections, [&](int c) {
        Connection connection;
        if (!connection.open(port)) {
            ++failures;
            return;
        }
        for (int round = 0;; ++round) {
            const int number = opened.fetch_add(1);
            if (number >= options.opens)
                break;
            if (!openAndExtract(connection, c, c + round + 1))
                ++failures;
            if (number + 1 == 100) {
                std::lock_guard<std::mutex> lock(rssMutex);
                rssAt100 = statusKiB("VmRSS:");
            }
        }
    });
    // Let the replaced comics finish their deferred deletes.
    {
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const qint64 rssAtEnd = statusKiB("VmRSS:");
    std::printf("opens: %d, failures %d; resident KiB before %lld, after 100 opens %lld, after %d opens %lld "
                "(%+.1f%%); peak %lld\n",
                options.opens, failures.load(), static_cast<long long>(rssBefore), static_cast<long long>(rssAt100),
                options.opens, static_cast<long long>(rssAtEnd),
                rssAt100 > 0 ? 100.0 * double(rssAtEnd - rssAt100) / double(rssAt100) : 0.0,
                static_cast<long long>(statusKiB("VmHWM:")));
    server.stop();
    TessaryHttpSessionStore::setCurrent(nullptr);
    return 0;
}
