#include "pageview/pagemagnifier.h"

#include "configuration.h"
#include "pageview/magnifyingglass.h"
#include "pageview/viewer.h"

#include <QCursor>
#include <QSettings>

using Tessary::Configuration;

PageMagnifier::PageMagnifier(Viewer *pageView)
    : QObject(pageView)
    , view(pageView)
{
    QSettings *s = Configuration::instance().getSettings();
    const QSize size = s ? s->value(QStringLiteral("MAG_GLASS_SIZE"), QSize(350, 175)).toSize() : QSize(350, 175);
    const float zoomLevel = s ? s->value(QStringLiteral("MAG_GLASS_ZOOM"), 0.5).toFloat() : 0.5f;
    const bool circular = s && Configuration::instance().getMagnifyingGlassCircular();
    const bool ring = !s || Configuration::instance().getMagnifyingGlassRing();
    edgeEasing = !s || Configuration::instance().getMagnifyingGlassEdgeEase();
    mglass = new MagnifyingGlass(size, zoomLevel, circular, ring, pageView);
    mglass->hide();
    connect(mglass, &MagnifyingGlass::sizeChanged, this, [](QSize newSize) {
        if (QSettings *stored = Configuration::instance().getSettings())
            stored->setValue(QStringLiteral("MAG_GLASS_SIZE"), newSize);
    });
    connect(mglass, &MagnifyingGlass::zoomChanged, this, [](float newZoomLevel) {
        if (QSettings *stored = Configuration::instance().getSettings())
            stored->setValue(QStringLiteral("MAG_GLASS_ZOOM"), newZoomLevel);
    });
}

void PageMagnifier::applyConfig(QSettings *settings)
{
    if (!settings)
        return;
    mglass->setCircular(settings->value(QStringLiteral("MAG_GLASS_CIRCULAR"), false).toBool());
    mglass->setRing(settings->value(QStringLiteral("MAG_GLASS_RING"), true).toBool());
    edgeEasing = settings->value(QStringLiteral("MAG_GLASS_EDGE_EASE"), true).toBool();
}

void PageMagnifier::show()
{
    const QPoint p = view->mapFromGlobal(QCursor::pos());
    mglass->move(int(float(p.x()) - float(mglass->width()) * 0.5f),
                 int(float(p.y()) - float(mglass->height()) * 0.5f));
    mglass->show();
    mglass->raise();
    mglass->updateImage(p.x(), p.y());
    if (!shown) {
        shown = true;
        emit visibilityChanged(true);
    }
}

void PageMagnifier::hide()
{
    mglass->hide();
    if (shown) {
        shown = false;
        emit visibilityChanged(false);
    }
}

void PageMagnifier::hideUntilNextPage()
{
    if (!shown)
        return;
    hide();
    restoreAfterPage = true;
}

void PageMagnifier::showAgainAfterPage()
{
    if (!restoreAfterPage)
        return;
    restoreAfterPage = false;
    view->showMagnifyingGlass();
}

void PageMagnifier::follow(int x, int y)
{
    if (shown)
        mglass->updateImage(x, y);
}
