// The double-page layer of the page buffer: readiness of the spread on
// screen, moves by spreads, and the composed two-page pixmap.
#include "render.h"

#include "configuration.h"
#include "pagerender.h"

#include "comic/comic.h"

#include <QPainter>

#include <algorithm>

// Without a settings object the cover counts as a single page.
bool Render::readCoverIsSinglePage() const
{
    const Tessary::Configuration &configuration = Tessary::Configuration::instance();
    return configuration.getSettings() ? configuration.getCoverIsSp() : true;
}

// False until the layout has pages and while its count differs from the comic's. The moves and
// refreshes below test this before they trust spread numbers.
bool Render::spreadsMatchComic() const
{
    return m_activeComic && m_spreads.pageCount() > 0 && m_activeComic->pageCount() == m_spreads.pageCount();
}

// Inclusive range that starts at the current page. If the spread is 4-5, current page 4 gives 4-5,
// but current page 5 gives 5-5, since a spread is shown whole only from its first page.
QPair<int, int> Render::displayedRange()
{
    if (m_currentPage < 0 || m_currentPage >= m_spreads.pageCount())
        return { m_currentPage, m_currentPage };
    const QPair<int, int> spread = m_spreads.spreadOf(m_currentPage);
    if (spread.first != m_currentPage)
        return { m_currentPage, m_currentPage };
    return spread;
}

PageKind Render::pageKind(int page) const
{
    const PageState *state = pageState(page);
    if (!state)
        return Unknown;
    // A failed page gets a fixed kind, so it does not stay Unknown for want of a size.
    if (state->failed)
        return Single;
    QSize size = state->naturalSize;
    if (size.width() < 0 || size.height() < 0)
        return Unknown;
    // The kind follows the page as turned: 800x1200 is Single upright, but at 90 degrees it is
    // measured as 1200x800 and becomes Wide. A square page is Wide too.
    if (m_rotationDegrees == 90 || m_rotationDegrees == 270)
        size.transpose();
    return size.width() < size.height() ? Single : Wide;
}

void Render::resetSpreads()
{
    const bool cover = readCoverIsSinglePage();
    if (cover != m_spreads.coverIsSinglePage) {
        m_spreads.coverIsSinglePage = cover;
        m_spreads.dirty = true;
    }
    // The fresh layout is anchored at the current page, or at none (-1) when that page lies
    // outside the layout.
    m_spreads.anchorPage = m_currentPage >= 0 && m_currentPage < m_spreads.pageCount() ? m_currentPage : -1;
    m_spreads.forcedStarts.clear();
    m_spreads.dirty = true;
    m_spreads.navDirection = 0;
    m_spreads.navTarget = -1;
    m_spreads.shownFirst = m_spreads.shownLast = -1;
}

void Render::setPageKind(int page, PageKind kind)
{
    PageState *state = pageState(page);
    // An unchanged kind leaves the layout clean, so repeated reports for a page cost no new
    // layout.
    if (!state || state->kind == kind)
        return;
    state->kind = kind;
    m_spreads.dirty = true;
}

void Render::updatePageKind(int page)
{
    if (!pageState(page))
        return;
    setPageKind(page, pageKind(page));
    m_spreads.pinShownSpread();
}

// Kinds depend on the rotation, so a quarter turn can change those of all pages with a known size.
void Render::recomputePageKinds()
{
    for (int page = 0; page < m_pages.size(); ++page)
        setPageKind(page, pageKind(page));
}

bool Render::pageIsUnavailable(int page)
{
    if (pageHasFailed(page))
        return true;
    // Ended first, then collected: a decode ending between the two would
    // otherwise read as one that failed.
    const int slot = slotOfPage(page);
    // A page outside the window is merely not decoded, which is different from one that cannot be.
    if (slot < 0)
        return false;
    const PageRender *decode = m_window[std::size_t(slot)].decode.get();
    return decode && decode->isFinished() && slotImage(slot).isNull();
}

// Announces the spread once each of its pages is decoded or unavailable; a failed page does not
// hold back its partner. The page in arrived is taken as ready unchecked, and -1 checks them all.
// With 4-5 on screen and 5 arriving, only 4 is tested.
void Render::tryEmitCurrentPageReady(int arrived)
{
    const QPair<int, int> range = displayedRange();
    for (int k = range.first; k <= range.second; ++k) {
        if (k == arrived)
            continue;
        const int slot = slotOfPage(k);
        const bool decoded = slot >= 0 && !slotImage(slot).isNull();
        if (!decoded && !pageIsUnavailable(k))
            return;
    }
    // Recorded before the signal, because directly connected slots run inside the emit and may
    // call back into the buffer.
    m_spreads.shownFirst = range.first;
    m_spreads.shownLast = range.second;
    m_spreads.navDirection = 0;
    m_spreads.navTarget = -1;
    emit currentPageReady();
}

