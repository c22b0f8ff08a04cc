#include "gotoflow/tessarypageflow3d.h"

#include "gotoflow/imageloaderbytearray3d.h"

#include <QMutexLocker>

TessaryPageFlow3D::TessaryPageFlow3D(const Preset &preset)
    : TessaryFlow3D(preset)
    , loader(std::make_unique<ImageLoaderByteArray3D>())
{
    // The loader's signal comes from its thread; the frame it asks for, and
    // with it the texture, is made on the GUI thread.
    connect(loader.get(), &ImageLoaderByteArray3D::imageDecoded, this, &TessaryFlow3D::render, Qt::QueuedConnection);
}

TessaryPageFlow3D::~TessaryPageFlow3D()
{
    // Joined first: a decode still running must not outlive the bytes and
    // the flow it reports to.
    loader->stop();
    stopAnimationTimer();
    rawImages.clear();
}

void TessaryPageFlow3D::setNumSlides(int n)
{
    const int count = qMax(0, n);
    {
        QMutexLocker locker(&loader->mutex);
        loader->cancelLocked();
    }
    reset();
    failedPages.clear();
    lastCenter = -1;
    if (initialized)
        populate(count);
    else
        pendingCount = count;
    imagesReady = QList<bool>(count, false);
    rawImages = QList<QByteArray>(count);
}

void TessaryPageFlow3D::setImageReady(int index, const QByteArray &bytes)
{
    if (index < 0 || index >= imagesReady.size())
        return;
    rawImages[index] = bytes;
    imagesReady[index] = true;
    const int center = pendingCenter >= 0 ? pendingCenter : centerIndex();
    if (qAbs(index - center) <= ImageLoaderByteArray3D::loadWindow(int(performance)))
        render();
}

void TessaryPageFlow3D::updateImageData()
{
    int pos = -1;
    QImage image;
    {
        QMutexLocker locker(&loader->mutex);
        if (loader->isRunning() && loader->working)
            return;
        pos = loader->index;
        // A page scaled for another level is stale (the slides were reset
        // for the new one): neither used nor counted as failed.
        if (loader->performance != performance)
            pos = -1;
        if (pos >= 0)
            image = loader->result;
    }
    const int center = centerIndex();
    if (center != lastCenter) {
        failedPages.clear();
        lastCenter = center;
    }

    if (pos >= 0 && !image.isNull() && pos < loaded.size() && !loaded.at(pos) && rhi) {
        if (QRhiTexture *texture = createImageTexture(image.size())) {
            const float height = float(image.height()) / float(image.width());
            pendingUploads.append({ pos, image, 1, height });
            replaceTexture(texture, 1, height, pos);
        }
    }
    if (pos >= 0 && pos < slideCount && pos < loaded.size() && !loaded.at(pos))
        failedPages.insert(pos);

    const int window = ImageLoaderByteArray3D::loadWindow(int(performance));
    int candidate = -1;
    for (int i = 0; i <= 2 * window && candidate < 0; ++i) {
        // centre, centre+1, centre-1, centre+2, centre-2, ...
        const int offset = (i + 1) / 2;
        const int page = (i % 2 == 1) ? center + offset : center - offset;
        if (page >= 0 && page < slideCount && !rawImages.isEmpty() && page < rawImages.size() && page < loaded.size()
            && !loaded.at(page) && imagesReady.at(page) && !failedPages.contains(page))
            candidate = page;
    }
    if (candidate < 0)
        return;
    loader->request(candidate, rawImages.at(candidate), performance);
}
