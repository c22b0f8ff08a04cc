#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A spinning busy mark: it turns 9 degrees every 16 ms for as long as it
// lives, drawn in one of three styles. A click on it is reported, so a bar
// can use it as the cancel button of what it shows.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    enum IndicatorStyle { StyleRect = 0, StyleEllipse = 1, StyleArc = 2 };

    BusyIndicator(QWidget *parent, int size);

    void setIndicatorStyle(IndicatorStyle style);
    void setColor(const QColor &color);

    IndicatorStyle indicatorStyle() const { return m_style; }
    QColor color() const { return m_fillColor; }
    int angle() const { return m_angle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void rotate();

private:
    QPixmap renderPixmap(int edge) const;

    QTimer m_timer;
    int m_angle = 0;
    IndicatorStyle m_style = StyleArc;
    QColor m_fillColor;
    int m_size;
};

// A fixed 70 x 70 holder with a 30-pixel arc indicator in its middle, shown
// over a panel while it waits. The arc is white until a colour is set: a
// light window sets a dark one, or the arc cannot be seen.
class TessaryBusyWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TessaryBusyWidget(QWidget *parent);

    void setColor(const QColor &color);
    QColor color() const;

private:
    BusyIndicator *m_indicator;
};
