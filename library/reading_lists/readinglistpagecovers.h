#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The covers of a reading list's web page, each distinct file encoded once on
// the global thread pool. Read on the GUI thread only; the job works on its
// own copy of the paths.
class ReadingListPageCovers
{
public:
    static constexpr int maximumHeight = 168;
    static constexpr int jpegQuality = 82;

    // Empty paths are left out, repeated ones kept once.
    explicit ReadingListPageCovers(const QList<QString> &coverPaths);

    const QStringList &paths() const { return m_paths; }
    // Starts the encoding and keeps its future, which also goes back to the caller.
    QFuture<QByteArray> start();
    // The path's encoded cover once the job finished uncancelled; else empty.
    QByteArray coverFor(const QString &path) const;

private:
    QStringList m_paths;
    QHash<QString, int> m_indexOfPath;
    // A default future counts as cancelled, so nothing reads before start().
    QFuture<QByteArray> m_future;
};

// The picture at the path, at most 168 pixels high, as JPEG of quality 82;
// empty when it cannot be read or written. Runs on pool threads.
QByteArray encodePageCover(const QString &path);
