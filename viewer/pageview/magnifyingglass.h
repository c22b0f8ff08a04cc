#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QSize>

class Viewer;

// The magnifying glass: a label floating over the page view, centred on the
// pointer, showing an enlarged copy of the page under it. The page view
// builds the image (it knows the page, the strip and the edge easing); the
// glass keeps its size, zoom level and shape, and answers the wheel.
// Rectangular, or circular as a square of the larger side with an optional
// ring; the rectangle stays stored so switching back restores it.
class MagnifyingGlass : public QLabel
{
    Q_OBJECT

public:
    MagnifyingGlass(int width, int height, float zoomLevel, bool circular, bool ring, Viewer *parent);
    MagnifyingGlass(const QSize &size, float zoomLevel, bool circular, bool ring, Viewer *parent);

    float zoomLevel() const { return zoom; }
    // The configured rectangle (a circular glass shows the square of its
    // larger side).
    QSize glassSize() const { return QSize(glassWidth, glassHeight); }
    bool isCircular() const { return circular; }
    bool hasRing() const { return ring; }

signals:
    void sizeChanged(QSize newSize);
    void zoomChanged(float newZoomLevel);

public slots:
    void updateImage(int x, int y);
    void updateImage();
    void wheelEvent(QWheelEvent *event) override;
    void zoomIn();
    void zoomOut();
    void sizeUp();
    void sizeDown();
    void heightUp();
    void heightDown();
    void widthUp();
    void widthDown();
    void setCircular(bool circular);
    void setRing(bool ring);
    void reset();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setGlassSize(int width, int height);
    void applyShape();

    Viewer *viewer;
    float zoom = 0.5f;
    int glassWidth = 350;
    int glassHeight = 175;
    bool circular = false;
    bool ring = true;
    int wheelAccumulator = 0;
    int lastWheelModifiers = 0;
    QElapsedTimer wheelTimer;
};
