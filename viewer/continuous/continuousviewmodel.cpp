/*
 * Turns page sizes, viewport width and zoom into the strip's offsets, sizes and total height, and
 * keeps the scroll position valid against them. The setters here store their input and go through
 * relayout, which rebuilds the whole layout, settles the scroll and emits stateChanged; reset
 * clears the fields and emits by itself. Queries such as pageAt and currentPage only read the last
 * layout. The scroll bar functions convert between the bar's int range and the 64-bit scroll,
 * which remains the one stored position.
 */
#include "continuousviewmodel.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Halves away from zero, at least 1, at most the largest int (a QSize side).
int scaledSide(int side, double scale)
{
    // The limit is tested while the value is still a double, because converting an out-of-range
    // double to int is undefined. The lower bound of 1 makes page offsets strictly increase, which
    // pageAt's binary search relies on to tell pages apart.
    const double value = std::round(double(side) * scale);
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return std::max(1, int(value));
}

__extension__ typedef __int128 WideInt;

// y * numerator / denominator, rounded, without overflowing 64 bits.
qint64 mapLinear(qint64 y, qint64 numerator, qint64 denominator)
{
    if (denominator <= 0)
        return 0;
    // The product of two strip-sized numbers can exceed 64 bits, so it is formed in 128. Adding
    // half the denominator rounds non-negative values to nearest: 5 * 3 / 2 gives (15 + 1) / 2 =
    // 8.
    const WideInt product = WideInt(y) * numerator;
    return qint64((product + denominator / 2) / denominator);
}

} // namespace

ContinuousViewModel::ContinuousViewModel(QObject *parent)
    : QObject(parent)
{
}

void ContinuousViewModel::setPageCount(int pages)
{
    count = std::max(0, pages);
    // A 0x0 size marks a page as not measured yet; computeLayout gives such pages defaultSize.
    naturalSizes = QList<QSize>(count, QSize(0, 0));
    defaultSize = QSize(800, 1200);
    defaultFromPage = false;
    relayout(KeepScroll);
}

void ContinuousViewModel::setPageSize(int page, QSize size)
{
    if (page < 0 || page >= count || size.width() < 1 || size.height() < 1)
        return;
    bool changed = false;
    // Until one page is measured every page is assumed to look like the
    // first one that is: comics rarely mix page sizes.
    if (!defaultFromPage) {
        defaultFromPage = true;
        changed = defaultSize != size;
        defaultSize = size;
    }
    if (naturalSizes[page] != size) {
        naturalSizes[page] = size;
        changed = true;
    }
    // A new size can move everything below that page, and the first one resizes all unmeasured
    // pages too, so the point being read is held rather than the raw scroll value.
    if (changed)
        relayout(KeepAnchor);
}

void ContinuousViewModel::setViewportSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == viewWidth && height == viewHeight)
        return;
    viewWidth = width;
    viewHeight = height;
    relayout(KeepAnchor);
}

void ContinuousViewModel::setZoomPercent(int percent)
{
    if (percent == zoom)
        return;
    zoom = percent;
    relayout(KeepAnchor);
}

void ContinuousViewModel::setScrollY(qint64 y)
{
    // Only the lower bound is applied here; relayout clamps to the end of the strip.
    scroll = std::max<qint64>(0, y);
    relayout(KeepScroll);
}

void ContinuousViewModel::scrollToPage(int page)
{
    if (page < 0 || page >= count)
        return;
    // Remembered for a later relayout that has no old layout or viewport height to take its anchor
    // from.
    anchor = page;
    relayout(ScrollToPage, page);
}

void ContinuousViewModel::reset()
{
    // Viewport size and zoom survive a reset, so the next setPageCount lays out with them.
    count = 0;
    naturalSizes.clear();
    defaultSize = QSize(800, 1200);
    defaultFromPage = false;
    scroll = 0;
    anchor = -1;
    offsets.clear();
    sizes.clear();
    total = 0;
    emit stateChanged();
}

int ContinuousViewModel::pageAt(qint64 y) const
{
    if (offsets.isEmpty())
        return 0;
    // Finds the first top beyond y and steps back one. With tops 0, 1200 and 2400, y = 1199 gives
    // page 0 and y = 1200 gives page 1; a y past the end gives the last page.
    const auto after = std::upper_bound(offsets.cbegin(), offsets.cend(), y);
    if (after == offsets.cbegin())
        return 0;
    return int(after - offsets.cbegin()) - 1;
}

int ContinuousViewModel::currentPage() const
{
    if (count <= 0 || offsets.isEmpty())
        return 0;
    const int last = int(offsets.size()) - 1;
    // A short last page may never get under the middle of the viewport. With a viewport of 1000
    // and a last page 300 tall at 2400, the scroll ends at 1700 and the middle at 2200, but the
    // bottom row 2699 is past 2550, so the last page counts as current.
    const qint64 bottom = scroll + std::max(0, viewHeight - 1);
    if (bottom < offsets[last] + sizes[last].height() / 2)
        return pageAt(scroll + std::max(0, viewHeight / 2));
    return last;
}

qint64 ContinuousViewModel::maxScrollY() const
{
    return std::max<qint64>(0, total - viewHeight);
}

qint64 ContinuousViewModel::pageTop(int page) const
{
    return page >= 0 && page < offsets.size() ? offsets[page] : -1;
}

QSize ContinuousViewModel::scaledSize(int page) const
{
    return page >= 0 && page < sizes.size() ? sizes[page] : QSize(-1, -1);
}

