#include "gotoflow/imageloaderbytearray3d.h"

ImageLoaderByteArray3D::ImageLoaderByteArray3D() = default;

ImageLoaderByteArray3D::~ImageLoaderByteArray3D()
{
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

void ImageLoaderByteArray3D::cancelLocked()
{
    index = -1;
    rawData.clear();
}

void ImageLoaderByteArray3D::request(int page, const QByteArray &bytes, Performance level)
{
    {
        QMutexLocker locker(&mutex);
        if (stopRequested)
            return;
        index = page;
        rawData = bytes;
        performance = level;
        result = QImage();
        working = true;
        if (isRunning()) {
            wakeRequested = true;
            condition.wakeOne();
        } else {
            start(QThread::InheritPriority);
        }
    }
    emit requested(page);
}

void ImageLoaderByteArray3D::stop()
{
    {
        QMutexLocker locker(&mutex);
        stopRequested = true;
        condition.wakeAll();
    }
    wait();
}

void ImageLoaderByteArray3D::run()
{
    QMutexLocker locker(&mutex);
    while (!stopRequested) {
        working = true;
        const QByteArray bytes = rawData;
        const int width = pageWidth(int(performance));
        locker.unlock();

        QImage image;
        if (!bytes.isEmpty() && image.loadFromData(bytes)) {
            if (width > 0)
                image = image.scaledToWidth(width, Qt::SmoothTransformation);
            image = image.convertToFormat(QImage::Format_RGBA8888);
        } else {
            image = QImage();
        }

        locker.relock();
        working = false;
        result = image;
        if (stopRequested)
            break;
        locker.unlock();
        // Queued to the flow: it only asks for a frame, which takes the result.
        emit imageDecoded();
        locker.relock();
        if (!wakeRequested && !stopRequested)
            condition.wait(&mutex);
        wakeRequested = false;
    }
}
