#include "pagerender.h"

#include "imagefilters.h"
#include "render.h"

#include "comic/pageimage.h"

#include <QMutexLocker>
#include <QTransform>

#include <optional>

PageRender::PageRender() = default;

PageRender::PageRender(Render *owner_, int pageIndex_, const QByteArray &rawData_, int rotationDegrees_,
                       const QList<ImageFilter *> &imageFilters_)
    : pageIndex(pageIndex_)
    , rawData(rawData_)
    , rotationDegrees(rotationDegrees_)
    , imageFilters(imageFilters_)
    , owner(owner_)
{
}

QImage PageRender::renderPage(const QByteArray &rawData, int rotationDegrees, const QList<ImageFilter *> &filters)
{
    // Through the shared page decoder: it takes the decode's pixels from the
    // process's budget, so the pages decoded around the current one cannot
    // all hold full-size images at once, and it refuses forged page sizes.
    QImage image = decodePageImage(rawData);
    if (rotationDegrees != 0) {
        QTransform transform;
        transform.rotate(rotationDegrees, Qt::ZAxis);
        image = image.transformed(transform, Qt::SmoothTransformation);
    }
    for (ImageFilter *filter : filters)
        image = filter->apply(image);
    return image;
}

void PageRender::run()
{
    std::optional<QMutexLocker<QMutex>> lock;
    if (owner)
        lock.emplace(&owner->m_decodeMutex);
    m_image = renderPage(rawData, rotationDegrees, imageFilters);
    emit pageReady(pageIndex);
}
