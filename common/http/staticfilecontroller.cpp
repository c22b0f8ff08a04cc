/*
 * Answers requests with files from one folder. service() turns the request path into a canonical
 * file name through resolve(), settles refusals in the order 403, 404, 405, and then answers from
 * the memory cache or from disk. Small files are read whole and offered to the cache, larger ones
 * are sent in chunks and not cached. The folder and the limits are set in the constructors and
 * only read afterwards, so of the state the handler threads share just the cache needs the mutex.
 */
#include "http/staticfilecontroller.h"

#include "http/httplistenersettings.h"
#include "http/httprequest.h"
#include "http/httpresponse.h"
#include "log/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSettings>

namespace {

constexpr qint64 streamChunk = 64 * 1024;

// resolve() tests canonical paths against this folder as a prefix, so links in the folder's own
// path have to be resolved here too. canonicalFilePath() is empty for a folder that does not
// exist; the cleaned absolute path then takes its place.
QString canonicalFolder(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

} // namespace

StaticFileController::StaticFileController(const QSettings *settings, QObject *parent)
    : HttpRequestHandler(parent)
{
    const QString path
            = settings ? settings->value(QStringLiteral("path"), QStringLiteral(".")).toString() : QStringLiteral(".");
    m_docroot = canonicalFolder(settings ? httpSettingsFilePath(*settings, path) : path);
    if (settings) {
        // Only a label for the Content-Type header: file contents are sent as they are stored,
        // without conversion.
        m_encoding = settings->value(QStringLiteral("encoding"), QStringLiteral("UTF-8")).toString().toLatin1();
        m_maxAge = settings->value(QStringLiteral("maxAge"), 60000).toLongLong();
        m_maxCachedFileSize = settings->value(QStringLiteral("maxCachedFileSize"), 65536).toLongLong();
        m_cacheTimeout = settings->value(QStringLiteral("cacheTime"), 60000).toLongLong();
        // The cost of an entry is its size in bytes. A negative setting becomes 0, which leaves
        // room for empty files only.
        m_cache.setMaxCost(qMax<qint64>(0, settings->value(QStringLiteral("cacheSize"), 1000000).toLongLong()));
    } else {
        m_cache.setMaxCost(1000000);
    }
    QLOG_DEBUG() << "StaticFileController: docroot=" << m_docroot;
}

StaticFileController::StaticFileController(const QString &docroot, QObject *parent)
    : HttpRequestHandler(parent)
    , m_docroot(canonicalFolder(docroot))
{
    // The other limits have their defaults in the class, but a QCache starts with a maximum cost
    // of 100, which here would mean 100 bytes.
    m_cache.setMaxCost(1000000);
}

QString StaticFileController::resolve(const QByteArray &path, bool *forbidden) const
{
    *forbidden = false;
    const QString text = QString::fromUtf8(path);
    // The kit has decoded the path once; a ".." segment here is a way out of
    // the folder whether it came as ".." or "%2e%2e". A NUL or a backslash
    // has no place in a file name of the document root either.
    if (path.contains('\0') || text.contains(QLatin1Char('\\'))) {
        *forbidden = true;
        return {};
    }
    // Whole segments are compared, so a name such as "a..b" passes.
    for (const QString &segment : text.split(QLatin1Char('/'))) {
        if (segment == QLatin1String("..")) {
            *forbidden = true;
            return {};
        }
    }
    // Leading slashes are dropped so that an absolute path names a file
    // below the folder, never the system's root.
    QString relative = text;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    // For "/" relative is empty and the folder itself is looked up, which the next step turns into
    // its index.html.
    QFileInfo info(m_docroot + QLatin1Char('/') + relative);
    if (info.isDir())
        info = QFileInfo(info.filePath() + QStringLiteral("/index.html"));
    // Empty when nothing exists at that path. The isFile() test also turns down a folder that
    // happens to be named index.html.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !info.isFile())
        return {};
    // The added slash ends the folder's name: with the root /srv/doc, /srv/docs/a.txt would pass a
    // bare prefix test.
    if (!canonical.startsWith(m_docroot + QLatin1Char('/'))) {
        // A symbolic link pointing out of the folder: answered as if absent.
        QLOG_WARN() << "StaticFileController: refused a file outside the document root:" << text;
        return {};
    }
    return canonical;
}

// Goes by the text after the last dot, in any letter case: "A.HTML" is text/html, while "a.tar.gz"
// counts as "gz" and falls through to application/octet-stream.
QByteArray StaticFileController::contentTypeFor(const QString &fileName) const
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const QByteArray charset = "; charset=" + m_encoding;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html" + charset;
    if (suffix == QLatin1String("css"))
        return "text/css" + charset;
    if (suffix == QLatin1String("js"))
        return "text/javascript" + charset;
    if (suffix == QLatin1String("txt"))
        return "text/plain" + charset;
    if (suffix == QLatin1String("json"))
        return "application/json";
    if (suffix == QLatin1String("xml"))
        return "text/xml" + charset;
    if (suffix == QLatin1String("svg"))
        return "image/svg+xml";
    if (suffix == QLatin1String("png"))
        return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "image/jpeg";
    if (suffix == QLatin1String("gif"))
        return "image/gif";
    if (suffix == QLatin1String("webp"))
        return "image/webp";
    if (suffix == QLatin1String("ico"))
        return "image/x-icon";
    if (suffix == QLatin1String("pdf"))
        return "application/pdf";
    if (suffix == QLatin1String("woff"))
        return "font/woff";
    if (suffix == QLatin1String("woff2"))
        return "font/woff2";
    if (suffix == QLatin1String("ttf"))
        return "font/ttf";
    return "application/octet-stream";
}

