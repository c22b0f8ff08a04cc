/*
 * Draws a turning busy mark and caches its frames. A timer advances the angle and asks for a
 * repaint; painting looks up the pixmap for the current size, angle, style and colour and renders
 * it on a miss. The setters just store a value and repaint, because a new style or colour leads to
 * another cache key. The fixed-size holder keeps one indicator as its child and passes the colour
 * through.
 */
#include "gui/widgets/busyindicator.h"

#include <QConicalGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

BusyIndicator::BusyIndicator(QWidget *parent, int size)
    : QWidget(parent)
    , m_fillColor(palette().color(QPalette::WindowText))
    , m_size(size)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &BusyIndicator::rotate);
    m_timer.start();
}

void BusyIndicator::setIndicatorStyle(IndicatorStyle style)
{
    m_style = style;
    update();
}

void BusyIndicator::setColor(const QColor &color)
{
    m_fillColor = color;
    update();
}

QSize BusyIndicator::sizeHint() const
{
    return { m_size, m_size };
}

QSize BusyIndicator::minimumSizeHint() const
{
    return { m_size, m_size };
}

int BusyIndicator::heightForWidth(int width) const
{
    return width;
}

void BusyIndicator::rotate()
{
    // Steps of 9 degrees give 40 distinct angles, so one size, style and colour needs at most 40
    // cached frames; 351 + 9 wraps to 0.
    m_angle = (m_angle + 9) % 360;
    update();
}

void BusyIndicator::mouseReleaseEvent(QMouseEvent *event)
{
    emit clicked();
    event->accept();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    const int side = qMin(width(), height());
    // The colour is part of the key: indicators of one size and style but
    // different colours share the process-wide cache.
    const QString key = QStringLiteral("%1:%2:%3:%4:%5:%6")
                                .arg(QLatin1String(metaObject()->className()))
                                .arg(width())
                                .arg(height())
                                .arg(m_angle)
                                .arg(int(m_style))
                                .arg(m_fillColor.rgba());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // Rendered in device pixels but drawn into a logical square: a side of 30 at ratio 2 gives
        // a 60-pixel pixmap.
        pixmap = renderPixmap(int(side * devicePixelRatioF()));
        QPixmapCache::insert(key, pixmap);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2 - side / 2, height() / 2 - side / 2);
    painter.drawPixmap(QRect(0, 0, side, side), pixmap);
}

QPixmap BusyIndicator::renderPixmap(int edge) const
{
    QPixmap pixmap(qMax(edge, 1), qMax(edge, 1));
    // A new pixmap starts with undefined contents, so it is made transparent before drawing.
    pixmap.fill(QColor(255, 255, 255, 0));

    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(edge / 2, edge / 2);
    // From here on shapes are placed in a 200-unit square centred on the origin, whatever the
    // edge.
    painter.scale(edge / 200.0, edge / 200.0);

    if (m_style == StyleArc) {
        // Gradient angles run counter-clockwise, so the negated angle turns the arc clockwise, as
        // painter.rotate() turns the other styles.
        QConicalGradient gradient(0, 0, -m_angle);
        QColor transparent = m_fillColor;
        transparent.setAlpha(0);
        QColor opaque = m_fillColor;
        opaque.setAlpha(255);
        gradient.setColorAt(0, m_fillColor);
        gradient.setColorAt(0.8, transparent);
        gradient.setColorAt(1, opaque);
        painter.setPen(QPen(QBrush(gradient), 30));
        // Arc angles are sixteenths of a degree, so 5760 is a full circle. The 30-wide pen on
        // radius 85 covers 70 to 100, just inside the square.
        painter.drawArc(QRectF(-85, -85, 170, 170), 0, 5760);
        return pixmap;
    }

    painter.setPen(Qt::NoPen);
    painter.rotate(m_angle);
    QColor color = m_fillColor;
    // The first mark keeps the fill colour's alpha; the next ones, going clockwise, get 30/360,
    // 60/360 and so on up to 330/360, so the tail fades away behind the leading mark.
    for (int k = 0; k < 12; ++k) {
        painter.setBrush(color);
        if (m_style == StyleRect)
            painter.drawRect(QRectF(-8, -100, 16, 35));
        else
            painter.drawEllipse(QRectF(-10, -100, 30, 30));
        painter.rotate(30);
        color.setAlphaF(float((k + 1) * 30) / 360.0f);
    }
    return pixmap;
}

TessaryBusyWidget::TessaryBusyWidget(QWidget *parent)
    : QWidget(parent)
    , m_indicator(new BusyIndicator(this, 30))
{
    setFixedSize(70, 70);
    m_indicator->setIndicatorStyle(BusyIndicator::StyleArc);
    m_indicator->setColor(Qt::white);
    m_indicator->setGeometry(20, 20, 30, 30);
}

void TessaryBusyWidget::setColor(const QColor &color)
{
    m_indicator->setColor(color);
    m_indicator->update();
    update();
}

QColor TessaryBusyWidget::color() const
{
    return m_indicator->color();
}
