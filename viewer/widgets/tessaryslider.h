#pragma once

#include <QWidget>
#include <QWidgetAction>

class QLabel;
class QPushButton;
class QSlider;

// The zoom popup: a black strip with the zoom in percent, a slider from 30
// to 500 and "Reset". It follows zoom changes made elsewhere without
// echoing them, and hides itself once it loses the keyboard focus (the
// slider and the button take none, so working them keeps it open).
class TessarySlider : public QWidget
{
    Q_OBJECT

public:
    explicit TessarySlider(QWidget *parent = nullptr);

    QSlider *slider() const { return m_slider; }
    QLabel *valueLabel() const { return m_label; }
    QPushButton *resetButton() const { return m_resetButton; }

signals:
    void zoomRatioChanged(int value);

public slots:
    void updateText(int value);
    // Moves the slider without reporting it; the label shows the value
    // itself, also beyond the slider's range.
    void updateZoomRatio(int value);
    void resetValueToDefault();

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QLabel *m_label;
    QSlider *m_slider;
    QPushButton *m_resetButton;
};

// The same control as a menu or tool bar entry.
class TessarySliderAction : public QWidgetAction
{
    Q_OBJECT

public:
    explicit TessarySliderAction(QObject *parent = nullptr);
    ~TessarySliderAction() override;

    TessarySlider *sliderWidget() const { return m_widget; }

signals:
    void zoomRatioChanged(int value);

public slots:
    void updateText(int value);
    void updateZoomRatio(int value);

private:
    TessarySlider *m_widget;
};
