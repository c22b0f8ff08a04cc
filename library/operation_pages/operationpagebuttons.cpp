/*
 * Derives a push button's colours from the page's background and text colours and sets them for
 * the active, inactive and disabled states alike.
 */
#include "operationpagebuttons.h"

#include <QColor>
#include <QPalette>
#include <QPushButton>

void applyPageButtonColors(QPushButton *button, const QColor &pageBackground, const QColor &text)
{
    // Lightness runs from 0 to 255, so 128 splits it in the middle. The factors are percentages of
    // the colour's HSV value: on a dark page a value of 40 becomes 68.
    const bool dark = pageBackground.lightness() < 128;
    const QColor face = dark ? pageBackground.lighter(170) : pageBackground.lighter(107);
    QColor disabledText = text;
    // 110 of 255 is about 43 % opacity.
    disabledText.setAlpha(110);
    QPalette palette = button->palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::ButtonText, group == QPalette::Disabled ? disabledText : text);
        // The style draws the frame from the window colour.
        palette.setColor(group, QPalette::Window, pageBackground);
        palette.setColor(group, QPalette::Light, face.lighter(120));
        palette.setColor(group, QPalette::Midlight, face.lighter(110));
        palette.setColor(group, QPalette::Mid, face.darker(130));
        palette.setColor(group, QPalette::Dark, face.darker(160));
        palette.setColor(group, QPalette::Shadow, pageBackground.darker(200));
    }
    button->setPalette(palette);
}
