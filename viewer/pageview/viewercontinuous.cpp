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

// Couples the continuous strip to the scroll bar and the page buffer. Page count, viewport size
// and decoded page sizes go into the model; its state change sets the strip's height and the
// scroll bar, and the reader's scrolling goes back into the model, whose current page is copied to
// m_continuousCurrentPage. Two flags break the loops this makes: m_applyingContinuousState for the
// scroll bar and m_syncingRender for the page buffer. The objects have to be created here before
// connectContinuousStrip runs, which needs m_render as well.
void Viewer::createContinuousStrip()
{
    m_continuousModel = new ContinuousViewModel(this);
    m_continuousModel->setZoomPercent(m_zoom);
    m_continuousProvider = new ContinuousPageProvider(this);
    m_continuousWidget = new ContinuousPageWidget(this);
    m_continuousWidget->setModel(m_continuousModel);
    m_continuousWidget->setProvider(m_continuousProvider);
    m_continuousWidget->hide();
    m_continuousWidget->installEventFilter(this);
}

void Viewer::connectContinuousStrip()
{
    m_continuousProvider->setPageBuffer(m_render);
    connect(m_continuousProvider, &ContinuousPageProvider::pageReady, m_continuousWidget,
            &ContinuousPageWidget::onPageAvailable);
    connect(m_continuousProvider, &ContinuousPageProvider::pageReady, this, &Viewer::recordContinuousPageSize);
    connect(m_continuousModel, &ContinuousViewModel::stateChanged, this, &Viewer::applyContinuousModelState);
    // numPages is both a getter and a signal of Render, so the argument type has to pick the
    // signal.
    connect(m_render, qOverload<unsigned int>(&Render::numPages), this, &Viewer::setUpContinuousComic);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &Viewer::followContinuousScrollBar);
    connect(m_render, &Render::pageChanged, this, &Viewer::followRenderPage);
}

void Viewer::setContinuousScroll(bool enabled)
{
    applyContinuousScroll(enabled, true);
}

// The mode changes as usual, but the stored CONTINUOUS_SCROLL value stays as it was.
void Viewer::setContinuousScrollWithoutStoringSetting(bool enabled)
{
    applyContinuousScroll(enabled, false);
}

// The mode can be on before the model has pages. Until then currentPageForFeatures falls back on
// the page buffer's index.
bool Viewer::continuousWithPages() const
{
    return m_continuous && m_continuousModel->pageCount() >= 1;
}

int Viewer::currentPageForFeatures() const
{
    return continuousWithPages() ? m_continuousModel->currentPage() : m_render->getIndex();
}

// The page is stored even when the model has no such page yet, for instance before its page count
// is set; only a page inside the model's range becomes its anchor.
void Viewer::setContinuousCurrentPage(int page)
{
    m_continuousCurrentPage = page;
    if (page >= 0 && page < m_continuousModel->pageCount())
        m_continuousModel->setAnchorPage(page);
}

void Viewer::applyContinuousScroll(bool enabled, bool store)
{
    if (m_continuous == enabled)
        return;
    m_continuous = enabled;
    if (store && settings())
        settings()->setValue(QStringLiteral("CONTINUOUS_SCROLL"), enabled);

    if (!enabled) {
        if (hasComic() && m_continuousCurrentPage >= 0) {
            // The inner max keeps the upper bound from going below 0: with no pages it is max(0,
            // -1) = 0, and with 20 pages the last target is 19.
            const int target = std::clamp(m_continuousCurrentPage, 0, std::max(0, int(m_render->numPages()) - 1));
            if (target != m_render->getIndex()) {
                m_syncingRender = true;
                m_render->goTo(target);
                m_syncingRender = false;
            }
        }
        // -1 means no page is held, so setUpContinuousComic starts from the page buffer's index.
        // It is cleared only after the target above has been taken from it.
        m_continuousCurrentPage = -1;
        if (hasComic())
            updatePage();
        return;
    }

    // Done even without a comic, because setUpContinuousComic does not pass the zoom on when one
    // arrives later.
    m_continuousModel->setZoomPercent(m_zoom);
    if (!hasComic())
        return;
    const int count = int(m_render->numPages());
    m_continuousModel->setViewportSize(viewport()->width(), viewport()->height());
    m_continuousModel->setPageCount(count);
    m_continuousProvider->setPageCount(count);
    m_continuousProvider->resetDecodes();
    if (m_continuousProvider->setDecodeRotation(m_continuousRotation))
        m_continuousProvider->resetDecodes();
    setContinuousCurrentPage(m_render->getIndex());
    // Two pages behind and four ahead: page 10 asks for 8 to 14. The range is not clamped here, so
    // page 0 asks for -2 to 4.
    m_continuousProvider->requestPages(m_continuousCurrentPage - 2, m_continuousCurrentPage + 4);
    showContinuousStrip();
    if (m_continuousCurrentPage >= 0 && m_continuousCurrentPage < count)
        m_continuousModel->scrollToPage(m_continuousCurrentPage);
    m_continuousWidget->update();
    viewport()->update();
}

