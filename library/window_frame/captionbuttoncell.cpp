#include "window_frame/captionbuttoncell.h"

CaptionButtonCell::CaptionButtonCell(const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
{
    setAccessibleName(accessibleName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The window's caption buttons never take the keyboard focus.
    setFocusPolicy(Qt::NoFocus);
}

void CaptionButtonCell::paintEvent(QPaintEvent *) { }
