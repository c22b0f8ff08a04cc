// The page view's half of the magnifying glass: showing and hiding it, where
// it samples (pushed toward the view's edges) and the enlarged image it shows,
// from the page pixmap or from the continuous strip's decoded pages.

#include "pageview/viewer.h"

#include "configuration.h"
#include "continuouspageprovider.h"
#include "continuouspagewidget.h"
#include "continuousviewmodel.h"
#include "pageview/comicpagelabel.h"
#include "pageview/magnifyingglass.h"
#include "pageview/pagemagnifier.h"
#include "pageview/seamshadow.h"

#include <QPainter>
#include <QScrollBar>
#include <QSettings>

#include <algorithm>
#include <cmath>

using Tessary::Configuration;

namespace {

// Full easing (15 % of the glass side) is reached 40 % of the way from the
// centre to the edge.
constexpr double easeReach = 0.4;
// Share of half the glass side, so a glass 200 wide is shifted by at most 200 * 0.5 * 0.3 = 30.
constexpr double easeShare = 0.3;

// n is the signed distance from the centre, -1 to 1. The curve is a smoothstep, flat at both ends,
// so the shift starts and stops without a jerk. With side 200 and n 0.2, t is 0.5 and the result
// 15; n -0.2 gives -15.
double easedOffset(double n, int side)
{
    const double t = std::clamp(std::abs(n) / easeReach, 0.0, 1.0);
    const double offset = (3.0 - 2.0 * t) * t * t * (side * 0.5 * easeShare);
    return n < 0 ? -offset : offset;
}

// std::lround takes halves away from zero, 2.5 to 3 and -2.5 to -3, where a plain cast would cut
// towards zero.
int roundAwayFromZero(double value)
{
    return int(std::lround(value));
}

} // namespace

MagnifyingGlass *Viewer::magnifyingGlass() const
{
    return m_magnifier->glass();
}

// The glass must exist already. Each call adds a further set of connections, so a second call
// would make one zoom signal act twice.
void Viewer::connectMagnifyingGlass()
{
    MagnifyingGlass *glass = m_magnifier->glass();
    connect(this, &Viewer::backgroundChanges, glass, qOverload<>(&MagnifyingGlass::updateImage));
    connect(this, &Viewer::magnifyingGlassSizeUp, glass, &MagnifyingGlass::sizeUp);
    connect(this, &Viewer::magnifyingGlassSizeDown, glass, &MagnifyingGlass::sizeDown);
    connect(this, &Viewer::magnifyingGlassZoomIn, glass, &MagnifyingGlass::zoomIn);
    connect(this, &Viewer::magnifyingGlassZoomOut, glass, &MagnifyingGlass::zoomOut);
    connect(this, &Viewer::resetMagnifyingGlass, glass, &MagnifyingGlass::reset);
    connect(m_magnifier, &PageMagnifier::visibilityChanged, this, &Viewer::magnifyingGlassVisibilityChanged);
}

// Does nothing without a comic, whereas hiding has no such condition.
void Viewer::showMagnifyingGlass()
{
    if (!hasComic())
        return;
    m_magnifier->show();
}

void Viewer::hideMagnifyingGlass()
{
    m_magnifier->hide();
}

// Goes through showMagnifyingGlass(), so its check for a comic holds for the toggle too.
void Viewer::magnifyingGlassSwitch()
{
    if (m_magnifier->isShown())
        hideMagnifyingGlass();
    else
        showMagnifyingGlass();
}

bool Viewer::magnifyingGlassIsVisible() const
{
    return m_magnifier->isShown();
}

