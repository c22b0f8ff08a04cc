// The model side of TessaryFlow3D: the slide list and its marks, the preset
// and its setters, and the per-frame animation.
#include "gui/flow/flowrhi.h"
#include "gui/flow/tessaryflow3d.h"

#include <cmath>

namespace {
// Height over width, so it pairs with the slide width of 1 that populate and insert pass along
// with the default cover.
constexpr float defaultCoverHeight = 1.4583334f; // 700 / 480
} // namespace

// Gives the resting place of a slide from its signed distance to the centre, using only the
// current config. With the classic numbers, offset 2 gives x = 1 + 2 * 0.18 = 1.36, z = -0.2 and a
// rotation of -40; offset -2 gives x = -1.36, the same z and a rotation of 40.
TessaryFlow3D::Target TessaryFlow3D::slideTarget(int offset) const
{
    // Mirroring happens on the offset alone, so list positions and the centre index mean the same
    // in both reading directions.
    if (rightToLeft)
        offset = -offset;
    if (offset == 0)
        return centerTarget;
    const float o = float(offset);
    if (offset > 0)
        return { config.centerDistance + o * config.xDistance, -(o * config.yDistance), -(o * config.zDistance),
                 config.rotation };
    // Here o is negative, so the products already carry their minus sign; only the centre gap and
    // the rotation are negated by hand.
    return { o * config.xDistance - config.centerDistance, o * config.yDistance, o * config.zDistance,
             -config.rotation };
}

// Each call multiplies on the right, so a point is rotated about z, then y, then x, and translated
// last. Changing the order of the calls would swing the scene around the camera offset instead of
// turning it in place.
QMatrix4x4 TessaryFlow3D::viewMatrix() const
{
    QMatrix4x4 view;
    view.translate(config.cfX, config.cfY, config.cfZ);
    view.rotate(config.cfRX, 1, 0, 0);
    // viewRotate is a factor, not an angle: 0.5 with a maxAngle of 30 adds 15 degrees to the fixed
    // cfRY.
    view.rotate(viewRotate * config.maxAngle + config.cfRY, 0, 1, 0);
    view.rotate(config.cfRZ, 0, 0, 1);
    return view;
}

// Runs one animation step. Targets are computed afresh from config and the centre index, so a
// changed preset or centre needs no other notice than a running timer. Each slide covers a
// fraction of what remains: at a step of 0.08 a distance of 1 shrinks to 0.92, then 0.8464, which
// is why arrival is judged by thresholds and not by equality.
void TessaryFlow3D::updatePositions()
{
    bool settled = true;
    const float step = config.animationStep;
    for (int i = int(slides.size()) - 1; i >= 0; --i) {
        Tessary3DImageRHI &slide = slides[i];
        const Target target = slideTarget(i - centerIndexValue);
        slide.targetX = target.x;
        slide.targetY = target.y;
        slide.targetZ = target.z;
        slide.targetRotation = target.rotation;
        const float dx = target.x - slide.x;
        const float dy = target.y - slide.y;
        const float dz = target.z - slide.z;
        const float dr = target.rotation - slide.rotation;
        // A slide this close counts as arrived and stays where it is. All four differences must be
        // small; one slide that still moves clears settled and keeps the timer running.
        if (std::abs(dr) < 0.01f && std::abs(dx) < 0.001f && std::abs(dy) < 0.001f && std::abs(dz) < 0.001f)
            continue;
        slide.x += dx * step;
        slide.y += dy * step;
        slide.z += dz * step;
        // Rotation closes faster than position: 1.5 * 0.08 = 0.12 of the remaining angle per
        // frame. A slide that has finished turning but still travels ends the move, which lets the
        // tilt decay below.
        if (std::abs(dr) > 0.01f)
            slide.rotation += config.rotationCatchUp * step * dr;
        else
            animating = false;
        settled = false;
    }

    // The tilt falls back only when no move is under way; with a decay of 0.08 a tilt of 1 becomes
    // 0.92 after one frame.
    if (!animating)
        viewRotate += (0 - viewRotate) * config.viewRotateDecay;

    if (centerIndexValue >= 0 && centerIndexValue < slides.size()) {
        const Tessary3DImageRHI &center = slides.at(centerIndexValue);
        // The centre slide within one scene unit of its place counts as near rest: the step drops
        // back to baseStep, and updateImageData gets its turn on every such frame. That has to
        // come before the timer may stop below, so that the last frame can still take or request
        // an image.
        if (std::abs(center.targetX - center.x) <= 1) {
            config.animationStep = baseStep;
            animating = false;
            updateImageData();
        }
    }

    if (settled)
        stopAnimationTimer();
}

