// Continuous mode of the page view: the strip of all pages (model, provider
// and widget) switched on and off, fed with the comic, the viewport and the
// zoom, followed by the scroll bar, and kept in step with the page buffer so
// that what works on "the current page" (bookmarks, saving, the reading
// state) works on the page the reader is looking at.

#include "pageview/viewer.h"

#include "comic/bookmarks.h"
#include "continuouspageprovider.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"
#include "render.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QSettings>

#include <algorithm>

void Viewer::createContinuousStrip()
{
    continuousModel = new ContinuousViewModel(this);
    continuousModel->setZoomPercent(zoom);
    continuousProvider = new ContinuousPageProvider(this);
    continuousWidget = new ContinuousPageWidget(this);
    continuousWidget->setModel(continuousModel);
    continuousWidget->setProvider(continuousProvider);
    continuousWidget->hide();
    continuousWidget->installEventFilter(this);
}

void Viewer::connectContinuousStrip()
{
    continuousProvider->setPageBuffer(render);
    connect(continuousProvider, &ContinuousPageProvider::pageReady, continuousWidget,
            &ContinuousPageWidget::onPageAvailable);
    connect(continuousProvider, &ContinuousPageProvider::pageReady, this, &Viewer::recordContinuousPageSize);
    connect(continuousModel, &ContinuousViewModel::stateChanged, this, &Viewer::applyContinuousModelState);
    connect(render, qOverload<unsigned int>(&Render::numPages), this, &Viewer::setUpContinuousComic);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &Viewer::followContinuousScrollBar);
    connect(render, &Render::pageChanged, this, &Viewer::followRenderPage);
}

void Viewer::setContinuousScroll(bool enabled)
{
    applyContinuousScroll(enabled, true);
}

void Viewer::setContinuousScrollWithoutStoringSetting(bool enabled)
{
    applyContinuousScroll(enabled, false);
}

bool Viewer::continuousWithPages() const
{
    return continuous && continuousModel->pageCount() >= 1;
}

int Viewer::currentPageForFeatures() const
{
    return continuousWithPages() ? continuousModel->currentPage() : render->getIndex();
}

void Viewer::setContinuousCurrentPage(int page)
{
    continuousCurrentPage = page;
    if (page >= 0 && page < continuousModel->pageCount())
        continuousModel->setAnchorPage(page);
}

void Viewer::applyContinuousScroll(bool enabled, bool store)
{
    if (continuous == enabled)
        return;
    continuous = enabled;
    if (store && settings())
        settings()->setValue(QStringLiteral("CONTINUOUS_SCROLL"), enabled);

    if (!enabled) {
        if (hasComic() && continuousCurrentPage >= 0) {
            const int target = std::clamp(continuousCurrentPage, 0, std::max(0, int(render->numPages()) - 1));
            if (target != render->getIndex()) {
                syncingRender = true;
                render->goTo(target);
                syncingRender = false;
            }
        }
        continuousCurrentPage = -1;
        if (hasComic())
            updatePage();
        return;
    }

    continuousModel->setZoomPercent(zoom);
    if (!hasComic())
        return;
    const int count = int(render->numPages());
    continuousModel->setViewportSize(viewport()->width(), viewport()->height());
    continuousModel->setPageCount(count);
    continuousProvider->setPageCount(count);
    continuousProvider->resetDecodes();
    if (continuousProvider->setDecodeRotation(continuousRotation))
        continuousProvider->resetDecodes();
    setContinuousCurrentPage(render->getIndex());
    continuousProvider->requestPages(continuousCurrentPage - 2, continuousCurrentPage + 4);
    showContinuousStrip();
    if (continuousCurrentPage >= 0 && continuousCurrentPage < count)
        continuousModel->scrollToPage(continuousCurrentPage);
    continuousWidget->update();
    viewport()->update();
}

void Viewer::setUpContinuousComic(unsigned int pages)
{
    if (!continuous || pages == 0)
        return;
    const int count = int(pages);
    showContinuousStrip();
    continuousModel->setViewportSize(viewport()->width(), viewport()->height());
    continuousModel->setPageCount(count);
    continuousProvider->setPageCount(count);
    continuousProvider->resetDecodes();
    const int start = continuousCurrentPage >= 0 ? continuousCurrentPage : render->getIndex();
    setContinuousCurrentPage(std::clamp(start, 0, count - 1));
    continuousProvider->requestPages(continuousCurrentPage - 2, continuousCurrentPage + 4);
    continuousModel->scrollToPage(continuousCurrentPage);
}