void Viewer::setUpContinuousComic(unsigned int pages)
{
    // Leaving on 0 pages also keeps the clamp below valid, as its upper bound would be -1.
    if (!m_continuous || pages == 0)
        return;
    const int count = int(pages);
    showContinuousStrip();
    m_continuousModel->setViewportSize(viewport()->width(), viewport()->height());
    m_continuousModel->setPageCount(count);
    m_continuousProvider->setPageCount(count);
    m_continuousProvider->resetDecodes();
    // A page already held wins over the page buffer's index. It is then fitted to the new count:
    // page 30 in a comic of 12 pages becomes 11.
    const int start = m_continuousCurrentPage >= 0 ? m_continuousCurrentPage : m_render->getIndex();
    setContinuousCurrentPage(std::clamp(start, 0, count - 1));
    m_continuousProvider->requestPages(m_continuousCurrentPage - 2, m_continuousCurrentPage + 4);
    m_continuousModel->scrollToPage(m_continuousCurrentPage);
}

// The scroll area lays the strip out and shows its scroll bar through posted
// events (a queued call after the range changed); they are let through at
// once, so the strip has its final width before it is scrolled to a page's
// top. Otherwise the narrowing would come later and, keeping the middle
// point, move the page's top away from the viewport's.
void Viewer::showContinuousStrip()
{
    setActiveContent(m_continuousWidget);
    // Type 0 lets every kind of posted event through, but only those waiting for these three
    // objects.
    for (QObject *object : { static_cast<QObject *>(m_continuousWidget), static_cast<QObject *>(viewport()),
                             static_cast<QObject *>(this) })
        QCoreApplication::sendPostedEvents(object, 0);
    // Read after the events have run, since a scroll bar that has just appeared takes width from
    // the viewport.
    m_continuousModel->setViewportSize(viewport()->width(), viewport()->height());
}

void Viewer::recordContinuousPageSize(int page)
{
    if (!m_continuous || !hasComic())
        return;
    // The provider can return no image for the page; the model then keeps the size it has.
    if (const QImage *image = m_continuousProvider->imageForPage(page))
        m_continuousModel->setPageSize(page, image->size());
}

// The scroll bar is set from the model while the applying flag is up, so its
// echo is not taken for the reader's scrolling. Its signals are not blocked:
// the scroll area moves the strip on them.
void Viewer::applyContinuousModelState()
{
    if (!m_continuous)
        return;
    // The former value is put back instead of false, so a nested call made while the bar is being
    // set does not lower the flag for the outer one.
    const bool wasApplying = m_applyingContinuousState;
    m_applyingContinuousState = true;
    m_continuousWidget->setFixedHeight(m_continuousModel->widgetHeight());
    m_continuousWidget->updateGeometry();
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(std::clamp(m_continuousModel->scrollBarValue(), bar->minimum(), bar->maximum()));
    m_applyingContinuousState = wasApplying;
    m_continuousWidget->update();
    viewport()->update();
}

