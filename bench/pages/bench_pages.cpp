// Page serving of API v2 beside nginx serving the same page bytes as static
// files, both driven by wrk in one run on the loopback interface.
//
// A library of large comics is generated (stored CBZ files of incompressible
// pages). Throughput: wrk (4 threads, each a client of its own with its own
// x-request-id and opened comic) fetches pages at 32 and at 256 connections;
// nginx (4 workers, sendfile) gets the same load for the same bytes as
// files. The server and nginx are pinned to the same 4 cores and wrk to 4
// others, so both servers get the same processors whatever else the
// machine runs. The server's resident size is printed before the load, after it, and
// once its idle request threads have ended. Memory: then clients keep
// opening comics (each open read to its last page) and the resident size is
// printed after 100 and after all opens; it has to stay flat. Covers: a
// 28 KiB cover through the v2 cover route beside nginx serving the same
// file, at 32 and 256 connections. nginx keeps its files open
// (open_file_cache), as the server does. Targets: pages and covers at least
// 0.9 of nginx.
//
// Usage: bench_pages [comics 8] [pages 40] [page KiB 380] [seconds 5]
//                    [opens 300]
// Needs wrk and nginx (scripts/bench-tools.sh installs both); without one
// of them its figures are skipped.

#include "benchsupport.h"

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
#include "util/programstartup.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

using Bench::findProgram;
using Bench::freePort;
using Bench::idle;
using Bench::loadAverage;
using Bench::statusKiB;

namespace {

struct Options
{
    int comics = 8;
    int pages = 40;
    int pageKiB = 380;
    int seconds = 5;
    int opens = 300;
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

constexpr int wrkThreads = 4;
constexpr int pinnedCores = 4;

// The cores the servers run on and the ones the load comes from: the first
// pinnedCores this process may use, and the next wrkThreads. Empty sets
// where there are not that many.
struct Cores
{
    cpu_set_t servers;
    cpu_set_t load;
    QByteArray serverList;
    QByteArray loadList;
    bool pinned = false;
};

Cores chooseCores()
{
    Cores cores;
    CPU_ZERO(&cores.servers);
    CPU_ZERO(&cores.load);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < pinnedCores + wrkThreads)
        return cores;
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < pinnedCores + wrkThreads; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        const bool server = taken < pinnedCores;
        CPU_SET(cpu, server ? &cores.servers : &cores.load);
        QByteArray &list = server ? cores.serverList : cores.loadList;
        list += (list.isEmpty() ? "" : ",") + QByteArray::number(cpu);
        ++taken;
    }
    cores.pinned = true;
    return cores;
}

Cores &cores()
{
    static Cores chosen = chooseCores();
    return chosen;
}

// wrk's script: each of its threads is a client of its own (its own
// x-request-id, its own comic), cycling through the comic's pages.
const char *wrkScript = R"(
local next_thread = 0
function setup(thread)
  thread:set("tid", next_thread)
  next_thread = next_thread + 1