// A failed page brings no image to announce, so the spread it belongs to is tested again here. One
// call covers the whole range, hence the return.
void Render::retryAfterFailure()
{
    if (!m_doublePageMode || !spreadsMatchComic())
        return;
    const QPair<int, int> range = displayedRange();
    for (int k = range.first; k <= range.second; ++k) {
        if (pageHasFailed(k)) {
            tryEmitCurrentPageReady(-1);
            return;
        }
    }
}

void Render::refreshAfterLayoutChange(QPair<int, int> before)
{
    if (!m_doublePageMode || !spreadsMatchComic())
        return;
    // A move is still pending, and new page kinds may have shifted where its spread starts. moveTo
    // updates by itself, so the range comparison below is skipped.
    if (m_spreads.navDirection != 0) {
        const int target = m_spreads.resolvedTarget(m_currentPage);
        if (target != m_currentPage) {
            moveTo(target);
            return;
        }
    }
    if (displayedRange() != before)
        update();
}

void Render::moveTo(int page)
{
    if (page == m_currentPage) {
        update();
        return;
    }
    setComicIndex(std::min(page, int(numPages()) - 1));
    // Must take the old page before it is overwritten: a move from 4 to 6 leaves 4 here.
    m_lastShiftIndex = m_currentPage;
    m_currentPage = page;
    update();
    emit pageChanged(m_currentPage);
}

void Render::nextSpread()
{
    if (!hasLoadedComic() || !spreadsMatchComic())
        return;
    m_spreads.pinShownSpread();
    const QPair<int, int> range = displayedRange();
    if (range.second + 1 < m_spreads.pageCount()) {
        m_spreads.navDirection = 1;
        // The wanted page is kept beside the direction so that the landing page can be resolved
        // again if the layout changes before the spread is ready.
        m_spreads.navTarget = range.second + 1;
        moveTo(m_spreads.resolvedTarget(range.second + 1));
    } else {
        emit isLast();
    }
}

void Render::previousSpread()
{
    if (!hasLoadedComic() || !spreadsMatchComic())
        return;
    m_spreads.pinShownSpread();
    const QPair<int, int> range = displayedRange();
    if (range.first > 0) {
        m_spreads.navDirection = 2;
        m_spreads.navTarget = range.first - 1;
        // Lands on the first page of the preceding spread. From 6-7 the wanted page is 5: if 4-5
        // is a pair the move goes to 4, as landing on 5 would show it alone.
        moveTo(m_spreads.spreadOf(range.first - 1).first);
    } else {
        emit isCover();
    }
}

void Render::offsetDoublePage(int offset)
{
    if (!hasLoadedComic())
        return;
    // The offset counts pages, not spreads: in 120 pages, 117 plus 8 stops at 119. The cast keeps
    // the subtraction signed, so a count of zero gives -1, which the outer max lifts to 0.
    const int index = std::max(0, std::min(int(numPages()) - 1, m_currentPage + offset));
    if (index == m_currentPage) {
        if (offset > 0)
            emit isLast();
        else
            emit isCover();
        return;
    }
    goTo(index);
}

void Render::doublePageSwitch()
{
    m_doublePageMode = !m_doublePageMode;
    resetSpreads();
    if (m_activeComic)
        update();
}

// Reading order changes only how two pages are placed, not which pages pair up, so the layout is
// kept.
void Render::setManga(bool manga)
{
    m_mangaOrder = manga;
    if (m_activeComic && m_doublePageMode)
        update();
}

void Render::doubleMangaPageSwitch()
{
    setManga(!m_mangaOrder);
}

void Render::updateDoublePageSettings()
{
    // Resetting drops the forced starts and any pending move, so it is done only when the cover
    // setting really changed.
    if (readCoverIsSinglePage() == m_spreads.coverIsSinglePage)
        return;
    resetSpreads();
    if (m_activeComic && m_doublePageMode)
        update();
}

