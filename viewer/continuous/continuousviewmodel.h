#pragma once

#include <QList>
#include <QObject>
#include <QSize>

// The geometry of the continuous strip: every page scaled to the viewport's
// width times the zoom, stacked without gaps, each located by its top
// offset. Answers which page lies at a height and which one the reader is
// on, and keeps the point under the middle of the viewport in place when the
// geometry changes. Holds no images. GUI thread only.
//
// The strip is measured in 64-bit coordinates: a long comic at a high zoom
// is far taller than the largest widget (16777215 px) and than an int. The
// widget that paints it is at most widgetHeight() tall, and the scroll bar
// range of that widget is mapped onto the whole strip (scrollBarValue,
// setScrollBarValue, widgetOffset), one to one while the strip fits.
class ContinuousViewModel : public QObject
{
    Q_OBJECT

public:
    enum RelayoutMode { KeepAnchor = 0, KeepScroll = 1, ScrollToPage = 2 };

    // The tallest a widget can be.
    static constexpr int maxWidgetHeight = 16777215;

    explicit ContinuousViewModel(QObject *parent = nullptr);

    void setPageCount(int count);
    // The page's size as decoded (rotation included); the first real size
    // also stands for every page still unknown.
    void setPageSize(int page, QSize size);
    void setViewportSize(int width, int height);
    void setZoomPercent(int percent);
    void setScrollY(qint64 y);
    // The top of the page at the top of the viewport, unless the strip ends
    // first.
    void scrollToPage(int page);
    // Back to a model without pages (default size, no anchor, no scroll).
    void reset();

    // The last page whose top is at or above y; 0 without a layout.
    int pageAt(qint64 y) const;
    // The page under the middle of the viewport, or the last page once the
    // viewport's bottom reaches the middle of the last page.
    int currentPage() const;

    int pageCount() const { return count; }
    int zoomPercent() const { return zoom; }
    int viewportWidth() const { return viewWidth; }
    int viewportHeight() const { return viewHeight; }
    qint64 scrollY() const { return scroll; }
    qint64 totalHeight() const { return total; }
    qint64 maxScrollY() const;
    QSize defaultPageSize() const { return defaultSize; }
    // The page kept in view while there is no layout yet.
    int anchorPage() const { return anchor; }
    void setAnchorPage(int page) { anchor = page; }

    const QList<qint64> &yOffsets() const { return offsets; }
    // The page's top in the strip, -1 outside the layout.
    qint64 pageTop(int page) const;
    // The page's size in the strip, (-1, -1) outside the layout.
    QSize scaledSize(int page) const;

    // The painting widget's height: the strip's, capped at the largest widget.
    int widgetHeight() const;
    // The scroll bar of that widget: its largest value, the value showing the
    // current scroll position, and the scroll position a value stands for.
    int scrollBarMaximum() const;
    int scrollBarValue() const;
    void setScrollBarValue(int value);
    // The strip coordinate of the widget's row 0 while the scroll area shows
    // the widget at scrollBarValue(): 0 while the strip fits in the widget.
    qint64 widgetOffset() const;

signals:
    void stateChanged();

private:
    struct Layout
    {
        QList<qint64> offsets;
        QList<QSize> sizes;
        qint64 total = 0;
    };

    Layout computeLayout() const;
    void relayout(RelayoutMode mode, int page = -1);
    qint64 clampedScroll(qint64 y) const;

    int count = 0;
    QList<QSize> naturalSizes;
    QSize defaultSize { 800, 1200 };
    bool defaultFromPage = false;
    int zoom = 100;
    int viewWidth = 0;
    int viewHeight = 0;
    qint64 scroll = 0;
    int anchor = -1;
    QList<qint64> offsets;
    QList<QSize> sizes;
    qint64 total = 0;
};