// Returns the point to sample for a glass at point, both in view coordinates. In a view 1000 wide
// with a glass 200 wide, x 750 gives nx 0.5, which is past the easing reach, so the result is 780.
// A view of one pixel or less returns the point unchanged.
QPoint Viewer::easedGlassCentre(const QPoint &point, const QSize &glassSize, bool clampToGlass) const
{
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    if (!m_magnifier->easesEdges() || vw <= 1 || vh <= 1)
        return point;
    // The clamp keeps points outside the view at the full shift instead of letting n leave its
    // range.
    const double nx = std::clamp((point.x() - vw / 2.0) / (vw / 2.0), -1.0, 1.0);
    const double ny = std::clamp((point.y() - vh / 2.0) / (vh / 2.0), -1.0, 1.0);

    bool easeX = true;
    bool easeY = true;
    if (const QWidget *shown = widget()) {
        int cw = shown->width();
        const int ch = shown->height();
        if (m_continuous && shown == m_continuousWidget) {
            // In the strip the width that counts is that of the page under the point, since a page
            // can be narrower than the strip and is centred in it. With no pages, -1 makes the
            // test for easeX fail.
            cw = -1;
            const int count = m_continuousModel->pageCount();
            if (count > 0) {
                const int page
                        = std::clamp(m_continuousModel->pageAt(point.y() + m_continuousModel->scrollY()), 0, count - 1);
                cw = m_continuousModel->scaledSize(page).width();
            }
        }
        // An axis is eased when the margin beside the content is less than a tenth of the content.
        // In a view 1000 wide, content of 950 qualifies (95 > 50) and content of 900 does not (90
        // > 100).
        easeX = cw * 0.1 > vw - cw;
        easeY = ch * 0.1 > vh - ch;
    }
    double dx = easeX ? easedOffset(nx, glassSize.width()) : 0.0;
    double dy = easeY ? easedOffset(ny, glassSize.height()) : 0.0;
    const double limit = qMax(glassSize.width(), glassSize.height()) * 0.5;
    const double length = std::hypot(dx, dy);
    if (clampToGlass && length > limit && length > 0) {
        dx *= limit / length;
        dy *= limit / length;
    }
    return QPoint(roundAwayFromZero(point.x() + dx), roundAwayFromZero(point.y() + dy));
}

QColor Viewer::magnifierBackground() const
{
    return settings() ? Configuration::instance().getBackgroundColor(theme.viewer.defaultBackgroundColor)
                      : theme.viewer.defaultBackgroundColor;
}

QImage Viewer::magnifierImage(const QPoint &centre, const QSize &glassSize, float zoomLevel) const
{
    const int sw = int(float(glassSize.width()) * zoomLevel);
    const int sh = int(float(glassSize.height()) * zoomLevel);
    if (m_continuous && widget() == m_continuousWidget)
        return continuousMagnifierImage(centre, sw, sh);

    const QColor background = magnifierBackground();
    const QPixmap &page = m_currentPage;
    // Also keeps the divisions below from dividing by zero. The blank image is at least one pixel
    // each way, so it is not null.
    if (page.isNull() || m_content->width() <= 0 || m_content->height() <= 0) {
        const qreal ratio = devicePixelRatioF();
        QImage empty(qMax(1, int(sw * ratio)), qMax(1, int(sh * ratio)), QImage::Format_RGB32);
        empty.setDevicePixelRatio(ratio);
        empty.fill(background);
        return empty;
    }

    // Page pixels per label pixel. A page 3000 wide shown at 1000 gives 3, so 100 sampled view
    // pixels become 300 page pixels; with the label at x 0, a centre at 500 gives left 1350.
    const float xr = float(page.width()) / float(m_content->width());
    const float yr = float(page.height()) / float(m_content->height());
    const QPoint labelPos = m_content->mapTo(this, QPoint(0, 0));
    const int w = int(float(sw) * xr);
    const int h = int(float(page.height()) / float(m_content->height()) * float(sh));
    const int left = int(float(centre.x() - labelPos.x()) * xr - float(w / 2));
    const int top = int(float(centre.y() - labelPos.y()) * yr - float(h / 2));

    QImage image;
    // A sample wholly inside the page is a plain copy. One that reaches an edge is drawn onto the
    // background, so with left -50 the first 50 columns keep that colour.
    if (left >= 0 && top >= 0 && left + w < page.width() && top + h < page.height()) {
        image = page.copy(left, top, w, h).toImage().convertToFormat(QImage::Format_RGB32);
    } else {
        image = QImage(qMax(1, w), qMax(1, h), QImage::Format_RGB32);
        image.fill(background);
        QPainter painter(&image);
        painter.drawPixmap(QPoint(-left, -top), page);
    }

    const bool shadow = settings() && Configuration::instance().getDoublePageShadow();
    if (m_composedDoublePage && shadow) {
        QPainter painter(&image);
        painter.setClipRect(image.rect());
        // The shift is in page pixels and must come before the scale, which would otherwise
        // multiply it. After both, the shadow can be drawn in label coordinates.
        painter.translate(-left, -top);
        painter.scale(xr, yr);
        Tessary::drawSeamShadow(&painter, QRectF(0, 0, m_content->width(), m_content->height()), m_seamRatio,
                                m_seamOrientation);
    }
    return image;
}

