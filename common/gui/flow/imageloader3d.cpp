/*
 * Turns a cover file into an image ready for a texture. The flow's side stores a request under the
 * mutex, and the loader thread copies it, decodes without touching the shared fields and then
 * wakes the flow through a queued call. The performance level decides both the width of the image
 * and how far from the centre covers are loaded.
 */
#include "gui/flow/imageloader3d.h"

#include "gui/flow/tessarycomicflow3d.h"

#include <QImageReader>
#include <QMetaObject>

ImageLoader3D::ImageLoader3D(TessaryComicFlow3D *owner)
    : m_flow(owner)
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

void ImageLoader3D::request(int slide, const QString &path, bool gray, Performance level)
{
    QMutexLocker locker(&mutex);
    fileName = path;
    grayscale = gray;
    handOverLocked(slide, level);
}

void ImageLoader3D::takeRequestLocked()
{
    m_path = fileName;
    m_gray = grayscale;
    m_width = coverWidth(performance);
}

// Returns a null image for an empty path or a file that cannot be read; updateImageData then
// counts the slide as failed.
QImage ImageLoader3D::decode()
{
    QImage image;
    if (!m_path.isEmpty()) {
        QImageReader reader(m_path);
        image = reader.read();
    }
    if (!image.isNull()) {
        if (m_width > 0)
            image = image.scaledToWidth(m_width, Qt::SmoothTransformation);
        if (m_gray)
            image = image.convertToFormat(QImage::Format_Grayscale8);
        // Comes last so that grey images also end up with four channels, the one format handed to
        // the flow.
        image = image.convertToFormat(QImage::Format_RGBA8888);
    }
    return image;
}

void ImageLoader3D::clearRequestLocked()
{
    fileName.clear();
}

void ImageLoader3D::announceResult()
{
    // Frames, and with them the next request, run only while the flow's
    // timer does. The flow outlives this thread, which it joins.
    QMetaObject::invokeMethod(
            m_flow, [target = m_flow] { target->coverLoaded(); }, Qt::QueuedConnection);
}