// Works on the live config, so quick moves add up until updatePositions restores baseStep. From
// 0.08 / 1.5 = 0.0533 the first move gives 0.08, and the second would give 0.12 but is held at
// 0.1.
void TessaryFlow3D::raiseStep()
{
    config.animationStep = qMin(config.animationStep * config.animationSpeedUp, config.animationStepMax);
}

// Moves the centre to any slide, with the slides gliding there. It does not emit
// centerIndexChanged, unlike showPrevious and showNext, so a caller that needs others to know must
// tell them itself.
void TessaryFlow3D::showSlide(int index)
{
    if (index < 0 || index >= slides.size())
        return;
    startAnimationTimer();
    centerIndexValue = index;
    raiseStep();
    // Tilt is added only when the previous move is still running, so a single step from rest does
    // not tilt the view. For that reason animating is set after this test and not before it.
    if (animating && viewRotate < 1)
        viewRotate += config.viewRotateAdd;
    animating = true;
}

// Steps back by one. At the first slide it changes and emits nothing, though the timer has been
// started and frames run until the flow settles again.
void TessaryFlow3D::showPrevious()
{
    startAnimationTimer();
    if (centerIndexValue <= 0)
        return;
    --centerIndexValue;
    emit centerIndexChanged(centerIndexValue);
    raiseStep();
    if (animating && viewRotate > -1)
        viewRotate -= config.viewRotateAdd;
    animating = true;
}

void TessaryFlow3D::showNext()
{
    startAnimationTimer();
    // In an empty flow the limit is -1, so the centre stays 0 and no signal goes out.
    if (centerIndexValue >= slideCount - 1)
        return;
    ++centerIndexValue;
    emit centerIndexChanged(centerIndexValue);
    raiseStep();
    if (animating && viewRotate < 1)
        viewRotate += config.viewRotateAdd;
    animating = true;
}

// Jumps to a slide by writing the target and the current place together, and clears the tilt and
// the raised step so that nothing of an earlier move carries on. It emits no signal; populate does
// that itself after calling it.
void TessaryFlow3D::setCenterIndexWithoutAnimation(int index)
{
    if (index < 0)
        return;
    // With no slides yet, the wish is kept for populate, clamped to the announced count: index 12
    // with 10 pending slides is stored as 9. Without a pending count it is dropped.
    if (slides.isEmpty()) {
        if (pendingCount > 0)
            pendingCenter = qMin(index, pendingCount - 1);
        return;
    }
    if (index >= slides.size())
        return;
    pendingCenter = -1;
    centerIndexValue = index;
    for (int i = 0; i < slides.size(); ++i) {
        Tessary3DImageRHI &slide = slides[i];
        const Target target = slideTarget(i - index);
        slide.targetX = slide.x = target.x;
        slide.targetY = slide.y = target.y;
        slide.targetZ = slide.z = target.z;
        slide.targetRotation = slide.rotation = target.rotation;
    }
    config.animationStep = baseStep;
    viewRotate = 0;
    animating = false;
    // Nothing is left to move, but a frame is still needed to show the new places and to let
    // images load around the new centre.
    startAnimationTimer();
}

// Index -1 appends a new slide; another index fills a slide that already exists and leaves its
// place alone. The lists loaded and marks are not touched, so a caller has to keep them in step,
// as insert does.
void TessaryFlow3D::addSlide(QRhiTexture *texture, float width, float height, int index)
{
    startAnimationTimer();
    if (index == -1) {
        Tessary3DImageRHI slide;
        slide.index = slideCount;
        ++slideCount;
        // Placed as if the centre were slide 0, a unit further back: it
        // flies in from behind.
        const Target place = slideTarget(slide.index);
        slide.x = place.x;
        slide.y = place.y;
        slide.z = place.z - 1;
        slide.rotation = place.rotation;
        slides.append(slide);
        index = slide.index;
    }
    if (index < 0 || index >= slides.size())
        return;
    Tessary3DImageRHI &slide = slides[index];
    slide.texture = texture;
    slide.width = width;
    slide.height = height;
    slide.index = index;
}