bool Render::currentPageIsDoublePage()
{
    const QPair<int, int> range = displayedRange();
    if (range.first >= range.second)
        return false;
    // Neighbouring slots hold neighbouring pages, so the partner is one slot on. The bound matters
    // when the window ends at the current page.
    const int next = m_currentSlot + 1;
    return next < int(m_window.size()) && !slotImage(m_currentSlot).isNull() && !slotImage(next).isNull();
}

QPixmap Render::getCurrentDoublePage(qreal *seamRatio, Qt::Orientation *seamOrientation)
{
    return composeDoublePage(false, seamRatio, seamOrientation);
}

QPixmap Render::getCurrentDoubleMangaPage(qreal *seamRatio, Qt::Orientation *seamOrientation)
{
    return composeDoublePage(true, seamRatio, seamOrientation);
}

QPixmap Render::composeDoublePage(bool manga, qreal *seamRatio, Qt::Orientation *seamOrientation)
{
    // On a null result the seam outputs are left untouched.
    if (!currentPageIsDoublePage())
        return QPixmap();
    const QImage &a = slotImage(m_currentSlot);
    const QImage &b = slotImage(m_currentSlot + 1);
    const bool sideBySide = m_rotationDegrees == 0 || m_rotationDegrees == 180;
    if (!sideBySide && m_rotationDegrees != 90 && m_rotationDegrees != 270)
        return QPixmap();

    // Both pages to the taller height (side by side) or the wider width
    // (stacked), keeping their shapes.
    QSize sizeA = a.size();
    QSize sizeB = b.size();
    if (sideBySide) {
        const int height = std::max(sizeA.height(), sizeB.height());
        // The width of 1 is only a minimum; expanding makes the height decide. With a height of
        // 1500, 800x1200 becomes 1000x1500.
        sizeA.scale(1, height, Qt::KeepAspectRatioByExpanding);
        sizeB.scale(1, height, Qt::KeepAspectRatioByExpanding);
    } else {
        const int width = std::max(sizeA.width(), sizeB.width());
        sizeA.scale(width, 1, Qt::KeepAspectRatioByExpanding);
        sizeB.scale(width, 1, Qt::KeepAspectRatioByExpanding);
    }
    // The page in the leading role and the other; in manga order the next
    // page leads.
    const QSize lead = manga ? sizeB : sizeA;
    const QSize follow = manga ? sizeA : sizeB;
    QPoint leadAt;
    QPoint followAt;
    QSize canvas;
    // The images are drawn without a transform; rotation only decides where the leading page goes:
    // left at 0, right at 180, top at 90, bottom at 270.
    switch (m_rotationDegrees) {
    case 0:
        canvas = QSize(lead.width() + follow.width(), lead.height());
        leadAt = QPoint(0, 0);
        followAt = QPoint(lead.width(), 0);
        break;
    case 180:
        canvas = QSize(lead.width() + follow.width(), lead.height());
        leadAt = QPoint(follow.width(), 0);
        followAt = QPoint(0, 0);
        break;
    case 90:
        canvas = QSize(lead.width(), lead.height() + follow.height());
        leadAt = QPoint(0, 0);
        followAt = QPoint(0, lead.height());
        break;
    default: // 270
        canvas = QSize(lead.width(), lead.height() + follow.height());
        leadAt = QPoint(0, follow.height());
        followAt = QPoint(0, 0);
        break;
    }
    // Turns roles back into pages. In manga order at 0 degrees, b sits at the left edge and a
    // starts at b's width.
    const QRect rectA(manga ? followAt : leadAt, sizeA);
    const QRect rectB(manga ? leadAt : followAt, sizeB);

    QPixmap pixmap(canvas);
    // A new pixmap has undefined contents until filled.
    pixmap.fill(Qt::transparent);
    {
        // Scoped so that painting has ended before the pixmap is returned.
        QPainter painter(&pixmap);
        painter.drawImage(rectA, a);
        painter.drawImage(rectB, b);
    }
    // The seam is where the right or lower page begins, whichever page that is. Leading width 1000
    // and following width 600 give 0.625 at 0 degrees and 0.375 at 180.
    if (sideBySide) {
        if (seamRatio)
            *seamRatio = qreal(std::max(rectA.x(), rectB.x())) / canvas.width();
        if (seamOrientation)
            *seamOrientation = Qt::Vertical;
    } else {
        if (seamRatio)
            *seamRatio = qreal(std::max(rectA.y(), rectB.y())) / canvas.height();
        if (seamOrientation)
            *seamOrientation = Qt::Horizontal;
    }
    return pixmap;
}
