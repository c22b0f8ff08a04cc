/*
 * Turns a list's cover files into small JPEGs on the thread pool and hands them back by path. The
 * constructor gives each distinct path a position, start() maps encodePageCover over the paths in
 * that order, and coverFor() uses the position to find the result. Until the job has finished it
 * answers with empty bytes.
 */
#include "reading_lists/readinglistpagecovers.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentMap>

ReadingListPageCovers::ReadingListPageCovers(const QList<QString> &coverPaths)
{
    for (const QString &path : coverPaths) {
        if (path.isEmpty() || m_indexOfPath.contains(path))
            continue;
        // The position must equal the path's index in m_paths, since mapped results keep the input
        // order: a, b, a gives a 0 and b 1.
        m_indexOfPath.insert(path, int(m_paths.size()));
        m_paths.append(path);
    }
}

QFuture<QByteArray> ReadingListPageCovers::start()
{
    m_future = QtConcurrent::mapped(QStringList(m_paths), encodePageCover);
    return m_future;
}

QByteArray ReadingListPageCovers::coverFor(const QString &path) const
{
    const auto found = m_indexOfPath.constFind(path);
    if (found == m_indexOfPath.constEnd() || !m_future.isFinished() || m_future.isCanceled())
        return {};
    return m_future.resultAt(*found);
}

QByteArray encodePageCover(const QString &path)
{
    QImageReader reader(path);
    // The JPEG decoder shrinks while it decodes, far cheaper than decoding the
    // whole picture first; the reader scales other formats smoothly itself.
    const QSize size = reader.size();
    // A 1000 by 1600 picture is read as 105 by 168. The lower bound of 1 keeps a very narrow one
    // from rounding to no width.
    if (size.isValid() && size.height() > ReadingListPageCovers::maximumHeight)
        reader.setScaledSize(
                QSize(qMax(1, qRound(double(size.width()) * ReadingListPageCovers::maximumHeight / size.height())),
                      ReadingListPageCovers::maximumHeight));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Catches pictures whose size the reader could not tell before decoding.
    if (image.height() > ReadingListPageCovers::maximumHeight)
        image = image.scaledToHeight(ReadingListPageCovers::maximumHeight, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", ReadingListPageCovers::jpegQuality))
        return {};
    return bytes;
}
