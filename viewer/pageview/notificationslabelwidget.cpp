/*
 * Shows a text over the centre of the parent and fades it out through one opacity effect, which
 * covers the background and the text label together. Callers set the text and then call flash(),
 * which centres the notice, restarts the fade and shows the widget; the end of the fade hides it.
 */
#include "pageview/notificationslabelwidget.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr QSize noticeSize(200, 120);
constexpr int fadeMs = 500;

} // namespace

NotificationsLabelWidget::NotificationsLabelWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);

    effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(1.0);
    setGraphicsEffect(effect);

    anim = new QPropertyAnimation(effect, "opacity", this);
    anim->setDuration(fadeMs);
    anim->setStartValue(1.0);
    anim->setEndValue(0.0);
    // The curve starts slowly, so the text stays readable: halfway through the 500 ms the opacity
    // is still about 0.97.
    anim->setEasingCurve(QEasingCurve::InExpo);
    connect(anim, &QPropertyAnimation::finished, this, &QWidget::hide);

    textLabel = new QLabel(this);
    textLabel->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    textLabel->setStyleSheet(QStringLiteral("QLabel { color : white; font-size:24px; }"));
    textLabel->setFixedSize(noticeSize);
    layout->addWidget(textLabel);

    setAccessibleName(tr("Notification"));
    setFixedSize(noticeSize);
    updatePosition();
}

QString NotificationsLabelWidget::text() const
{
    return textLabel->text();
}

void NotificationsLabelWidget::flash()
{
    updatePosition();
    // Starting a running animation does nothing, so it is stopped first; a second notice during a
    // fade then begins fully opaque again. Stopping does not emit finished, so the notice is not
    // hidden here.
    anim->stop();
    anim->start();
    show();
}

void NotificationsLabelWidget::setText(const QString &text)
{
    textLabel->setText(text);
}

// Has to be called again when the parent is resized. A parent of 1000 x 800 puts the notice at
// 400, 340.
void NotificationsLabelWidget::updatePosition()
{
    if (QWidget *parent = parentWidget())
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
}

void NotificationsLabelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 5, 5, Qt::AbsoluteSize);
    painter.setPen(Qt::NoPen);
    painter.fillPath(path, QColor(0, 0, 0, 0xBB));
    painter.drawPath(path);
}