int ContinuousViewModel::widgetHeight() const
{
    return int(std::min<qint64>(total, maxWidgetHeight));
}

int ContinuousViewModel::scrollBarMaximum() const
{
    return std::max(0, widgetHeight() - viewHeight);
}

int ContinuousViewModel::scrollBarValue() const
{
    const int barMaximum = scrollBarMaximum();
    const qint64 scrollMaximum = maxScrollY();
    if (scrollMaximum <= barMaximum)
        return int(scroll);
    // Several scroll positions share one bar value on a tall strip. With a bar maximum of 100 and
    // a scroll maximum of 1000, scroll 254 gives 25, while 25 maps back to 250.
    return int(std::min<qint64>(barMaximum, mapLinear(scroll, barMaximum, scrollMaximum)));
}

void ContinuousViewModel::setScrollBarValue(int value)
{
    const int barMaximum = scrollBarMaximum();
    const qint64 scrollMaximum = maxScrollY();
    if (scrollMaximum <= barMaximum) {
        setScrollY(value);
        return;
    }
    // The bar's echo of a position set here must not round it away: the top
    // of a page reached by scrollToPage stays exact.
    if (value == scrollBarValue())
        return;
    value = std::clamp(value, 0, barMaximum);
    // The bar's last value goes straight to the scroll maximum, so the end of the strip can be
    // reached by the bar.
    setScrollY(value == barMaximum ? scrollMaximum : mapLinear(value, scrollMaximum, barMaximum));
}

qint64 ContinuousViewModel::widgetOffset() const
{
    // Makes up for the bar's coarser steps: at scroll 254 with bar value 25 the offset is 229, so
    // widget row 25 shows strip row 254.
    return scroll - scrollBarValue();
}

ContinuousViewModel::Layout ContinuousViewModel::computeLayout() const
{
    Layout layout;
    // Before the viewport has a width the default page's width stands in, so a layout exists from
    // the start.
    const int width = viewWidth > 0 ? viewWidth : defaultSize.width();
    if (count <= 0 || width <= 0)
        return layout;
    layout.offsets.reserve(count);
    layout.sizes.reserve(count);
    const double zoomFactor = double(float(zoom)) / 100.0;
    qint64 sum = 0;
    for (int i = 0; i < count; ++i) {
        layout.offsets.append(sum);
        const QSize natural = naturalSizes[i];
        const QSize size = natural.width() >= 1 && natural.height() >= 1 ? natural : defaultSize;
        // Zoom 100 fits the page to the width. A page of 800x1200 in a 1000 wide viewport at zoom
        // 150 has scale 1.25 * 1.5 = 1.875 and becomes 1500x2250.
        const double scale = size.width() > 0 ? double(float(width) / float(size.width())) * zoomFactor : 1.0;
        const QSize scaled(scaledSide(size.width(), scale), scaledSide(size.height(), scale));
        layout.sizes.append(scaled);
        sum += scaled.height();
    }
    layout.total = sum;
    return layout;
}

qint64 ContinuousViewModel::clampedScroll(qint64 y) const
{
    return std::max<qint64>(0, std::min(y, maxScrollY()));
}

void ContinuousViewModel::relayout(RelayoutMode mode, int page)
{
    // The anchor has to be taken from the old offsets and sizes, before they are replaced below.
    // It is a page plus the fraction of its height lying under the viewport's middle; the 0.5
    // default centres a remembered anchor page.
    int anchorIndex = -1;
    float anchorFraction = 0.5f;
    if (mode == KeepAnchor) {
        if (!offsets.isEmpty() && viewHeight > 0) {
            const qint64 oldScrollMaximum = std::max<qint64>(0, total - viewHeight);
            const qint64 middle = std::max<qint64>(0, std::min(oldScrollMaximum, scroll)) + viewHeight / 2;
            const int o = pageAt(middle);
            if (o < sizes.size() && offsets[o] <= middle) {
                anchorIndex = o;
                const float fraction = float(middle - offsets[o]) / float(std::max(1, sizes[o].height()));
                // The middle can lie below the last page when the strip is shorter than the
                // viewport; the fraction then stops at 1.
                anchorFraction = std::clamp(fraction, 0.0f, 1.0f);
            }
        } else if (anchor >= 0) {
            anchorIndex = anchor;
        }
    }

    Layout layout = computeLayout();
    offsets = std::move(layout.offsets);
    sizes = std::move(layout.sizes);
    total = layout.total;

    if (mode == ScrollToPage) {
        scroll = page >= 0 && page < offsets.size() ? offsets[page] : 0;
    } else if (mode == KeepAnchor && anchorIndex >= 0 && viewHeight > 0) {
        if (anchorIndex < offsets.size()) {
            // Puts the same fraction of the page back under the middle. For a viewport of 1000, a
            // page at 1200 of height 2000 with its middle centred has fraction 0.5; doubled, it is
            // at 2400 and 4000 tall, so the scroll becomes 2400 - 500 + 2000 = 3900.
            const qint64 within
                    = std::llround(double(std::max(1, sizes[anchorIndex].height())) * double(anchorFraction));
            scroll = std::clamp<qint64>(offsets[anchorIndex] - viewHeight / 2 + within, 0, maxScrollY());
        } else {
            scroll = 0;
        }
    }
    // Needed in each mode, as the strip may have become shorter or a requested page top may lie
    // beyond the last scroll position.
    scroll = clampedScroll(scroll);
    emit stateChanged();
}
