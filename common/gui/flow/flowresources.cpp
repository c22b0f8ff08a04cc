// Graphics resources of TessaryFlow3D: creation at the start of a frame,
// the index label and ribbon textures, and release when the device or the
// surface goes away.
#include "gui/flow/flowrhi.h"
#include "gui/flow/tessaryflow3d.h"

#include <QFont>
#include <QFontMetrics>
#include <QOffscreenSurface>
#include <QPainter>

namespace {

// Creates, refreshes and frees the graphics objects the flow draws with. initResources() makes
// whatever is still missing, in order of dependence: default texture, buffers and sampler, then
// bindings, then the pipeline. Uploads collect in one pending batch that is submitted before the
// first populate(). Binding sets are cached by texture and refer to the uniform buffer too, so
// they go whenever either is replaced. Creation failures leave a null pointer, which lets a later
// call try again.
constexpr int uniformBlockSize = int(sizeof(UniformBuffer));
constexpr int instanceSize = int(sizeof(InstanceData));
// generateMips() needs both flags on the texture it is given.
constexpr QRhiTexture::Flags imageTextureFlags = QRhiTexture::MipMapped | QRhiTexture::UsedWithGenerateMips;

// The unit quad: two counter-clockwise triangles; v runs from 0 at the top
// edge to 1 at the bottom edge. x, y, z, u, v per vertex.
constexpr float quadVertices[] = {
    -0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.5f, -0.5f, 0.0f, 1.0f, 1.0f, 0.5f,  0.5f, 0.0f, 1.0f, 0.0f,
    -0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f,  0.0f, 1.0f, 0.0f, -0.5f, 0.5f, 0.0f, 0.0f, 0.0f,
};
// Six vertices of five floats, 4 bytes each: 6 * 5 * 4 = 120.
static_assert(sizeof(quadVertices) == 120);

void uploadImage(QRhiResourceUpdateBatch *batch, QRhiTexture *texture, const QImage &image)
{
    // Only the base level comes from the image; the smaller levels are generated from it.
    batch->uploadTexture(texture, image);
    batch->generateMips(texture);
}

} // namespace

// Shares one batch among all uploads until initResources() submits it. Needs a live rhi.
QRhiResourceUpdateBatch *TessaryFlow3D::takeBatch()
{
    if (!pendingBatch)
        pendingBatch = rhi->nextResourceUpdateBatch();
    return pendingBatch;
}

// Returns null for an empty size or a failed creation, so callers must check. The caller owns the
// texture.
QRhiTexture *TessaryFlow3D::createImageTexture(const QSize &size)
{
    if (!rhi || size.isEmpty())
        return nullptr;
    QRhiTexture *texture = rhi->newTexture(QRhiTexture::RGBA8, size, 1, imageTextureFlags);
    if (!texture->create()) {
        delete texture;
        return nullptr;
    }
    return texture;
}

void TessaryFlow3D::releaseSlideTexture(QRhiTexture *texture)
{
    // Slides without an image of their own share defaultTexture; deleting it through one of them
    // would leave the others dangling.
    if (!texture || texture == defaultTexture)
        return;
    forgetBindings(texture);
    delete texture;
}

