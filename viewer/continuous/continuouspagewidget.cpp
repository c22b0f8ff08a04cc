/*
 * Paints the pages of a vertical strip and scales them to device pixels on its own pool.
 * paintEvent() drives the work: it settles which pages to prepare, asks the provider to decode
 * them, draws what is ready and queues the missing scales. A page shows a placeholder until it is
 * decoded, then the decoded image stretched, then the scaled one once scaleFinished() has stored
 * it and asked for a repaint. Cache entries are matched by source, sizes and pixel ratio, and a
 * generation counter keeps out scales begun before the last flush.
 */
#include "continuouspagewidget.h"

#include "configuration.h"
#include "continuouspageprovider.h"
#include "continuousviewmodel.h"
#include "imagescaling.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRunnable>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int roundedDevice(int logical, double ratio)
{
    // At ratio 1.5 a length of 101 gives 151.5, rounded to 152. A length of 0 still gives 1.
    return std::max(1, int(std::round(double(logical) * ratio)));
}

} // namespace

// One page scaled to its device pixels on the widget's pool. The source is
// shared with the provider's image by reference count, never written.
class PageScaleTask : public QRunnable
{
public:
    PageScaleTask(ContinuousPageWidget *owner_, int pageIndex_, qint64 generation_, const QImage &source_,
                  QSize logicalSize_, QSize deviceSize_, double devicePixelRatio_, int scalingMethod_)
        : owner(owner_)
        , pageIndex(pageIndex_)
        , generation(generation_)
        , source(source_)
        , sourceSize(source_.size())
        , sourceCacheKey(source_.cacheKey())
        , logicalSize(logicalSize_)
        , deviceSize(deviceSize_)
        , devicePixelRatio(devicePixelRatio_)
        , scalingMethod(scalingMethod_)
    {
        setAutoDelete(true);
    }

    void run() override
    {
        QImage result = scaled();
        // The ratio tells Qt the image's logical size: 300 pixels at ratio 2 count as 150.
        if (!result.isNull())
            result.setDevicePixelRatio(devicePixelRatio);
        // The widget waits for its running tasks before it goes, and a queued
        // call to a destroyed object is discarded with it.
        ContinuousPageWidget *target = owner;
        QMetaObject::invokeMethod(
                target,
                [target, page = pageIndex, taskGeneration = generation, result, key = sourceCacheKey, size = sourceSize,
                 logical = logicalSize, device = deviceSize, ratio = devicePixelRatio]() {
                    target->scaleFinished(page, taskGeneration, result, key, size, logical, device, ratio);
                },
                Qt::QueuedConnection);
    }

private:
    QImage scaled() const
    {
        if (source.isNull() || source.size() == deviceSize)
            return source.copy();
        // The numbers are those stored under SCALING_METHOD. An unknown one returns the source at
        // its own size, which the painter then stretches into the page's rectangle.
        switch (scalingMethod) {
        case 0:
            return source.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        case 1:
            return source.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        case 2:
            return scaleLanczos(source, deviceSize.width(), deviceSize.height());
        case 3:
            return scaleBicubicLinearLight(source, deviceSize.width(), deviceSize.height());
        default:
            return source.copy();
        }
    }

    ContinuousPageWidget *owner;
    int pageIndex;
    qint64 generation;
    QImage source;
    QSize sourceSize;
    qint64 sourceCacheKey;
    QSize logicalSize;
    QSize deviceSize;
    double devicePixelRatio;
    int scalingMethod;
};

ContinuousPageWidget::ContinuousPageWidget(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth().
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setAccessibleName(tr("Pages of the comic"));
    scalePool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
    initTheme(this);
}

ContinuousPageWidget::~ContinuousPageWidget()
{
    // Running tasks hold a raw pointer to this widget, so they must end before it does; queued
    // ones need not run at all.
    scalePool.clear();
    scalePool.waitForDone();
}

void ContinuousPageWidget::setModel(ContinuousViewModel *newModel)
{
    if (newModel == model)
        return;
    if (model)
        disconnect(model, &ContinuousViewModel::stateChanged, this, qOverload<>(&QWidget::update));
    model = newModel;
    if (model)
        connect(model, &ContinuousViewModel::stateChanged, this, qOverload<>(&QWidget::update));
    // Another model means other page sizes: the layout has to ask for the height again, and images
    // scaled for the old pages must go.
    updateGeometry();
    invalidateScaledImageCache();
    update();
}

void ContinuousPageWidget::setProvider(ContinuousPageProvider *newProvider)
{
    provider = newProvider;
}

QSize ContinuousPageWidget::sizeHint() const
{
    if (!model)
        return QSize(800, 0);
    return QSize(width(), model->widgetHeight());
}

