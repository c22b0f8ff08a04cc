#pragma once

class QColor;
class QPushButton;

// The buttons of a full-window page stand on the page's themed background
// whatever the desktop's palette is: their face is a step off that
// background (lighter on a dark page, a shade lighter on a light one) and
// their text the page's text colour, so a dark theme on a light desktop
// shows no white button.
void applyPageButtonColors(QPushButton *button, const QColor &pageBackground, const QColor &text);