void TessaryFlow3D::initResources(QRhiCommandBuffer *cb)
{
    if (!defaultTexture) {
        // RGBA8888 has the byte order of the RGBA8 texture. If the image can't be read its size is
        // empty, no texture is made, and the next call tries again.
        const QImage image
                = QImage(QStringLiteral(":/images/defaultCover.png")).convertToFormat(QImage::Format_RGBA8888);
        defaultTexture = createImageTexture(image.size());
        if (defaultTexture) {
            uploadImage(takeBatch(), defaultTexture, image);
            qDebug() << "TessaryFlow3D: Created defaultTexture" << image.size();
        }
    }
    for (Tessary3DImageRHI &slide : slides) {
        if (!slide.texture)
            slide.texture = defaultTexture;
    }

    if (ribbonsNeedUpload())
        uploadRibbons(takeBatch());

    if (!vertexBuffer) {
        vertexBuffer = rhi->newBuffer(QRhiBuffer::Immutable, QRhiBuffer::VertexBuffer, sizeof(quadVertices));
        if (vertexBuffer->create()) {
            takeBatch()->uploadStaticBuffer(vertexBuffer, quadVertices);
        } else {
            delete vertexBuffer;
            vertexBuffer = nullptr;
        }
    }
    // Dynamic offsets must be multiples of the device's alignment, so blocks are spaced by the
    // rounded-up size. With an alignment of 256, a 100-byte block would take 256 bytes.
    if (uniformStride == 0)
        uniformStride = rhi->ubufAligned(uniformBlockSize);
    if (!sampler) {
        sampler = rhi->newSampler(QRhiSampler::Linear, QRhiSampler::Linear, QRhiSampler::Linear,
                                  QRhiSampler::ClampToEdge, QRhiSampler::ClampToEdge, QRhiSampler::Repeat);
        if (!sampler->create()) {
            delete sampler;
            sampler = nullptr;
        }
    }
    if (!instanceBuffer) {
        // Room for a single instance to begin with.
        instanceBuffer = rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::VertexBuffer, instanceSize);
        if (!instanceBuffer->create()) {
            delete instanceBuffer;
            instanceBuffer = nullptr;
        }
    }

    // A count that is waiting for populate() takes precedence over slideCount; -1 means none is
    // waiting. For 50 slides the buffer gets 150 blocks.
    const int n = pendingCount >= 0 ? pendingCount : slideCount;
    if (!uniformBuffer && n > 0) {
        // A slide draws at most a reflection, a cover and a mark.
        uniformBuffer = rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, n * 3 * uniformStride);
        if (uniformBuffer->create()) {
            uniformCapacity = n * 3;
        } else {
            qWarning() << "TessaryFlow3D: Failed to create uniform buffer for" << n << "items";
            delete uniformBuffer;
            uniformBuffer = nullptr;
            uniformCapacity = 0;
        }
    }
    if (!bindings && uniformBuffer && defaultTexture && sampler)
        bindings = createBindings(defaultTexture);
    createPipeline();

    // Submitting hands the batch back to the rhi's pool, so the pointer must be dropped and the
    // next takeBatch() fetch a fresh one.
    if (pendingBatch) {
        cb->resourceUpdate(pendingBatch);
        pendingBatch = nullptr;
    }

    if (!initialized) {
        if (pendingCount >= 0) {
            const int count = pendingCount;
            // Cleared before the call, so populate() no longer finds a count waiting.
            pendingCount = -1;
            populate(count);
        }
        initialized = true;
    }
}

// Builds the set for one texture. The uniform block's offset is given at draw time, so one set
// serves every draw that uses the texture, whatever its block. The caller owns the result, which
// is null on failure.
QRhiShaderResourceBindings *TessaryFlow3D::createBindings(QRhiTexture *texture)
{
    QRhiShaderResourceBindings *srb = rhi->newShaderResourceBindings();
    srb->setBindings({
            QRhiShaderResourceBinding::uniformBufferWithDynamicOffset(
                    0, QRhiShaderResourceBinding::VertexStage | QRhiShaderResourceBinding::FragmentStage, uniformBuffer,
                    uniformBlockSize),
            QRhiShaderResourceBinding::sampledTexture(1, QRhiShaderResourceBinding::FragmentStage, texture, sampler),
    });
    if (!srb->create()) {
        delete srb;
        return nullptr;
    }
    return srb;
}

