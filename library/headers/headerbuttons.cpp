/*
 * Makes the flat tool buttons of the headers and the style sheet that colours them. Buttons share
 * one proxy style, which changes the shift of a pressed button's content and leaves other metrics
 * to the base style.
 */
#include "headers/headerbuttons.h"

#include <QAction>
#include <QColor>
#include <QToolButton>

HeaderButtonStyle *HeaderButtonStyle::instance()
{
    // Never deleted: buttons may outlive any owner we could give it.
    static HeaderButtonStyle *style = new HeaderButtonStyle;
    return style;
}

int HeaderButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_ButtonShiftHorizontal || metric == PM_ButtonShiftVertical)
        return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QToolButton *createHeaderButton(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    // setStyle does not take ownership, so many buttons can use the one instance.
    button->setStyle(HeaderButtonStyle::instance());
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(28, 28);
    // The button shows an icon, so a screen reader gets the tool tip as its name; this is empty if
    // the action has none.
    button->setAccessibleName(action->toolTip());
    return button;
}

QString headerButtonStyleSheet(const QColor &hover, const QColor &pressed)
{
    // HexArgb keeps the alpha, which the plain colour name would drop, turning a faint tint into a
    // solid fill.
    return QStringLiteral("QToolButton { border: none; border-radius: 6px; background: transparent; }"
                          "QToolButton:hover { background: %1; }"
                          "QToolButton:pressed { background: %2; }")
            .arg(hover.name(QColor::HexArgb), pressed.name(QColor::HexArgb));
}