void TessaryFlow3D::populate(int n)
{
    // An initialized flow is emptied first, marks included. Before that, marks stored by setMarks
    // survive to the resize at the end.
    if (initialized)
        reset();
    n = qMax(0, n);
    if (n > 0)
        startAnimationTimer();
    // A folder brings thousands of slides at once: they are laid out in one
    // pass over storage sized once, each flying in from a unit behind the
    // place it would have with slide 0 in the centre, with the default cover
    // until the loader reaches it.
    const int first = int(slides.size());
    // The pointer is taken after the resize, since growing the list may move its storage.
    slides.resize(first + n);
    Tessary3DImageRHI *slide = slides.data() + first;
    for (int i = first; i < first + n; ++i, ++slide) {
        const Target place = slideTarget(i);
        slide->texture = defaultTexture;
        slide->width = 1;
        slide->height = defaultCoverHeight;
        slide->index = i;
        slide->x = place.x;
        slide->y = place.y;
        slide->z = place.z - 1;
        slide->rotation = place.rotation;
    }
    slideCount += n;
    loaded.resize(loaded.size() + n, false);
    // Marks set before the first frame are those of the pending slides: they
    // are kept, one per slide, rather than followed by a second list.
    marks.resize(slides.size(), Tessary::Unread);
    // The stored centre is clamped again because n may be smaller than the count it was stored
    // against. It is copied first, as the call below resets pendingCenter to -1. One of the two
    // branches always emits, so listeners learn the centre of the new list.
    if (pendingCenter >= 0 && n > 0) {
        const int center = qMin(pendingCenter, n - 1);
        setCenterIndexWithoutAnimation(center);
        emit centerIndexChanged(center);
    } else {
        emit centerIndexChanged(0);
    }
}

// Opens a gap at index, which may equal the size to append, and shifts everything that refers to a
// slide by number. The centre index stays as it is, so inserting at or before it brings another
// slide to the centre.
void TessaryFlow3D::insert(int index)
{
    if (index < 0 || index > slides.size())
        return;
    slides.insert(index, Tessary3DImageRHI());
    // These two lists can be shorter than slides, so the position is clamped to their own ends.
    loaded.insert(qMin(index, int(loaded.size())), false);
    marks.insert(qMin(index, int(marks.size())), Tessary::Unread);
    ++slideCount;
    for (int i = index + 1; i < slides.size(); ++i)
        slides[i].index += 1;
    // A waiting upload follows its slide: after an insert at 4, the image meant for slide 4
    // belongs to slide 5.
    for (PendingTextureUpload &upload : pendingUploads) {
        if (upload.index >= index)
            upload.index += 1;
    }
    // With an explicit index this only fills the new entry and does not count it again. Its
    // position is still 0, 0, 0, from where updatePositions moves it to its place.
    addSlide(defaultTexture, 1, defaultCoverHeight, index);
}

void TessaryFlow3D::replaceTexture(QRhiTexture *texture, float width, float height, int index)
{
    startAnimationTimer();
    if (index < 0 || index >= slides.size())
        return;
    Tessary3DImageRHI &slide = slides[index];
    if (slide.index != index) {
        if (index < loaded.size())
            loaded[index] = false;
        // Not placed: nothing else holds it.
        releaseSlideTexture(texture);
        return;
    }
    // The comparison keeps a texture that is set a second time from being released while the slide
    // goes on using it.
    if (slide.texture != texture)
        releaseSlideTexture(slide.texture);
    slide.texture = texture;
    slide.width = width;
    slide.height = height;
    // Marking the slide as loaded is what takes it out of the search in updateImageData.
    if (index < loaded.size())
        loaded[index] = true;
}

// Takes one slide out and renumbers all that refers to later ones, so that slides, loaded, marks
// and pendingUploads still agree by position.
void TessaryFlow3D::remove(int index)
{
    if (index < 0 || index >= slides.size())
        return;
    startAnimationTimer();
    if (index < loaded.size())
        loaded.removeAt(index);
    if (index < marks.size())
        marks.removeAt(index);
    // Removing slide 3 with the centre at 5 gives 4, the same slide as before. Removing the centre
    // itself moves to the slide before it, or at 0 to the one that follows.
    if (index <= centerIndexValue && centerIndexValue != 0)
        --centerIndexValue;
    for (int i = index; i < slides.size(); ++i)
        slides[i].index -= 1;
    // An image waiting for the removed slide has no target any more and is dropped. Later ones
    // move down: with slide 2 gone, an upload for 5 becomes one for 4.
    for (auto it = pendingUploads.begin(); it != pendingUploads.end();) {
        if (it->index == index) {
            it = pendingUploads.erase(it);
            continue;
        }
        if (it->index > index)
            it->index -= 1;
        ++it;
    }
    const Tessary3DImageRHI slide = slides.takeAt(index);
    releaseSlideTexture(slide.texture);
    --slideCount;
}

