#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QUrl>

// Writes a cover at the library's cover geometry (disk): landscape pictures 640
// wide, very tall ones (width/height below 0.5) 960 high, the rest 480 wide,
// smooth scaling, quality 75, the format from the path's suffix; transparent
// parts are flattened onto white. True when the scaled image was written.
bool saveCoverImage(const QString &targetPath, const QImage &image);
// The same for an image decoded smaller than the page it shows: the cover's
// geometry comes from the page's own size, so the file is the size it would
// be from the full page.
bool saveCoverImage(const QString &targetPath, const QImage &image, const QSize &originalSize);
// The size of the cover file for a page of that size.
QSize coverFileSize(const QSize &original);

// The local file a drop onto a cover offers as a custom cover image (reads the
// file system and the image header): exactly one URL, a local existing regular
// file that QImageReader can read. Empty otherwise.
QString imageFileOfDroppedUrls(const QList<QUrl> &urls);
