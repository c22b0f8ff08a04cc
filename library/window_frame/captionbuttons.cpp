/*
 * Paints the three caption cells and turns mouse events into clicks. The mouse handlers map a
 * point to a cell with buttonAt and record it through setHoveredButton and setPressedButton;
 * paintEvent draws from that state. A release on the pressed cell clicks the matching child
 * CaptionButtonCell, whose clicked signal is passed on as buttonClicked, so the mouse and
 * assistive tools end on the same path. Hover strength lives in m_hoverProgress, written by
 * setHoveredButton and by one fade animation per cell.
 */
#include "window_frame/captionbuttons.h"

#include "window_frame/captionbuttoncell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Scales the alpha the colour already has, so a translucent colour stays translucent: alpha 26 at
// factor 0.5 becomes about 13.
QColor withAlphaFactor(QColor color, qreal factor)
{
    color.setAlphaF(color.alphaF() * factor);
    return color;
}

QColor blended(const QColor &from, const QColor &to, qreal factor)
{
    // Linear in each channel, alpha included: factor 0 gives from, 1 gives to.
    const auto mix = [factor](float a, float b) { return a + (b - a) * float(factor); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

// The four glyphs, drawn as the system draws them: one-pixel strokes in a
// ten-pixel box centred in the cell. Half-pixel coordinates put each stroke
// on one row or column of pixels.
void paintGlyph(QPainter &painter, const QRect &cell, int button, bool maximized, const QColor &color)
{
    // The integer division keeps the offset whole, so adding 0.5 always lands on a pixel centre:
    // the 46-pixel cell gives 18 + 0.5, and a height of 45 gives 17 + 0.5.
    const qreal left = cell.left() + (cell.width() - 10) / 2 + 0.5;
    const qreal top = cell.top() + (cell.height() - 10) / 2 + 0.5;
    QPen pen(color, 1.0);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (button) {
    case CaptionButtons::Minimize:
        painter.drawLine(QPointF(left, top + 5), QPointF(left + 10, top + 5));
        break;
    case CaptionButtons::Maximize:
        if (maximized) {
            // Restore: a square with a second one behind it, up and right.
            painter.drawRect(QRectF(left, top + 2, 8, 8));
            // Only the part not hidden by the front square is traced, as an open path: it ends at
            // left + 8, the front square's right side, so no stroke crosses that square.
            QPainterPath behind;
            behind.moveTo(left + 2, top + 2);
            behind.lineTo(left + 2, top);
            behind.lineTo(left + 10, top);
            behind.lineTo(left + 10, top + 8);
            behind.lineTo(left + 8, top + 8);
            painter.drawPath(behind);
        } else {
            painter.drawRect(QRectF(left, top, 10, 10));
        }
        break;
    case CaptionButtons::Close:
        // Only the diagonals need smoothing; the straight strokes are sharp without it, so the
        // hint is switched off again afterwards.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawLine(QPointF(left, top), QPointF(left + 10, top + 10));
        painter.drawLine(QPointF(left + 10, top), QPointF(left, top + 10));
        painter.setRenderHint(QPainter::Antialiasing, false);
        break;
    default:
        break;
    }
}

} // namespace

CaptionButtons::CaptionButtons(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(cellWidth * buttonCount);
    // Without tracking, move events come only while a button is held, and a plain hover would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The order must match the Button values, since the index is used as the button number
    // everywhere.
    const QString names[buttonCount] = { tr("Minimize"), tr("Maximize"), tr("Close") };
    for (int i = 0; i < buttonCount; ++i) {
        m_cells[size_t(i)] = new CaptionButtonCell(names[i], this);
        connect(m_cells[size_t(i)], &QAbstractButton::clicked, this, [this, i] { emit buttonClicked(i); });

        auto *animation = new QVariantAnimation(this);
        // The fade only stores the progress and repaints its own cell; setHoveredButton sets its
        // range and duration at each start.
        connect(animation, &QVariantAnimation::valueChanged, this, [this, i](const QVariant &value) {
            m_hoverProgress[size_t(i)] = value.toReal();
            update(cellRect(i));
        });
        m_hoverAnimations[size_t(i)] = animation;
    }
}

QRect CaptionButtons::cellRect(int index) const
{
    return QRect(cellWidth * index, 0, cellWidth, height());
}

CaptionButtonCell *CaptionButtons::cell(int index) const
{
    return index >= 0 && index < buttonCount ? m_cells[size_t(index)] : nullptr;
}

qreal CaptionButtons::hoverProgress(int index) const
{
    return index >= 0 && index < buttonCount ? m_hoverProgress[size_t(index)] : 0.0;
}

int CaptionButtons::buttonAt(const QPoint &point) const
{
    if (!rect().contains(point))
        return NoButton;
    // x 45 gives cell 0, 46 gives cell 1 and 137, the last column, gives cell 2.
    return std::clamp(point.x() / cellWidth, 0, buttonCount - 1);
}

void CaptionButtons::setHoveredButton(int index)
{
    if (index == m_hoveredButton)
        return;
    m_hoveredButton = index;
    for (int i = 0; i < buttonCount; ++i) {
        const qreal target = i == index ? 1.0 : 0.0;
        QVariantAnimation *animation = m_hoverAnimations[size_t(i)];
        qreal &progress = m_hoverProgress[size_t(i)];
        // The + 1.0 is there because qFuzzyCompare is relative and does not work against zero. A
        // running fade is never skipped, even if its value equals the target now: left alone, it
        // would go on lowering the cell.
        if (qFuzzyCompare(progress + 1.0, target + 1.0) && animation->state() != QAbstractAnimation::Running)
            continue;
        animation->stop();
        if (target == 1.0) {
            progress = 1.0;
            update(cellRect(i));
        } else {
            // Starts from the current strength, so a cell at 0.4 when the hover moves on again
            // fades from 0.4 without a jump, over the full duration.
            animation->setStartValue(progress);
            animation->setEndValue(0.0);
            animation->setDuration(fadeOutMs);
            animation->start();
        }
    }
}

void CaptionButtons::setPressedButton(int index)
{
    if (index == m_pressedButton)
        return;
    m_pressedButton = index;
    update();
}

void CaptionButtons::setWindowActive(bool active)
{
    if (active == m_windowActive)
        return;
    m_windowActive = active;
    update();
}

void CaptionButtons::setMaximized(bool maximized)
{
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    // The spoken name has to change along with the glyph.
    updateMaximizeName();
    update(cellRect(Maximize));
}

void CaptionButtons::updateMaximizeName()
{
    m_cells[size_t(Maximize)]->setAccessibleName(m_maximized ? tr("Restore") : tr("Maximize"));
}

void CaptionButtons::setCaptionColors(const CaptionButtonColors &colors)
{
    m_colors = colors;
    update();
}

void CaptionButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the unpainted child buttons exactly over the painted cells, so assistive tools find
    // them in the right place.
    for (int i = 0; i < buttonCount; ++i)
        m_cells[size_t(i)]->setGeometry(cellRect(i));
}