end
function init(args)
  base = args[1]
  pages = tonumber(args[2])
  comics = {}
  for id in string.gmatch(args[3], "[^,]+") do table.insert(comics, id) end
  page = 0
  id = comics[(tid % #comics) + 1]
  headers = {}
  if args[4] ~= "" then headers["X-Request-Id"] = args[4] .. tid end
end
function request()
  page = (page + 1) % pages
  local path = string.gsub(string.gsub(base, "{comic}", id), "{page}", tostring(page))
  return wrk.format("GET", path, headers)
end
)";

struct WrkFigures
{
    bool ran = false;
    double requestsPerSecond = 0;
    QByteArray latency; // average and 99th percentile as wrk prints them
    qint64 errors = 0;
};

// Runs wrk against port while this thread's event loop keeps turning (the
// listener and the sessions' deferred deletes live on it).
WrkFigures runWrk(const QString &wrk, const QString &scriptPath, quint16 port, int connections, int seconds,
                  const QStringList &scriptArgs)
{
    WrkFigures figures;
    QProcess process;
    QStringList arguments { QStringLiteral("-t%1").arg(wrkThreads),
                            QStringLiteral("-c%1").arg(connections),
                            QStringLiteral("-d%1s").arg(seconds),
                            QStringLiteral("--latency"),
                            QStringLiteral("-s"),
                            scriptPath,
                            QStringLiteral("http://127.0.0.1:%1").arg(port),
                            QStringLiteral("--") };
    arguments += scriptArgs;
    process.setChildProcessModifier([] {
        if (cores().pinned)
            ::sched_setaffinity(0, sizeof(cpu_set_t), &cores().load);
    });
    process.start(wrk, arguments);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    const QByteArray output = process.readAllStandardOutput();
    QByteArray average, p99;
    for (const QByteArray &raw : output.split('\n')) {
        const QByteArray line = raw.trimmed();
        const QList<QByteArray> words = line.simplified().split(' ');
        if (line.startsWith("Requests/sec:")) {
            figures.requestsPerSecond = words.value(1).toDouble();
            figures.ran = true;
        } else if (line.startsWith("Latency") && average.isEmpty() && words.value(1) != "Distribution") {
            average = words.value(1);
        } else if (line.startsWith("99%")) {
            p99 = words.value(1);
        } else if (line.startsWith("Non-2xx or 3xx responses:")) {
            figures.errors += words.last().toLongLong();
        } else if (line.startsWith("Socket errors:")) {
            for (int w = 2; w + 1 < words.size(); w += 2)
                figures.errors += words.value(w + 1).replace(",", "").toLongLong();
        }
    }
    figures.latency = average + " / " + p99;
    if (!figures.ran)
        std::fprintf(stderr, "wrk: %s\n", process.readAllStandardError().constData());
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    // The process as the server sets it up: among the rest, Qt's messages
    // reach the log, where debug lines are dropped at the default level
    // (printed, a line per opened archive would queue the request threads
    // on stderr's lock), and TZ names the zone file.
    Tessary::prepareProgramProcess();
    // Before any thread starts: every thread of the server, and nginx
    // started from here, inherit the cores.
    if (cores().pinned)
        ::sched_setaffinity(0, sizeof(cpu_set_t), &cores().servers);
    QTemporaryDir home;
    // nginx's workers do not run as this user: they have to read the pages.
    QFile::setPermissions(home.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
    // Settings and the list of libraries go into a folder of the run's own.
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit() + "/data");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit() + "/config");
    QCoreApplication app(argc, argv);
    Tessary::Logger::instance().setLoggingLevel(Tessary::LogLevel::Error);

    Options options;
    auto arg = [&](int index, int fallback) {
        return argc > index ? qMax(1, QByteArray(argv[index]).toInt()) : fallback;
    };
    options.comics = arg(1, options.comics);
    options.pages = arg(2, options.pages);
    options.pageKiB = arg(3, options.pageKiB);
    options.seconds = arg(4, options.seconds);
    options.opens = arg(5, options.opens);
    const int pageBytes = options.pageKiB * 1024;
    const int connections = wrkThreads;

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
    // One cover, in the covers folder and as a plain file.
    constexpr int coverBytes = 28 * 1024;
    {
        const QByteArray cover = noise(999999, coverBytes);
        QDir().mkpath(libraryCoversFolderPath(libraryPath));
        QDir().mkpath(staticRoot + QStringLiteral("/cover"));
        for (const QString &path : { libraryCoversFolderPath(libraryPath) + QStringLiteral("/bench.jpg"),
                                     staticRoot + QStringLiteral("/cover/bench.jpg") }) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(cover) != cover.size())
                return 1;
        }
    }
    TessaryLibraries libraries;
    libraries.load();
    libraries.addLibrary(QStringLiteral("Bench"), libraryPath);
    libraries.save();
    const QByteArray libraryId = QByteArray::number(libraries.getId(QStringLiteral("Bench")));
    installLibraryListForDatabaseAccess();

    // The listener keys keep the defaults the server writes.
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
    settings.sync();
    const int cleanupMs = settings.value(QStringLiteral("listener/cleanupInterval"), 10000).toInt();

    auto comicTarget = [&](int comic) {
        return "/v2/library/" + libraryId + "/comic/" + QByteArray::number(comicIds.at(comic % options.comics));
    };
    auto pageTarget = [&](int comic, int page) {
        return comicTarget(comic) + "/page/" + QByteArray::number(page % options.pages);
    };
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

    std::printf("%d comics of %d pages of %d KiB; wrk, %d threads, %d s a run\n", options.comics, options.pages,
                options.pageKiB, wrkThreads, options.seconds);
    if (cores().pinned)
        std::printf("server and nginx on cores %s, wrk on cores %s\n", cores().serverList.constData(),
                    cores().loadList.constData());
    else
        std::printf("fewer than %d cores: nothing pinned\n", pinnedCores + wrkThreads);
    std::printf("load average at the start: %s\n", loadAverage().constData());
    std::fflush(stdout);

    const QString wrk = findProgram(QStringLiteral("wrk"));
    const QString nginx = findProgram(QStringLiteral("nginx"));
    if (wrk.isEmpty()) {
        std::printf("wrk is not installed (scripts/bench-tools.sh): no page figures\n");
    } else {
        // Each wrk thread is the client that opened its comic.
        std::atomic<int> opened { 0 };
        runClients(connections, [&](int c) {
            Connection connection;
            if (connection.open(port) && openAndExtract(connection, c, c))
                ++opened;
        });
        if (opened.load() != connections)
            std::printf("could not open the comics (%d of %d)\n", opened.load(), connections);
        const QString scriptPath = home.path() + QStringLiteral("/pages.lua");
        {
            QFile script(scriptPath);
            if (!script.open(QIODevice::WriteOnly) || script.write(wrkScript) < 0)
                return 1;
        }
        QStringList comicList;
        for (int c = 0; c < connections; ++c)
            comicList << QString::number(comicIds.at(c % options.comics));

        // nginx with the same bytes as static files.
        quint16 nginxPort = 0;
        QProcess nginxProcess;
        if (nginx.isEmpty()) {
            std::printf("nginx is not installed (scripts/bench-tools.sh): no reference\n");
        } else {
            nginxPort = freePort();
            const QString prefix = home.path() + QStringLiteral("/nginx");
            QDir().mkpath(prefix + QStringLiteral("/logs"));
            QDir().mkpath(prefix + QStringLiteral("/tmp"));
            QFile conf(prefix + QStringLiteral("/nginx.conf"));
            if (!conf.open(QIODevice::WriteOnly))
                return 1;
            conf.write(QStringLiteral(
                               "daemon off;\nworker_processes 4;\npid %1/nginx.pid;\nerror_log %1/logs/error.log;\n"
                               "events { worker_connections 4096; }\n"
                               "http { access_log off; sendfile on; tcp_nopush on; keepalive_requests 100000000;\n"
                               "  open_file_cache max=1000 inactive=60s;\n"
                               "  keepalive_timeout 120s;\n  client_body_temp_path %1/tmp; proxy_temp_path %1/tmp;\n"
                               "  fastcgi_temp_path %1/tmp; uwsgi_temp_path %1/tmp; scgi_temp_path %1/tmp;\n"
                               "  server { listen 127.0.0.1:%2; root %3; } }\n")
                               .arg(prefix)
                               .arg(nginxPort)
                               .arg(staticRoot)
                               .toUtf8());
            conf.close();
            nginxProcess.start(nginx,
                               { QStringLiteral("-p"), prefix, QStringLiteral("-c"), conf.fileName(),
                                 QStringLiteral("-e"), prefix + QStringLiteral("/logs/error.log") });
            QElapsedTimer waited;
            waited.start();
            bool up = false;
            while (!up && waited.elapsed() < 5000 && nginxProcess.state() != QProcess::NotRunning) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, nginxPort);
                up = probe.waitForConnected(100);
            }
            if (!up) {
                std::printf("nginx did not start: %s\n", nginxProcess.readAllStandardError().constData());
                nginxPort = 0;
            }
        }

        const qint64 rssBefore = statusKiB("VmRSS:");
        std::printf("%-12s %6s %12s %10s %22s %8s\n", "server", "conns", "requests/s", "MiB/s", "latency avg / p99",
                    "errors");
        for (const int load : { 32, 256 }) {
            std::printf("load average: %s\n", loadAverage().constData());
            const WrkFigures ours
                    = runWrk(wrk, scriptPath, port, load, options.seconds,
                             { QString::fromLatin1("/v2/library/" + libraryId + "/comic/{comic}/page/{page}"),
                               QString::number(options.pages), comicList.join(QLatin1Char(',')),
                               QStringLiteral("bench-client-") });
            std::printf("%-12s %6d %12.0f %10.1f %22s %8lld\n", "tessary", load, ours.requestsPerSecond,
                        ours.requestsPerSecond * options.pageKiB / 1024.0, ours.latency.constData(),
                        static_cast<long long>(ours.errors));
            std::fflush(stdout);
            if (nginxPort == 0)
                continue;
            // The same comic's pages as files: c<comic index>/p<page>.jpg.
            QStringList indexList;
            for (int c = 0; c < connections; ++c)
                indexList << QString::number(c % options.comics);
            const WrkFigures reference
                    = runWrk(wrk, scriptPath, nginxPort, load, options.seconds,
                             { QStringLiteral("/c{comic}/p{page}.jpg"), QString::number(options.pages),
                               indexList.join(QLatin1Char(',')), QString() });
            std::printf("%-12s %6d %12.0f %10.1f %22s %8lld\n", "nginx", load, reference.requestsPerSecond,
                        reference.requestsPerSecond * options.pageKiB / 1024.0, reference.latency.constData(),
                        static_cast<long long>(reference.errors));
            std::printf("pages, tessary / nginx at %d connections: %.2f (target >= 0.9)\n", load,
                        reference.requestsPerSecond > 0 ? ours.requestsPerSecond / reference.requestsPerSecond : 0.0);
            std::fflush(stdout);
        }
        for (const int load : { 32, 256 }) {
            std::printf("load average: %s\n", loadAverage().constData());
            const WrkFigures ours = runWrk(wrk, scriptPath, port, load, options.seconds,
                                           { QString::fromLatin1("/v2/library/" + libraryId + "/cover/bench.jpg"),
                                             QString::number(options.pages), comicList.join(QLatin1Char(',')),
                                             QStringLiteral("bench-client-") });
            std::printf("%-12s %6d %12.0f %10.1f %22s %8lld\n", "tessary cover", load, ours.requestsPerSecond,
                        ours.requestsPerSecond * coverBytes / 1048576.0, ours.latency.constData(),
                        static_cast<long long>(ours.errors));
            std::fflush(stdout);
            if (nginxPort == 0)
                continue;
            const WrkFigures reference = runWrk(wrk, scriptPath, nginxPort, load, options.seconds,
                                                { QStringLiteral("/cover/bench.jpg"), QString::number(options.pages),
                                                  comicList.join(QLatin1Char(',')), QString() });
            std::printf("%-12s %6d %12.0f %10.1f %22s %8lld\n", "nginx cover", load, reference.requestsPerSecond,
                        reference.requestsPerSecond * coverBytes / 1048576.0, reference.latency.constData(),
                        static_cast<long long>(reference.errors));
            std::printf("covers, tessary / nginx at %d connections: %.2f (target >= 0.9)\n", load,
                        reference.requestsPerSecond > 0 ? ours.requestsPerSecond / reference.requestsPerSecond : 0.0);
            std::fflush(stdout);
        }
        const qint64 rssAfter = statusKiB("VmRSS:");
        // Idle request threads end one cleanup interval after their last
        // request, checked once an interval.
        idle(2 * cleanupMs + 1000);
        const qint64 rssIdle = statusKiB("VmRSS:");
        std::printf("server resident KiB: before %lld, after the load %lld, %d s later %lld\n",
                    static_cast<long long>(rssBefore), static_cast<long long>(rssAfter), (2 * cleanupMs + 1000) / 1000,
                    static_cast<long long>(rssIdle));
        std::fflush(stdout);
        if (nginxProcess.state() != QProcess::NotRunning) {
            nginxProcess.terminate();
            if (!nginxProcess.waitForFinished(5000)) {
                nginxProcess.kill();
                nginxProcess.waitForFinished(5000);
            }
        }
    }

    // Memory while clients keep opening comics.
    std::atomic<int> opened { 0 };
    std::atomic<int> failures { 0 };
    qint64 rssAt100 = -1;
    std::mutex rssMutex;
    const qint64 rssBefore = statusKiB("VmRSS:");
    runClients(connections, [&](int c) {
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