int ContinuousPageWidget::heightForWidth(int w) const
{
    // The height comes from the model's state and not from w; it is resizeEvent() that gives the
    // model a new width.
    return model && w > 0 ? model->widgetHeight() : 0;
}

QRect ContinuousPageWidget::pageRect(int page) const
{
    if (!model || page < 0 || page >= model->pageCount())
        return QRect();
    const QSize size = model->scaledSize(page);
    if (size.width() < 0)
        return QRect();
    // Pages far from the view keep a place far outside the widget, without
    // overflowing a widget coordinate.
    constexpr qint64 far = std::numeric_limits<int>::max() / 4;
    // Turns a place in the strip into one in the widget: a page top of 5000000 with an offset of
    // 4999000 lands at 1000.
    const qint64 top = std::clamp(model->pageTop(page) - model->widgetOffset(), -far, far);
    // A page narrower than the widget is centred, 600 in 1000 starting at 200; a wider one starts
    // at the left edge.
    return QRect(std::max(0, (width() - size.width()) / 2), int(top), size.width(), size.height());
}

bool ContinuousPageWidget::hasScaledImage(int page) const
{
    if (!provider || !model)
        return false;
    const QImage *decoded = provider->imageForPage(page);
    if (!decoded)
        return false;
    // Sizes and ratio must be worked out as in paintEvent(), or an image in use would be reported
    // as missing.
    const QSize logical = model->scaledSize(page);
    const double ratio = devicePixelRatioF();
    return usableScaledImage(page, *decoded, logical,
                             QSize(roundedDevice(logical.width(), ratio), roundedDevice(logical.height(), ratio)),
                             ratio);
}

void ContinuousPageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width is taken from the widget; the model gets its own viewport height back, with a
    // negative one raised to 0.
    if (model)
        model->setViewportSize(std::max(0, width()), std::max(0, model->viewportHeight()));
}

void ContinuousPageWidget::applyTheme(const Theme &)
{
    update();
}

void ContinuousPageWidget::dropScaledImages()
{
    scaledCache.clear();
    pendingScales.clear();
    // A running scale still reports back. scaleFinished() refuses it, because its pending entry is
    // gone or carries a newer generation.
    ++scaleGeneration;
    scalePool.clear();
}

void ContinuousPageWidget::invalidateScaledImageCache()
{
    // A real width is at least 1, so -1 makes the next paint treat the width as changed.
    lastPixelWidth = -1;
    dropScaledImages();
}

void ContinuousPageWidget::onPageAvailable(int page)
{
    if (!provider || !model || page < 0 || page >= model->pageCount() || !provider->imageForPage(page))
        return;
    // A scaled image made from an earlier decode is of no more use, and removing the pending entry
    // disowns a scale still running on it.
    scaledCache.remove(page);
    pendingScales.remove(page);
    update(pageRect(page));
}

bool ContinuousPageWidget::usableScaledImage(int page, const QImage &decoded, QSize logicalSize, QSize deviceSize,
                                             double ratio) const
{
    const auto it = scaledCache.constFind(page);
    // The cache key differs between two decodes of a page even when the size is the same, so a
    // page decoded again with another brightness is not served from its old scale.
    return it != scaledCache.cend() && it->sourceCacheKey == decoded.cacheKey() && it->sourceSize == decoded.size()
            && it->logicalSize == logicalSize && it->deviceSize == deviceSize
            && qFuzzyCompare(it->devicePixelRatio, ratio) && !it->image.isNull();
}

void ContinuousPageWidget::requestScale(int page, const QImage &decoded, QSize logicalSize, QSize deviceSize,
                                        double ratio)
{
    if (decoded.isNull() || deviceSize.width() < 1 || deviceSize.height() < 1)
        return;
    // Repaints during a running scale must not queue it again. A request for another size replaces
    // the entry, which makes the earlier result unwanted.
    const auto it = pendingScales.constFind(page);
    if (it != pendingScales.cend() && it->sourceCacheKey == decoded.cacheKey() && it->deviceSize == deviceSize
        && qFuzzyCompare(it->devicePixelRatio, ratio) && it->generation == scaleGeneration)
        return;
    pendingScales.insert(page, PendingScale { decoded.cacheKey(), deviceSize, ratio, scaleGeneration });
    // The method in force now: a change of SCALING_METHOD reaches the scales
    // asked for after it.
    const int method = Tessary::Configuration::instance().getScalingMethod();
    scalePool.start(new PageScaleTask(this, page, scaleGeneration, decoded, logicalSize, deviceSize, ratio, method), 0);
}

