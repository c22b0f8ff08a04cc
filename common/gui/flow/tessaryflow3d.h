#pragma once

#include "db/comicreadstatus.h"
#include "gui/flow/flowdrawitem.h"
#include "gui/flow/preset.h"
#include "gui/flow/scrollmanagement.h"
#include "gui/flow/tessary3dimagerhi.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMatrix4x4>
#include <QVector3D>
#include <QWindow>

#include <memory>

class QOffscreenSurface;
class QRhi;
class QRhiBuffer;
class QRhiCommandBuffer;
class QRhiGraphicsPipeline;
class QRhiRenderBuffer;
class QRhiRenderPassDescriptor;
class QRhiResourceUpdateBatch;
class QRhiSampler;
class QRhiShaderResourceBindings;
class QRhiSwapChain;
class QRhiTexture;

// The 3D flow of both programs: a window (embedded with
// QWidget::createWindowContainer) that draws a row of slides on the GPU,
// the centre one facing the viewer, the others turned aside, each with a
// reflection, an optional read ribbon and an index label in the top-left
// corner. The slide list and animation live here too; subclasses load the
// images (updateImageData) and turn them into textures on the GUI thread.
//
// Graphics objects exist only between the first exposed frame and the loss
// of the device or surface; the slide list survives both, and every slide
// falls back to the default cover until its subclass loads it again.
class TessaryFlow3D
    : public QWindow
    , public ScrollManagement
{
    Q_OBJECT

public:
    explicit TessaryFlow3D(const Preset &preset);
    ~TessaryFlow3D() override;

    int centerIndex() const { return centerIndexValue; }
    QVector3D getPlaneIntersection(int x, int y, const Tessary3DImageRHI &plane) const;

    QString rhiBackendName() const;
    QString rhiDeviceName() const;
    QString rhiDeviceType() const;
    bool isRhiInitialized() const { return rhi != nullptr; }

signals:
    void centerIndexChanged(int index);
    void selected(uint index);

public slots:
    void setBackgroundColor(QColor color);
    void setTextColor(QColor color);
    void setRibbonImages(QImage readRibbon, QImage readingRibbon);
    void render();
    // Kept for the callers of the former renderer; they have no effect.
    void useVSync(bool) { }
    void setMarkImage(QImage &) { }
    void setSlideSize(QSize) { }
    void updateMarks() { }
    void resizeGL(int, int) { }

    void setPreset(const Preset &preset);
    void setPerformance(Performance performance);
    void setFlowRightToLeft(bool rightToLeft);
    void setShowMarks(bool value);
    void setMarks(QList<Tessary::TessaryComicReadStatus> marks);
    void markSlide(int index, Tessary::TessaryComicReadStatus status);
    void unmarkSlide(int index);
    void reset();
    void clear() { reset(); }
    void reload();
    void showSlide(int index);
    void setCenterIndex(uint index) { showSlide(int(index)); }
    void showPrevious();
    void showNext();
    void setCenterIndexWithoutAnimation(int index);

    void populate(int n);
    void insert(int index);
    void addSlide(QRhiTexture *texture, float width, float height, int index);
    void replaceTexture(QRhiTexture *texture, float width, float height, int index);
    virtual void remove(int index);
    virtual void updateImageData() { }

    void setCF_Y(int value);
    void setCF_Z(int value);
    void setCF_RX(int value);
    void setCF_RY(int value);
    void setCF_RZ(int value);
    void setZoom(int value);
    void setRotation(int angle);
    void setX_Distance(int distance);
    void setCenter_Distance(int distance);
    void setZ_Distance(int distance);
    void setY_Distance(int distance);
    void setFadeOutDist(int distance);
    void setLightStrenght(int strength);
    void setMaxAngle(int angle);

    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

protected:
    void exposeEvent(QExposeEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

    void startAnimationTimer();
    void stopAnimationTimer();
    // Deletes a slide's own texture (never the default one) and its bindings.
    void releaseSlideTexture(QRhiTexture *texture);
    // An RGBA8 mipmapped texture for a decoded image, or null (no device, or
    // creation failed).
    QRhiTexture *createImageTexture(const QSize &size);

    // Shared with the subclasses that load images.
    QRhi *rhi = nullptr;
    QRhiTexture *defaultTexture = nullptr;
    QList<PendingTextureUpload> pendingUploads;
    int slideCount = 0;
    int pendingCount = -1; // slides requested before the first frame
    int pendingCenter = -1;
    bool showMarks = true;
    QList<bool> loaded;
    QList<Tessary::TessaryComicReadStatus> marks;
    QList<Tessary3DImageRHI> slides;
    bool initialized = false;
    Performance performance = Performance::Low;

private:
    friend class FlowInspector; // the tests look at the frame's draw list

    // Frame driver and resources (tessaryflow3d.cpp, flowresources.cpp).
    bool initRhi();
    void renderNow();
    void initResources(QRhiCommandBuffer *cb);
    void createPipeline();
    void ensureUniformCapacity(int items);
    void recordFrame(QRhiCommandBuffer *cb);
    bool isItemVisible(const QMatrix4x4 &viewProjection, const Tessary3DImageRHI &slide, bool isReflection,
                       bool isMark) const;
    DrawItem prepareDrawItem(const Tessary3DImageRHI &slide, bool isReflection, bool isMark,
                             const QMatrix4x4 &viewProjection) const;
    void drawItem(QRhiCommandBuffer *cb, QRhiTexture *texture, int item);
    void updateIndexLabel(QRhiResourceUpdateBatch *batch);
    QString indexLabelText() const;
    bool ribbonsNeedUpload() const;
    void uploadRibbons(QRhiResourceUpdateBatch *batch);
    bool uploadRibbon(QRhiResourceUpdateBatch *batch, const QImage &image, QRhiTexture *&texture, const char *name);
    void forgetBindings(QRhiTexture *texture);
    QRhiShaderResourceBindings *createBindings(QRhiTexture *texture);
    void releaseSharedResources();
    void releaseResources();
    void handleDeviceLost();
    QRhiResourceUpdateBatch *takeBatch();

    // Model (flowslides.cpp).
    struct Target
    {
        float x;
        float y;
        float z;
        float rotation;
    };
    Target slideTarget(int offset) const;
    QMatrix4x4 viewMatrix() const;
    void updatePositions();
    void raiseStep();
    void moveBackward(bool tenSlides);
    void moveForward(bool tenSlides);

    QRhiSwapChain *swapChain = nullptr;
    QRhiRenderBuffer *depthStencil = nullptr;
    QRhiRenderPassDescriptor *renderPass = nullptr;
    QRhiTexture *readTexture = nullptr;
    QRhiTexture *readingTexture = nullptr;
    QRhiTexture *labelTexture = nullptr;
    QRhiBuffer *vertexBuffer = nullptr;
    QRhiBuffer *instanceBuffer = nullptr;
    QRhiBuffer *uniformBuffer = nullptr;
    QRhiSampler *sampler = nullptr;
    QRhiGraphicsPipeline *pipeline = nullptr;
    QRhiShaderResourceBindings *bindings = nullptr;
    QMap<QRhiTexture *, QRhiShaderResourceBindings *> bindingsCache;
    int uniformStride = 0;
    int uniformCapacity = 0;
    QRhiResourceUpdateBatch *pendingBatch = nullptr;
    std::unique_ptr<QOffscreenSurface> fallbackSurface;
    QList<DrawItem> drawItems; // the last frame's, kept to reuse its storage

    int labelShownIndex = -1;
    int labelShownCount = -1;
    double labelDpr = 0;
    bool labelDirty = true;
    QColor backgroundColor = Qt::black;
    QColor textColor = Qt::white;

    QImage readImage;
    QImage readingImage;
    bool ribbonsDirty = false;
    bool rightToLeft = false;

    Preset config;
    float baseStep = 0;
    int centerIndexValue = 0;
    Target centerTarget { 0, 0, 1, 0 };
    float viewRotate = 0;
    bool animating = false;
    int animationTimerId = -1;

    bool hasSwapChain = false;
    bool swapChainDirty = true;
    bool inRender = false;
    bool initFailureLogged = false;
};
