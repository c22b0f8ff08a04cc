/*
 * Creates the glass from the settings, writes its size and zoom back through its signals, and
 * tracks whether it is shown. visibilityChanged is sent only when that state really changes, so
 * show() and hide() can be repeated. When there are no settings the defaults apply and changes are
 * not stored.
 */
#include "pageview/pagemagnifier.h"

#include "configuration.h"
#include "pageview/magnifyingglass.h"
#include "pageview/viewer.h"

#include <QCursor>
#include <QSettings>

using Tessary::Configuration;

PageMagnifier::PageMagnifier(Viewer *pageView)
    : QObject(pageView)
    , m_view(pageView)
{
    QSettings *s = Configuration::instance().getSettings();
    const QSize size = s ? s->value(QStringLiteral("MAG_GLASS_SIZE"), QSize(350, 175)).toSize() : QSize(350, 175);
    const float zoomLevel = s ? s->value(QStringLiteral("MAG_GLASS_ZOOM"), 0.5).toFloat() : 0.5f;
    // The null test comes first so that the configuration is asked only when settings exist;
    // without them the glass is rectangular, with ring and edge easing on.
    const bool circular = s && Configuration::instance().getMagnifyingGlassCircular();
    const bool ring = !s || Configuration::instance().getMagnifyingGlassRing();
    m_edgeEasing = !s || Configuration::instance().getMagnifyingGlassEdgeEase();
    m_mglass = new MagnifyingGlass(size, zoomLevel, circular, ring, pageView);
    m_mglass->hide();
    // The signal carries the configured rectangle, so the square of a circular glass is never
    // stored. The settings are looked up at each change instead of being captured here.
    connect(m_mglass, &MagnifyingGlass::sizeChanged, this, [](QSize newSize) {
        if (QSettings *stored = Configuration::instance().getSettings())
            stored->setValue(QStringLiteral("MAG_GLASS_SIZE"), newSize);
    });
    connect(m_mglass, &MagnifyingGlass::zoomChanged, this, [](float newZoomLevel) {
        if (QSettings *stored = Configuration::instance().getSettings())
            stored->setValue(QStringLiteral("MAG_GLASS_ZOOM"), newZoomLevel);
    });
}

void PageMagnifier::applyConfig(QSettings *settings)
{
    if (!settings)
        return;
    m_mglass->setCircular(settings->value(QStringLiteral("MAG_GLASS_CIRCULAR"), false).toBool());
    m_mglass->setRing(settings->value(QStringLiteral("MAG_GLASS_RING"), true).toBool());
    m_edgeEasing = settings->value(QStringLiteral("MAG_GLASS_EDGE_EASE"), true).toBool();
}

void PageMagnifier::show()
{
    const QPoint p = m_view->mapFromGlobal(QCursor::pos());
    // Moved before it is shown, so it does not appear for a moment at its last place.
    m_mglass->move(int(float(p.x()) - float(m_mglass->width()) * 0.5f),
                   int(float(p.y()) - float(m_mglass->height()) * 0.5f));
    m_mglass->show();
    m_mglass->raise();
    m_mglass->updateImage(p.x(), p.y());
    if (!m_shown) {
        m_shown = true;
        emit visibilityChanged(true);
    }
}

void PageMagnifier::hide()
{
    m_mglass->hide();
    if (m_shown) {
        m_shown = false;
        emit visibilityChanged(false);
    }
}

// A repeated call, such as for a second message, finds the glass already hidden and returns,
// leaving the earlier request to restore it in place.
void PageMagnifier::hideUntilNextPage()
{
    if (!m_shown)
        return;
    hide();
    m_restoreAfterPage = true;
}

void PageMagnifier::showAgainAfterPage()
{
    if (!m_restoreAfterPage)
        return;
    // Cleared first, so one hiding brings the glass back once.
    m_restoreAfterPage = false;
    m_view->showMagnifyingGlass();
}

// While the glass is hidden, pointer moves cost no sampling.
void PageMagnifier::follow(int x, int y)
{
    if (m_shown)
        m_mglass->updateImage(x, y);
}