void TessaryFlow3D::reset()
{
    startAnimationTimer();
    centerIndexValue = 0;
    loaded.clear();
    marks.clear();
    // The slides hold the texture pointers, so the textures are released before the list is
    // cleared.
    for (const Tessary3DImageRHI &slide : std::as_const(slides))
        releaseSlideTexture(slide.texture);
    pendingUploads.clear();
    slideCount = 0;
    slides.clear();
    pendingCenter = -1;
    // A caller that announces a new pending count must do so after reset, as setImagePaths does,
    // or it is wiped here.
    if (!initialized)
        pendingCount = -1;
}

void TessaryFlow3D::reload()
{
    startAnimationTimer();
    // Before the first frame the slides are only a count, and nothing has
    // been loaded yet: emptying the flow would lose them.
    if (!initialized && pendingCount >= 0)
        return;
    // The count is saved because reset sets it to 0. Only the number of slides survives: the marks
    // come back as Unread and the centre as 0.
    const int n = slideCount;
    reset();
    populate(n);
}

// New targets follow from config on the next frame, so the slides glide into the new look.
// baseStep keeps the value from the constructor.
void TessaryFlow3D::setPreset(const Preset &preset)
{
    startAnimationTimer();
    config = preset;
}

void TessaryFlow3D::setPerformance(Performance level)
{
    if (level == performance)
        return;
    startAnimationTimer();
    // Set before the reload, since updateImageData compares it with the level a finished image was
    // scaled for and rejects the old ones.
    performance = level;
    reload();
}

void TessaryFlow3D::setFlowRightToLeft(bool value)
{
    rightToLeft = value;
}

void TessaryFlow3D::setShowMarks(bool value)
{
    startAnimationTimer();
    showMarks = value;
}

// Replaces the whole list. Before the first frame it may arrive ahead of the slides; populate then
// cuts or extends it to one mark per slide.
void TessaryFlow3D::setMarks(QList<Tessary::TessaryComicReadStatus> newMarks)
{
    startAnimationTimer();
    marks = std::move(newMarks);
}

void TessaryFlow3D::markSlide(int index, Tessary::TessaryComicReadStatus status)
{
    startAnimationTimer();
    if (index >= 0 && index < marks.size())
        marks[index] = status;
}

void TessaryFlow3D::unmarkSlide(int index)
{
    markSlide(index, Tessary::Unread);
}

// The option dialogs' controls send integers; the distances are in
// hundredths of a scene unit.
void TessaryFlow3D::setCF_Y(int value)
{
    startAnimationTimer();
    config.cfY = float(value) / 100;
}

// Taken in whole scene units, unlike setCF_Y: -7 stays -7, while -20 there becomes -0.2.
void TessaryFlow3D::setCF_Z(int value)
{
    startAnimationTimer();
    config.cfZ = float(value);
}

void TessaryFlow3D::setCF_RX(int value)
{
    startAnimationTimer();
    config.cfRX = float(value);
}

void TessaryFlow3D::setCF_RY(int value)
{
    startAnimationTimer();
    config.cfRY = float(value);
}

void TessaryFlow3D::setCF_RZ(int value)
{
    startAnimationTimer();
    config.cfRZ = float(value);
}

void TessaryFlow3D::setZoom(int value)
{
    startAnimationTimer();
    config.zoom = float(value);
}

// The sign is turned round: 40 stores -40, the right-hand rotation of the classic look.
void TessaryFlow3D::setRotation(int angle)
{
    startAnimationTimer();
    config.rotation = -float(angle);
}

void TessaryFlow3D::setX_Distance(int distance)
{
    startAnimationTimer();
    config.xDistance = float(distance) / 100;
}

void TessaryFlow3D::setCenter_Distance(int distance)
{
    startAnimationTimer();
    config.centerDistance = float(distance) / 100;
}

void TessaryFlow3D::setZ_Distance(int distance)
{
    startAnimationTimer();
    config.zDistance = float(distance) / 100;
}

void TessaryFlow3D::setY_Distance(int distance)
{
    startAnimationTimer();
    config.yDistance = float(distance) / 100;
}

void TessaryFlow3D::setFadeOutDist(int distance)
{
    startAnimationTimer();
    config.fadeOutDist = float(distance);
}

void TessaryFlow3D::setLightStrenght(int strength)
{
    startAnimationTimer();
    config.lightStrength = float(strength);
}

// Shows only while the view is tilted, since viewMatrix multiplies this angle by viewRotate.
void TessaryFlow3D::setMaxAngle(int angle)
{
    startAnimationTimer();
    config.maxAngle = float(angle);
}
