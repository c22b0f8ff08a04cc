#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QSlider;
class QSpinBox;

// A labelled spin box and slider that move together. With tracking on, every
// change (typed, dragged or set) is announced once; with tracking off, a drag
// is announced once when the slider is released, and a typed or set value
// once. The announced value is always the spin box's.
class TessarySpinSliderWidget : public QWidget
{
    Q_OBJECT

public:
    // stretchableSlider: the slider, not the label, takes the spare width.
    explicit TessarySpinSliderWidget(QWidget *parent, bool stretchableSlider = false);

    QSize minimumSizeHint() const override;

    QSpinBox *spinBox() const { return m_spinBox; }
    QSlider *slider() const { return m_slider; }

signals:
    void valueChanged(int value);

public slots:
    void setRange(int lowValue, int topValue, int step);
    void setRange(int lowValue, int topValue);
    void setValue(int value);
    void setText(const QString &text);
    int getValue();
    void setTracking(bool b);
    void valueWillChange(int value);
    void valueWillChangeFromSpinBox(int value);
    void sliderRelease();

private:
    QLabel *m_label;
    QSpinBox *m_spinBox;
    QSlider *m_slider;
    bool m_tracking = true;
};
