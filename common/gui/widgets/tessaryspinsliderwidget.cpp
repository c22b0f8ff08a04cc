/*
 * Keeps a spin box and a slider on one value by connecting each one's valueChanged to the other's
 * setValue; a widget set to the value it already holds emits nothing, which ends the loop. Two
 * slots then use the tracking flag and the slider's pressed state so that one change is not
 * announced twice. The range has to be set before the value, since both widgets clamp to their
 * range.
 */
#include "gui/widgets/tessaryspinsliderwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

TessarySpinSliderWidget::TessarySpinSliderWidget(QWidget *parent, bool stretchableSlider)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_spinBox(new QSpinBox(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
{
    auto *layout = new QHBoxLayout(this);
    // With no stretch factor anywhere the slider's expanding size policy takes the spare width;
    // otherwise the label's factor of 1 claims it.
    layout->addWidget(m_label, stretchableSlider ? 0 : 1);
    if (!stretchableSlider)
        layout->addStretch();
    layout->addWidget(m_spinBox, 0);
    layout->addWidget(m_slider, 0);

    // The order matters: the slider's own value is set before anyone is told.
    connect(m_spinBox, &QSpinBox::valueChanged, m_slider, &QSlider::setValue);
    connect(m_slider, &QSlider::valueChanged, m_spinBox, &QSpinBox::setValue);
    connect(m_slider, &QSlider::valueChanged, this, &TessarySpinSliderWidget::valueWillChange);
    connect(m_spinBox, &QSpinBox::valueChanged, this, &TessarySpinSliderWidget::valueWillChangeFromSpinBox);
    connect(m_slider, &QSlider::sliderReleased, this, &TessarySpinSliderWidget::sliderRelease);
}

QSize TessarySpinSliderWidget::minimumSizeHint() const
{
    return { 270, 25 };
}

void TessarySpinSliderWidget::setRange(int lowValue, int topValue, int step)
{
    // A current value outside the new range is clamped here and travels through the same signals,
    // so changing the range can itself be announced.
    m_spinBox->setMinimum(lowValue);
    m_spinBox->setMaximum(topValue);
    m_spinBox->setSingleStep(step);
    m_slider->setMinimum(lowValue);
    m_slider->setMaximum(topValue);
    m_slider->setSingleStep(step);
}

void TessarySpinSliderWidget::setRange(int lowValue, int topValue)
{
    setRange(lowValue, topValue, 1);
}

void TessarySpinSliderWidget::setValue(int value)
{
    m_spinBox->setValue(value);
}

void TessarySpinSliderWidget::setText(const QString &text)
{
    m_label->setText(text);
    m_spinBox->setAccessibleName(text);
    m_slider->setAccessibleName(text);
}

int TessarySpinSliderWidget::getValue()
{
    return m_spinBox->value();
}

void TessarySpinSliderWidget::setTracking(bool b)
{
    m_tracking = b;
}

void TessarySpinSliderWidget::valueWillChange(int)
{
    if (m_tracking)
        emit valueChanged(m_spinBox->value());
}

void TessarySpinSliderWidget::valueWillChangeFromSpinBox(int)
{
    // With tracking off, typing 5 moves the slider first, where valueWillChange stays quiet, and 5
    // is announced here. During a drag the pressed slider silences this slot and sliderRelease
    // speaks instead.
    if (!m_tracking && !m_slider->isSliderDown())
        emit valueChanged(m_spinBox->value());
}

void TessarySpinSliderWidget::sliderRelease()
{
    if (!m_tracking)
        emit valueChanged(m_spinBox->value());
}
