/*
 * Draws a rounded panel with a shadow in place of the window manager's frame. The window itself is
 * frameless and translucent, and one styled child widget fills its layout; a derived dialog puts
 * its content on that child and sets its colour, which is white until then.
 */
#include "gui/dialogs/roundedcornersdialog.h"

#include <QGraphicsDropShadowEffect>
#include <QVBoxLayout>

namespace Tessary {

namespace {
constexpr int cornerRadius = 14;
}

RoundedCornersDialog::RoundedCornersDialog(QWidget *parent)
    : QDialog(parent)
    , m_surface(new QWidget(this))
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QVBoxLayout(this);
    // Without margins the shadow has no room inside the window; WhatsNewDialog widens them by the
    // reach of the effect.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_surface);
    m_surface->setObjectName(QStringLiteral("roundedCornersDialogSurface"));
    m_surface->setAttribute(Qt::WA_StyledBackground);

    auto *shadow = new QGraphicsDropShadowEffect(m_surface);
    shadow->setBlurRadius(36);
    shadow->setColor(QColor(0, 0, 0, 180));
    shadow->setOffset(3, 6);
    m_surface->setGraphicsEffect(shadow);

    setSurfaceColor(Qt::white);
}

void RoundedCornersDialog::setSurfaceColor(const QColor &color)
{
    // The selector names the surface, so its children do not inherit the background and corners;
    // it must match the object name set in the constructor.
    m_surface->setStyleSheet(QStringLiteral("QWidget#roundedCornersDialogSurface { background-color: rgba(%1, %2, %3, "
                                            "%4); border-radius: %5px; }")
                                     .arg(color.red())
                                     .arg(color.green())
                                     .arg(color.blue())
                                     .arg(color.alpha())
                                     .arg(cornerRadius));
}

} // namespace Tessary
