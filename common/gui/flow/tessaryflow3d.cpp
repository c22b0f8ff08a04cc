/*
 * Runs the window side of the flow: its events, its timer and the life of the graphics device. The
 * timer and the setters only ask for an update, and the update event leads to renderNow, which
 * creates the device on first use, keeps the swap chain at the window's size and records one
 * frame. Exposure starts the timer and hiding stops it. When a frame fails because the device is
 * lost, everything is released and the next update begins again from the creation of the device.
 */
#include "gui/flow/tessaryflow3d.h"

#include "gui/flow/flowrhi.h"

#include <QExposeEvent>
#include <QOffscreenSurface>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QTimerEvent>

TessaryFlow3D::TessaryFlow3D(const Preset &preset)
    : QWindow(static_cast<QWindow *>(nullptr))
    , config(preset)
    , baseStep(preset.animationStep / preset.animationSpeedUp)
{
    setSurfaceType(FlowRhi::requestedSurfaceType());
    requestUpdate();
}

// Textures and shared resources go before releaseResources, since objects made by a QRhi must not
// outlive it.
TessaryFlow3D::~TessaryFlow3D()
{
    stopAnimationTimer();
    for (const Tessary3DImageRHI &slide : std::as_const(slides))
        releaseSlideTexture(slide.texture);
    slides.clear();
    slideCount = 0;
    releaseSharedResources();
    releaseResources();
}

// Before the first frame there is no device, so the answer is the backend that will be asked for.
QString TessaryFlow3D::rhiBackendName() const
{
    return FlowRhi::backendName(rhi ? rhi->backend() : FlowRhi::requestedBackend());
}

QString TessaryFlow3D::rhiDeviceName() const
{
    return rhi ? QString::fromUtf8(rhi->driverInfo().deviceName) : QString();
}

QString TessaryFlow3D::rhiDeviceType() const
{
    return rhi ? FlowRhi::deviceTypeName(rhi->driverInfo().deviceType) : QString();
}

void TessaryFlow3D::setBackgroundColor(QColor color)
{
    backgroundColor = color;
    requestUpdate();
}

void TessaryFlow3D::setTextColor(QColor color)
{
    textColor = color;
    labelDirty = true;
    requestUpdate();
}

void TessaryFlow3D::setRibbonImages(QImage readRibbon, QImage readingRibbon)
{
    readImage = readRibbon.isNull() ? QImage() : readRibbon.convertToFormat(QImage::Format_RGBA8888);
    readingImage = readingRibbon.isNull() ? QImage() : readingRibbon.convertToFormat(QImage::Format_RGBA8888);
#ifdef TESSARY_GUI_VIEWER
    // The viewer's pages carry no read state: its ribbons never become
    // textures, so no mark is drawn.
    ribbonsDirty = false;
#else
    ribbonsDirty = true;
#endif
    requestUpdate();
}

void TessaryFlow3D::render()
{
    requestUpdate();
}

void TessaryFlow3D::startAnimationTimer()
{
    // An id of -1 stands for no timer, so callers may start it as often as they like without a
    // second one running.
    if (animationTimerId == -1)
        animationTimerId = startTimer(16, Qt::CoarseTimer);
}

void TessaryFlow3D::stopAnimationTimer()
{
    if (animationTimerId != -1) {
        killTimer(animationTimerId);
        animationTimerId = -1;
    }
}

void TessaryFlow3D::exposeEvent(QExposeEvent *event)
{
    QWindow::exposeEvent(event);
    if (isExposed()) {
        // The surface may have changed while the window was hidden, so the swap chain is rebuilt
        // even at an unchanged size.
        swapChainDirty = true;
        startAnimationTimer();
        renderNow();
    } else {
        stopAnimationTimer();
    }
}