void TessaryFlow3D::createPipeline()
{
    // Bindings supply the layout the pipeline is built on, so nothing happens until they exist.
    if (pipeline || !rhi || !uniformBuffer || !bindings)
        return;
    const QShader vertexShader = FlowRhi::loadShader(QStringLiteral(":/shaders/flow.vert.qsb"));
    const QShader fragmentShader = FlowRhi::loadShader(QStringLiteral(":/shaders/flow.frag.qsb"));
    if (!vertexShader.isValid() || !fragmentShader.isValid()) {
        qWarning("TessaryFlow3D: Failed to load shaders!");
        return;
    }

    pipeline = rhi->newGraphicsPipeline();
    QRhiGraphicsPipeline::TargetBlend blend;
    blend.enable = true;
    blend.srcColor = QRhiGraphicsPipeline::SrcAlpha;
    blend.dstColor = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    // Alpha uses One rather than SrcAlpha so that an opaque target stays opaque: a source alpha of
    // 0.5 over 1 gives 0.5 + 0.5 * 1 = 1, where SrcAlpha would give 0.25 + 0.5 = 0.75.
    blend.srcAlpha = QRhiGraphicsPipeline::One;
    blend.dstAlpha = QRhiGraphicsPipeline::OneMinusSrcAlpha;
    pipeline->setTargetBlends({ blend });
    pipeline->setDepthTest(true);
    pipeline->setDepthWrite(true);
    pipeline->setDepthOp(QRhiGraphicsPipeline::Less);
    // Works with the counter-clockwise winding of quadVertices; reversing the vertex order would
    // make front-facing slides vanish.
    pipeline->setCullMode(QRhiGraphicsPipeline::Back);
    pipeline->setFrontFace(QRhiGraphicsPipeline::CCW);
    // The pipeline's sample count has to match that of the target it draws to.
    if (swapChain && swapChain->sampleCount() > 1)
        pipeline->setSampleCount(swapChain->sampleCount());
    pipeline->setShaderStages(
            { { QRhiShaderStage::Vertex, vertexShader }, { QRhiShaderStage::Fragment, fragmentShader } });

    QRhiVertexInputLayout layout;
    // Binding 0 steps 20 bytes per vertex, binding 1 one InstanceData per instance. The instance
    // attributes are five groups of four floats at 0 to 64, then single floats at 80 and 84; these
    // offsets must stay in step with InstanceData and the shader's locations.
    layout.setBindings({ { 5 * sizeof(float) }, { quint32(instanceSize), QRhiVertexInputBinding::PerInstance, 1 } });
    layout.setAttributes({
            { 0, 0, QRhiVertexInputAttribute::Float3, 0 },
            { 0, 1, QRhiVertexInputAttribute::Float2, 3 * sizeof(float) },
            { 1, 2, QRhiVertexInputAttribute::Float4, 0 },
            { 1, 3, QRhiVertexInputAttribute::Float4, 16 },
            { 1, 4, QRhiVertexInputAttribute::Float4, 32 },
            { 1, 5, QRhiVertexInputAttribute::Float4, 48 },
            { 1, 6, QRhiVertexInputAttribute::Float4, 64 },
            { 1, 7, QRhiVertexInputAttribute::Float, 80 },
            { 1, 8, QRhiVertexInputAttribute::Float, 84 },
    });
    pipeline->setVertexInputLayout(layout);
    // Only the layout counts here, so sets that createBindings() makes for other textures fit the
    // same pipeline.
    pipeline->setShaderResourceBindings(bindings);
    pipeline->setRenderPassDescriptor(renderPass);
    if (!pipeline->create()) {
        qWarning("TessaryFlow3D: Failed to create graphics pipeline!");
        delete pipeline;
        pipeline = nullptr;
    }
}

// Grows the uniform buffer to hold the given number of blocks, not slides; it never shrinks it.
// Does nothing until initResources() has set the stride.
void TessaryFlow3D::ensureUniformCapacity(int items)
{
    if (!rhi || uniformStride == 0)
        return;
    if (uniformCapacity >= items && uniformBuffer)
        return;
    delete uniformBuffer;
    uniformBuffer = nullptr;
    uniformCapacity = 0;
    const int bytes = items * uniformStride;
    uniformBuffer = rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::UniformBuffer, bytes);
    if (!uniformBuffer->create()) {
        qWarning() << "TessaryFlow3D: Failed to create uniform buffer of size" << bytes;
        delete uniformBuffer;
        uniformBuffer = nullptr;
        return;
    }
    uniformCapacity = items;
    // Every binding set names the old buffer.
    qDeleteAll(bindingsCache);
    bindingsCache.clear();
    delete bindings;
    bindings = nullptr;
    if (defaultTexture && sampler)
        bindings = createBindings(defaultTexture);
    // The pipeline was made with the old layout bindings; the frame makes it
    // again on the new ones.
    delete pipeline;
    pipeline = nullptr;
}

void TessaryFlow3D::updateIndexLabel(QRhiResourceUpdateBatch *batch)
{
    const qreal dpr = devicePixelRatio();
    // Redrawn only when marked dirty, when the texture is missing, or when the window's pixel
    // ratio has changed.
    if (!labelDirty && labelTexture && dpr == labelDpr)
        return;
    if (!rhi || !batch)
        return;
    const QString text = indexLabelText();
    QFont font(QStringLiteral("Arial"));
    // One percent of width plus height, at least 10 points: 1280 by 720 gives 20.
    font.setPointSize(qMax(10, int((height() + width()) * 0.01)));
    const QSize textSize = QFontMetrics(font).size(0, text);
    if (textSize.width() == 0 || textSize.height() == 0)
        return;

    // The text is measured in logical units and the image sized in device pixels: 120 by 20 at a
    // ratio of 1.5 becomes 180 by 30. Setting the ratio on the image lets the painter keep using
    // logical units.
    const QSize pixelSize(qRound(textSize.width() * dpr), qRound(textSize.height() * dpr));
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The painter's scope closes before the image is converted and replaced below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(textColor);
        painter.drawText(QRect(QPoint(0, 0), textSize), Qt::AlignLeft | Qt::AlignTop, text);
    }
    // Also undoes the premultiplied alpha, since the pipeline multiplies colour by alpha itself.
    image = image.convertToFormat(QImage::Format_RGBA8888);

    // A texture of the same size is reused, which keeps its cached bindings valid.
    if (!labelTexture || labelTexture->pixelSize() != pixelSize) {
        if (labelTexture) {
            forgetBindings(labelTexture);
            delete labelTexture;
        }
        labelTexture = createImageTexture(pixelSize);
        if (!labelTexture) {
            qWarning("TessaryFlow3D: Failed to create index label texture");
            return;
        }
    }
    uploadImage(batch, labelTexture, image);
    labelDpr = dpr;
    // Reached only after the upload is queued, so a failed creation is tried again on the next
    // call.
    labelDirty = false;
}