// Builds the sample from each decoded page it touches. The centre is moved from view to strip
// coordinates by adding scrollY.
QImage Viewer::continuousMagnifierImage(const QPoint &centre, int sw, int sh) const
{
    const int count = m_continuousModel->pageCount();
    const qint64 stripY = centre.y() + m_continuousModel->scrollY();
    auto pageAtClamped = [&](qint64 y) { return std::clamp(m_continuousModel->pageAt(y), 0, qMax(0, count - 1)); };

    // Image pixels per strip pixel, taken from the page under the centre: decoded 2000 wide and
    // laid out at 800 gives 2.5. Without a decoded page there it stays 1.
    double m = 1.0;
    double o = 1.0;
    if (count > 0) {
        const int page = pageAtClamped(stripY);
        const QImage *decoded = m_continuousProvider->imageForPage(page);
        const QSize laid = m_continuousModel->scaledSize(page);
        if (decoded && !decoded->isNull() && laid.width() > 0 && laid.height() > 0) {
            m = double(decoded->width()) / laid.width();
            o = double(decoded->height()) / laid.height();
        }
    }
    QImage image(qMax(1, int(sw * m)), qMax(1, int(sh * o)), QImage::Format_RGB32);
    image.fill(magnifierBackground());
    if (count == 0)
        return image;

    const qint64 left = centre.x() - sw / 2;
    const qint64 top = stripY - sh / 2;
    const qint64 bottom = top + sh;
    const QRectF sample(double(left), double(top), sw, sh);
    QPainter painter(&image);
    // Clamping both ends keeps the loop on real pages; parts of the sample above the first or
    // below the last keep the background, as do pages not decoded yet.
    for (int page = pageAtClamped(top); page <= pageAtClamped(bottom); ++page) {
        const QImage *decoded = m_continuousProvider->imageForPage(page);
        const QSize laid = m_continuousModel->scaledSize(page);
        if (!decoded || decoded->isNull() || laid.isEmpty())
            continue;
        const QRectF pageRect(qMax(0, (m_continuousWidget->width() - laid.width()) / 2),
                              double(m_continuousModel->pageTop(page)), laid.width(), laid.height());
        const QRectF common = pageRect.intersected(sample);
        if (common.isEmpty())
            continue;
        // Each page has its own scale, since neighbours may be decoded at other resolutions. Where
        // it equals that of the centre page, the part already has the destination size and is
        // drawn without resampling.
        const double sx = double(decoded->width()) / laid.width();
        const double sy = double(decoded->height()) / laid.height();
        const QRect from(int((common.left() - pageRect.left()) * sx), int((common.top() - pageRect.top()) * sy),
                         int(common.width() * sx), int(common.height() * sy));
        QImage part = decoded->copy(from);
        const QSize destination(int(common.width() * m), int(common.height() * o));
        // A sliver that truncates to zero pixels is skipped.
        if (destination.isEmpty() || part.isNull())
            continue;
        if (part.size() != destination)
            part = part.scaled(destination, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(QPointF((common.left() - double(left)) * m, (common.top() - double(top)) * o), part);
    }
    return image;
}