void ContinuousPageWidget::scaleFinished(int page, qint64 generation, const QImage &result, qint64 sourceCacheKey,
                                         QSize sourceSize, QSize logicalSize, QSize deviceSize, double ratio)
{
    const auto it = pendingScales.constFind(page);
    // Only the latest request for a page counts. If 800 x 1200 was asked for and then 900 x 1350,
    // the first result fails on the device size and leaves the second one's entry pending.
    if (it == pendingScales.cend() || it->sourceCacheKey != sourceCacheKey || it->deviceSize != deviceSize
        || !qFuzzyCompare(it->devicePixelRatio, ratio) || it->generation != generation)
        return;
    pendingScales.erase(it);
    // No repaint follows a null result; it would queue the same scale again, over and over.
    if (generation != scaleGeneration || result.isNull())
        return;
    scaledCache.insert(page, ScaledPage { sourceCacheKey, sourceSize, logicalSize, deviceSize, ratio, result });
    update(pageRect(page));
}

void ContinuousPageWidget::paintPlaceholder(QPainter &painter, const QRect &rect, int page) const
{
    painter.fillRect(rect, QColor(45, 45, 45, 255));
    painter.setPen(theme.viewer.defaultTextColor);
    // Pages count from 0 in the code and from 1 for the reader, so page 0 reads "Loading page 1".
    const QString text = provider && provider->isPageFailed(page) ? tr("Page not available!")
                                                                  : tr("Loading page %1").arg(page + 1);
    painter.drawText(rect, Qt::AlignCenter, text);
}

void ContinuousPageWidget::paintEvent(QPaintEvent *event)
{
    if (!model || model->pageCount() <= 0 || !provider)
        return;
    const int count = model->pageCount();

    const double ratio = devicePixelRatioF();
    // Measured in device pixels, so a move to a screen with another ratio flushes the scaled
    // images too: a width of 800 is 800 at ratio 1 and 1600 at ratio 2.
    const int pixelWidth = std::max(1, int(std::round(double(width()) * ratio)));
    if (pixelWidth != lastPixelWidth) {
        lastPixelWidth = pixelWidth;
        dropScaledImages();
    }

    const qint64 offset = model->widgetOffset();
    const QRect area = event->rect();
    // The area to repaint is in widget coordinates; adding the offset gives the place in the strip
    // that pageAt() expects.
    const int paintFirst = std::clamp(model->pageAt(offset + area.top()), 0, count - 1);
    const int paintLast = std::clamp(model->pageAt(offset + area.bottom()), 0, count - 1);

    // The widget's own height stands in while the model has no viewport height.
    const int viewHeight = model->viewportHeight() >= 1 ? model->viewportHeight() : height();
    const int topPage = std::min(count - 1, model->pageAt(model->scrollY()));
    // The last visible row is one less than the sum: scrolled to 1000 with a height of 600, rows
    // 1000 to 1599 show, and a page starting at 1600 is not yet in view.
    const int bottomPage = std::min(count - 1, model->pageAt(model->scrollY() + std::max(0, viewHeight - 1)));
    // One page before the view and two after it are prepared: with 4 and 5 in view, that is 3 to
    // 7.
    const int prepareFirst = std::max(0, topPage - 1);
    const int prepareLast = std::min(count - 1, bottomPage + 2);

    for (auto it = scaledCache.begin(); it != scaledCache.end();) {
        if (it.key() < prepareFirst || it.key() > prepareLast)
            it = scaledCache.erase(it);
        else
            ++it;
    }
    // Has to come before the imageForPage() calls below, since it may erase decoded pages and so
    // end the life of pointers already handed out.
    provider->requestPages(prepareFirst, prepareLast);

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int page = paintFirst; page <= paintLast; ++page) {
        const QRect rect = pageRect(page);
        const QImage *decoded = provider->imageForPage(page);
        if (!decoded) {
            paintPlaceholder(painter, rect, page);
            continue;
        }
        const QSize logical = rect.size();
        const QSize device(roundedDevice(logical.width(), ratio), roundedDevice(logical.height(), ratio));
        if (usableScaledImage(page, *decoded, logical, device, ratio)) {
            painter.drawImage(rect, scaledCache.value(page).image);
        } else {
            requestScale(page, *decoded, logical, device, ratio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter.drawImage(rect, *decoded);
        }
    }

    // Pages near the view but outside the painted area are scaled ahead, so that scrolling onto
    // them can find a finished image. Those painted above have asked for their scale already.
    for (int page = prepareFirst; page <= prepareLast; ++page) {
        if (page >= paintFirst && page <= paintLast)
            continue;
        const QImage *decoded = provider->imageForPage(page);
        const QSize logical = model->scaledSize(page);
        if (!decoded || logical.width() < 1 || logical.height() < 1)
            continue;
        const QSize device(roundedDevice(logical.width(), ratio), roundedDevice(logical.height(), ratio));
        if (!usableScaledImage(page, *decoded, logical, device, ratio))
            requestScale(page, *decoded, logical, device, ratio);
    }
}
