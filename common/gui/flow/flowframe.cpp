// One frame of TessaryFlow3D: the draw list (reflections, covers, ribbons,
// the index label), culling, and the recorded pass.
#include "gui/flow/flowrhi.h"
#include "gui/flow/tessaryflow3d.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float shadingTop = 0.8f;
constexpr float shadingBottom = 0.02f;
constexpr float reflectionUp = 0.0f;
constexpr float reflectionDown = 0.33f;
constexpr int uniformBlockSize = int(sizeof(UniformBuffer));
constexpr int instanceSize = int(sizeof(InstanceData));

// The calls multiply from the right, so a point is scaled first, then shifted within the slide,
// then turned about the slide's vertical axis and last moved to the slide's place. Drawing and
// culling both use this matrix and so agree on where an item is.
QMatrix4x4 itemModel(const Tessary3DImageRHI &slide, bool isReflection, bool isMark)
{
    QMatrix4x4 model;
    model.translate(slide.x, slide.y, slide.z);
    model.rotate(slide.rotation, 0, 1, 0);
    if (isMark) {
        // Near the upper right corner of the cover; the small step in z keeps the ribbon in front
        // of it and not in the same plane.
        model.translate(slide.width / 2 - 0.125f, slide.height - 0.588f, 0.001f);
        model.scale(0.15f, 0.2f, 1);
    } else if (isReflection) {
        // Directly below the cover: with a height of 1 the cover spans -0.5 to 0.5 and the
        // reflection -1.5 to -0.5.
        model.translate(0, -0.5f - slide.height / 2, 0);
        model.scale(slide.width, slide.height, 1);
    } else {
        // The cover stands on the line y = -0.5 of its slide.
        model.translate(0, slide.height / 2 - 0.5f, 0);
        model.scale(slide.width, slide.height, 1);
    }
    return model;
}

void fillUniforms(UniformBuffer &u, const QMatrix4x4 &viewProjection, const QColor &background, bool isReflection)
{
    // QMatrix4x4 stores its values by column, the order the block expects, so they can be copied
    // as they are.
    std::memcpy(u.viewProjectionMatrix, viewProjection.constData(), sizeof(u.viewProjectionMatrix));
    u.backgroundColor[0] = float(background.redF());
    u.backgroundColor[1] = float(background.greenF());
    u.backgroundColor[2] = float(background.blueF());
    u._pad0 = 0;
    u.reflectionUp = reflectionUp;
    u.reflectionDown = reflectionDown;
    u.isReflection = isReflection ? 1.0f : 0.0f;
    u._pad1 = 0;
}

void setShading(InstanceData &d, float leftTop, float leftBottom, float rightTop, float rightBottom)
{
    d.shading[0] = leftTop;
    d.shading[1] = leftBottom;
    d.shading[2] = rightTop;
    d.shading[3] = rightBottom;
}

} // namespace

