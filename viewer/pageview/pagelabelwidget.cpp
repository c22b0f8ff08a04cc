/*
 * Slides the badge between two places along the parent's right edge, with y at 0 when shown and at
 * minus its height when hidden. The position tells show() and hide() where the badge rests, and
 * the animation's end value tells updatePosition() where it belongs. Requests made during a slide
 * are dropped, not queued.
 */
#include "pageview/pagelabelwidget.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>

namespace {

constexpr int slideMs = 150;

// Uses the screen of the parent's window, then the first screen, and 600 when there is no screen
// at all.
int screenHeightFor(QWidget *parent)
{
    QScreen *screen = parent && parent->window() ? parent->window()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::screens().value(0);
    return screen ? screen->size().height() : 600;
}

} // namespace

int PageLabelWidget::textSizeForScreenHeight(int height)
{
    if (height <= 1024)
        return 12;
    if (height <= 1200)
        return 16;
    return 20;
}

// The factor makes the sides much wider than the top and bottom; fractions are cut, so a text size
// of 12 gives 27 and 5.
QMargins PageLabelWidget::marginsForTextSize(int textSize)
{
    const int horizontal = int(textSize * 2.3);
    const int vertical = int(textSize / 2.3);
    return { horizontal, vertical, horizontal, vertical };
}

PageLabelWidget::PageLabelWidget(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(tr("Page information"));
    animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(slideMs);
    const int parentWidth = parent ? parent->width() : 0;
    // A nonzero y in the end value marks the badge as hidden, so updatePosition() works before the
    // first slide. The exact height does not matter yet.
    animation->setEndValue(QPoint(parentWidth - width(), -height()));

    m_textSize = textSizeForScreenHeight(screenHeightFor(parent));

    textLabel = new QLabel(this);
    textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    textLabel->setWordWrap(false);
    textLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textLabel, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    setContentsMargins(marginsForTextSize(m_textSize));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    adjustSize();
    // Placed only after adjustSize(), since the position depends on the final width and height.
    move(parentWidth - width(), -height());
    // applyTheme() uses the text label and the text size, so both have to exist before theming
    // starts.
    initTheme(this);
}

QString PageLabelWidget::text() const
{
    return textLabel->text();
}

bool PageLabelWidget::isAnimating() const
{
    return animation->state() == QAbstractAnimation::Running;
}

void PageLabelWidget::show()
{
    QWidget *parent = parentWidget();
    if (y() > 0 || isAnimating() || !parent)
        return;
    // The base class is named because show() here is the slide itself; the widget has to be
    // visible for the slide to be seen.
    QWidget::show();
    animation->disconnect();
    animation->setStartValue(QPoint(parent->width() - width(), -height()));
    animation->setEndValue(QPoint(parent->width() - width(), 0));
    animation->start();
}

void PageLabelWidget::hide()
{
    QWidget *parent = parentWidget();
    if (y() < 0 || isAnimating() || !parent)
        return;
    animation->setStartValue(QPoint(parent->width() - width(), 0));
    animation->setEndValue(QPoint(parent->width() - width(), -height()));
    animation->start();
}

void PageLabelWidget::setText(const QString &text)
{
    textLabel->setText(text);
}

void PageLabelWidget::updatePosition()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // A running slide would overwrite the move with positions from the old parent width. Stopping
    // keeps the end value, so the badge jumps to where it was heading: in a parent 1000 wide, a
    // hidden 120 x 30 badge goes to 880, -30.
    animation->stop();
    const int top = animation->endValue().toPoint().y() != 0 ? -height() : 0;
    move(parent->width() - width(), top);
}

void PageLabelWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor);
}

void PageLabelWidget::applyTheme(const Theme &newTheme)
{
    backgroundColor = newTheme.viewer.infoBackgroundColor;
    textLabel->setStyleSheet(newTheme.viewer.infoLabelStyleSheet.arg(m_textSize));
    update();
}
