/*
 * Carries one page's encoded bytes from the requesting thread to the loader thread and turns them
 * into an image there. request() fills the shared rawData under the mutex, takeRequestLocked()
 * copies it into members that decode() reads without the lock, and decode() scales the page and
 * converts it to RGBA.
 */
#include "gotoflow/imageloaderbytearray3d.h"

ImageLoaderByteArray3D::ImageLoaderByteArray3D() = default;

ImageLoaderByteArray3D::~ImageLoaderByteArray3D()
{
    // Stopped in this destructor, since the thread calls overrides and reads members of this class
    // that are gone once it has finished.
    stop();
}

int ImageLoaderByteArray3D::pageWidth(int level)
{
    switch (level) {
    case 0:
        return 128;
    case 1:
        return 196;
    case 2:
        return 256;
    case 3:
        return 320;
    default:
        return 0;
    }
}

int ImageLoaderByteArray3D::loadWindow(int level)
{
    switch (level) {
    case 1:
        return 10;
    case 2:
        return 12;
    case 3:
        return 14;
    default:
        return 8;
    }
}

void ImageLoaderByteArray3D::request(int page, const QByteArray &bytes, Performance level)
{
    {
        QMutexLocker locker(&mutex);
        if (stopRequested)
            return;
        rawData = bytes;
        handOverLocked(page, level);
    }
    emit requested(page);
}

void ImageLoaderByteArray3D::takeRequestLocked()
{
    m_bytes = rawData;
    m_width = pageWidth(int(performance));
}

QImage ImageLoaderByteArray3D::decode()
{
    QImage image;
    if (m_bytes.isEmpty() || !image.loadFromData(m_bytes))
        return QImage();
    if (m_width > 0)
        image = image.scaledToWidth(m_width, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGBA8888);
}

void ImageLoaderByteArray3D::clearRequestLocked()
{
    rawData.clear();
}

void ImageLoaderByteArray3D::announceResult()
{
    // Queued to the flow: it only asks for a frame, which takes the result.
    emit imageDecoded();
}