// Fills in all the GPU data of one quad but records nothing. Opacity falls in a straight line with
// the distance from the middle: with viewRotate 0 and a fadeOutDist of 20, a slide at x = 5 gets
// 0.75. A mark leaves here with the cover's texture, which the caller replaces.
DrawItem TessaryFlow3D::prepareDrawItem(const Tessary3DImageRHI &slide, bool isReflection, bool isMark,
                                        const QMatrix4x4 &viewProjection) const
{
    DrawItem item;
    item.slideIndex = slide.index;
    item.isReflection = isReflection;
    item.isMark = isMark;
    item.texture = slide.texture;

    // Not clamped: the fragment stage clamps the final amount.
    const float opacity = 1 - std::abs(slide.x) / (std::abs(viewRotate) * config.lightStrength + config.fadeOutDist);
    const float sideRotation = config.rotation;
    const float r = slide.rotation;
    // Only the side picked by the sign of the rotation changes its factor. With a config.rotation
    // of -45, a slide turned by -45 has a leftFactor of 0, so its left edge runs from 0.8 at the
    // top to 0.02 at the bottom while the right edge stays at 1. The test for 0 avoids a division
    // by zero.
    const float leftFactor = (sideRotation != 0 && r < 0) ? 1 - r / sideRotation : 1;
    const float rightFactor = (sideRotation != 0 && r > 0) ? 1 + r / sideRotation : 1;
    const float topL = (1 - shadingTop) * leftFactor + shadingTop;
    const float topR = (1 - shadingTop) * rightFactor + shadingTop;
    const float botL = (1 - shadingBottom) * leftFactor + shadingBottom;
    const float botR = (1 - shadingBottom) * rightFactor + shadingBottom;

    const QMatrix4x4 model = itemModel(slide, isReflection, isMark);
    std::memcpy(item.instance.model, model.constData(), sizeof(item.instance.model));
    if (isMark) {
        // The ribbon lies at the right top corner, so it takes that corner's brightness over its
        // whole area. The fade goes into the shading here, and the opacity stays 1.
        setShading(item.instance, topR * opacity, topR * opacity, topR * opacity, topR * opacity);
        item.instance.opacity = 1;
    } else if (isReflection) {
        // Mirrored, so the edge that touches the cover matches its bottom.
        setShading(item.instance, botL, topL, botR, topR);
        item.instance.opacity = opacity;
    } else {
        setShading(item.instance, topL, botL, topR, botR);
        item.instance.opacity = opacity;
    }
    item.instance.flip = isReflection ? 1.0f : 0.0f;
    fillUniforms(item.uniforms, viewProjection, backgroundColor, isReflection);
    return item;
}

// Projects the item's centre and a point one radius along its own x axis, and takes their distance
// on screen as the size of a circle to test against the view. Cases that cannot be projected count
// as visible, so a doubtful item is drawn and not lost.
bool TessaryFlow3D::isItemVisible(const QMatrix4x4 &viewProjection, const Tessary3DImageRHI &slide, bool isReflection,
                                  bool isMark) const
{
    const QMatrix4x4 model = itemModel(slide, isReflection, isMark);
    const QMatrix4x4 mvp = viewProjection * model;
    const QVector4D c = mvp * QVector4D(0, 0, 0, 1);
    if (c.w() == 0)
        return true;
    // With a w of 0 only turning and scaling apply; dividing by the length removes the scale, so
    // the radius counts in world units.
    const QVector4D axis = model * QVector4D(1, 0, 0, 0);
    const float length = axis.toVector3D().length();
    if (length == 0)
        return true;
    const float radius = isMark ? 0.125f : slide.radius;
    const QVector3D origin = (model * QVector4D(0, 0, 0, 1)).toVector3D();
    const QVector3D edge = origin + axis.toVector3D() / length * radius;
    const QVector4D e = viewProjection * QVector4D(edge, 1);
    if (e.w() == 0)
        return true;
    const float cx = c.x() / c.w();
    const float cy = c.y() / c.w();
    const float d = QVector2D(e.x() / e.w() - cx, e.y() / e.w() - cy).length();
    const float margin = isMark ? 0.6f : 1.2f;
    // The view runs from -1 to 1. A cover with d = 0.3 is left out on the right only when its
    // centre lies beyond 2.5, that is 1 + 1.2 + 0.3.
    return !(cx + d < -1 - margin || cx - d > 1 + margin || cy + d < -1 - margin || cy - d > 1 + margin);
}

