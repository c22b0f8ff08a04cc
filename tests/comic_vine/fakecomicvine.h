#pragma once

// A stand-in for the Comic Vine web service on the loopback address, so that
// no test reaches the network or needs a real API key. It answers HTTP/1.1
// GET requests on the thread that made it (blocking calls must come from
// another thread), records every request, and answers each route as the test
// sets it: a fixed body, pages of results cut by "offset" and "limit", 404,
// an answer held back past the client's time-out, a connection closed
// without an answer, image bytes, or a body that never ends.

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <optional>

class FakeComicVine : public QObject
{
public:
    struct Request
    {
        QString path;
        QList<std::pair<QString, QString>> query; // decoded
        QString rawQuery; // as it came, percent-encoding kept
        QByteArray userAgent;

        QString value(const QString &key) const
        {
            for (const auto &[name, text] : query) {
                if (name == key)
                    return text;
            }
            return {};
        }
        bool has(const QString &key) const
        {
            return std::any_of(query.begin(), query.end(), [&key](const auto &item) { return item.first == key; });
        }
    };

    // Endless: the body (repeated) is written for as long as the client
    // reads, with no length or, when declaredLength is set, that length.
    enum class Kind { Body, NotFound, Close, Endless };

    struct Reply
    {
        Kind kind = Kind::Body;
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;
        qint64 declaredLength = -1;
        int status = 0; // other than 200 or 404, with location
        QString location {};
    };

    FakeComicVine()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRead(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    }