void StaticFileController::writeNotFound(HttpResponse &response) const
{
    response.setStatus(404, "not found");
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.write("404 not found", true);
}

void StaticFileController::service(HttpRequest &request, HttpResponse &response)
{
    bool forbidden = false;
    const QString fileName = resolve(request.getPath(), &forbidden);
    if (forbidden) {
        QLOG_WARN() << "StaticFileController: refused the path" << request.getPath();
        response.setStatus(403, "forbidden");
        response.setHeader("Content-Type", "text/plain; charset=utf-8");
        response.write("403 forbidden", true);
        return;
    }
    // What is not there is not found whatever the method: API requests of
    // an unknown library end here, and a reading app posting to one must
    // learn that it is gone, not to try another method.
    if (fileName.isEmpty()) {
        writeNotFound(response);
        return;
    }
    const QByteArray method = request.getMethod();
    if (method != "GET" && method != "HEAD") {
        response.setStatus(405, "Method Not Allowed");
        response.setHeader("Allow", "GET, HEAD");
        response.write("405 method not allowed", true);
        return;
    }
    // max-age is in seconds and the division rounds down: 60000 ms gives 60, 1500 ms gives 1.
    const QByteArray cacheControl = "max-age=" + QByteArray::number(m_maxAge / 1000);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        QMutexLocker locker(&m_mutex);
        CachedFile *cached = m_cache.object(fileName);
        // With a timeout of 60000, an entry made 59999 ms ago is served and one made 60000 ms ago
        // is read from disk again.
        if (cached && (m_cacheTimeout == 0 || now - cached->created < m_cacheTimeout)) {
            // Once the lock is gone another thread's insert may evict and delete the entry, so
            // both arrays are copied first; the copies share their data and cost little. Writing
            // unlocked keeps a slow client from holding up the others.
            const QByteArray document = cached->document;
            const QByteArray contentType = cached->contentType;
            locker.unlock();
            response.setHeader("Content-Type", contentType);
            response.setHeader("Cache-Control", cacheControl);
            response.write(document, true);
            return;
        }
    }

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        writeNotFound(response);
        return;
    }
    const QByteArray contentType = contentTypeFor(fileName);
    response.setHeader("Content-Type", contentType);
    response.setHeader("Cache-Control", cacheControl);
    if (file.size() <= m_maxCachedFileSize) {
        const QByteArray document = file.readAll();
        response.write(document, true);
        // The file was read without the lock, so two threads may load it at once; the later insert
        // replaces the earlier entry, just as it replaces an expired one.
        QMutexLocker locker(&m_mutex);
        m_cache.insert(fileName, new CachedFile { document, contentType, now },
                       static_cast<qsizetype>(document.size()));
        return;
    }
    response.setHeader("Content-Length", file.size());
    // A file of 150000 bytes goes out in parts of 65536, 65536 and 18928. atEnd() is asked after
    // the read, so it is already true for the last part.
    while (!file.atEnd() && response.isConnected()) {
        const QByteArray part = file.read(streamChunk);
        if (part.isEmpty())
            break;
        response.write(part, file.atEnd());
    }
}