// Turns a bar position into a page through the model. Moving within one page ends after the model
// is updated; the notices and signals below go out only when the page changes.
void Viewer::followContinuousScrollBar(int value)
{
    if (!m_continuous || !hasComic() || m_applyingContinuousState)
        return;
    m_continuousModel->setScrollBarValue(value);
    const int page = m_continuousModel->currentPage();
    if (page < 0 || page == m_continuousCurrentPage)
        return;
    setContinuousCurrentPage(page);
    forgetEndNotices();
    updateInformation();
    emit pageAvailable(true);
    // Asked for the strip's page, as the page buffer's own index may still be on another one.
    if (const Bookmarks *bookmarks = m_render->getBookmarks())
        emit pageIsBookmark(bookmarks->isBookmarked(page));
}

// Handles page changes that start in the page buffer. Those caused by the strip's own goTo come
// with m_syncingRender up and are left out, because scrolling to the page's top would move the
// strip under the reader.
void Viewer::followRenderPage(int page)
{
    if (!m_continuous || page < 0 || page == m_continuousCurrentPage || m_syncingRender)
        return;
    setContinuousCurrentPage(page);
    m_continuousModel->scrollToPage(page);
}

void Viewer::syncRenderToContinuousPage()
{
    if (!m_continuous || !hasComic() || m_continuousCurrentPage < 0)
        return;
    const int target = std::clamp(m_continuousCurrentPage, 0, std::max(0, int(m_render->numPages()) - 1));
    if (target == m_render->getIndex())
        return;
    m_syncingRender = true;
    m_render->goTo(target);
    m_syncingRender = false;
}

// The model is asked first because its current page can change while followContinuousScrollBar is
// held off by the applying flag, which leaves m_continuousCurrentPage behind. Only then is the
// page buffer moved.
void Viewer::takeContinuousPageFromStrip()
{
    if (continuousWithPages())
        setContinuousCurrentPage(m_continuousModel->currentPage());
    syncRenderToContinuousPage();
}

void Viewer::refreshContinuousStrip()
{
    if (!m_continuous)
        return;
    m_continuousWidget->invalidateScaledImageCache();
    m_continuousWidget->update();
}

void Viewer::setContinuousRotation(int degrees)
{
    // The remainder of a negative number is negative in C++, hence the added turn: -90 becomes
    // 270, and 450 becomes 90. The value is kept while the mode is off and given to the provider
    // again when it is switched on.
    m_continuousRotation = ((degrees % 360) + 360) % 360;
    if (m_continuousProvider->setDecodeRotation(m_continuousRotation))
        m_continuousProvider->resetDecodes();
    refreshContinuousStrip();
}

// Leaves the model's pages and m_continuousCurrentPage alone, unlike resetContinuousStrip.
void Viewer::clearContinuousComic()
{
    m_continuousProvider->clearComic();
    m_continuousWidget->invalidateScaledImageCache();
    m_continuousWidget->update();
}

void Viewer::resetContinuousStrip()
{
    m_continuousModel->reset();
    m_continuousProvider->clearComic();
    // Undoes the fixed height set by applyContinuousModelState, which pins both minimum and
    // maximum. It comes after the model's reset, so that a state change sent by the reset cannot
    // pin the height again.
    m_continuousWidget->setMinimumHeight(0);
    m_continuousWidget->setMaximumHeight(QWIDGETSIZE_MAX);
    m_continuousWidget->invalidateScaledImageCache();
    m_continuousWidget->updateGeometry();
    m_continuousWidget->update();
    m_continuousCurrentPage = -1;
}

QList<int> Viewer::continuousVisiblePages() const
{
    QList<int> pages;
    const int last = m_continuousModel->pageCount() - 1;
    const qint64 top = m_continuousModel->scrollY();
    // The last visible row, not the one after it: from 1000 with a height of 800 it is 1799, so a
    // page starting at 1800 does not count as visible.
    const qint64 bottom = top + std::max(0, m_continuousModel->viewportHeight() - 1);
    const int first = std::clamp(m_continuousModel->pageAt(top), 0, last);
    const int final = std::clamp(m_continuousModel->pageAt(bottom), 0, last);
    for (int page = first; page <= final; ++page)
        pages << page;
    return pages;
}