// The scroll area lays the strip out and shows its scroll bar through posted
// events (a queued call after the range changed); they are let through at
// once, so the strip has its final width before it is scrolled to a page's
// top. Otherwise the narrowing would come later and, keeping the middle
// point, move the page's top away from the viewport's.
void Viewer::showContinuousStrip()
{
    setActiveContent(continuousWidget);
    for (QObject *object : { static_cast<QObject *>(continuousWidget), static_cast<QObject *>(viewport()),
                             static_cast<QObject *>(this) })
        QCoreApplication::sendPostedEvents(object, 0);
    continuousModel->setViewportSize(viewport()->width(), viewport()->height());
}

void Viewer::recordContinuousPageSize(int page)
{
    if (!continuous || !hasComic())
        return;
    if (const QImage *image = continuousProvider->imageForPage(page))
        continuousModel->setPageSize(page, image->size());
}

// The scroll bar is set from the model while the applying flag is up, so its
// echo is not taken for the reader's scrolling. Its signals are not blocked:
// the scroll area moves the strip on them.
void Viewer::applyContinuousModelState()
{
    if (!continuous)
        return;
    const bool wasApplying = applyingContinuousState;
    applyingContinuousState = true;
    continuousWidget->setFixedHeight(continuousModel->widgetHeight());
    continuousWidget->updateGeometry();
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(std::clamp(continuousModel->scrollBarValue(), bar->minimum(), bar->maximum()));
    applyingContinuousState = wasApplying;
    continuousWidget->update();
    viewport()->update();
}

void Viewer::followContinuousScrollBar(int value)
{
    if (!continuous || !hasComic() || applyingContinuousState)
        return;
    continuousModel->setScrollBarValue(value);
    const int page = continuousModel->currentPage();
    if (page < 0 || page == continuousCurrentPage)
        return;
    setContinuousCurrentPage(page);
    forgetEndNotices();
    updateInformation();
    emit pageAvailable(true);
    if (const Bookmarks *bookmarks = render->getBookmarks())
        emit pageIsBookmark(bookmarks->isBookmarked(page));
}

void Viewer::followRenderPage(int page)
{
    if (!continuous || page < 0 || page == continuousCurrentPage || syncingRender)
        return;
    setContinuousCurrentPage(page);
    continuousModel->scrollToPage(page);
}

void Viewer::syncRenderToContinuousPage()
{
    if (!continuous || !hasComic() || continuousCurrentPage < 0)
        return;
    const int target = std::clamp(continuousCurrentPage, 0, std::max(0, int(render->numPages()) - 1));
    if (target == render->getIndex())
        return;
    syncingRender = true;
    render->goTo(target);
    syncingRender = false;
}

void Viewer::takeContinuousPageFromStrip()
{
    if (continuousWithPages())
        setContinuousCurrentPage(continuousModel->currentPage());
    syncRenderToContinuousPage();
}

void Viewer::refreshContinuousStrip()
{
    if (!continuous)
        return;
    continuousWidget->invalidateScaledImageCache();
    continuousWidget->update();
}

void Viewer::setContinuousRotation(int degrees)
{
    continuousRotation = ((degrees % 360) + 360) % 360;
    if (continuousProvider->setDecodeRotation(continuousRotation))
        continuousProvider->resetDecodes();
    refreshContinuousStrip();
}

void Viewer::clearContinuousComic()
{
    continuousProvider->clearComic();
    continuousWidget->invalidateScaledImageCache();
    continuousWidget->update();
}

void Viewer::resetContinuousStrip()
{
    continuousModel->reset();
    continuousProvider->clearComic();
    continuousWidget->setMinimumHeight(0);
    continuousWidget->setMaximumHeight(QWIDGETSIZE_MAX);
    continuousWidget->invalidateScaledImageCache();
    continuousWidget->updateGeometry();
    continuousWidget->update();
    continuousCurrentPage = -1;
}

QList<int> Viewer::continuousVisiblePages() const
{
    QList<int> pages;
    const int last = continuousModel->pageCount() - 1;
    const qint64 top = continuousModel->scrollY();
    const qint64 bottom = top + std::max(0, continuousModel->viewportHeight() - 1);
    const int first = std::clamp(continuousModel->pageAt(top), 0, last);
    const int final = std::clamp(continuousModel->pageAt(bottom), 0, last);
    for (int page = first; page <= final; ++page)
        pages << page;
    return pages;
}
