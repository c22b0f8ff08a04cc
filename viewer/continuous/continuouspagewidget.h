#pragma once

#include "gui/themes/themable.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QThreadPool>
#include <QWidget>

class ContinuousPageProvider;
class ContinuousViewModel;
class QPainter;

// Paints the continuous strip inside the page view's scroll area: each page
// at the place the model gives it, centred when narrower than the widget; a
// grey placeholder while a page is not decoded ("Page not available!" once
// it failed); decoded pages scaled to the exact device pixels of their place
// on a pool of its own, with the SCALING_METHOD set when the scale was asked
// for. Until the scaled image arrives the decoded page is drawn scaled by
// the painter without smoothing, so painting never waits for a smooth scale.
// Tells the provider, at every paint, which pages to decode: one above and
// two below the visible ones.
//
// The widget is at most ContinuousViewModel::widgetHeight() tall; its row 0
// is the strip's row model->widgetOffset(), so strips taller than a widget
// can be are painted through the same widget. GUI thread only.
class ContinuousPageWidget
    : public QWidget
    , protected Themable
{
    Q_OBJECT

public:
    explicit ContinuousPageWidget(QWidget *parent = nullptr);
    ~ContinuousPageWidget() override;

    void setModel(ContinuousViewModel *model);
    void setProvider(ContinuousPageProvider *provider);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Where the page lies in the widget; invalid outside the model.
    QRect pageRect(int page) const;

    // How many scaled images and scales in flight the widget holds.
    int scaledImageCount() const { return int(scaledCache.size()); }
    int pendingScaleCount() const { return int(pendingScales.size()); }
    // The page has a scaled image at its current place and pixel ratio.
    bool hasScaledImage(int page) const;

public slots:
    void onPageAvailable(int absolutePageIndex);
    void invalidateScaledImageCache();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void applyTheme(const Theme &theme) override;

private:
    friend class PageScaleTask;
    // The scale pool, for the tests.
    friend struct ContinuousPageWidgetTestAccess;

    struct ScaledPage
    {
        qint64 sourceCacheKey = 0;
        QSize sourceSize;
        QSize logicalSize;
        QSize deviceSize;
        double devicePixelRatio = 1.0;
        QImage image;
    };
    struct PendingScale
    {
        qint64 sourceCacheKey = 0;
        QSize deviceSize;
        double devicePixelRatio = 1.0;
        qint64 generation = 0;
    };

    void dropScaledImages();
    bool usableScaledImage(int page, const QImage &decoded, QSize logicalSize, QSize deviceSize, double ratio) const;
    void requestScale(int page, const QImage &decoded, QSize logicalSize, QSize deviceSize, double ratio);
    void scaleFinished(int page, qint64 generation, const QImage &result, qint64 sourceCacheKey, QSize sourceSize,
                       QSize logicalSize, QSize deviceSize, double ratio);
    void paintPlaceholder(QPainter &painter, const QRect &rect, int page) const;

    QPointer<ContinuousPageProvider> provider;
    QPointer<ContinuousViewModel> model;
    int lastPixelWidth = -1;
    QHash<int, ScaledPage> scaledCache;
    qint64 scaleGeneration = 0;
    QHash<int, PendingScale> pendingScales;
    QThreadPool scalePool;
};