    bool isListening() const { return m_server.isListening(); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QString url(const QString &path) const { return baseUrl() + path; }

    // Routes, by path without the query.
    void setReply(const QString &path, const Reply &reply) { m_routes[path] = reply; }
    void setBody(const QString &path, const QByteArray &body) { setReply(path, Reply { Kind::Body, body }); }
    void setNotFound(const QString &path)
    {
        setReply(path, Reply { Kind::NotFound, "{\"error\":\"Object Not Found\"}" });
    }
    void setClose(const QString &path) { setReply(path, Reply { Kind::Close, {} }); }
    void setDelayed(const QString &path, const QByteArray &body, int delayMs)
    {
        setReply(path, Reply { Kind::Body, body, "application/json", delayMs });
    }
    void setImage(const QString &path, const QByteArray &bytes, const QByteArray &contentType)
    {
        setReply(path, Reply { Kind::Body, bytes, contentType });
    }
    void setEndless(const QString &path, const QByteArray &contentType, qint64 declaredLength = -1)
    {
        setReply(path, Reply { Kind::Endless, QByteArray(1024 * 1024, 'x'), contentType, 0, declaredLength });
    }
    // Bytes written by endless bodies so far.
    qint64 endlessBytes() const { return m_endlessBytes; }

    // A route answered by a function of the request.
    void setHandler(const QString &path, std::function<Reply(const Request &)> handler)
    {
        m_handlers[path] = std::move(handler);
    }

    // Pages of the given results: each request gets "limit" results from
    // "offset" on, but never more than pageSize (the service's own cap).
    void setPages(const QString &path, const QJsonArray &results, int pageSize)
    {
        m_pages[path] = Pages { results, pageSize, {} };
    }
    // One page of a paged route answered otherwise (an error document, a delay).
    void setPageReply(const QString &path, int offset, const Reply &reply) { m_pages[path].byOffset[offset] = reply; }

    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

    // A reply shaped as the service's: the list results with their counts.
    static QByteArray listReply(const QJsonArray &results, int total, int limit, int offset)
    {
        QJsonObject reply {
            { QStringLiteral("error"), QStringLiteral("OK") },
            { QStringLiteral("limit"), limit },
            { QStringLiteral("offset"), offset },
            { QStringLiteral("number_of_page_results"), results.size() },
            { QStringLiteral("number_of_total_results"), total },
            { QStringLiteral("status_code"), 1 },
            { QStringLiteral("results"), results },
            { QStringLiteral("version"), QStringLiteral("1.0") },
        };
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }

    // The issue-list elements of a volume with count issues, ids from firstId on.
    static QJsonArray issueElements(int count, int firstId = 500000)
    {
        QJsonArray issues;
        for (int i = 0; i < count; ++i) {
            issues.append(QJsonObject {
                    { QStringLiteral("id"), firstId + i },
                    { QStringLiteral("issue_number"), QString::number(i + 1) },
                    { QStringLiteral("name"), QStringLiteral("Issue %1").arg(i + 1) },
                    { QStringLiteral("cover_date"), QStringLiteral("2012-01-01") },
                    { QStringLiteral("image"), QJsonObject { { QStringLiteral("medium_url"), QString() } } },
                    { QStringLiteral("volume"),
                      QJsonObject { { QStringLiteral("id"), 4050 },
                                    { QStringLiteral("name"), QStringLiteral("Saga") } } },
            });
        }
        return issues;
    }

    // A file of tests/comic_vine/data.
    static QByteArray dataFile(const QString &name)
    {
        QFile file(QStringLiteral(TESSARY_TEST_DATA_DIR "/data/") + name);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("missing test data file %s", qPrintable(name));
        return file.readAll();
    }

private:
    struct Pages
    {
        QJsonArray results;
        int pageSize = 100;
        QMap<int, Reply> byOffset;
    };

    void onRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        m_buffers.remove(socket);
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request;
        const QByteArray target = requestLine.value(1);
        const qsizetype mark = target.indexOf('?');
        request.path = QUrl::fromPercentEncoding(mark < 0 ? target : target.left(mark));
        request.rawQuery = mark < 0 ? QString() : QString::fromLatin1(target.mid(mark + 1));
        const QUrlQuery query(request.rawQuery);
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            request.query.append({ item.first, item.second });
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                request.userAgent = line.mid(int(sizeof("user-agent:")) - 1).trimmed();
        }
        m_requests.append(request);
        answer(socket, replyFor(request));
    }

    Reply replyFor(const Request &request) const
    {
        const auto handler = m_handlers.constFind(request.path);
        if (handler != m_handlers.constEnd())
            return (*handler)(request);
        const auto paged = m_pages.constFind(request.path);
        if (paged != m_pages.constEnd()) {
            const int offset = request.value(QStringLiteral("offset")).toInt();
            const auto special = paged->byOffset.constFind(offset);
            if (special != paged->byOffset.constEnd())
                return *special;
            const int asked
                    = request.has(QStringLiteral("limit")) ? request.value(QStringLiteral("limit")).toInt() : 100;
            const int limit = std::min(asked, paged->pageSize);
            QJsonArray page;
            for (int i = offset; i < paged->results.size() && i < offset + limit; ++i)
                page.append(paged->results.at(i));
            return Reply { Kind::Body, listReply(page, int(paged->results.size()), limit, offset) };
        }
        const auto route = m_routes.constFind(request.path);
        if (route != m_routes.constEnd())
            return *route;
        return Reply { Kind::NotFound, "{\"error\":\"Object Not Found\"}" };
    }

    void answer(QTcpSocket *socket, const Reply &reply)
    {
        QPointer<QTcpSocket> guarded(socket);
        auto write = [this, guarded, reply] {
            if (!guarded)
                return;
            if (reply.kind == Kind::Close) {
                guarded->abort();
                return;
            }
            if (reply.kind == Kind::Endless) {
                startEndless(guarded, reply);
                return;
            }
            QByteArray status = reply.kind == Kind::NotFound ? "404 Not Found" : "200 OK";
            if (reply.status != 0)
                status = QByteArray::number(reply.status) + " Moved\r\nLocation: " + reply.location.toUtf8();
            guarded->write("HTTP/1.1 " + status + "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: "
                           + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
            guarded->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, write);
        else
            write();
    }

    void startEndless(QTcpSocket *socket, const Reply &reply)
    {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType;
        if (reply.declaredLength >= 0)
            head += "\r\nContent-Length: " + QByteArray::number(reply.declaredLength);
        socket->write(head + "\r\nConnection: close\r\n\r\n");
        // A chunk more each time the last one left, until the client goes.
        const QByteArray chunk = reply.body;
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, chunk] {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0) {
                m_endlessBytes += chunk.size();
                socket->write(chunk);
            }
        });
        m_endlessBytes += chunk.size();
        socket->write(chunk);
    }

    QTcpServer m_server;
    qint64 m_endlessBytes = 0;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, Reply> m_routes;
    QHash<QString, std::function<Reply(const Request &)>> m_handlers;
    QHash<QString, Pages> m_pages;
    QList<Request> m_requests;
};
