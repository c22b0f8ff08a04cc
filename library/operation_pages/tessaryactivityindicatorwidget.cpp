/*
 * Pulses a glow line over a plain one by letting two animations drive one opacity effect in turn.
 * The constructor starts the cycle, so it already runs before setPictures supplies the pictures.
 */
#include "tessaryactivityindicatorwidget.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>

TessaryActivityIndicatorWidget::TessaryActivityIndicatorWidget(QWidget *parent)
    : QWidget(parent)
    , m_baseLineLabel(new QLabel(this))
    , m_glowLineLabel(new QLabel(this))
    , m_glowEffect(new QGraphicsOpacityEffect(m_glowLineLabel))
    , m_fadeOutAnimation(new QPropertyAnimation(m_glowEffect, "opacity", this))
    , m_fadeInAnimation(new QPropertyAnimation(m_glowEffect, "opacity", this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    // Only the plain line is in the layout, so it alone gives the widget its size; setPictures
    // places the glow by hand.
    layout->addWidget(m_baseLineLabel, 0, Qt::AlignVCenter);
    m_glowLineLabel->setGraphicsEffect(m_glowEffect);
    setAccessibleName(tr("Activity indicator"));

    m_fadeOutAnimation->setDuration(1000);
    m_fadeOutAnimation->setStartValue(1.0);
    m_fadeOutAnimation->setEndValue(0.0);
    m_fadeInAnimation->setDuration(1000);
    m_fadeInAnimation->setStartValue(0.0);
    m_fadeInAnimation->setEndValue(1.0);
    // Each animation's end starts the other, which closes the loop; without either connection the
    // pulse would stop.
    connect(m_fadeOutAnimation, &QPropertyAnimation::finished, m_fadeInAnimation,
            [this] { m_fadeInAnimation->start(); });
    connect(m_fadeInAnimation, &QPropertyAnimation::finished, m_fadeOutAnimation,
            [this] { m_fadeOutAnimation->start(); });
    m_fadeOutAnimation->start();
}

void TessaryActivityIndicatorWidget::setPictures(const QPixmap &line, const QPixmap &glow)
{
    m_baseLineLabel->setPixmap(line);
    m_glowLineLabel->setPixmap(glow);
    // The offset equals the layout's margins; change both together.
    m_glowLineLabel->setGeometry(4, 4, glow.width(), glow.height());
    m_glowLineLabel->raise();
}