// Builds the draw list, brings the GPU buffers up to date and records one pass. The updates
// collected in pendingBatch are taken over at the start; an exit before the pass has to put the
// batch back, or those updates would be lost.
void TessaryFlow3D::recordFrame(QRhiCommandBuffer *cb)
{
    QRhiResourceUpdateBatch *batch = pendingBatch;
    pendingBatch = nullptr;
    if (ribbonsNeedUpload()) {
        if (!batch)
            batch = rhi->nextResourceUpdateBatch();
        uploadRibbons(batch);
    }
    QRhiRenderTarget *target = swapChain->currentFrameRenderTarget();
    const QSize pixelSize = target->pixelSize();
    const float w = float(pixelSize.width());
    const float h = float(pixelSize.height());

    drawItems.clear();
    if (slides.isEmpty()) {
        // Even without slides a pass is recorded, as it clears the window to the background and
        // submits the waiting updates.
        cb->beginPass(target, backgroundColor, { 1.0f, 0 }, batch);
        cb->endPass();
        stopAnimationTimer();
        return;
    }

    updatePositions();

    if (labelShownIndex != centerIndexValue + 1 || labelShownCount != slideCount) {
        labelShownIndex = centerIndexValue + 1;
        labelShownCount = slideCount;
        labelDirty = true;
    }

    QMatrix4x4 projection;
    projection.perspective(20, w / h, 1, 200);
    const QMatrix4x4 viewProjection = projection * viewMatrix();

    // Far slides first, so nearer ones are drawn over them.
    QList<int> order;
    order.reserve(slides.size());
    // Keeps the centre within the list, which is not empty at this point, so the order holds each
    // slide exactly once.
    const int center = qBound(0, centerIndexValue, int(slides.size()) - 1);
    // Works inwards from both ends: five slides with centre 2 give 4, 3, 0, 1, 2.
    for (int i = int(slides.size()) - 1; i > center; --i)
        order << i;
    for (int i = 0; i < center; ++i)
        order << i;
    order << center;

    // All reflections come before the first cover, so no reflection is drawn over a neighbour's
    // cover.
    for (int i : std::as_const(order)) {
        const Tessary3DImageRHI &slide = slides.at(i);
        if (slide.texture && isItemVisible(viewProjection, slide, true, false))
            drawItems << prepareDrawItem(slide, true, false, viewProjection);
    }
    for (int i : std::as_const(order)) {
        const Tessary3DImageRHI &slide = slides.at(i);
        if (!slide.texture)
            continue;
        if (isItemVisible(viewProjection, slide, false, false))
            drawItems << prepareDrawItem(slide, false, false, viewProjection);
        // The ribbon follows its own cover at once, so a nearer cover drawn later can still
        // overlap it. The size checks allow marks and loaded to be shorter than slides.
        if (showMarks && i < marks.size() && i < loaded.size() && loaded.at(i) && marks.at(i) != Tessary::Unread) {
            QRhiTexture *ribbon = marks.at(i) == Tessary::Read ? readTexture : readingTexture;
            if (ribbon && isItemVisible(viewProjection, slide, false, true)) {
                DrawItem item = prepareDrawItem(slide, false, true, viewProjection);
                item.texture = ribbon;
                drawItems << item;
            }
        }
    }

    // From here on a batch is needed in any case, for the label and the buffer updates.
    if (!batch)
        batch = rhi->nextResourceUpdateBatch();
    updateIndexLabel(batch);
    if (labelTexture) {
        const QSize labelSize = labelTexture->pixelSize();
        const float lw = float(labelSize.width());
        const float lh = float(labelSize.height());
        // Ten logical pixels as device pixels, 15 at a ratio of 1.5. The projection below counts
        // in device pixels from the bottom left, so at ratio 1 a label of 100 by 30 in a window of
        // 800 by 600 has its centre at (60, 575).
        const float m = float(qRound(devicePixelRatio() * 10));
        QMatrix4x4 ortho;
        ortho.ortho(0, w, 0, h, -1, 1);
        QMatrix4x4 model;
        // At the near end of the depth range either way.
        model.translate(lw / 2 + m, h - m - lh / 2, rhi->isClipDepthZeroToOne() ? 0.0f : 0.999f);
        model.scale(lw, lh, 1);
        DrawItem label;
        label.slideIndex = -1;
        label.texture = labelTexture;
        std::memcpy(label.instance.model, model.constData(), sizeof(label.instance.model));
        setShading(label.instance, 1, 1, 1, 1);
        label.instance.opacity = 1;
        label.instance.flip = 0;
        fillUniforms(label.uniforms, ortho, backgroundColor, false);
        // Last in the list, so the label is drawn after the slides.
        drawItems << label;
    }

    const int itemCount = int(drawItems.size());
    ensureUniformCapacity(itemCount);
    if (!uniformBuffer) {
        pendingBatch = batch;
        qWarning("TessaryFlow3D: No uniform buffer available for rendering");
        return;
    }
    createPipeline();
    if (!pipeline) {
        pendingBatch = batch;
        qWarning("TessaryFlow3D: No pipeline available for rendering");
        return;
    }
    const int instanceBytes = itemCount * instanceSize;
    // The buffer is replaced only when it is too small: 25 items need 25 * 88 = 2200 bytes. It is
    // bound anew for each draw, so no cached bindings refer to the old one.
    if (!instanceBuffer || int(instanceBuffer->size()) < instanceBytes) {
        delete instanceBuffer;
        instanceBuffer = rhi->newBuffer(QRhiBuffer::Dynamic, QRhiBuffer::VertexBuffer, instanceBytes);
        if (!instanceBuffer->create()) {
            delete instanceBuffer;
            instanceBuffer = nullptr;
            pendingBatch = batch;
            qWarning() << "TessaryFlow3D: Failed to create instance buffer of size" << instanceBytes;
            return;
        }
    }

    for (const PendingTextureUpload &upload : std::as_const(pendingUploads)) {
        // An index outside the present list is skipped.
        if (upload.index < 0 || upload.index >= slides.size())
            continue;
        QRhiTexture *texture = slides.at(upload.index).texture;
        // Only into the slide's own texture of the image's size: never the
        // shared default cover, never a texture made for another image.
        if (!texture || texture == defaultTexture || texture->pixelSize() != upload.image.size())
            continue;
        batch->uploadTexture(texture, upload.image);
        // Follows the upload in the same batch, so the smaller levels are made from the new image.
        batch->generateMips(texture);
    }
    // Skipped images go too and are not tried again. The early exits above come before this, so
    // their uploads stay queued for the next frame.
    pendingUploads.clear();

    // Entry j of the list owns slot j in both buffers: uniform blocks lie uniformStride apart,
    // instance records are packed without gaps. drawItem() works out the same offsets.
    for (int j = 0; j < itemCount; ++j) {
        const DrawItem &item = drawItems.at(j);
        batch->updateDynamicBuffer(uniformBuffer, j * uniformStride, uniformBlockSize, &item.uniforms);
        batch->updateDynamicBuffer(instanceBuffer, j * instanceSize, instanceSize, &item.instance);
    }

    // QRhi takes no resource updates inside a pass, so all of them must be in the batch by now.
    cb->beginPass(target, backgroundColor, { 1.0f, 0 }, batch);
    cb->setGraphicsPipeline(pipeline);
    cb->setViewport({ 0, 0, w, h, 0, 1 });
    for (int j = 0; j < itemCount; ++j)
        drawItem(cb, drawItems.at(j).texture, j);
    cb->endPass();
}

void TessaryFlow3D::drawItem(QRhiCommandBuffer *cb, QRhiTexture *texture, int item)
{
    if (!texture || !instanceBuffer || !vertexBuffer)
        return;
    // One set of bindings per texture serves every item that uses it, since the uniform block is
    // chosen by offset. The key is the pointer, so an entry has to go when its texture is deleted,
    // or a new texture at that address would find the old bindings.
    QRhiShaderResourceBindings *srb = bindingsCache.value(texture);
    if (!srb) {
        srb = createBindings(texture);
        if (!srb)
            return;
        bindingsCache.insert(texture, srb);
    }
    // With a stride of 256, item 3 reads its block at byte 768 and its instance record at byte
    // 264.
    const QRhiCommandBuffer::DynamicOffset offset(0, quint32(item * uniformStride));
    cb->setShaderResources(srb, 1, &offset);
    const QRhiCommandBuffer::VertexInput inputs[] = {
        { vertexBuffer, 0 },
        { instanceBuffer, quint32(item * instanceSize) },
    };
    cb->setVertexInput(0, 2, inputs);
    // Draws one instance at a time; its record is found through the buffer offset and not through
    // an instance number.
    cb->draw(6, 1);
}
