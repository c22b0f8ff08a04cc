#include "gui/flow/imageloader3d.h"

#include "gui/flow/tessarycomicflow3d.h"

#include <QImageReader>
#include <QMetaObject>

ImageLoader3D::ImageLoader3D(TessaryComicFlow3D *owner)
    : flow(owner)
{
}

ImageLoader3D::~ImageLoader3D()
{
    stop();
}

int ImageLoader3D::coverWidth(Performance level)
{
    switch (level) {
    case Performance::Low:
        return 200;
    case Performance::Medium:
        return 256;
    case Performance::High:
        return 320;
    case Performance::Ultra:
        break;
    }
    return 0;
}

int ImageLoader3D::loadWindow(Performance level)
{
    switch (level) {
    case Performance::Low:
        return 8;
    case Performance::Medium:
        return 10;
    case Performance::High:
        return 12;
    case Performance::Ultra:
        return 16;
    }
    return 8;
}

void ImageLoader3D::cancelLocked()
{
    index = -1;
    fileName.clear();
}

void ImageLoader3D::request(int slide, const QString &path, bool gray, Performance level)
{
    mutex.lock();
    index = slide;
    fileName = path;
    grayscale = gray;
    performance = level;
    result = QImage();
    working = true;
    if (isRunning()) {
        wakeRequested = true;
        condition.wakeOne();
        mutex.unlock();
    } else {
        mutex.unlock();
        start(QThread::InheritPriority);
    }
}

void ImageLoader3D::stop()
{
    {
        QMutexLocker locker(&mutex);
        stopRequested = true;
        condition.wakeAll();
    }
    wait();
}

void ImageLoader3D::run()
{
    QMutexLocker locker(&mutex);
    while (!stopRequested) {
        working = true;
        const QString path = fileName;
        const bool gray = grayscale;
        const int width = coverWidth(performance);
        locker.unlock();

        QImage image;
        if (!path.isEmpty()) {
            QImageReader reader(path);
            image = reader.read();
        }
        if (!image.isNull()) {
            if (width > 0)
                image = image.scaledToWidth(width, Qt::SmoothTransformation);
            if (gray)
                image = image.convertToFormat(QImage::Format_Grayscale8);
            image = image.convertToFormat(QImage::Format_RGBA8888);
        }

        locker.relock();
        working = false;
        result = image;
        if (stopRequested)
            break;
        // Frames, and with them the next request, run only while the
        // flow's timer does. The flow outlives this thread, which it joins.
        QMetaObject::invokeMethod(
                flow, [target = flow] { target->coverLoaded(); }, Qt::QueuedConnection);
        if (!wakeRequested)
            condition.wait(&mutex);
        wakeRequested = false;
    }
}