bool TessaryFlow3D::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::UpdateRequest:
        renderNow();
        return true;
    // The swap chain is tied to the native surface and has to be released while that still exists.
    case QEvent::PlatformSurface:
        if (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
            == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            releaseResources();
        break;
    case QEvent::ScreenChangeInternal:
        // Qt 6.4 has no event of its own for a device pixel ratio change; a
        // move to another screen is one, and every frame also compares the
        // ratio the label was drawn at.
        labelDirty = true;
        requestUpdate();
        break;
    default:
        break;
    }
    return QWindow::event(event);
}

void TessaryFlow3D::resizeEvent(QResizeEvent *event)
{
    QWindow::resizeEvent(event);
    labelDirty = true;
    requestUpdate();
}

void TessaryFlow3D::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == animationTimerId)
        requestUpdate();
    else
        QWindow::timerEvent(event);
}

bool TessaryFlow3D::initRhi()
{
    rhi = FlowRhi::create(this, fallbackSurface);
    if (!rhi)
        return false;
    swapChain = rhi->newSwapChain();
    swapChain->setWindow(this);
    // Picks the highest supported count up to 4: from 1, 2, 4 and 8 it takes 4, and where only 1
    // is offered there is no multisampling.
    int samples = 1;
    for (int count : rhi->supportedSampleCounts()) {
        if (count <= 4 && count > samples)
            samples = count;
    }
    swapChain->setSampleCount(samples);
    // The depth buffer must have the swap chain's sample count. Its size is left empty because the
    // swap chain sets it when it is built.
    depthStencil = rhi->newRenderBuffer(QRhiRenderBuffer::DepthStencil, QSize(), samples,
                                        QRhiRenderBuffer::UsedWithSwapChainOnly);
    swapChain->setDepthStencil(depthStencil);
    // Made after the sample count and depth buffer are set, as the descriptor depends on both.
    renderPass = swapChain->newCompatibleRenderPassDescriptor();
    swapChain->setRenderPassDescriptor(renderPass);
    swapChainDirty = true;
    return true;
}

void TessaryFlow3D::renderNow()
{
    // An event handled during a frame could call this again, and a frame must not begin inside
    // another. Without an exposed area there is nothing to draw to.
    if (inRender || !isExposed() || size().isEmpty())
        return;
    inRender = true;
    // Lowers the flag on every way out, including the early returns.
    struct Restore
    {
        bool &flag;
        ~Restore() { flag = false; }
    } restore { inRender };

    if (!rhi) {
        if (!initRhi()) {
            // Stops a failing start from being repeated every 16 ms; the next expose event tries
            // again, and the warning is logged once until a start succeeds.
            stopAnimationTimer();
            if (!initFailureLogged)
                qWarning("TessaryFlow3D: Failed to initialize QRhi");
            initFailureLogged = true;
            return;
        }
        initFailureLogged = false;
    }

    if (swapChain->surfacePixelSize() != swapChain->currentPixelSize() || swapChainDirty) {
        hasSwapChain = swapChain->createOrResize();
        swapChainDirty = false;
    }

    if (hasSwapChain) {
        QRhi::FrameOpResult result = rhi->beginFrame(swapChain);
        // The surface changed between the size check and the frame, so the swap chain is rebuilt
        // and the frame tried once more.
        if (result == QRhi::FrameOpSwapChainOutOfDate) {
            hasSwapChain = swapChain->createOrResize();
            if (hasSwapChain)
                result = rhi->beginFrame(swapChain);
        }
        if (hasSwapChain && result == QRhi::FrameOpSuccess) {
            QRhiCommandBuffer *cb = swapChain->currentFrameCommandBuffer();
            initResources(cb);
            recordFrame(cb);
            if (rhi->endFrame(swapChain) == QRhi::FrameOpSuccess)
                return;
        }
    }
    // Reached whenever no frame was completed. Failures other than a lost device change nothing
    // here, and a later update tries again.
    handleDeviceLost();
}

void TessaryFlow3D::handleDeviceLost()
{
    if (!rhi || !rhi->isDeviceLost())
        return;
    qWarning("TessaryFlow3D: Graphics device lost, recreating the renderer");
    releaseResources();
    requestUpdate();
}
