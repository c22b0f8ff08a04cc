#pragma once

#include "http/httprequesthandler.h"

#include <QByteArray>
#include <QCache>
#include <QMutex>
#include <QString>

class QSettings;

// Serves the files below one folder ("path", relative paths taken from the
// settings file's folder). A folder's "index.html" answers for the folder.
// Never serves anything outside the folder: a path with a ".." segment (also
// when it came percent-encoded) is refused with 403, and a file that turns
// out, once symbolic links are resolved, to lie outside the folder is not
// found. Text files get "; charset=" and "encoding" (default "UTF-8");
// every file gets "Cache-Control: max-age" of "maxAge" ms (default 60000).
// Files up to "maxCachedFileSize" bytes (65536) stay in a memory cache of
// "cacheSize" bytes (1000000) for "cacheTime" ms (60000; 0 = no expiry).
//
// service() may run on several handler threads at once; the cache is locked.
class StaticFileController : public HttpRequestHandler
{
    Q_OBJECT

public:
    // settings has entered the document-root group; it is read here only.
    explicit StaticFileController(const QSettings *settings, QObject *parent = nullptr);
    StaticFileController(const QString &docroot, QObject *parent = nullptr);

    void service(HttpRequest &request, HttpResponse &response) override;

    QString documentRoot() const { return m_docroot; }

private:
    struct CachedFile
    {
        QByteArray document;
        QByteArray contentType;
        qint64 created = 0;
    };

    // The canonical path of the file to serve for a decoded request path, or
    // empty (forbidden set when the path tried to leave the folder).
    QString resolve(const QByteArray &path, bool *forbidden) const;
    QByteArray contentTypeFor(const QString &fileName) const;
    void writeNotFound(HttpResponse &response) const;

    QString m_docroot;
    QByteArray m_encoding = QByteArrayLiteral("UTF-8");
    qint64 m_maxAge = 60000;
    qint64 m_maxCachedFileSize = 65536;
    qint64 m_cacheTimeout = 60000;
    mutable QMutex m_mutex;
    QCache<QString, CachedFile> m_cache;
};
