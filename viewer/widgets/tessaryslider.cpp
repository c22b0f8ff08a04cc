/*
 * Shows and edits a zoom percentage, as a widget and as an action wrapping it. A slider move, by
 * hand or through Reset, goes through updateText, which refreshes the label and emits
 * zoomRatioChanged; the action relays that signal. Values from outside come in through
 * updateZoomRatio, which emits nothing, so a listener can feed its zoom back without a loop.
 */
#include "widgets/tessaryslider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

namespace {

QString percentText(int value)
{
    return QStringLiteral("%1%").arg(value);
}

} // namespace

TessarySlider::TessarySlider(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_resetButton(new QPushButton(tr("Reset"), this))
{
    setAccessibleName(tr("Zoom"));
    m_label->setStyleSheet(QStringLiteral("QLabel { color : white; }"));
    m_label->setAlignment(Qt::AlignCenter);
    m_slider->setMinimumWidth(200);
    m_slider->setRange(30, 500);
    m_slider->setPageStep(5);
    // Before any connection: construction reports nothing.
    m_slider->setValue(100);
    m_slider->setAccessibleName(tr("Zoom level"));
    m_label->setText(percentText(100));
    m_resetButton->setStyleSheet(QStringLiteral("QPushButton {border: 1px solid #BB242424; background: #BB2E2E2E; "
                                                "color:white; padding: 3px 5px 5px 5px;}"));

    auto *layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_label, 1, Qt::AlignHCenter);
    layout->addWidget(m_slider, 0, Qt::AlignHCenter | Qt::AlignBottom);
    layout->addWidget(m_resetButton, 1, Qt::AlignHCenter | Qt::AlignBottom);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    // These margins add to the layout's zero ones: of the fixed height of 45, 25 remain for the
    // row.
    setContentsMargins(10, 10, 10, 10);
    setAutoFillBackground(false);
    setFixedSize(m_resetButton->sizeHint().width() + 270, 45);

    // The popup itself must accept focus, or focusOutEvent would never come to hide it.
    setFocusPolicy(Qt::StrongFocus);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_resetButton->setFocusPolicy(Qt::NoFocus);

    connect(m_slider, &QSlider::valueChanged, this, &TessarySlider::updateText);
    connect(m_resetButton, &QPushButton::clicked, this, &TessarySlider::resetValueToDefault);
}

void TessarySlider::updateText(int value)
{
    m_label->setText(percentText(value));
    emit zoomRatioChanged(value);
}

void TessarySlider::updateZoomRatio(int value)
{
    {
        // Blocking valueChanged also keeps updateText from running, so the label is set by hand
        // below. For 700 the slider stops at 500 while the label reads 700%.
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(value);
    }
    m_label->setText(percentText(value));
}

void TessarySlider::resetValueToDefault()
{
    // With the slider already at 100 nothing is signalled, and the label stays as it is.
    m_slider->setValue(100);
}

void TessarySlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void TessarySlider::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    hide();
}

TessarySliderAction::TessarySliderAction(QObject *parent)
    : QWidgetAction(parent)
    , m_widget(new TessarySlider)
{
    // The action takes ownership of the parentless widget and deletes it.
    setDefaultWidget(m_widget);
    connect(m_widget, &TessarySlider::zoomRatioChanged, this, &TessarySliderAction::zoomRatioChanged);
}

TessarySliderAction::~TessarySliderAction() = default;

void TessarySliderAction::updateText(int value)
{
    // Emits zoomRatioChanged but leaves the slider where it is.
    m_widget->updateText(value);
}

void TessarySliderAction::updateZoomRatio(int value)
{
    m_widget->updateZoomRatio(value);
}