void CaptionButtons::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < buttonCount; ++i) {
        const QRect cell = cellRect(i);
        const qreal progress = m_hoverProgress[size_t(i)];
        // Dragging off the pressed cell drops the pressed look, and coming back restores it,
        // because m_pressedButton is kept until the release.
        const bool pressedLook = i == m_pressedButton && i == m_hoveredButton;
        QColor background;
        if (i == Close)
            background = pressedLook ? m_colors.closePressedBackground : m_colors.closeHoverBackground;
        else
            background = pressedLook ? m_colors.pressedBackground : m_colors.hoverBackground;
        // The pressed background is painted at full strength; the hover one follows the fade, and
        // at progress 0 its alpha is 0 and nothing is filled.
        if (!pressedLook)
            background = withAlphaFactor(background, progress);
        if (background.isValid() && background.alpha() > 0)
            painter.fillRect(cell, background);

        QColor glyph = m_windowActive ? m_colors.glyph : m_colors.inactiveGlyph;
        // Until a glyph colour is set, the palette's text colour stands in.
        if (!glyph.isValid())
            glyph = palette().color(QPalette::WindowText);
        if (i == Close && (pressedLook || progress > 0.0))
            glyph = blended(glyph, m_colors.closeGlyphHighlight, pressedLook ? 1.0 : progress);
        paintGlyph(painter, cell, i, m_maximized, glyph);
    }
}

void CaptionButtons::press(const QPoint &point)
{
    const int button = buttonAt(point);
    // The hover is set as well, since a press may come without a move before it and paintEvent
    // shows a press only on the hovered cell.
    setHoveredButton(button);
    setPressedButton(button);
}

void CaptionButtons::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    press(event->position().toPoint());
}

// The second press of a double-click is a press like the first, so the
// release after it clicks again.
void CaptionButtons::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void CaptionButtons::mouseMoveEvent(QMouseEvent *event)
{
    setHoveredButton(buttonAt(event->position().toPoint()));
}

void CaptionButtons::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Kept before the reset for the comparison below. The state is settled before click(), which
    // runs the connected slots at once. A press at x 50 and a release at x 100 give cells 1 and 2,
    // so nothing is clicked.
    const int pressed = m_pressedButton;
    setPressedButton(NoButton);
    const int button = buttonAt(event->position().toPoint());
    setHoveredButton(button);
    if (button != NoButton && button == pressed)
        m_cells[size_t(button)]->click();
}

void CaptionButtons::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHoveredButton(NoButton);
}