QString TessaryFlow3D::indexLabelText() const
{
    // The index counts from 0 but is shown from 1: index 4 of 20 reads "5/20".
    return QStringLiteral("%1/%2").arg(centerIndexValue + 1).arg(slideCount);
}

bool TessaryFlow3D::ribbonsNeedUpload() const
{
#ifdef TESSARY_GUI_VIEWER
    return false;
#else
    // An image without a texture counts even when nothing is dirty, as after releaseResources().
    return ribbonsDirty || (!readImage.isNull() && !readTexture) || (!readingImage.isNull() && !readingTexture);
#endif
}

// Brings one ribbon's texture in line with its image: a null image removes the texture, and a
// dirty one is rebuilt. Returns false only when the texture could not be created.
bool TessaryFlow3D::uploadRibbon(QRhiResourceUpdateBatch *batch, const QImage &image, QRhiTexture *&texture,
                                 const char *name)
{
    if (image.isNull()) {
        if (texture) {
            forgetBindings(texture);
            delete texture;
            texture = nullptr;
        }
        return true;
    }
    if (texture && !ribbonsDirty)
        return true;
    if (texture) {
        forgetBindings(texture);
        delete texture;
        texture = nullptr;
    }
    texture = createImageTexture(image.size());
    if (!texture) {
        qWarning() << "TessaryFlow3D: Failed to create" << name << "ribbon texture";
        return false;
    }
    uploadImage(batch, texture, image);
    return true;
}

void TessaryFlow3D::uploadRibbons(QRhiResourceUpdateBatch *batch)
{
    // Both calls run before the results are combined, so a failure of the first doesn't skip the
    // second. If either fails, the dirty flag stays and both are rebuilt next time.
    const bool readDone = uploadRibbon(batch, readImage, readTexture, "read");
    const bool readingDone = uploadRibbon(batch, readingImage, readingTexture, "reading");
    if (readDone && readingDone)
        ribbonsDirty = false;
}

// Must run before a texture is deleted: its set still refers to it, and a new texture at the same
// address would find the stale set in the cache.
void TessaryFlow3D::forgetBindings(QRhiTexture *texture)
{
    if (QRhiShaderResourceBindings *srb = bindingsCache.take(texture))
        delete srb;
}

void TessaryFlow3D::releaseSharedResources()
{
    qDeleteAll(bindingsCache);
    bindingsCache.clear();
    delete defaultTexture;
    defaultTexture = nullptr;
    delete readTexture;
    readTexture = nullptr;
    delete readingTexture;
    readingTexture = nullptr;
    delete labelTexture;
    labelTexture = nullptr;
    delete vertexBuffer;
    vertexBuffer = nullptr;
    delete instanceBuffer;
    instanceBuffer = nullptr;
    delete uniformBuffer;
    uniformBuffer = nullptr;
    delete sampler;
    sampler = nullptr;
    delete pipeline;
    pipeline = nullptr;
    delete bindings;
    bindings = nullptr;
    // Another device may need a different alignment, so the stride is worked out anew.
    uniformStride = 0;
    uniformCapacity = 0;
    if (pendingBatch) {
        // A batch that was never submitted has to be returned to the pool explicitly.
        pendingBatch->release();
        pendingBatch = nullptr;
    }
}

void TessaryFlow3D::releaseResources()
{
    stopAnimationTimer();
    // Slide textures go before the shared ones: releaseSlideTexture() recognises the default
    // texture by comparing pointers, and once that member is null each slide still pointing at it
    // would delete it again.
    for (Tessary3DImageRHI &slide : slides) {
        releaseSlideTexture(slide.texture);
        slide.texture = nullptr;
    }
    loaded.fill(false);
    pendingUploads.clear();
    releaseSharedResources();
    labelDirty = true;
    hasSwapChain = false;
    delete swapChain;
    swapChain = nullptr;
    delete depthStencil;
    depthStencil = nullptr;
    delete renderPass;
    renderPass = nullptr;
    // The rhi goes after everything created from it, and the fallback surface after the rhi, which
    // uses it until destroyed.
    delete rhi;
    rhi = nullptr;
    fallbackSurface.reset();
    initialized = false;
}
